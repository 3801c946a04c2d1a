#pragma once

#include "platform/Launcher.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Uninstall program, without its message box: it reads no arguments and
// starts the remover (the copy of Setup that the installer put in the Windows
// folder) in its remove mode, with administrator rights. As root it starts the
// remover itself; else an elevation helper (pkexec) asks for the rights. It
// never waits for the remover, and a remover that cannot be started is
// reported, not passed over.
namespace pv::uninstall {

// The user's message when the remover was not started; the reason follows.
inline constexpr std::string_view kStartFailed = "The uninstaller could not be started: ";
// Uninstall's exit code then (0 once the remover was started).
inline constexpr int kStartFailedExitCode = 1;

// What a window needs from the environment. pkexec clears the environment, so
// these are handed to the remover through env.
inline constexpr std::string_view kWindowVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
                                                        "XDG_RUNTIME_DIR"};

// The reasons for not starting, after the path they concern.
inline constexpr std::string_view kRemoverMissing = "does not exist";
inline constexpr std::string_view kRemoverNotProgram = "is not an executable program file";
inline constexpr std::string_view kPathHoldsEquals =
    "holds \"=\", which cannot be handed through env to the elevated program";
inline constexpr std::string_view kNoPkexec = "pkexec, which asks for administrator rights, is not installed";
inline constexpr std::string_view kNoEnv =
    "env, which hands the display to the elevated program, is not installed";

// Everything the start depends on. CurrentSituation() reads it from this
// process; tests make up their own.
struct StartSituation
{
    std::string remover;                   // the remover's path
    bool runningAsRoot = false;
    // PLOTVANE_ELEVATE: a program that takes pkexec's place whoever runs, so
    // tests (which run as root) can see the request; "" when unset.
    std::string elevationSubstitute;
    std::optional<std::string> pkexec;     // its path, when installed
    std::optional<std::string> env;        // its path, when installed
    // "NAME=value" for each of kWindowVariables that is set, in that order.
    std::vector<std::string> windowVariables;
};

StartSituation CurrentSituation();

// Where the remover lies: the Windows folder + "Plotvane_Uninstall".
std::string RemoverPath();

// "NAME=value" for each of kWindowVariables set in the environment. When
// DISPLAY is set and XAUTHORITY is not, the X server's key is in the user's
// home as ".Xauthority", which root's home does not have: that file is named.
std::vector<std::string> WindowVariables();

// The argument vector that starts the remover: [remover, "/REMOVE"] when
// started directly, [helper, (env, variables...,) remover, "/REMOVE"] through
// an elevation helper. env comes in when this process is not root (the
// helper, pkexec, clears the environment) and there is a display to hand over.
struct StartPlan
{
    std::vector<std::string> argv;
    bool throughHelper = false;
    std::string refusal;  // not empty: nothing may be started, and why
};
StartPlan PlanRemoverStart(const StartSituation &situation);

// "" when `remover` is an executable regular file; else why it cannot be run.
std::string CheckRemover(const std::string &remover);

// Checks the remover and starts it as planned: directly through the current
// launcher, or through the helper until it hands over.
platform::LaunchResult StartRemover(const StartSituation &situation);

// Uninstall's main routine: starts the remover for this process's situation;
// on failure hands kStartFailed + the reason to `tellFailure`. Returns the exit code.
using FailureTeller = std::function<void(const std::string &message)>;
int RunUninstall(const FailureTeller &tellFailure);

} // namespace pv::uninstall
