/*
 * Computes the absolute locations the platform layer uses, reading the environment afresh on each
 * call. PlatformRoot is the switch: when it yields a root, SystemLocation moves machine paths
 * beneath it and the home, hive and runtime folders derive from it; without one they come from
 * HOME, the password entry and the XDG variables. Every result passes through Normal, so paths
 * compare name by name without trailing separators. IsInsidePlatformRoot resolves both sides
 * before handing them to IsWithinFolder.
 */
#include "platform/PlatformRoot.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Environment(const char *name)
{
    const char *value = std::getenv(name);
    // Unset and empty are treated alike, so an empty PLOTVANE_PLATFORM_ROOT turns the root off
    // rather than naming the working folder.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// The XDG base directory rules ignore a relative value.
std::optional<fs::path> XdgFolder(const char *name)
{
    const std::optional<std::string> value = Environment(name);
    if (!value || !fs::path(*value).is_absolute())
        return std::nullopt;
    return fs::path(*value);
}

fs::path Normal(const fs::path &path)
{
    fs::path normal = path.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last name, so "/a/b/" becomes "/a/b"
    // here, while "/" is left alone because it is its own root path.
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

fs::path RealHome()
{
    if (const std::optional<fs::path> home = XdgFolder("HOME"))
        return *home;
    if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

} // namespace

std::optional<fs::path> PlatformRoot()
{
    const std::optional<std::string> value = Environment(kPlatformRootVariable);
    if (!value)
        return std::nullopt;
    std::error_code error;
    fs::path absolute = fs::absolute(*value, error);
    // A failed lookup of the working folder keeps the value as given rather than dropping the
    // root, so a set root still takes effect.
    if (error)
        absolute = fs::path(*value);
    return Normal(absolute);
}

fs::path SystemLocation(const fs::path &absolute)
{
    if (const std::optional<fs::path> root = PlatformRoot())
        return Normal(*root / absolute.relative_path());
    return Normal(absolute);
}

fs::path HomeFolder()
{
    if (const std::optional<fs::path> root = PlatformRoot())
        return Normal(*root / "home");
    return Normal(RealHome());
}

fs::path UserHiveFolder()
{
    if (!PlatformRoot()) {
        if (const std::optional<fs::path> config = XdgFolder("XDG_CONFIG_HOME"))
            return Normal(*config / "Plotvane");
    }
    return Normal(HomeFolder() / ".config" / "Plotvane");
}

fs::path MachineHiveFolder()
{
    return SystemLocation("/etc/Plotvane");
}

namespace {

fs::path RuntimeStandIn()
{
    return SystemLocation(fs::path("/tmp") / ("plotvane-" + std::to_string(geteuid())));
}

} // namespace

fs::path RuntimeFolder()
{
    if (PlatformRoot())
        return SystemLocation("/run/plotvane");
    if (const std::optional<fs::path> runtime = XdgFolder("XDG_RUNTIME_DIR"))
        return Normal(*runtime / "plotvane");
    return RuntimeStandIn();
}

std::vector<fs::path> RuntimeFolderCandidates()
{
    std::vector<fs::path> candidates{RuntimeFolder()};
    if (RuntimeStandIn() != candidates.front())
        candidates.push_back(RuntimeStandIn());
    return candidates;
}

fs::path WindowsFolder()
{
    return SystemLocation("/usr/local/libexec/Plotvane");
}

fs::path ProgramFilesFolder()
{
    return SystemLocation("/opt");
}

bool IsInsidePlatformRoot(const fs::path &path)
{
    const std::optional<fs::path> root = PlatformRoot();
    if (!root)
        return true;
    std::error_code error;
    // The root is resolved as well, so a root reached through a symbolic link still matches
    // resolved paths beneath it; any failure answers false, which makes deleting code refuse.
    const fs::path resolvedRoot = Normal(fs::weakly_canonical(*root, error));
    if (error)
        return false;
    const fs::path absolutePath = fs::absolute(path, error);
    if (error)
        return false;
    const fs::path resolvedPath = Normal(fs::weakly_canonical(absolutePath, error));
    if (error)
        return false;
    return IsWithinFolder(resolvedPath, resolvedRoot);
}

bool IsWithinFolder(const fs::path &path, const fs::path &folder)
{
    auto part = path.begin();
    for (const fs::path &folderPart : folder) {
        if (part == path.end() || *part != folderPart)
            return false;
        ++part;
    }
    return true;
}

} // namespace pv::platform
