#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Starting other programs, and handing documents and web addresses to the
// desktop. Nothing here goes through a shell: each argument reaches the started
// program as one element of its argument vector, blanks and quotes included.
namespace pv::platform {

struct LaunchResult
{
    bool started = false;
    int processId = 0;  // of the started program, when known
    std::string error;  // for the user: what was not started and why
    explicit operator bool() const { return started; }

    static LaunchResult Failure(std::string error) { return {false, 0, std::move(error)}; }
};

// Whatever actually starts a program. Tests put a recorder in its place so that
// nothing is started and they can see what would have been.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // Starts `program` (a path, or a bare name looked up on PATH) with
    // `arguments` as argv[1..]; returns once it runs or has failed to start and
    // never waits for it to end.
    virtual LaunchResult Start(const std::string &program,
                               const std::vector<std::string> &arguments) = 0;
};

Launcher &CurrentLauncher();

// Replaces the launcher until called again; nullptr brings back the real one.
// The caller keeps the launcher alive while it is in use.
void SetLauncherForTesting(Launcher *launcher);

// The real launcher's way: posix_spawn in a session of its own, with default
// signal handling and none of this process's descriptors beyond 0-2, reaped
// when it ends so it never lingers as a zombie.
LaunchResult SpawnDetached(const std::string &program, const std::vector<std::string> &arguments);

// CurrentLauncher().Start(program, arguments).
LaunchResult StartProgram(const std::string &program, const std::vector<std::string> &arguments);

// An executable regular file of that name in a folder of PATH (empty entries,
// which would mean the working folder, are skipped); `name` holding a "/" is
// taken as it is.
std::optional<std::string> FindProgram(const std::string &name);

// What the desktop opener may be handed for `target`: the address as it is, or
// the path made absolute (so it can never pass for an option); or why nothing
// may be opened. Accepted: http and https addresses with a host part, mailto
// addresses, existing documents and folders. Refused: every other scheme
// (javascript:, file:, ...), control characters, missing paths, programs (files
// with an execute bit) and desktop launchers (".desktop"), which an opener may run.
struct DesktopTarget
{
    std::string argument;
    std::string refusal;  // empty when the target may be opened
    bool Refused() const { return !refusal.empty(); }
};
DesktopTarget CheckDesktopTarget(const std::string &target);

// Opens a web address or document with the user's chosen program: xdg-open, else
// "gio open", else the fallback below. Refused targets start nothing. A
// relative path is taken from the working folder and passed on absolute.
LaunchResult OpenWithDesktop(const std::string &target);

// The last resort when neither opener is on PATH (the Qt part installs one);
// gets a target that passed the check above. nullptr removes it.
using DesktopFallback = bool (*)(const std::string &target);
void SetDesktopFallback(DesktopFallback fallback);

// The environment variable that, when set, names a program that takes pkexec's
// place whoever runs, so tests (which run as root) can see the request.
inline constexpr char kElevateVariable[] = "PLOTVANE_ELEVATE";

} // namespace pv::platform
