#pragma once

#include <filesystem>

// Files the writer must never replace by a command that writes a file of
// their choice (an export, a document): the story database and its backups.
namespace pv {

// `target` is the story database of `storyFolder` or one of its backups, by
// any name: another spelling of the path, "..", a link to the file or to one of
// its folders. A target that does not exist yet is compared by its path with
// its folders' links resolved.
bool IsStoryDatabaseFile(const std::filesystem::path &target, const std::filesystem::path &storyFolder);

} // namespace pv
