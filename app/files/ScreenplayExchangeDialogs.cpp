/*
 * Connects the Qt main window to the toolkit-free export and import code. ExportScreenplay runs
 * the save dialog, refuses the story database and its backups, asks before overwriting, writes
 * through WriteExportedScreenplay and remembers the chosen filter only after a write succeeded.
 * ChooseImportFiles turns the open dialog's strings into paths in the dialog's order.
 * ImportDialogs answers the import's ImportConversation calls with messages and questions over the
 * owner window, holding the arrow cursor while each is open.
 */
#include "app/files/ScreenplayExchangeDialogs.h"

#include "app/files/FileMessages.h"
#include "app/files/ScreenplayFileDialogs.h"
#include "app/files/StoryFileGuard.h"
#include "common/Settings.h"
#include "common/qt/QtText.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/KeyState.h"
#include "storydb/StoryFolder.h"

#include <QApplication>

#include <system_error>

namespace pv {
namespace fs = std::filesystem;

namespace {

QString ProductCaption()
{
    return QLatin1String(platform::kProductCaption);
}

// The arrow for as long as a question or message is open, whatever cursor the caller shows.
class NormalCursorWhileAsking
{
public:
    // setOverrideCursor pushes onto Qt's override stack and restoreOverrideCursor pops one entry,
    // so pairing them in constructor and destructor restores whatever cursor the caller had, the
    // busy one included. Copying is deleted so the pop runs once per push.
    NormalCursorWhileAsking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalCursorWhileAsking() { QApplication::restoreOverrideCursor(); }
    NormalCursorWhileAsking(const NormalCursorWhileAsking &) = delete;
    NormalCursorWhileAsking &operator=(const NormalCursorWhileAsking &) = delete;
};

// symlink_status does not follow links, so a link whose target is gone still counts as existing
// and earns the overwrite question; when the status cannot be read the type is unknown and the
// answer is false.
bool Exists(const fs::path &file)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(file, error));
}

} // namespace

bool ExportScreenplay(QWidget *owner, ScreenplayFileDialogs &dialogs, const TPlotvane_Data &record)
{
    // The stored filter index is passed as read; ChooseSaveFile turns an unusable one into the
    // first filter.
    const std::optional<SaveFileChoice> choice =
        dialogs.ChooseSaveFile(owner, {QtText(kExportDialogCaption), kScreenplayFileFilters,
                                       ReadSetting(settings::kLastExport),
                                       QtText(ProposedExportName(record.sFileName, record.sName)),
                                       QtText(GetDocumentsFolder())});
    if (!choice)
        return false;
    const fs::path target = choice->path.toStdString();
    // Checked before the overwrite question, so the writer is never asked to replace a file that
    // would be refused anyway.
    if (IsStoryDatabaseFile(target, GetPlotvaneFolder())) {
        platform::ShowMessage(platform::DialogKind::Warning, ProductCaption(),
                              files::StoryDatabaseTargetRefusal(choice->path), owner);
        return false;
    }
    // The save dialog is told the caller asks about overwriting, so this is the only question
    // about an existing file.
    if (Exists(target) && !platform::AskYesNo(ProductCaption(), files::OverwriteFileQuestion(), owner))
        return false;
    if (const platform::WriteResult written = WriteExportedScreenplay(target, record); !written) {
        platform::ShowMessage(platform::DialogKind::Error, ProductCaption(),
                              QtText(ExportFailureMessage(target, written.error)), owner);
        return false;
    }
    // A filter not remembered costs the writer one click next time; it is not worth a message.
    WriteSetting(settings::kLastExport, choice->filterIndex);
    return true;
}

std::optional<std::vector<fs::path>> ChooseImportFiles(QWidget *owner, ScreenplayFileDialogs &dialogs)
{
    const std::optional<QStringList> chosen =
        dialogs.ChooseOpenFiles(owner, QtText(kImportDialogCaption), kScreenplayFileFilters,
                                QtText(ImportStartFolder(GetPlotvaneFolder(), GetDocumentsFolder())),
                                platform::IsShiftHeld());
    if (!chosen)
        return std::nullopt;
    std::vector<fs::path> files;
    for (const QString &file : *chosen)
        files.emplace_back(file.toStdString());
    return files;
}

void ImportDialogs::FileFailedToOpen(const fs::path &file)
{
    TellNotImported(FailedToOpenMessage(file));
}

void ImportDialogs::NotAScreenplayFile(const fs::path &file)
{
    TellNotImported(NotAScreenplayFileMessage(file));
}

void ImportDialogs::FileTooLarge(const fs::path &file)
{
    TellNotImported(FileTooLargeMessage(file));
}

// Shared by the three not-imported reports; they differ only in their text.
void ImportDialogs::TellNotImported(const std::string &message)
{
    const NormalCursorWhileAsking arrow;
    platform::ShowMessage(platform::DialogKind::Information, ProductCaption(), QtText(message), m_owner);
}

// True only for Yes; closing the question counts as No, so the screenplay is kept.
bool ImportDialogs::ReplaceExisting(const std::string &existingName)
{
    const NormalCursorWhileAsking arrow;
    return platform::AskYesNo(ProductCaption(), QtText(ReplaceScreenplayQuestion(existingName)), m_owner);
}

void ImportDialogs::StoreFailed(const fs::path &file, const std::string &error)
{
    const NormalCursorWhileAsking arrow;
    platform::ShowMessage(platform::DialogKind::Error, ProductCaption(),
                          QtText(ImportStoreFailureMessage(file, error)), m_owner);
}

} // namespace pv
