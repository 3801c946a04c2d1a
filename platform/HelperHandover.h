#pragma once

#include "platform/Launcher.h"

#include <string>
#include <vector>

// Starting a program through an elevation helper such as pkexec. The helper asks
// for administrator rights and then puts the program in its own place (exec).
// Its caller has to stay alive until then, since pkexec refuses to serve a
// caller that has already ended; and only the helper's exit code tells that the
// user refused. So the start below waits until the helper has either handed
// over to another program or ended, and never for that program itself.
namespace pv::platform {

// The reason given for a helper's exit code 126, which pkexec uses when the
// user dismisses its request.
inline constexpr char kElevationRefused[] = "the request for administrator rights was refused";

// Starts the helper `argv[0]` (an absolute path) with `argv` and waits as said
// above. Started: the helper handed over, or ended with 0 (it did its job
// another way). Else the error tells the user why nothing was started.
//
// The helper gets descriptors 0-3, the last the write end of a pipe; pkexec
// marks descriptors above 2 close-on-exec, so the pipe closes the moment it
// hands over. A helper that passes the descriptor on to the program it starts
// (a plain script with exec) keeps the caller waiting until that program ends.
LaunchResult StartThroughHelper(const std::vector<std::string> &argv);

} // namespace pv::platform
