/*
 * Builds and runs the start of a program with administrator rights. CurrentElevationSituation
 * gathers root status, the substitute helper, root's own pkexec and env, and the display
 * variables. PlanElevatedStart turns that and the call into an argument vector or a refusal.
 * StartElevatedAndHandOver then either starts the call directly through the current launcher, or
 * resolves the helper to an absolute path and hands the vector to StartThroughHelper.
 */
#include "platform/ElevatedStart.h"

#include "platform/HelperHandover.h"
#include "platform/PlatformRoot.h"
#include "platform/RootTrust.h"
#include "platform/Quoted.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both come back as "", so callers treat them alike.
std::string VariableOrEmpty(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

ElevatedStartPlan Refused(std::string why)
{
    return {{}, false, std::move(why)};
}

} // namespace

std::vector<std::string> WindowVariables()
{
    std::vector<std::string> variables;
    for (const std::string_view name : kWindowVariables) {
        std::string value = VariableOrEmpty(std::string(name).c_str());
        // A relative Wayland socket name is resolved against the runtime folder, e.g. "wayland-0"
        // with XDG_RUNTIME_DIR "/run/user/1000" becomes "/run/user/1000/wayland-0"; when the
        // runtime folder is unset or relative, the bare name is kept.
        if (name == "WAYLAND_DISPLAY" && !value.empty() && value.front() != '/') {
            const std::string runtime = VariableOrEmpty("XDG_RUNTIME_DIR");
            if (!runtime.empty() && runtime.front() == '/')
                value = (fs::path(runtime) / value).string();
        }
        if (!value.empty())
            variables.push_back(std::string(name) + "=" + value);
    }
    const bool hasDisplay = !VariableOrEmpty("DISPLAY").empty();
    const bool hasAuthority = !VariableOrEmpty("XAUTHORITY").empty();
    // Only an existing regular file is named; without one, XAUTHORITY stays out of the list.
    if (hasDisplay && !hasAuthority) {
        const fs::path authority = HomeFolder() / ".Xauthority";
        std::error_code ignored;
        if (fs::is_regular_file(authority, ignored))
            variables.push_back("XAUTHORITY=" + authority.string());
    }
    return variables;
}

ElevationSituation CurrentElevationSituation()
{
    ElevationSituation situation;
    situation.runningAsRoot = ::geteuid() == 0;
    situation.elevationSubstitute = VariableOrEmpty(kElevateVariable);
    situation.pkexec = TrustedSystemProgram("pkexec");
    situation.env = TrustedSystemProgram("env");
    situation.windowVariables = WindowVariables();
    return situation;
}

ElevatedStartPlan PlanElevatedStart(const std::vector<std::string> &call, const ElevationSituation &situation)
{
    const bool substituted = !situation.elevationSubstitute.empty();
    // Root with no substitute runs the call itself, with no helper and no env.
    if (situation.runningAsRoot && !substituted)
        return {call, false, {}};

    std::string helper = situation.elevationSubstitute;
    if (!substituted) {
        if (!situation.pkexec)
            return Refused(std::string(kNoPkexec));
        helper = *situation.pkexec;
    }
    ElevatedStartPlan plan{{helper}, true, {}};
    // As root through a substitute, or with no display variables, the helper gets the call with no
    // env in front of it.
    if (!situation.runningAsRoot && !situation.windowVariables.empty()) {
        if (!situation.env)
            return Refused(std::string(kNoEnv));
        // env takes every word holding "=" before the program for a variable.
        if (!call.empty() && call.front().find('=') != std::string::npos)
            return Refused(Quoted(call.front()) + " " + std::string(kPathHoldsEquals));
        plan.argv.push_back(*situation.env);
        plan.argv.insert(plan.argv.end(), situation.windowVariables.begin(), situation.windowVariables.end());
    }
    plan.argv.insert(plan.argv.end(), call.begin(), call.end());
    return plan;
}

LaunchResult StartElevatedAndHandOver(const std::vector<std::string> &call, const ElevationSituation &situation)
{
    if (call.empty())
        return {false, 0, "no program to start"};
    ElevatedStartPlan plan = PlanElevatedStart(call, situation);
    if (!plan.refusal.empty())
        return {false, 0, plan.refusal};
    if (!plan.throughHelper) {
        // argv.front() is the program and the rest its arguments, the split StartProgram takes.
        const std::vector<std::string> arguments(plan.argv.begin() + 1, plan.argv.end());
        return StartProgram(plan.argv.front(), arguments);
    }
    // The helper runs with its own working folder and PATH; a bare name (a
    // substitute's; pkexec comes with its full path) is looked up here.
    const auto helper = FindProgram(plan.argv.front());
    if (!helper)
        return {false, 0, Quoted(plan.argv.front()) + " was not found on PATH"};
    std::error_code error;
    // Made absolute because posix_spawn does not search PATH, and a relative result of FindProgram
    // is resolved against this process's working folder.
    plan.argv.front() = fs::absolute(*helper, error).string();
    if (error)
        return {false, 0, Quoted(*helper) + " could not be located: " + error.message()};
    return StartThroughHelper(plan.argv);
}

} // namespace pv::platform
