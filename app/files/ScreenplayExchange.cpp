/*
 * Connects the screenplay file commands to the story database. Export writes a copy of the record
 * with sDeleteOld cleared, and import reads each chosen file into a fresh record. A name match
 * against the database then decides whether the import gets a new id or replaces an existing
 * screenplay after the conversation asks. The conversation object receives every problem and
 * question, so this code never shows a dialog itself. The remaining functions build the messages
 * and names those commands show, and compare screenplay names case-insensitively.
 */
#include "app/files/ScreenplayExchange.h"

#include "app/document/ScreenplayDocument.h"
#include "app/files/DialogFilters.h"
#include "common/TextCase.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <system_error>

namespace pv {
namespace fs = std::filesystem;

namespace {

// The name of the database's screenplay `id`, as the writer knows it.
std::string ScreenplayNameOf(const ScreenplayDocument &document, const std::string &id)
{
    TPlotvane_Data record;
    // When no object has this id, nothing is parsed and the default record's name is returned.
    if (const ObjectSpan *span = FindObject(document.Index(), kScreenplayKind, id))
        ParseScreenplayObject(ObjectText(document.DatabaseText(), *span), id, record);
    return record.sName;
}

// Reads `file` into `record`, or tells the writer why it was not: in plain
// words, for the XML parser's account helps no writer.
bool ReadImportedFile(const fs::path &file, TPlotvane_Data &record, ImportConversation &conversation)
{
    // Missing and Failed both reach FileFailedToOpen after the switch.
    switch (ReadStoryFile(file, record)) {
    case StoryFileRead::Read:
        return true;
    case StoryFileRead::NotAStoryFile:
        conversation.NotAScreenplayFile(file);
        return false;
    case StoryFileRead::TooLarge:
        conversation.FileTooLarge(file);
        return false;
    case StoryFileRead::Missing:
    case StoryFileRead::Failed:
        break;
    }
    conversation.FileFailedToOpen(file);
    return false;
}

} // namespace

std::string ProposedExportName(std::string_view legacyFileName, std::string_view screenplayName)
{
    // Both separators are accepted: "C:\\a\\b.plotvane" and "/a/b.plotvane" both give
    // "b.plotvane".
    const std::size_t separator = legacyFileName.find_last_of("/\\");
    const std::string_view fileName =
        separator == std::string_view::npos ? legacyFileName : legacyFileName.substr(separator + 1);
    return ProposedFileName(std::string(fileName), screenplayName);
}

platform::WriteResult WriteExportedScreenplay(const fs::path &target, const TPlotvane_Data &record)
{
    TPlotvane_Data exported = record;
    // Only the copy is changed; the caller's record stays as it was.
    exported.sDeleteOld.clear();
    return WriteStoryFile(target, exported, false);
}

std::string ExportFailureMessage(const fs::path &target, std::string_view error)
{
    return "The screenplay was not exported to \"" + target.string() + "\". " + std::string(error);
}

std::string ImportStartFolder(const std::string &storyFolder, const std::string &documentsFolder)
{
    const fs::path samples = fs::path(storyFolder) / kSamplesFolderName;
    std::error_code error;
    // The error_code overload reports a failed check as "not a folder" instead of throwing, and
    // the documents folder is used then.
    return fs::is_directory(samples, error) ? samples.string() : documentsFolder;
}

std::string FailedToOpenMessage(const fs::path &file)
{
    // "/a/My Movie.plotvane" gives "My Movie file failed to open."
    return BaseFileName(file.string()) + " file failed to open.";
}

std::string NotAScreenplayFileMessage(const fs::path &file)
{
    return "\"" + file.filename().string() + "\" is not a Plotvane file or is damaged.";
}

std::string FileTooLargeMessage(const fs::path &file)
{
    return "\"" + file.filename().string() + "\" is larger than " + std::to_string(kLargestStoryFileMegabytes)
           + " MB, far larger than any Plotvane file, and was not imported.";
}

std::string ReplaceScreenplayQuestion(std::string_view existingName)
{
    return "The screenplay " + std::string(existingName) + " already exists, overwrite existing file?";
}

std::string ImportStoreFailureMessage(const fs::path &file, std::string_view error)
{
    return "The screenplay of \"" + file.filename().string() + "\" could not be imported. " + std::string(error);
}

ImportOutcome ImportScreenplayFiles(const std::vector<fs::path> &files, ScreenplayDocument &document,
                                    ImportConversation &conversation)
{
    ImportOutcome outcome;
    // Only the first successful store rotates backups; every later store of the same import keeps
    // them, so a single import rotates them once.
    BackupPolicy backups = BackupPolicy::Rotate;
    for (const fs::path &file : files) {
        // A fresh record each time: nothing of the file before may pass for this one's.
        TPlotvane_Data record;
        // A file that fails to read has already been reported by ReadImportedFile and is skipped.
        if (!ReadImportedFile(file, record, conversation))
            continue;
        // Set as soon as the file is read, so it names the last file read even if that file is
        // then declined or fails to store.
        outcome.lastName = record.sName;
        // The question shows the name as the database holds it, which may differ in case from the
        // imported name.
        const std::string existingId = FindScreenplayByName(document.DatabaseText(), record.sName);
        if (existingId.empty())
            record.sID = document.NewScreenplayId();
        else if (conversation.ReplaceExisting(ScreenplayNameOf(document, existingId)))
            record.sID = existingId;
        else
            continue;
        const StoryDbResult stored = document.StoreOtherScreenplay(record, backups);
        if (!stored) {
            conversation.StoreFailed(file, stored.error);
            continue;
        }
        // Set only after a successful store, so if the first file fails, the next one still
        // rotates backups.
        backups = BackupPolicy::Keep;
        // Records that the screenplay open in the editor was overwritten by this import.
        if (document.IsOpen() && stored.id == document.Saved().sID)
            outcome.openReplaced = true;
    }
    return outcome;
}

bool SameScreenplayName(std::string_view a, std::string_view b)
{
    return SameTextIgnoringCase(a, b);
}

std::optional<std::size_t> FirstSameScreenplayName(const std::vector<std::string> &names, std::string_view name)
{
    // Returns the first index whose name matches without regard to case; repeated names after it
    // are never reached.
    for (std::size_t at = 0; at < names.size(); ++at)
        if (SameScreenplayName(names[at], name))
            return at;
    return std::nullopt;
}

} // namespace pv
