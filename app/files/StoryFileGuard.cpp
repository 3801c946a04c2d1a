/*
 * Decides whether a path names the story database or one of its kBackupCount backups, comparing
 * each candidate through SameFile.
 */
#include "app/files/StoryFileGuard.h"

#include "storydb/uWPlotvane_File.h"

#include <system_error>

namespace pv {
namespace fs = std::filesystem;

namespace {

bool SameFile(const fs::path &a, const fs::path &b)
{
    std::error_code error;
    // equivalent fails with an error when either file is missing, so a target not written yet
    // falls through to comparing the weakly canonical paths.
    if (fs::equivalent(a, b, error))
        return true;
    const fs::path canonicalA = fs::weakly_canonical(a, error);
    if (error)
        return false;
    const fs::path canonicalB = fs::weakly_canonical(b, error);
    return !error && canonicalA == canonicalB;
}

} // namespace

bool IsStoryDatabaseFile(const fs::path &target, const fs::path &storyFolder)
{
    // An empty path never matches, so an unset story folder refuses nothing.
    if (target.empty() || storyFolder.empty())
        return false;
    if (SameFile(target, StoryDatabasePath(storyFolder)))
        return true;
    for (int generation = 0; generation < kBackupCount; ++generation)
        if (SameFile(target, StoryBackupPath(storyFolder, generation)))
            return true;
    return false;
}

} // namespace pv
