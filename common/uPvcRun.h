#pragma once

#include "platform/Launcher.h"

#include <string>
#include <vector>

// Starting a file the way the desktop does when it is opened: a program runs,
// any other file opens in the program the user chose for it.
namespace pv {

// True for an existing regular file that this process may execute.
bool IsProgramFile(const std::string &path);

// Starts `file`: a program gets `parameter` as its one argument (none when it is
// empty), never split into words nor read by a shell; any other existing file
// or folder goes to the desktop opener, which ignores the parameter. Started is
// false, with the reason, when the file is missing or nothing could be started.
platform::LaunchResult ShellOpen(const std::string &file, const std::string &parameter = {});

// The same with any number of arguments for a program.
platform::LaunchResult ShellOpenWithArguments(const std::string &file,
                                              const std::vector<std::string> &arguments);

} // namespace pv
