#pragma once

#include "storydb/StoryFolder.h"
#include "storydb/UnreadableParts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Opening the story database of a story folder: building it on first use from
// the single-screenplay files there (or from the samples), and restoring the
// newest sound backup when the database is missing or damaged.
namespace pv {

struct StoryDatabaseOpening
{
    bool ok = false;
    std::string text;                  // the database in loaded form, when ok
    StoryDbIndex index;                // where each object of the text stands
    std::vector<std::string> messages; // for the user: what was converted, restored or left
    std::string error;                 // when not ok: why there is no database to work on

    // What of the database cannot be read, and for the user: which parts,
    // whether the file differs from the one last saved, where a copy of it as
    // it is was kept. The newest backup in which those parts read, to offer.
    std::vector<UnreadablePart> unreadable;
    std::string unreadableReport;
    std::optional<std::filesystem::path> backupHoldingUnreadable;

    explicit operator bool() const { return ok; }
};

// Builds a new database in `folder` from its ".plotvane" files, newest name
// first, each moved into "Archive/" once its screenplay is saved; when none of
// them could be stored, from the files in "Samples/", which stay where they are.
// No backups rotate meanwhile.
StoryDatabaseOpening ConvertStoryFiles(const std::filesystem::path &folder);

// The database of `folder`. A missing or damaged database is replaced by its
// newest sound backup (a damaged file is first kept aside under a name of its
// own, never overwritten); a folder without a database and without backups is
// converted. When the database is damaged and no backup is sound, nothing is
// changed and the result is not ok.
StoryDatabaseOpening OpenStoryDatabase(const std::filesystem::path &folder);

// Keeps the database of `folder` as it is now beside it, under a name no other
// part of the program takes for a database, before anything is stored over
// its unreadable parts: once for the same bytes. Its path, or nothing with the
// reason in `error`.
std::optional<std::filesystem::path> KeepDamagedDatabaseCopy(const std::filesystem::path &folder,
                                                             std::string &error);

// Puts the backup `backup` in place of the database of `folder`, when the
// writer chose it over a database with unreadable parts, and opens it. The
// database it replaces becomes the newest backup.
StoryDatabaseOpening OpenStoryBackup(const std::filesystem::path &folder, const std::filesystem::path &backup);

} // namespace pv
