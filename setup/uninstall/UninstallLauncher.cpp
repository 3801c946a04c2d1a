#include "setup/uninstall/UninstallLauncher.h"

#include "common/uPvcDir.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "setup/InstallEngine.h"
#include "setup/uninstall/HelperHandover.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv::uninstall {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

std::string VariableOrEmpty(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

StartPlan Refused(std::string why)
{
    return {{}, false, std::move(why)};
}

} // namespace

std::string RemoverPath()
{
    return GetWindowsFolder() + platform::kUninstallCopyName;
}

std::vector<std::string> WindowVariables()
{
    std::vector<std::string> variables;
    for (const std::string_view name : kWindowVariables) {
        const std::string value = VariableOrEmpty(std::string(name).c_str());
        if (!value.empty())
            variables.push_back(std::string(name) + "=" + value);
    }
    const bool hasDisplay = !VariableOrEmpty("DISPLAY").empty();
    const bool hasAuthority = !VariableOrEmpty("XAUTHORITY").empty();
    if (hasDisplay && !hasAuthority) {
        const fs::path authority = platform::HomeFolder() / ".Xauthority";
        std::error_code ignored;
        if (fs::is_regular_file(authority, ignored))
            variables.push_back("XAUTHORITY=" + authority.string());
    }
    return variables;
}

StartSituation CurrentSituation()
{
    StartSituation situation;
    situation.remover = RemoverPath();
    situation.runningAsRoot = ::geteuid() == 0;
    situation.elevationSubstitute = VariableOrEmpty(platform::kElevateVariable);
    situation.pkexec = platform::FindProgram("pkexec");
    situation.env = platform::FindProgram("env");
    situation.windowVariables = WindowVariables();
    return situation;
}

StartPlan PlanRemoverStart(const StartSituation &situation)
{
    const std::vector<std::string> removerCall{situation.remover, std::string(kRemoveModeArgument)};
    const bool substituted = !situation.elevationSubstitute.empty();
    if (situation.runningAsRoot && !substituted)
        return {removerCall, false, {}};

    std::string helper = situation.elevationSubstitute;
    if (!substituted) {
        if (!situation.pkexec)
            return Refused(std::string(kNoPkexec));
        helper = *situation.pkexec;
    }
    StartPlan plan{{helper}, true, {}};
    if (!situation.runningAsRoot && !situation.windowVariables.empty()) {
        if (!situation.env)
            return Refused(std::string(kNoEnv));
        // env takes every word holding "=" before the program for a variable.
        if (situation.remover.find('=') != std::string::npos)
            return Refused(Quoted(situation.remover) + " " + std::string(kPathHoldsEquals));
        plan.argv.push_back(*situation.env);
        plan.argv.insert(plan.argv.end(), situation.windowVariables.begin(),
                         situation.windowVariables.end());
    }
    plan.argv.insert(plan.argv.end(), removerCall.begin(), removerCall.end());
    return plan;
}

std::string CheckRemover(const std::string &remover)
{
    struct stat info{};
    if (::stat(remover.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Quoted(remover) + " " + std::string(kRemoverMissing);
        return Quoted(remover) + ": " + std::generic_category().message(errno);
    }
    if (!S_ISREG(info.st_mode) || ::access(remover.c_str(), X_OK) != 0)
        return Quoted(remover) + " " + std::string(kRemoverNotProgram);
    return {};
}

platform::LaunchResult StartRemover(const StartSituation &situation)
{
    if (const std::string problem = CheckRemover(situation.remover); !problem.empty())
        return {false, 0, problem};
    StartPlan plan = PlanRemoverStart(situation);
    if (!plan.refusal.empty())
        return {false, 0, plan.refusal};
    if (!plan.throughHelper) {
        const std::vector<std::string> arguments(plan.argv.begin() + 1, plan.argv.end());
        return platform::StartProgram(plan.argv.front(), arguments);
    }
    // The helper runs with its own working folder and PATH; a bare name is
    // looked up here.
    const auto helper = platform::FindProgram(plan.argv.front());
    if (!helper)
        return {false, 0, Quoted(plan.argv.front()) + " was not found on PATH"};
    std::error_code error;
    plan.argv.front() = fs::absolute(*helper, error).string();
    if (error)
        return {false, 0, Quoted(*helper) + " could not be located: " + error.message()};
    return StartThroughHelper(plan.argv);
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
