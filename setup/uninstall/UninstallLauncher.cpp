/*
 * Starts the remover, the copy of Setup named by RemoverFile(), in its remove mode with
 * administrator rights. RunUninstall takes this process's elevation situation plus the remover's
 * path, and StartRemover first vets the file with CheckRemover. Only then does it hand the command
 * to the platform's elevated start. Any refusal or failed start reaches the user through the
 * caller's teller, together with an exit code.
 */
#include "setup/uninstall/UninstallLauncher.h"

#include "common/uPvcDir.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "setup/InstallEngine.h"
#include "setup/InstallPlaces.h"
#include "platform/RootTrust.h"
#include "platform/Quoted.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv::uninstall {
namespace {

// The remover in its remove mode.
std::vector<std::string> RemoverCall(const StartSituation &situation)
{
    return {situation.remover, std::string(kRemoveModeArgument)};
}

} // namespace

std::string RemoverPath()
{
    return RemoverFile().string();
}

StartSituation CurrentSituation()
{
    StartSituation situation;
    // Assigning through the base reference copies only the elevation fields, so the remover must
    // be set separately afterwards.
    static_cast<platform::ElevationSituation &>(situation) = platform::CurrentElevationSituation();
    situation.remover = RemoverPath();
    return situation;
}

platform::ElevatedStartPlan PlanRemoverStart(const StartSituation &situation)
{
    return platform::PlanElevatedStart(RemoverCall(situation), situation);
}

std::string CheckRemover(const std::string &remover)
{
    struct stat info{};
    if (::stat(remover.c_str(), &info) != 0) {
        // Only a missing path or a missing folder on the way counts as "does not exist"; any other
        // stat error is reported with its errno text.
        if (errno == ENOENT || errno == ENOTDIR)
            return Quoted(remover) + " " + std::string(kRemoverMissing);
        return Quoted(remover) + ": " + std::generic_category().message(errno);
    }
    if (!S_ISREG(info.st_mode) || ::access(remover.c_str(), X_OK) != 0)
        return Quoted(remover) + " " + std::string(kRemoverNotProgram);
    if (const std::optional<std::string> problem = platform::NotRootsAlone(remover))
        return Quoted(remover) + " " + std::string(kRemoverNotTrusted) + *problem + std::string(kAskTheAdministrator);
    return {};
}

platform::LaunchResult StartRemover(const StartSituation &situation)
{
    // The check comes first, so a missing or untrusted remover is refused before any elevation
    // helper asks for a password.
    if (const std::string problem = CheckRemover(situation.remover); !problem.empty())
        return {false, 0, problem};
    return platform::StartElevatedAndHandOver(RemoverCall(situation), situation);
}

int RunUninstall(const FailureTeller &tellFailure)
{
    const platform::LaunchResult started = StartRemover(CurrentSituation());
    if (started)
        return 0;
    tellFailure(std::string(kStartFailed) + started.error);
    return kStartFailedExitCode;
}

} // namespace pv::uninstall
