#pragma once

#include "platform/AtomicFile.h"
#include "storydb/uWPlotvane_Type.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Screenplays out of and into the story database as single-screenplay files
// (storydb/LegacyStoryFile.h): what the export writes, and the import of one
// file after the other into the database. No Qt: the window asks the questions
// through an ImportConversation.
namespace pv {

class ScreenplayDocument;

// The filters of the export's save dialog and of the import's open dialog.
inline constexpr std::string_view kScreenplayFileFilters =
    "Plotvane Files|*.plotvane|XML Files|*.xml|All Files (*.*)|*.*";
inline constexpr std::string_view kExportDialogCaption = "Export Plotvane File";
inline constexpr std::string_view kImportDialogCaption = "Import Plotvane File";

// --- Export ----------------------------------------------------------------

// The name the save dialog proposes: the file name of the screenplay's legacy
// file without its folder ("/w/My Movie.plotvane" -> "My Movie.plotvane"; a
// name written on Windows loses its folder too). A screenplay that came from no
// file proposes its name, made fit for a file name (the dialog adds the extension).
std::string ProposedExportName(std::string_view legacyFileName, std::string_view screenplayName);

// Writes the screenplay, without its ideas, to `target` through the atomic
// writer: a failed write leaves an older file there as it was. No other file is
// removed, whatever the record's sDeleteOld says.
platform::WriteResult WriteExportedScreenplay(const std::filesystem::path &target, const TPlotvane_Data &record);

// What the writer is told when the export could not be written; `error` is the writer's reason.
std::string ExportFailureMessage(const std::filesystem::path &target, std::string_view error);

// --- Import ----------------------------------------------------------------

// Where the import's open dialog starts: the story folder's samples when that
// folder exists, else the documents folder.
std::string ImportStartFolder(const std::string &storyFolder, const std::string &documentsFolder);

// The texts the import shows.
std::string FailedToOpenMessage(const std::filesystem::path &file);
std::string NotAScreenplayFileMessage(const std::filesystem::path &file);
std::string FileTooLargeMessage(const std::filesystem::path &file);
std::string ReplaceScreenplayQuestion(std::string_view existingName);
std::string ImportStoreFailureMessage(const std::filesystem::path &file, std::string_view error);

// What the import asks and tells the writer while it takes the files in.
class ImportConversation
{
public:
    virtual ~ImportConversation() = default;
    // The file was not imported: it is gone, not a file, or its bytes could not be read.
    virtual void FileFailedToOpen(const std::filesystem::path &file) = 0;
    // The file was not imported: it was cut short or damaged, or is a file of another kind.
    virtual void NotAScreenplayFile(const std::filesystem::path &file) = 0;
    // The file was not imported, nor read: it is far larger than any screenplay file.
    virtual void FileTooLarge(const std::filesystem::path &file) = 0;
    // A screenplay named `existingName` has the file's screenplay's name
    // (letter case aside): true to replace it.
    virtual bool ReplaceExisting(const std::string &existingName) = 0;
    // The file was read but the database could not be saved with it.
    virtual void StoreFailed(const std::filesystem::path &file, const std::string &error) = 0;
};

struct ImportOutcome
{
    // The screenplay name of the last file that was read, stored or not.
    std::optional<std::string> lastName;
    // The open screenplay's object was replaced by a file's screenplay.
    bool openReplaced = false;
};

// Takes the files into the document's database in the given order, each into a
// fresh record. A file whose screenplay name is taken replaces that screenplay
// only when the conversation agrees; any other gets a new id. Only the first
// store rotates the backups, so ".bak" keeps the database as it was before the
// import.
ImportOutcome ImportScreenplayFiles(const std::vector<std::filesystem::path> &files, ScreenplayDocument &document,
                                    ImportConversation &conversation);

// Names compared as FindScreenplayByName compares them: letter case aside, accented letters included.
bool SameScreenplayName(std::string_view a, std::string_view b);

// The place of the first of `names` that is the same screenplay name as `name`.
std::optional<std::size_t> FirstSameScreenplayName(const std::vector<std::string> &names, std::string_view name);

} // namespace pv
