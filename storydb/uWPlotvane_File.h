#pragma once

#include "platform/AtomicFile.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_Type.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Reading, changing and saving the story database "Plotvane.xml" of a story
// folder. The operations take the database text in its loaded form and never
// change it; a store or removal saves the changed text and hands it back as it
// now stands on disk, so the caller need not read the file again.
//
// A save never leaves the database missing or partly written: the new text is
// flushed to a temporary file first, then a record of its size and checksum
// beside it (SaveRecord.h), the backups ".bak" and ".ba1" to ".ba5" then rotate
// by links (the newest in ".bak"; a name stands for a version at every moment,
// so a save cut off anywhere leaves the series without a gap), and only then
// does the new file take the place of the old one. Every file of the save has
// the database's permissions from its creation.
namespace pv {

enum class BackupPolicy { Rotate, Keep };

struct StoryDbResult
{
    bool ok = false;
    std::string error;     // for the user: what failed and why
    std::string id;        // the id a store gave the object, or the one removed
    std::string savedText; // the database as saved, in loaded form
    // Characters of a stored record that XML cannot hold, left out of the object.
    std::size_t droppedCharacters = 0;
    explicit operator bool() const { return ok; }
};

struct LoadedStoryDatabase
{
    bool ok = false;
    std::string text;
    std::string error;
    std::string warning; // for the user: bytes that were not UTF-8 text, once per load
    explicit operator bool() const { return ok; }
};

std::filesystem::path StoryDatabasePath(const std::filesystem::path &folder);

// The backup file of the story database: 0 is "Plotvane.bak", 1 to 5 are
// "Plotvane.ba1" to "Plotvane.ba5".
inline constexpr int kBackupCount = 6;
std::filesystem::path StoryBackupPath(const std::filesystem::path &folder, int generation);

// The loaded form of a database file's bytes: UTF-8 (a byte-order mark skipped;
// a file without UTF-8 read as Windows-1252, and in a UTF-8 file each byte that
// is not UTF-8 read so; how many in `strayBytes`), CR LF after every line, "&"
// restored.
std::string StoryTextFromFileBytes(std::string_view bytes, std::size_t *strayBytes = nullptr);

// What the writer is told about a database file with `strayBytes` bytes that were not UTF-8.
std::string StrayBytesWarning(const std::filesystem::path &file, std::size_t strayBytes);

LoadedStoryDatabase LoadStoryDatabase(const std::filesystem::path &folder);

// The text LoadStoryDatabase gives for these bytes of the database file of
// `folder`: their loaded form, without the NULs an older build stored as the
// writer typed them when the save record vouches for the bytes.
std::string StoryTextAsLoaded(const std::filesystem::path &folder, std::string_view bytes,
                              std::size_t *strayBytes = nullptr);

// Puts `bytes` in place as the database file of `folder`, in the steps every
// save takes (above). A failure leaves the database as it was. The new file and
// the save record get `mode`, or else the database's own permissions.
platform::WriteResult WriteStoryDatabaseFile(const std::filesystem::path &folder, std::string_view bytes,
                                             BackupPolicy backups, platform::FileMode mode = std::nullopt);
platform::WriteResult WriteStoryDatabaseFile(const std::filesystem::path &folder,
                                             const platform::FileContent &content, BackupPolicy backups,
                                             platform::FileMode mode = std::nullopt);

// Why a text cannot be a whole database (empty, no "<database>" line, not closed
// by a "</database>" line), or nothing when it can.
std::optional<std::string> StoryDatabaseDamage(std::string_view text);

StoryDbResult SaveStoryDatabase(const std::filesystem::path &folder, std::string_view text,
                                BackupPolicy backups = BackupPolicy::Rotate);

// Replaces the object with the record's id, or adds one when the text holds no
// object with that id: it keeps the record's id when that is a number above
// every id of the text, else it gets NextObjectID of the text. A replaced
// object moves to the end of the database. The result's id is the one used.
StoryDbResult StoreScreenplay(const std::filesystem::path &folder, std::string_view text,
                              const TPlotvane_Data &record,
                              BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult StoreIdea(const std::filesystem::path &folder, std::string_view text,
                        const TPlotvane_Idea &idea, BackupPolicy backups = BackupPolicy::Rotate);

// The same for a text whose index the caller keeps, IndexStoryDatabase(text):
// a large database is then not read through once more.
StoryDbResult StoreScreenplay(const std::filesystem::path &folder, std::string_view text,
                              const StoryDbIndex &index, const TPlotvane_Data &record,
                              BackupPolicy backups = BackupPolicy::Rotate);

// Fails, saving nothing, when there is no such object. Removing several in a
// row, only the first should rotate the backups, so that the database as it
// was before them all stays in ".bak".
StoryDbResult RemoveScreenplay(const std::filesystem::path &folder, std::string_view text,
                               const TPlotvane_Data &record,
                               BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult RemoveIdea(const std::filesystem::path &folder, std::string_view text,
                         const TPlotvane_Idea &idea, BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult RemoveScreenplay(const std::filesystem::path &folder, std::string_view text,
                               const StoryDbIndex &index, const TPlotvane_Data &record,
                               BackupPolicy backups = BackupPolicy::Rotate);

// A database text as a holder keeps it from save to save, with its index. A
// text that is the loaded form of what a save just wrote lays out as it
// stands, but for its next-id line: a store or removal then lays out only that
// line and the object it changes, writes the other objects as they stand and
// changes the text where it stands, rather than laying out and copying the
// whole database. A text not known to be laid out has its objects checked
// first, one at a time; one that fails the check is laid out whole, as by the
// calls above.
struct HeldStoryDatabase
{
    std::string text;
    StoryDbIndex index;
    bool laidOut = false; // false for a text as loaded or made in another way
};

// The calls above for a held text. A success leaves the held text and index
// those of the database as saved, laid out (the result's savedText is empty);
// a failure leaves them as they were.
StoryDbResult StoreScreenplay(const std::filesystem::path &folder, HeldStoryDatabase &held,
                              const TPlotvane_Data &record, BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult StoreIdea(const std::filesystem::path &folder, HeldStoryDatabase &held,
                        const TPlotvane_Idea &idea, BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult RemoveScreenplay(const std::filesystem::path &folder, HeldStoryDatabase &held,
                               const std::string &id, BackupPolicy backups = BackupPolicy::Rotate);
StoryDbResult RemoveIdea(const std::filesystem::path &folder, HeldStoryDatabase &held, const std::string &id,
                         BackupPolicy backups = BackupPolicy::Rotate);

// The id of the first screenplay whose name equals `name` without regard to
// letter case (accented letters included); empty when there is none.
std::string FindScreenplayByName(std::string_view text, std::string_view name);

} // namespace pv
