#pragma once

#include "platform/ElevatedStart.h"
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

// The reasons for not starting, after the remover's path.
inline constexpr std::string_view kRemoverMissing = "does not exist";
inline constexpr std::string_view kRemoverNotProgram = "is not an executable program file";
// Before the reason why the remover is not the administrator's alone.
inline constexpr std::string_view kRemoverNotTrusted = "is not started with administrator rights: ";
// After that reason: what the user can do.
inline constexpr std::string_view kAskTheAdministrator =
    ". Please ask the administrator of this computer to remove Plotvane for Windows.";

// Everything the start depends on: the elevation's situation and the remover.
struct StartSituation : platform::ElevationSituation
{
    std::string remover; // the remover's path
};

StartSituation CurrentSituation();

// Where the remover lies: the Windows folder + "Plotvane_Uninstall", the
// machine's own place where Setup put it, whoever asks.
std::string RemoverPath();

// The argument vector that starts the remover in its remove mode (see
// platform::PlanElevatedStart).
platform::ElevatedStartPlan PlanRemoverStart(const StartSituation &situation);

// "" when `remover` is an executable regular file that is the
// administrator's alone (see RootTrust.h), as a program that gets
// administrator rights must be; else why it is not started.
std::string CheckRemover(const std::string &remover);

// Checks the remover and starts it as planned: directly through the current
// launcher, or through the helper until it hands over.
platform::LaunchResult StartRemover(const StartSituation &situation);

// Uninstall's main routine: starts the remover for this process's situation;
// on failure hands kStartFailed + the reason to `tellFailure`. Returns the exit code.
using FailureTeller = std::function<void(const std::string &message)>;
int RunUninstall(const FailureTeller &tellFailure);

} // namespace pv::uninstall
