#pragma once

#include "platform/Launcher.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starting a program with administrator rights so that it can show a window:
// as root the program itself; else through an elevation helper (pkexec, or
// the program kElevateVariable names), which clears the environment, so what
// a window needs is handed on through env. pkexec and env are root's own
// programs in the system's folders (see RootTrust.h), never ones found on the
// user's PATH, and env hands on nothing but the display: the program runs as
// root and must not take the user's folders for its own. The caller waits
// until the helper has handed over (see HelperHandover.h), never for the
// program.
namespace pv::platform {

// What a window needs from the environment. The user's runtime folder is not
// among them: a program that runs as root would make its own files there.
inline constexpr std::string_view kWindowVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"};

// Why nothing may be started; a path's reason follows the quoted path.
inline constexpr std::string_view kPathHoldsEquals =
    "holds \"=\", which cannot be handed through env to the elevated program";
inline constexpr std::string_view kNoPkexec = "pkexec, which asks for administrator rights, is not installed";
inline constexpr std::string_view kNoEnv =
    "env, which hands the display to the elevated program, is not installed";

// Everything the start depends on. CurrentElevationSituation() reads it from
// this process; tests make up their own.
struct ElevationSituation
{
    bool runningAsRoot = false;
    // The program kElevateVariable names, taking pkexec's place whoever runs; "" when unset.
    std::string elevationSubstitute;
    std::optional<std::string> pkexec;  // its path, when installed as root's own
    std::optional<std::string> env;     // its path, when installed as root's own
    // "NAME=value" for each of kWindowVariables that is set, in that order.
    std::vector<std::string> windowVariables;
};

ElevationSituation CurrentElevationSituation();

// "NAME=value" for each of kWindowVariables set in the environment. When
// DISPLAY is set and XAUTHORITY is not, the X server's key is in the user's
// home as ".Xauthority", which root's home does not have: that file is named.
// A WAYLAND_DISPLAY named within the user's runtime folder is handed on as
// its full path there, as the runtime folder itself is not handed on.
std::vector<std::string> WindowVariables();

// The argument vector that starts `call` (the program, then its arguments):
// `call` itself when started directly, [helper, (env, variables...,) call...]
// through the helper. env comes in when this process is not root and there is
// a display to hand over.
struct ElevatedStartPlan
{
    std::vector<std::string> argv;
    bool throughHelper = false;
    std::string refusal; // not empty: nothing may be started, and why
};
ElevatedStartPlan PlanElevatedStart(const std::vector<std::string> &call, const ElevationSituation &situation);

// Starts `call` as planned: directly through the current launcher, or through
// the helper until it hands over.
LaunchResult StartElevatedAndHandOver(const std::vector<std::string> &call, const ElevationSituation &situation);

} // namespace pv::platform
