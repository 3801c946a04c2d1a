#include "storydb/StoryConversion.h"

#include "common/uPvFileOp.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"
#include "platform/Quoted.h"

#include <optional>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

// A name in `folder` that no file holds yet: "name.ext", "name (1).ext", ...
fs::path UnusedName(const fs::path &folder, const fs::path &fileName)
{
    std::error_code ignored;
    fs::path candidate = folder / fileName;
    for (int number = 1; fs::exists(fs::symlink_status(candidate, ignored)); ++number) {
        candidate = folder / (fileName.stem().string() + " (" + std::to_string(number) + ")"
                              + fileName.extension().string());
    }
    return candidate;
}

// Moves a converted file into the archive; the original goes only once its copy is safe.
void Archive(const fs::path &folder, const fs::path &file, std::vector<std::string> &messages)
{
    const fs::path archive = folder / kArchiveFolderName;
    const fs::path target = UnusedName(archive, file.filename());
    const platform::WriteResult copied = ForceFolders(archive.string())
                                             ? CopyFileAtomically(file.string(), target.string(), true)
                                             : platform::WriteResult{false, "the folder "
                                                                                + Quoted(archive)
                                                                                + " could not be created"};
    std::error_code removed;
    if (copied)
        fs::remove(file, removed);
    if (!copied || removed)
        messages.push_back("The file " + Quoted(file)
                           + " was taken into the story database but could not be moved to "
                           + Quoted(archive) + ": " + (copied ? removed.message() : copied.error));
}

// Stores every single-screenplay file of `source` into the database text, last
// name first. Returns how many were stored.
int StoreStoryFiles(const fs::path &folder, const fs::path &source, bool archive,
                    std::string &text, std::vector<std::string> &messages)
{
    const std::vector<FolderEntry> entries = ListFolderEntries(source.string(), false);
    int stored = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->isFolder || !IsLegacyStoryFileName(entry->path))
            continue;
        TPlotvane_Data record;
        std::string problem;
        if (ReadStoryFile(entry->path, record, &problem) != StoryFileRead::Read) {
            if (!problem.empty())
                messages.push_back(problem);
            continue;
        }
        record.sFileName.clear();
        const StoryDbResult result = StoreScreenplay(folder, text, record, BackupPolicy::Keep);
        if (!result) {
            messages.push_back("The screenplay in " + Quoted(entry->path)
                               + " could not be taken into the story database: " + result.error);
            continue;
        }
        text = result.savedText;
        ++stored;
        if (archive)
            Archive(folder, entry->path, messages);
    }
    return stored;
}

// A file that can take the place of a missing or damaged database.
struct SoundBackup
{
    fs::path path;
    std::string bytes;
    platform::FileMode mode;      // its permissions, which the database takes with its bytes
    bool interruptedSave = false; // the new database of a save that did not finish
};

// The permissions of a file, for a file made of its bytes.
platform::FileMode ModeOf(const fs::path &path)
{
    std::error_code error;
    const fs::perms permissions = fs::status(path, error).permissions();
    return error ? platform::FileMode() : platform::FileMode(static_cast<mode_t>(permissions));
}

std::optional<SoundBackup> SoundFile(const fs::path &path, std::optional<std::string> bytes)
{
    if (!bytes || StoryDatabaseDamage(StoryTextFromFileBytes(*bytes)))
        return std::nullopt;
    return SoundBackup{path, std::move(*bytes), ModeOf(path)};
}

std::optional<SoundBackup> SoundCandidate(const fs::path &path)
{
    return SoundFile(path, platform::ReadFileBytes(path));
}

// What may take the place of a missing or damaged database.
struct Recovery
{
    std::optional<SoundBackup> source;
    // A ".saving" that nothing proves whole and newest: a save's file torn by a
    // power cut, or left by a save long ago. Never opened, never overwritten.
    std::optional<fs::path> unprovenSave;
};

// The new database of a save cut off after its record was on disk. The record
// matches it, so it is whole; and it is newer than every backup, for a save
// puts its record on disk before it changes any backup, and every later save
// writes ".saving" afresh before a record of its own.
std::optional<SoundBackup> ProvenInterruptedSave(const fs::path &folder, const fs::path &saving)
{
    // Only a file a save wrote: a link there would become the database.
    auto candidate = SoundFile(saving, platform::ReadRegularFileBytes(saving));
    const auto record = platform::ReadFileBytes(SaveRecordPath(folder));
    if (!candidate || !record || !SaveRecordMatches(*record, candidate->bytes))
        return std::nullopt;
    candidate->interruptedSave = true;
    return candidate;
}

Recovery FindRecovery(const fs::path &folder)
{
    Recovery recovery;
    const fs::path saving = platform::SavingPathFor(StoryDatabasePath(folder));
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(saving, ignored))) {
        recovery.source = ProvenInterruptedSave(folder, saving);
        if (recovery.source)
            return recovery;
        recovery.unprovenSave = saving;
    }
    for (int generation = 0; generation < kBackupCount && !recovery.source; ++generation)
        recovery.source = SoundCandidate(StoryBackupPath(folder, generation));
    return recovery;
}

constexpr std::string_view kDamagedDatabasePrefix = "Plotvane.damaged-";
constexpr std::string_view kUnfinishedSavePrefix = "Plotvane.unfinished-";

// A name KeepAside gives with `prefix`: "Plotvane.damaged-<time>", or
// "Plotvane (2).damaged-<time>" when that was taken.
bool IsKeptAsideName(std::string_view name, std::string_view prefix)
{
    const std::size_t stem = prefix.find('.');
    if (!StartsWith(name, prefix.substr(0, stem)))
        return false;
    std::string_view rest = name.substr(stem);
    if (StartsWith(rest, " (")) {
        const std::size_t close = rest.find(')');
        const std::string_view number = rest.substr(2, close == std::string_view::npos ? 0 : close - 2);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        rest.remove_prefix(close + 1);
    }
    return StartsWith(rest, prefix.substr(stem));
}

// Files of an earlier database: while any of them is there, a new empty
// database is never made in their place without the writer's knowing.
std::vector<fs::path> EarlierDatabaseFiles(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code ignored;
    const auto note = [&](const fs::path &path) {
        if (fs::exists(fs::symlink_status(path, ignored)))
            found.push_back(path);
    };
    note(platform::SavingPathFor(StoryDatabasePath(folder)));
    for (int generation = 0; generation < kBackupCount; ++generation)
        note(StoryBackupPath(folder, generation));
    for (fs::directory_iterator entry(folder, ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
        const std::string name = entry->path().filename().string();
        if (IsKeptAsideName(name, kDamagedDatabasePrefix) || IsKeptAsideName(name, kUnfinishedSavePrefix))
            found.push_back(entry->path());
    }
    return found;
}

std::string TimeStamp()
{
    const platform::LocalDateTime now = platform::CurrentClock().Now();
    const auto two = [](int n) { return PadLeft(std::to_string(n), '0', 2); };
    return std::to_string(now.year) + two(now.month) + two(now.day) + "-" + two(now.hour)
           + two(now.minute) + two(now.second);
}

// A file that must not be lost keeps its bytes under a name no other part of
// the program takes for a database or a screenplay file; the new name is on
// disk before anything takes the old one.
std::optional<fs::path> KeepAside(const fs::path &file, std::string_view prefix, std::string &error)
{
    const fs::path kept = UnusedName(file.parent_path(), std::string(prefix) + TimeStamp());
    if (const platform::WriteResult renamed = platform::RenameDurably(file, kept); !renamed) {
        error = "it could not be kept aside as " + Quoted(kept) + " (" + renamed.error + ")";
        return std::nullopt;
    }
    return kept;
}

// The backup is copied, so it stays a backup; the file of an interrupted save
// takes the database's name, as the save would have done.
platform::WriteResult PutInPlace(const fs::path &folder, const SoundBackup &backup)
{
    if (!backup.interruptedSave)
        return WriteStoryDatabaseFile(folder, backup.bytes, BackupPolicy::Keep, backup.mode);
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(backup.path, error)))
        return {false, "Could not put " + Quoted(backup.path) + " in place: it is no longer the file that was read."};
    return platform::RenameDurably(backup.path, StoryDatabasePath(folder));
}

std::string UnprovenSaveNote(const fs::path &saving)
{
    return " The file " + Quoted(saving)
           + ", left by a save that did not finish, cannot be proved whole and newer than the backups";
}

StoryDatabaseOpening RestoreFrom(const fs::path &folder, const Recovery &recovery, const std::string &what)
{
    const SoundBackup &backup = *recovery.source;
    StoryDatabaseOpening opening;
    const fs::path database = StoryDatabasePath(folder);
    std::string message = "The story database " + Quoted(database) + " " + what + ".";
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(database, ignored))) {
        std::string error;
        const auto kept = KeepAside(database, kDamagedDatabasePrefix, error);
        if (!kept) {
            opening.error = message + " The backup " + Quoted(backup.path)
                            + " was not restored because " + error + ".";
            return opening;
        }
        message += " It has been kept as " + Quoted(*kept) + ".";
    }
    // Restoring writes through ".saving": an unproven one goes aside first.
    if (recovery.unprovenSave) {
        std::string error;
        const auto kept = KeepAside(*recovery.unprovenSave, kUnfinishedSavePrefix, error);
        if (!kept) {
            opening.error = message + UnprovenSaveNote(*recovery.unprovenSave) + ". The backup "
                            + Quoted(backup.path) + " was not restored because " + error + ".";
            return opening;
        }
        message += UnprovenSaveNote(*recovery.unprovenSave) + "; it has been kept as " + Quoted(*kept) + ".";
    }
    if (const platform::WriteResult written = PutInPlace(folder, backup); !written) {
        opening.error = message + " The backup " + Quoted(backup.path)
                        + " could not be restored: " + written.error;
        return opening;
    }
    opening.ok = true;
    std::size_t strayBytes = 0;
    opening.text = StoryTextAsLoaded(folder, backup.bytes, &strayBytes);
    if (backup.interruptedSave)
        opening.messages.push_back(message + " The copy " + Quoted(backup.path)
                                   + ", which was being saved when the program last stopped, was "
                                     "complete and has been put in its place.");
    else
        opening.messages.push_back(message + " The backup " + Quoted(backup.path)
                                   + " has been restored in its place; changes made after that "
                                     "backup was saved are not in it.");
    if (strayBytes > 0)
        opening.messages.push_back(StrayBytesWarning(database, strayBytes));
    return opening;
}

// The names of the files, a few at most, and how many more there are: a
// message must fit the screen, however many files a folder holds.
std::string FewNamesOf(const std::vector<fs::path> &paths)
{
    constexpr std::size_t kMostNamed = 10;
    std::string list;
    for (std::size_t at = 0; at < paths.size() && at < kMostNamed; ++at)
        list += (list.empty() ? "" : ", ") + Quoted(paths[at].filename());
    if (paths.size() > kMostNamed)
        list += " and " + std::to_string(paths.size() - kMostNamed) + " more";
    return list;
}

StoryDatabaseOpening RefuseNewDatabase(const fs::path &folder, const std::vector<fs::path> &earlier)
{
    StoryDatabaseOpening opening;
    const std::size_t count = earlier.size();
    opening.error = "The story database " + Quoted(StoryDatabasePath(folder))
                    + " is missing. Move the files of an earlier database out of the folder " + Quoted(folder)
                    + " to start a new story database there. " + std::to_string(count)
                    + (count == 1 ? " file of an earlier database is" : " files of an earlier database are")
                    + " beside it, none of them proved whole; they have been left as they are, and no new "
                      "story database has been made over them: "
                    + FewNamesOf(earlier) + ".";
    return opening;
}

// Tells the writer what the database holds that the program cannot act on as usual.
void NoteSharedIds(const fs::path &folder, StoryDatabaseOpening &opening)
{
    const std::vector<SharedObjectId> shared = SharedObjectIds(opening.index);
    if (shared.empty())
        return;
    std::string which;
    for (const SharedObjectId &object : shared)
        which += (which.empty() ? "" : ", ")
                 + std::string(object.kind == kScreenplayKind ? "screenplay " : "idea ") + object.id;
    opening.messages.push_back(
        "The story database " + Quoted(StoryDatabasePath(folder))
        + " holds more than one screenplay or idea under one number (" + which
        + "), perhaps from files joined by hand. Opening, saving or deleting such a screenplay or "
          "idea acts on the last of them in the file; the others stay in the file unchanged.");
}

// A database that cannot be read is no sign of damage: a drive not mounted, a
// permission, a failing disk. Nothing is restored or renamed over it.
StoryDatabaseOpening CannotBeRead(const fs::path &database, const std::string &reason)
{
    StoryDatabaseOpening opening;
    opening.error = "The story database " + Quoted(database) + " cannot be read: " + reason;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(database, error))) {
        const fs::path target = fs::read_symlink(database, error);
        if (!error)
            opening.error += " It is a link to " + Quoted(target) + ", perhaps on a drive that is not there now.";
    }
    opening.error += " Nothing in its folder has been changed, and nothing will be saved into it. Make it "
                     "readable and start Plotvane again.";
    return opening;
}

StoryDatabaseOpening OpenExisting(const fs::path &folder)
{
    const fs::path database = StoryDatabasePath(folder);
    LoadedStoryDatabase loaded = LoadStoryDatabase(folder);
    if (!loaded)
        return CannotBeRead(database, loaded.error);
    const std::optional<std::string> damage = StoryDatabaseDamage(loaded.text);
    if (!damage) {
        StoryDatabaseOpening opening;
        opening.ok = true;
        opening.text = std::move(loaded.text);
        if (!loaded.warning.empty())
            opening.messages.push_back(loaded.warning);
        return opening;
    }
    const std::string why = "is damaged: " + *damage;
    const Recovery recovery = FindRecovery(folder);
    if (recovery.source)
        return RestoreFrom(folder, recovery, why);
    StoryDatabaseOpening opening;
    opening.error = "The story database " + Quoted(database) + " " + why
                    + ". No backup beside it could be read either. The file has been left "
                      "as it is; nothing will be saved into it.";
    if (recovery.unprovenSave)
        opening.error += UnprovenSaveNote(*recovery.unprovenSave) + "; it has been left as it is too.";
    return opening;
}

} // namespace

std::optional<fs::path> KeepDamagedDatabaseCopy(const fs::path &folder, std::string &error)
{
    const fs::path database = StoryDatabasePath(folder);
    const auto bytes = platform::ReadFileBytes(database, &error);
    if (!bytes)
        return std::nullopt;
    std::error_code ignored;
    for (fs::directory_iterator entry(folder, ignored), end; !ignored && entry != end; entry.increment(ignored)) {
        if (IsKeptAsideName(entry->path().filename().string(), kDamagedDatabasePrefix) && entry->is_regular_file(ignored)
            && entry->file_size(ignored) == bytes->size() && platform::ReadFileBytes(entry->path()) == bytes)
            return entry->path();
    }
    const fs::path kept = UnusedName(folder, std::string(kDamagedDatabasePrefix) + TimeStamp());
    if (const platform::WriteResult written = platform::WriteFileAtomically(kept, *bytes, ModeOf(database)); !written) {
        error = written.error;
        return std::nullopt;
    }
    return kept;
}

namespace {

// Names what of the database cannot be read, and finds the backup to offer.
void NoteUnreadableParts(const fs::path &folder, StoryDatabaseOpening &opening)
{
    opening.unreadable = FindUnreadableParts(opening.text, opening.index);
    if (opening.unreadable.empty())
        return;
    std::string report = "Part of the story database " + Quoted(StoryDatabasePath(folder))
                         + " cannot be read, so it is not shown: ";
    for (std::size_t at = 0; at < opening.unreadable.size(); ++at)
        report += (at == 0 ? "" : "; ") + DescribeUnreadablePart(opening.unreadable[at]);
    report += ".";
    if (StoryDatabaseMatchesSaveRecord(folder) == false)
        report += " The file differs from the one Plotvane last saved there: it was changed or damaged "
                  "outside Plotvane (a fault of the disk or of a sync, or an edit by hand).";
    report += " Before anything is saved into it, a copy of it as it is now is kept beside it.";
    opening.unreadableReport = std::move(report);
    opening.backupHoldingUnreadable = NewestBackupHolding(folder, opening.unreadable);
}

StoryDatabaseOpening OpenMissing(const fs::path &folder)
{
    const Recovery recovery = FindRecovery(folder);
    if (recovery.source)
        return RestoreFrom(folder, recovery, "was missing");
    if (const std::vector<fs::path> earlier = EarlierDatabaseFiles(folder); !earlier.empty())
        return RefuseNewDatabase(folder, earlier);
    return ConvertStoryFiles(folder);
}

} // namespace

StoryDatabaseOpening ConvertStoryFiles(const fs::path &folder)
{
    StoryDatabaseOpening opening;
    std::string text = NewStoryDatabase();
    if (StoreStoryFiles(folder, folder, true, text, opening.messages) == 0)
        StoreStoryFiles(folder, folder / kSamplesFolderName, false, text, opening.messages);
    const StoryDbResult saved = SaveStoryDatabase(folder, text, BackupPolicy::Keep);
    if (!saved) {
        opening.error = "A new story database could not be made: " + saved.error;
        return opening;
    }
    opening.ok = true;
    opening.text = saved.savedText;
    return opening;
}

StoryDatabaseOpening OpenStoryDatabase(const fs::path &folder)
{
    std::error_code ignored;
    const bool exists = fs::exists(fs::symlink_status(StoryDatabasePath(folder), ignored));
    StoryDatabaseOpening opening = exists ? OpenExisting(folder) : OpenMissing(folder);
    if (opening) {
        opening.index = IndexStoryDatabase(opening.text);
        NoteSharedIds(folder, opening);
        NoteUnreadableParts(folder, opening);
    }
    return opening;
}

StoryDatabaseOpening OpenStoryBackup(const fs::path &folder, const fs::path &backup)
{
    StoryDatabaseOpening opening;
    std::string error;
    const auto bytes = platform::ReadFileBytes(backup, &error);
    if (!bytes) {
        opening.error = "The backup " + Quoted(backup) + " could not be read: " + error;
        return opening;
    }
    // The database it replaces becomes the newest backup: nothing is lost, even
    // were its copy not kept.
    if (const platform::WriteResult written =
            WriteStoryDatabaseFile(folder, *bytes, BackupPolicy::Rotate, ModeOf(backup));
        !written) {
        opening.error = "The backup " + Quoted(backup) + " could not be put in place: " + written.error;
        return opening;
    }
    return OpenStoryDatabase(folder);
}

} // namespace pv
