#pragma once

#include "platform/Launcher.h"
#include "setup/InstallEngine.h"

#include <string>
#include <vector>

// Starting programs and opening documents for the user the install is for.
// Setup may run with root's rights on that user's behalf (pkexec, sudo); what
// it starts for them then runs as them, never as root.
namespace pv {

// Starts `program` (a path, or a name on PATH) with `arguments` as `user`:
// through the launcher when this process is that user, else in a child that
// takes the user's identity (groups, gid, uid), home folder and a clean
// environment before the program runs. Fails, with the reason, when it cannot
// become that user.
platform::LaunchResult StartForUser(const InstallUser &user, const std::string &program,
                                    const std::vector<std::string> &arguments);

// Opens a document with the desktop's opener (xdg-open, else "gio open") as
// `user`, after the desktop opener's checks; nothing else is ever started for
// it, least of all a program lying beside Setup.
platform::LaunchResult OpenForUser(const InstallUser &user, const std::string &document);

} // namespace pv
