/*
 * Decides whether a path is root's alone by walking from it up to the top of the check and testing
 * each item with lstat. Each item must be owned by uid 0, and neither group nor others may write
 * it. The walk starts from the canonical path, so links are resolved first. It stops at the
 * platform root when the path lies under it, and at "/" otherwise. TrustedSystemProgram applies
 * the same walk to each executable candidate in a folder list.
 */
#include "platform/RootTrust.h"

#include "platform/PlatformRoot.h"
#include "platform/Quoted.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ItemProblem(const fs::path &item)
{
    struct stat info{};
    if (::lstat(item.c_str(), &info) != 0)
        return Quoted(item) + " cannot be looked at (" + std::generic_category().message(errno) + ")";
    // An item owned by root is still refused just below when its group or other write bit is set.
    if (info.st_uid != 0)
        return Quoted(item) + " belongs to a user other than the administrator (root)";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "users other than the administrator (root) may change " + Quoted(item);
    return std::nullopt;
}

// The top of what is checked: the platform root stands in for "/" in tests.
fs::path TopOfCheck()
{
    std::error_code error;
    if (const std::optional<fs::path> root = PlatformRoot()) {
        // Resolved so it compares equal to canonical paths in the walk; on error the check goes up
        // to "/".
        const fs::path resolved = fs::weakly_canonical(*root, error);
        if (!error)
            return resolved;
    }
    return "/";
}

} // namespace

std::optional<std::string> NotRootsAlone(const fs::path &path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error)
        return Quoted(path) + " cannot be looked at (" + error.message() + ")";
    const fs::path top = TopOfCheck();
    // A path outside the platform root is checked all the way up to "/".
    const bool belowTop = IsWithinFolder(resolved, top);
    for (fs::path item = resolved;; item = item.parent_path()) {
        if (std::optional<std::string> problem = ItemProblem(item))
            return problem;
        // The root path of "/usr/bin" is "/", whose parent is itself, so the walk always ends
        // there at the latest.
        if ((belowTop && item == top) || item == item.root_path())
            return std::nullopt;
    }
}

std::optional<std::string> FolderNotRootsAlone(const fs::path &folder)
{
    std::error_code error;
    fs::path existing = fs::absolute(folder, error).lexically_normal();
    // Climbs to the nearest ancestor that exists: for /opt/x/y with only /opt there, /opt is
    // checked. has_relative_path stops the climb at the root.
    while (!fs::exists(fs::symlink_status(existing, error)) && existing.has_relative_path())
        existing = existing.parent_path();
    return NotRootsAlone(existing);
}

std::optional<std::string> TrustedSystemProgram(std::string_view name, const std::vector<fs::path> &folders)
{
    // A name holding a slash could reach outside the listed folders.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    for (const fs::path &folder : folders) {
        const fs::path candidate = folder / name;
        struct stat info{};
        // stat follows links, so a link to an executable regular file passes here and is then
        // judged where it resolves.
        if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0111) == 0)
            continue;
        // NotRootsAlone gives nothing for a trusted path, so the negation means the candidate
        // passed.
        if (!NotRootsAlone(candidate))
            return candidate.string();
    }
    return std::nullopt;
}

std::optional<std::string> TrustedSystemProgram(std::string_view name)
{
    return TrustedSystemProgram(name, std::vector<fs::path>(std::begin(kSystemProgramFolders),
                                                            std::end(kSystemProgramFolders)));
}

} // namespace pv::platform
