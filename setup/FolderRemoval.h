#pragma once

#include "platform/PlatformRoot.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The installer's guarded deletions. The remover runs as root, so every
// folder is checked on its canonical path before anything is touched, links
// are never followed (a link is removed itself, never its target), no
// deletion crosses into another file system, and every deletion is made
// relative to a folder opened without links, so a folder swapped for a link
// in between is not followed either.
namespace pv {

// A file whose presence in a folder keeps DeleteFolderTree out of it.
inline constexpr char kProtectionMarkerFileName[] = ".plotvane-keep";

struct RemovalOutcome
{
    std::optional<std::string> refusal; // why nothing was touched
    std::vector<std::string> left;      // what could not be deleted, one line each
    bool Complete() const { return !refusal && left.empty(); }
};

// Why `folder` must not be deleted or cleared: an empty or relative path,
// the top of the file system, a folder fewer than two levels deep, one of
// the protected folders or anything below a protected tree (compared on the
// canonical path, and also without regard to case), a folder holding the
// protection marker, or a folder outside PLOTVANE_PLATFORM_ROOT while that is
// set. Nothing when it may be.
std::optional<std::string> FolderRemovalRefusal(const std::filesystem::path &folder);

// Deletes every entry directly in `folder` that is not a folder (a link goes
// itself); sub-folders and what they hold stay.
RemovalOutcome ClearFolder(const std::filesystem::path &folder);
// Deletes `folder` with everything in it, deepest first.
RemovalOutcome DeleteFolderTree(const std::filesystem::path &folder);

// The remover's single steps on the paths an install manifest lists (absolute
// and normal). A missing path counts as gone.
enum class RemovalResult { Removed, Missing, NotEmpty, Failed };
struct SingleRemoval
{
    RemovalResult result = RemovalResult::Failed;
    std::string error; // for the user, when it failed
};
// Deletes the file or link at `file`; a folder there is left alone and a
// failure. Refused, as a failure, outside the platform root.
SingleRemoval RemoveListedFile(const std::filesystem::path &file);
// Removes `folder` when it is empty.
SingleRemoval RemoveEmptyFolder(const std::filesystem::path &folder);

// `path` with "." and ".." resolved and without a trailing separator.
std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path &path);
// `path` with every link that exists on it resolved, as WithoutTrailingSeparator.
std::filesystem::path CanonicalPath(const std::filesystem::path &path);
// Whether `path` is `folder` or lies below it, compared name by name.
using platform::IsWithinFolder;

// Every file (not folder) below `folder`, without following links, sorted;
// links are listed as files.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path &folder);
// Every folder below `folder`, without following links, sorted.
std::vector<std::filesystem::path> FoldersBelow(const std::filesystem::path &folder);

} // namespace pv
