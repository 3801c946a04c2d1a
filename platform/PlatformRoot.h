#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Where the platform layer keeps things on this machine, and the one root that
// moves all of it for tests and demos.
//
// When the environment variable PLOTVANE_PLATFORM_ROOT names a folder R, every
// location below lies under R and the real home, /etc and XDG folders are never
// used (the XDG variables are ignored because they name real folders):
//
//   location                 without a root                         under root R
//   home folder              $HOME (else the password entry)        R/home
//   user hive folder         $XDG_CONFIG_HOME/Plotvane              R/home/.config/Plotvane
//                            (default ~/.config/Plotvane)
//   machine hive folder      /etc/Plotvane                          R/etc/Plotvane
//   runtime folder           $XDG_RUNTIME_DIR/plotvane              R/run/plotvane
//                            (default /tmp/plotvane-UID)
//   its stand-in             /tmp/plotvane-UID                      R/tmp/plotvane-UID
//   Windows folder           /usr/local/libexec/Plotvane            R/usr/local/libexec/Plotvane
//   Program Files            /opt                                   R/opt
//
// Every location is absolute and lexically normal, without a trailing
// separator. Nothing is created here; writers create what they need.
//
// The Windows folder holds the remover, a program the administrator's rights
// start: it is the machine's own place, the same whoever asks, so the user's
// Uninstall finds root's remover and never a program in a folder of the
// user's. /opt programs keep helpers they run with other rights in
// /usr/local/libexec, as the file-system layout has it.
namespace pv::platform {

inline constexpr char kPlatformRootVariable[] = "PLOTVANE_PLATFORM_ROOT";

// The root named by PLOTVANE_PLATFORM_ROOT, made absolute and normal; nothing
// when the variable is unset or empty. Read on every call, so a test may set a
// fresh root per case.
std::optional<std::filesystem::path> PlatformRoot();

// A location of the machine's own ("/etc/Plotvane", "/usr/bin"): unchanged without
// a root, R/etc/Plotvane under root R, so system locations keep their shape.
std::filesystem::path SystemLocation(const std::filesystem::path &absolute);

std::filesystem::path HomeFolder();
std::filesystem::path UserHiveFolder();
std::filesystem::path MachineHiveFolder();
std::filesystem::path RuntimeFolder();
// The places a runtime folder of this user may be, the first one to use
// first: RuntimeFolder(), then its stand-in, for when that one cannot be
// used (another user made it, as an administrator's program once did). UID
// is the effective user's, whom a program acting for a user takes on.
std::vector<std::filesystem::path> RuntimeFolderCandidates();
std::filesystem::path WindowsFolder();
std::filesystem::path ProgramFilesFolder();

// Whether `path` is `folder` or lies below it, compared name by name, so
// "/r/rootish" does not lie within "/r/root". Neither is resolved.
bool IsWithinFolder(const std::filesystem::path &path, const std::filesystem::path &folder);

// True when no root is set, or when `path` (after resolving "..", and symbolic
// links as far as they exist) is the root or lies below it. Code that deletes
// refuses a path for which this is false, so a test can never reach real files.
bool IsInsidePlatformRoot(const std::filesystem::path &path);

} // namespace pv::platform
