#include "app/files/ScreenplayFileCommands.h"

#include "app/dialogs/BusyCursor.h"
#include "app/dialogs/InputQuery.h"
#include "app/document/ScreenplayScreen.h"
#include "app/files/DialogFilters.h"
#include "app/files/FileMessages.h"
#include "app/files/ScreenplayDocumentWriter.h"
#include "app/files/ScreenplayExchange.h"
#include "app/files/ScreenplayExchangeDialogs.h"
#include "app/files/StoryFileGuard.h"
#include "app/files/StoryFolderMove.h"

#include "common/Settings.h"
#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;

// Writes the document of the filter's format and tells the writer how it went.
void WriteScreenplayDocument(QWidget *owner, const std::filesystem::path &file, const TPlotvane_Data &record,
                             int filterIndex)
{
    const platform::WriteResult written = WriteScreenplayDocumentFile(file, record, filterIndex);
    if (!written) {
        platform::ShowMessage(DialogKind::Error, QLatin1String(platform::kProductCaption),
                              QString::fromStdString(DocumentFailureMessage(written.error)), owner);
        return;
    }
    ShowInfoMessage(QString::fromUtf8(kDocumentSavedMessage));
}

// Yes, No, or Cancel when the writer left the question unanswered, which
// stops the move. It opens on No: Enter copies nothing over the destination.
ModalResult AskAboutDestination(QWidget *owner, std::string_view question)
{
    return platform::AskGuardingQuestion(QtText(folder_move::kQuestionCaption), QtText(question), ModalResult::Yes,
                                         owner);
}

// The refusal of a destination the writer typed, or nothing when it may be used.
std::optional<std::string> Refusal(const DestinationCheck &check, const std::string &oldFolder)
{
    switch (check.verdict) {
    case DestinationVerdict::Usable:
        return std::nullopt;
    case DestinationVerdict::Unusable:
        return NotCreatedMessage(check.reason);
    case DestinationVerdict::SameFolder:
        return std::string(folder_move::kAlreadyThere);
    case DestinationVerdict::InsideOld:
        return InsideOldFolderMessage(oldFolder);
    }
    return std::nullopt;
}

// What the writer settled on for the move.
struct MovePlan
{
    StoryFolderMove move;
    bool copy = true;
    bool create = false; // the destination does not exist yet
};

// The writer's choice of place, the checks on it and the questions about what
// is there. Nothing when the writer stops or the place is refused (and told).
std::optional<MovePlan> PlanMove(QWidget *owner, const std::string &oldFolder)
{
    const platform::DialogAnswer picked = platform::Dialogs().Ask(
        {DialogKind::Folder, QtText(folder_move::kPickerCaption), {}, QString::fromStdString(oldFolder), {}, owner});
    if (picked.result != ModalResult::Ok)
        return std::nullopt;
    QString typed = QString::fromStdString(ProposedStoryFolder(picked.text.toStdString()));
    if (!InputText(QtText(folder_move::kInputCaption), QtText(folder_move::kInputPrompt), typed))
        return std::nullopt;

    const DestinationCheck destination = CheckStoryFolderDestination(oldFolder, typed.toStdString());
    if (const std::optional<std::string> refusal = Refusal(destination, oldFolder)) {
        ShowMessageText(QString::fromStdString(*refusal));
        return std::nullopt;
    }
    MovePlan plan{StoryFolderMove(oldFolder, destination.folder)};
    plan.create = !plan.move.DestinationExists();
    if (plan.create)
        return plan;
    const ModalResult copy = AskAboutDestination(owner, folder_move::kCopyQuestion);
    if (copy == ModalResult::Cancel)
        return std::nullopt;
    plan.copy = copy == ModalResult::Yes;
    if (plan.copy && plan.move.DestinationHoldsDatabase()
        && AskAboutDestination(owner, ReplaceDatabaseQuestion(plan.move.KeepAsideSuffix())) != ModalResult::Yes)
        return std::nullopt;
    return plan;
}

// The move itself; the message for the writer when it failed.
std::optional<std::string> CarryOut(MovePlan &plan)
{
    if (plan.create) {
        if (const MoveStep created = plan.move.CreateDestination(); !created)
            return NotCreatedMessage(created.problem);
    }
    BusyCursor busy;
    MoveStep moved;
    if (plan.copy)
        moved = plan.move.CopyStoryFolder();
    if (moved)
        moved = plan.move.SwitchSetting();
    if (moved)
        return std::nullopt;
    return NotMovedMessage(moved.problem, plan.move.OldFolder());
}

} // namespace

void ScreenplayFileCommands::Export()
{
    ExportScreenplay(&m_screen.Window(), m_dialogs, m_screen.ScreenToRecord());
}

void ScreenplayFileCommands::Import()
{
    // A store the writer asked for failed: the changes are only on screen, and
    // no imported screenplay is shown over them.
    if (!m_screen.CheckSaveChanges())
        return;
    QWidget *owner = &m_screen.Window();
    const std::optional<std::vector<std::filesystem::path>> files = ChooseImportFiles(owner, m_dialogs);
    if (!files)
        return;
    ImportOutcome outcome;
    {
        const BusyCursor busy;
        ImportDialogs dialogs(owner);
        outcome = ImportScreenplayFiles(*files, m_screen.Document(), dialogs);
    }
    m_screen.ListScreenplays();
    ShowImportedScreenplay(outcome);
}

void ScreenplayFileCommands::ShowImportedScreenplay(const ImportOutcome &outcome)
{
    std::optional<std::string> id = outcome.lastName ? m_screen.SelectListedScreenplay(*outcome.lastName)
                                                     : std::nullopt;
    ScreenplayDocument &document = m_screen.Document();
    // The screen must not keep the replaced text: a later save would write it back.
    if (!id && outcome.openReplaced)
        id = document.Saved().sID;
    if (!id)
        return;
    std::string problem;
    const TPlotvane_Data record = document.OpenScreenplay(*id, &problem);
    if (!problem.empty())
        ShowOwnedInfoMessage(&m_screen.Window(), QString::fromStdString(problem));
    // Unlike a click in the list, this leaves the entries' lock, the navigation
    // bar and the guidance as they were.
    m_screen.ShowRecordAsStored(record);
}

void ScreenplayFileCommands::SaveAs()
{
    if (!m_screen.ScreenplaySelected())
        return;
    QWidget *owner = &m_screen.Window();
    const TPlotvane_Data record = m_screen.ScreenToRecord();
    const std::optional<SaveFileChoice> choice = m_dialogs.ChooseSaveFile(
        owner, {QString::fromUtf8(kSaveAsDialogCaption), kScreenplayDocumentFilters, ReadSetting(settings::kLastSaveas),
                QString::fromStdString(ProposedFileName(BaseFileName(record.sFileName), record.sName)),
                QString::fromStdString(GetDocumentsFolder())});
    if (!choice)
        return;
    const std::filesystem::path file = choice->path.toStdString();
    if (IsStoryDatabaseFile(file, GetPlotvaneFolder())) {
        platform::ShowMessage(DialogKind::Warning, QLatin1String(platform::kProductCaption),
                              files::StoryDatabaseTargetRefusal(choice->path), owner);
        return;
    }
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored)
        && !platform::AskYesNo(QLatin1String(platform::kProductCaption), files::OverwriteFileQuestion(), owner))
        return;
    WriteSetting(settings::kLastSaveas, choice->filterIndex);
    WriteScreenplayDocument(owner, file, record, choice->filterIndex);
}

// The checks and the copy are StoryFolderMove's; here are the questions, the
// save of the open screenplay before anything is copied, and the ending.
void ScreenplayFileCommands::MoveStoryFolder(QTimer &autosave)
{
    const std::string oldFolder = GetPlotvaneFolder();
    std::optional<MovePlan> plan = PlanMove(&m_screen.Window(), oldFolder);
    if (!plan)
        return;
    // The writer's edits go into the database before it is copied; nothing
    // stores after this point, so the new place gets the database as it is now.
    switch (m_screen.AskToSaveChanges()) {
    case UnsavedChanges::Settled:
        break;
    case UnsavedChanges::LeftOpen:
        return;
    case UnsavedChanges::StoreFailed:
        ShowMessageText(QString::fromStdString(
            NotMovedMessage("Your changes to the open screenplay could not be saved.", oldFolder)));
        return;
    }
    const bool autosaving = autosave.isActive();
    autosave.stop();
    if (const std::optional<std::string> failure = CarryOut(*plan)) {
        ShowMessageText(QString::fromStdString(*failure));
        if (autosaving)
            autosave.start();
        return;
    }

    // Changes the writer chose not to save stay unsaved: the close must not
    // store them into a database that has already been copied.
    m_screen.Document().SetSaved(m_screen.ScreenToRecord());
    m_screen.RequestRestart();
    ShowMessageText(QtText(folder_move::kMoved));
    // Under another caption the closing window is not taken for a running copy by the new one.
    QWidget &window = m_screen.Window();
    window.setWindowTitle(QtText(folder_move::kRestartingCaption));
    window.close();
}

} // namespace pv
