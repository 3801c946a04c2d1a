/*
 * Starts a program or opens a document as the user Setup works for. When this process already is
 * that user, the platform launcher does the work. Otherwise, with effective root, SpawnAsUser
 * builds a ChildPlan before forking: the path, argv, a fresh environment, the groups, the ids and
 * the folder. It then forks twice, and the grandchild drops to the user's groups, gid and uid
 * before execve. A close-on-exec pipe carries a ChildFailure back when any step fails, and a pipe
 * that closes empty means the program was started. OpenForUser adds the desktop target check and
 * picks xdg-open or gio.
 */
#include "setup/window/UserLaunch.h"

#include "platform/PlatformRoot.h"
#include "setup/InstallFiles.h"
#include "platform/Quoted.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/close_range.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The search path the started program sees; root's own PATH is not handed on.
constexpr char kUserSearchPath[] = "PATH=/usr/local/bin:/usr/bin:/bin";
// What the user's desktop session needs to reach the started program's
// windows; everything else of this (root's) environment stays behind.
constexpr std::array kSessionVariables{"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "LANG",
                                       "LANGUAGE", "LC_ALL"};
// Exit status of a child that failed; the pipe, not this status, carries the reason to Setup.
constexpr int kChildFailureExit = 127;

// A LaunchResult that tests false and carries the reason text.
platform::LaunchResult Failure(std::string error)
{
    return {false, 0, std::move(error)};
}

// The step at which the child could not go on, reported with its errno.
enum class ChildStep : int { Fork, Signals, Session, Groups, GroupId, UserId, StillPrivileged, Folder, Exec };

// Text for each step, put after "was not started:" in SpawnAsUser's message, e.g. GroupId with
// EPERM gives "... was not started: the user's group could not be taken (Operation not
// permitted)".
const char *Describe(ChildStep step)
{
    switch (step) {
    case ChildStep::Fork: return "no process could be made";
    case ChildStep::Signals: return "the signal settings could not be reset";
    case ChildStep::Session: return "no session could be made";
    case ChildStep::Groups: return "the user's groups could not be taken";
    case ChildStep::GroupId: return "the user's group could not be taken";
    case ChildStep::UserId: return "the user's identity could not be taken";
    case ChildStep::StillPrivileged: return "the administrator rights could not be given up";
    case ChildStep::Folder: return "no working folder could be entered";
    case ChildStep::Exec: return "the program could not be run";
    }
    // Reached only for a value outside the listed steps.
    return "it failed";
}

// Sent as raw bytes over the pipe; both ends are this same program, so the layout matches, and its
// two ints fit well inside one atomic pipe write.
struct ChildFailure
{
    ChildStep step;
    int error;
};

struct UserAccount
{
    std::string name;
    std::string home;
};

// Looks up name and home with the reentrant getpwuid_r; a failed lookup or an unknown uid gives
// nullopt, and the caller then goes on without USER and LOGNAME.
std::optional<UserAccount> AccountOf(unsigned uid)
{
    // An entry whose strings need more than 16 KiB makes getpwuid_r fail, and is treated as
    // unknown.
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0
        || found == nullptr)
        return std::nullopt;
    // Copied into strings here, since entry's pointers point into buffer, which ends with this
    // call.
    return UserAccount{entry.pw_name, entry.pw_dir};
}

// Builds the whole environment from nothing, e.g. for uid 1000 whose /run/user/1000 is owned by
// 1000 and holds a bus socket, it adds XDG_RUNTIME_DIR=/run/user/1000 and
// DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus.
std::vector<std::string> EnvironmentFor(const InstallUser &user, const std::optional<UserAccount> &account,
                                        const std::string &home)
{
    std::vector<std::string> environment{kUserSearchPath, "HOME=" + home};
    if (account) {
        environment.push_back("USER=" + account->name);
        environment.push_back("LOGNAME=" + account->name);
    }
    // An unset variable is left out; one set to empty passes on as NAME=.
    for (const char *name : kSessionVariables) {
        if (const char *value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    }
    // A program started from an install under a platform root lives in it
    // too, and never touches the user's real settings or files.
    if (const std::optional<fs::path> root = platform::PlatformRoot())
        environment.push_back(std::string(platform::kPlatformRootVariable) + "=" + root->string());
    // The user's own session bus and runtime folder, where their desktop
    // keeps them, so the opener reaches their session rather than root's.
    const fs::path runtime = fs::path("/run/user") / std::to_string(user.uid);
    struct stat info{};
    // The folder counts only when it is a directory owned by that uid.
    if (stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user.uid) {
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        // The bus address is added only when the socket exists; info is reused for this second
        // stat.
        if (stat((runtime / "bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "bus").string());
    }
    return environment;
}

// Builds the form execve needs: pointers into texts plus a trailing null; they stay valid only
// while texts lives unchanged, so both sit in the same ChildPlan.
std::vector<char *> NullTerminated(const std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    // One more than texts, for the trailing null.
    pointers.reserve(texts.size() + 1);
    for (const std::string &text : texts)
        pointers.push_back(const_cast<char *>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Everything the child needs, made before the fork: between fork and exec
// only async-signal-safe calls are made, since other threads of this process
// may have held locks (the allocator's among them) at the moment of the fork.
struct ChildPlan
{
    // Full path from FindProgram; execve does no PATH search.
    std::string path;
    // The program as the caller gave it, then its arguments.
    std::vector<std::string> argumentTexts;
    std::vector<std::string> environmentTexts;
    // Point into the text vectors above; they are valid only while those strings stay where they
    // are.
    std::vector<char *> argv;
    std::vector<char *> envp;
    // Supplementary groups for setgroups, converted from GroupsOfUser's values.
    std::vector<gid_t> groups;
    uid_t uid = 0;
    gid_t gid = 0;
    // The home when it is a directory, else "/".
    std::string folder;
};

// Runs only in a forked child. errno is taken before write can change it, and _exit skips the
// atexit handlers and stdio flushing of the copied process.
[[noreturn]] void ReportAndExit(int pipe, ChildStep step)
{
    const ChildFailure failure{step, errno};
    // The result is not checked: the child exits either way.
    [[maybe_unused]] const ssize_t written = write(pipe, &failure, sizeof failure);
    _exit(kChildFailureExit);
}

// Marks descriptors from 3 up close-on-exec rather than closing them, so the report pipe stays
// open until execve succeeds; without close_range the loop covers descriptors 3 to 4095.
void MarkDescriptorsCloseOnExec()
{
    if (close_range(3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int descriptor = 3; descriptor < 4096; ++descriptor)
        fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

// Runs in the grandchild: becomes the user and runs the program.
[[noreturn]] void BecomeUserAndRun(const ChildPlan &plan, int pipe)
{
    // The grandchild inherits Setup's signal mask and handlers; both are reset. sigaction fails
    // for SIGKILL and SIGSTOP, so its result is not checked.
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        ReportAndExit(pipe, ChildStep::Signals);
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &standard, nullptr);
    // A new session detaches the program from Setup's terminal and process group.
    if (setsid() < 0)
        ReportAndExit(pipe, ChildStep::Session);
    MarkDescriptorsCloseOnExec();
    // Groups and gid change while still root; after setuid the process could no longer change
    // them.
    if (setgroups(plan.groups.size(), plan.groups.data()) != 0)
        ReportAndExit(pipe, ChildStep::Groups);
    if (setgid(plan.gid) != 0)
        ReportAndExit(pipe, ChildStep::GroupId);
    if (setuid(plan.uid) != 0)
        ReportAndExit(pipe, ChildStep::UserId);
    // Proves the drop cannot be undone: the real and effective ids must be the user's, and
    // setuid(0) must fail. For uid 0 the check is skipped; EPERM is set because no call failed
    // here.
    if (plan.uid != 0 && (getuid() != plan.uid || geteuid() != plan.uid || setuid(0) == 0)) {
        errno = EPERM;
        ReportAndExit(pipe, ChildStep::StillPrivileged);
    }
    // Falls back to "/" when the home cannot be entered as the user.
    if (chdir(plan.folder.c_str()) != 0 && chdir("/") != 0)
        ReportAndExit(pipe, ChildStep::Folder);
    // Returns only on failure; on success the close-on-exec pipe closes with nothing written.
    execve(plan.path.c_str(), plan.argv.data(), plan.envp.data());
    ReportAndExit(pipe, ChildStep::Exec);
}

// Checks the program and root rights before any work, plans the child, forks, reaps the middle
// process and reads the pipe to learn whether execve was reached.
platform::LaunchResult SpawnAsUser(const InstallUser &user, const std::string &program,
                                   const std::vector<std::string> &arguments)
{
    const std::optional<std::string> path = platform::FindProgram(program);
    if (!path)
        return Failure(Quoted(program) + " was not found on PATH");
    // Only effective root can take another user's identity; otherwise nothing is forked.
    if (geteuid() != 0)
        return Failure(Quoted(program) + " was not started: only an administrator may start it for another user");

    const std::optional<UserAccount> account = AccountOf(user.uid);
    std::string home = user.home.string();
    // Home comes from InstallUser first, then the passwd entry; when both are empty, HOME and the
    // folder are "/". The error code keeps is_directory from throwing.
    if (home.empty() && account)
        home = account->home;
    std::error_code error;
    const bool homeExists = !home.empty() && fs::is_directory(home, error);

    ChildPlan plan;
    plan.path = *path;
    // argv[0] is program as the caller gave it, while execve runs the resolved path.
    plan.argumentTexts.push_back(program);
    plan.argumentTexts.insert(plan.argumentTexts.end(), arguments.begin(), arguments.end());
    plan.environmentTexts = EnvironmentFor(user, account, home.empty() ? std::string("/") : home);
    plan.argv = NullTerminated(plan.argumentTexts);
    plan.envp = NullTerminated(plan.environmentTexts);
    const std::vector<unsigned> groups = GroupsOfUser(user);
    plan.groups.assign(groups.begin(), groups.end());
    plan.uid = static_cast<uid_t>(user.uid);
    plan.gid = static_cast<gid_t>(user.gid);
    plan.folder = homeExists ? home : std::string("/");

    // Both ends are close-on-exec: a successful execve drops the grandchild's write end, so the
    // parent's read ends with 0 bytes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return Failure(Quoted(program) + " was not started: " + std::strerror(errno));
    // A double fork, so the program is nobody's child here and never lingers
    // as a zombie of Setup; the middle process is reaped at once.
    const pid_t middle = fork();
    // The middle process closes the read end, forks the grandchild and exits at once; the
    // grandchild is reparented and is never Setup's child.
    if (middle == 0) {
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild == 0)
            BecomeUserAndRun(plan, report[1]);
        if (grandchild < 0)
            ReportAndExit(report[1], ChildStep::Fork);
        _exit(0);
    }
    // errno is saved before close can change it.
    const int forkError = errno;
    // The parent's write end must close, or the read below would never see end of file.
    close(report[1]);
    if (middle < 0) {
        close(report[0]);
        return Failure(Quoted(program) + " was not started: " + std::strerror(forkError));
    }
    // Reaps the middle process, waiting again when a signal interrupts.
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the program runs (close-on-exec).
    ChildFailure failure{};
    ssize_t got = 0;
    do {
        // Blocks until the grandchild execs or reports a failure.
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // A whole report is a failure; 0 bytes (end of file) means the program was started.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        return Failure(Quoted(program) + " was not started: " + Describe(failure.step) + " ("
                       + std::strerror(failure.error) + ")");
    }
    return {true, 0, {}};
}

} // namespace

platform::LaunchResult StartForUser(const InstallUser &user, const std::string &program,
                                    const std::vector<std::string> &arguments)
{
    // Same user: the ordinary launcher, with no identity change.
    if (user.sameAsProcess)
        return platform::StartProgram(program, arguments);
    return SpawnAsUser(user, program, arguments);
}

platform::LaunchResult OpenForUser(const InstallUser &user, const std::string &document)
{
    if (user.sameAsProcess)
        return platform::OpenWithDesktop(document);
    // The desktop opener's checks run before anything is spawned, and the checked argument, not
    // the raw document, is passed on.
    const platform::DesktopTarget checked = platform::CheckDesktopTarget(document);
    if (checked.Refused())
        return Failure(Quoted(document) + " was not opened: " + checked.refusal);
    if (const auto xdgOpen = platform::FindProgram("xdg-open"))
        return SpawnAsUser(user, *xdgOpen, {checked.argument});
    // gio needs its open subcommand before the argument; xdg-open takes the argument alone.
    if (const auto gio = platform::FindProgram("gio"))
        return SpawnAsUser(user, *gio, {"open", checked.argument});
    return Failure(Quoted(document) + " was not opened: no desktop opener (xdg-open or gio) is installed");
}

} // namespace pv
