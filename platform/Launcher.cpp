/*
 * Starts programs and opens documents and addresses for the user. Program starts go through
 * CurrentLauncher, which tests may replace; the system one resolves the name on PATH, spawns it
 * with posix_spawn and reaps it on a detached thread. OpenWithDesktop first vets the target with
 * CheckDesktopTarget, then hands it to xdg-open, else gio, else the fallback installed with
 * SetDesktopFallback.
 */
#include "platform/Launcher.h"

#include "platform/SpawnSettings.h"
#include "platform/Quoted.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

// Searched only when PATH is unset; a PATH that is set but empty is searched as it is and finds
// nothing.
constexpr const char *kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

Launcher *&LauncherOverride()
{
    static Launcher *launcher = nullptr;
    return launcher;
}

DesktopFallback &InstalledFallback()
{
    static DesktopFallback fallback = nullptr;
    return fallback;
}

class SystemLauncher final : public Launcher
{
public:
    LaunchResult Start(const std::string &program,
                       const std::vector<std::string> &arguments) override
    {
        return SpawnDetached(program, arguments);
    }
};

// Waits for exactly this child, so no other part of the program (Qt's own
// process handling included) loses a child's exit to us. A double fork would
// avoid the thread but would orphan the child, and pkexec refuses to serve a
// process whose parent has gone.
void ReapWhenDone(pid_t child)
{
    try {
        std::thread([child] {
            // EINTR restarts the wait; the child's exit or any other failure ends the thread.
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: the child stays a zombie until this process ends,
        // which costs a process table entry and nothing else.
    }
}

std::string AsciiLower(std::string text)
{
    // Only A-Z are lowered, so the result does not depend on the locale.
    for (char &c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

bool HasNulByte(const std::string &text)
{
    return text.find('\0') != std::string::npos;
}

// The scheme of an address ("https" of "https://..."), or nothing for a path.
std::optional<std::string> SchemeOf(const std::string &target)
{
    const auto colon = target.find(':');
    // No colon, or one at the very start, means a path, e.g. "notes.txt" or ":x".
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    const auto isSchemeChar = [](char c, bool first) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (first)
            return letter;
        return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    // A scheme starts with a letter followed by letters, digits, "+", "-" or "."; any other
    // character before the colon, e.g. the "/" of "./a:b", makes the target a path.
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(target[i], i == 0))
            return std::nullopt;
    }
    // Lowered so that "HTTPS" matches "https" below.
    return AsciiLower(target.substr(0, colon));
}

DesktopTarget CheckAddress(const std::string &target, const std::string &scheme)
{
    if (scheme == "mailto")
        return {target, {}};
    if (scheme == "http" || scheme == "https") {
        const std::string rest = target.substr(scheme.size() + 1);
        const bool hasHost = rest.size() > 2 && rest.compare(0, 2, "//") == 0
                             && rest.find_first_of("/?#", 2) != 2;
        if (!hasHost)
            return {{}, "the web address names no host"};
        return {target, {}};
    }
    return {{}, "only web (http, https) and mail (mailto) addresses are opened, not \""
                    + scheme + ":\""};
}

DesktopTarget CheckDocument(const std::string &target)
{
    std::error_code error;
    // A relative path is resolved against the working folder, so the opener gets a full path.
    const fs::path path = fs::absolute(target, error);
    struct stat info{};
    // stat follows links, so a link is judged by what it points at.
    if (error || stat(path.c_str(), &info) != 0)
        return {{}, "it does not exist"};
    if (S_ISDIR(info.st_mode))
        return {path.string(), {}};
    if (!S_ISREG(info.st_mode))
        return {{}, "it is not a document"};
    // An execute bit for anyone refuses the file as a program.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return {{}, "it is a program"};
    if (AsciiLower(path.extension().string()) == ".desktop")
        return {{}, "it is a desktop launcher"};
    return {path.string(), {}};
}

} // namespace

Launcher &CurrentLauncher()
{
    static SystemLauncher systemLauncher;
    Launcher *override = LauncherOverride();
    return override ? *override : systemLauncher;
}

void SetLauncherForTesting(Launcher *launcher)
{
    LauncherOverride() = launcher;
}

std::optional<std::string> FindProgram(const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    // A name holding "/" is returned as given, without checking it.
    if (name.find('/') != std::string::npos)
        return name;
    const char *variable = std::getenv("PATH");
    const std::string searchPath = variable ? variable : kDefaultSearchPath;
    std::size_t begin = 0;
    // "<=" lets an empty last entry, e.g. the one after a trailing ":", be visited; empty entries
    // are skipped rather than taken as the current folder.
    while (begin <= searchPath.size()) {
        std::size_t end = searchPath.find(':', begin);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(begin, end - begin);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            struct stat info{};
            // The first regular file this process may execute wins, in PATH order.
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        begin = end + 1;
    }
    return std::nullopt;
}

LaunchResult SpawnDetached(const std::string &program, const std::vector<std::string> &arguments)
{
    if (program.empty())
        return LaunchResult::Failure("no program was named");
    if (HasNulByte(program))
        return LaunchResult::Failure("the program name holds a NUL byte");
    for (const auto &argument : arguments) {
        // The program would see only the part before the NUL.
        if (HasNulByte(argument))
            return LaunchResult::Failure(Quoted(program) + " was not started: an argument holds a NUL byte");
    }
    const auto path = FindProgram(program);
    if (!path)
        return LaunchResult::Failure(Quoted(program) + " was not found on PATH");

    std::vector<char *> argv;
    argv.reserve(arguments.size() + 2);
    // argv[0] is the name as given, while the file spawned is the resolved path.
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    const SpawnSettings settings;
    pid_t child = 0;
    const int error = posix_spawn(&child, path->c_str(), settings.Actions(), settings.Attributes(),
                                  argv.data(), environ);
    if (error != 0) {
        return LaunchResult::Failure(Quoted(program) + " could not be started: "
                       + std::generic_category().message(error));
    }
    // Reaped only after a successful spawn; on failure there is no child.
    ReapWhenDone(child);
    return {true, static_cast<int>(child), {}};
}

LaunchResult StartProgram(const std::string &program, const std::vector<std::string> &arguments)
{
    return CurrentLauncher().Start(program, arguments);
}

DesktopTarget CheckDesktopTarget(const std::string &target)
{
    if (target.empty())
        return {{}, "nothing to open was named"};
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL are refused; bytes from 0x80 up, as in UTF-8 names, pass.
        if (byte < 0x20 || byte == 0x7f)
            return {{}, "it holds control characters"};
    }
    if (const auto scheme = SchemeOf(target))
        return CheckAddress(target, *scheme);
    return CheckDocument(target);
}

LaunchResult OpenWithDesktop(const std::string &target)
{
    const DesktopTarget checked = CheckDesktopTarget(target);
    if (checked.Refused())
        return LaunchResult::Failure(Quoted(target) + " was not opened: " + checked.refusal);
    if (const auto xdgOpen = FindProgram("xdg-open"))
        return StartProgram(*xdgOpen, {checked.argument});
    // gio needs its "open" subcommand before the target.
    if (const auto gio = FindProgram("gio"))
        return StartProgram(*gio, {"open", checked.argument});
    if (const DesktopFallback fallback = InstalledFallback()) {
        // A fallback that opens the target reports success with process id 0, as no child is
        // known.
        if (fallback(checked.argument))
            return {true, 0, {}};
    }
    return LaunchResult::Failure(Quoted(target) + " was not opened: no desktop opener (xdg-open or gio) is installed");
}

void SetDesktopFallback(DesktopFallback fallback)
{
    InstalledFallback() = fallback;
}

} // namespace pv::platform
