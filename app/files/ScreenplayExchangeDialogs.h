#pragma once

#include "app/files/ScreenplayExchange.h"
#include "storydb/uWPlotvane_Type.h"

#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

// The export's and the import's dialogs: the main window's file dialogs, the
// questions and the messages, all through the dialog service.
namespace pv {

class ScreenplayFileDialogs;

// The screenplay written to a file the writer picks: never the story database
// or one of its backups, an existing file only after the writer agreed, a
// failure told with its reason. The filter used is remembered once a file is
// written. True when a file was written.
bool ExportScreenplay(QWidget *owner, ScreenplayFileDialogs &dialogs, const TPlotvane_Data &record);

// The files the writer picks for an import, in the dialog's order; nothing
// when cancelled. The dialog starts in the story folder's samples (or the
// documents folder) the first time, and again while Shift is held.
std::optional<std::vector<std::filesystem::path>> ChooseImportFiles(QWidget *owner, ScreenplayFileDialogs &dialogs);

// The import's questions and messages, owned by `owner`, shown with the normal
// cursor even while the import shows the busy one.
class ImportDialogs final : public ImportConversation
{
public:
    explicit ImportDialogs(QWidget *owner) : m_owner(owner) {}

    void FileFailedToOpen(const std::filesystem::path &file) override;
    void NotAScreenplayFile(const std::filesystem::path &file) override;
    void FileTooLarge(const std::filesystem::path &file) override;
    bool ReplaceExisting(const std::string &existingName) override;
    void StoreFailed(const std::filesystem::path &file, const std::string &error) override;

private:
    // A file that was not imported, and why.
    void TellNotImported(const std::string &message);

    QWidget *m_owner;
};

} // namespace pv
