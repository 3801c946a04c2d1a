/*
 * Exports the selected screenplay to a document file. The record is built first, and then a save
 * dialog opens with the last used filter, a proposed file name and the documents folder. The
 * chosen path is refused if it is one of the story database's files. If the file already exists,
 * the writer is asked before it is overwritten. The filter index is stored, the file is written in
 * that filter's format, and a message reports success or failure.
 */
#include "app/mainwindow/uWPlotvane.h"

#include "app/files/DialogFilters.h"
#include "app/files/FileMessages.h"
#include "app/files/ScreenplayDocumentWriter.h"
#include "app/files/StoryFileGuard.h"
#include "app/mainwindow/ScreenplayList.h"
#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <filesystem>
#include <system_error>

namespace pv {

namespace {

QString ProductCaption() { return QLatin1String(platform::kProductCaption); }

// Writes the document of the filter's format and tells the writer how it went.
void WriteScreenplayDocument(QWidget *owner, const std::filesystem::path &file, const TPlotvane_Data &record,
                             int filterIndex)
{
    const platform::WriteResult written = WriteScreenplayDocumentFile(file, record, filterIndex);
    if (!written) {
        platform::ShowMessage(platform::DialogKind::Error, ProductCaption(),
                              QString::fromStdString(DocumentFailureMessage(written.error)), owner);
        // Returning here means only the error is shown, never the saved message.
        return;
    }
    ShowInfoMessage(QString::fromUtf8(kDocumentSavedMessage));
}

} // namespace

void TfWPlotvane::SaveAs1Click()
{
    // With no selection there is nothing to export, so the command quietly does nothing.
    if (!m_lvScreenPlays->HasSelection())
        return;
    const TPlotvane_Data record = ScreenToRecord();
    const std::optional<SaveFileChoice> choice = m_fileDialogs.ChooseSaveFile(
        this, {QString::fromUtf8(kSaveAsDialogCaption), kScreenplayDocumentFilters, ReadSetting(settings::kLastSaveas),
               QString::fromStdString(ProposedFileName(BaseFileName(record.sFileName), record.sName)),
               QString::fromStdString(GetDocumentsFolder())});
    if (!choice)
        return;
    const std::filesystem::path file = choice->path.toStdString();
    // This check comes before the overwrite question, so a database file is refused even if it
    // does not exist yet.
    if (IsStoryDatabaseFile(file, GetPlotvaneFolder())) {
        platform::ShowMessage(platform::DialogKind::Warning, ProductCaption(),
                              files::StoryDatabaseTargetRefusal(choice->path), this);
        return;
    }
    // If exists() fails, it gives false with the error ignored, so no question is asked and the
    // write reports any failure itself.
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored)
        && !platform::AskYesNo(ProductCaption(), files::OverwriteFileQuestion(), this))
        return;
    // The filter is stored before the write, so the next dialog preselects it even if writing
    // fails.
    WriteSetting(settings::kLastSaveas, choice->filterIndex);
    WriteScreenplayDocument(this, file, record, choice->filterIndex);
}

} // namespace pv
