// File > Set Plotvane Folder: the story folder copied to a place the writer
// picks, the setting switched to it and the program restarted on it. The
// checks and the copy are StoryFolderMove's; here are the questions, the save
// of the open screenplay before anything is copied, and the ending.
#include "app/dialogs/InputQuery.h"
#include "app/files/StoryFolderMove.h"
#include "app/mainwindow/BusyCursor.h"
#include "app/mainwindow/uWPlotvane.h"

#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QTimer>

#include <optional>
#include <string>

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Confirmed(std::string_view question)
{
    return AskQuestion(Text(folder_move::kQuestionCaption), Text(question))
           == static_cast<int>(ModalResult::Yes);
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
        {DialogKind::Folder, Text(folder_move::kPickerCaption), {}, QString::fromStdString(oldFolder), {}, owner});
    if (picked.result != ModalResult::Ok)
        return std::nullopt;
    QString typed = QString::fromStdString(ProposedStoryFolder(picked.text.toStdString()));
    if (!InputText(Text(folder_move::kInputCaption), Text(folder_move::kInputPrompt), typed))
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
    plan.copy = Confirmed(folder_move::kCopyQuestion);
    if (plan.copy && plan.move.DestinationHoldsDatabase()
        && !Confirmed(ReplaceDatabaseQuestion(plan.move.KeepAsideSuffix())))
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

void TfWPlotvane::SetPlotvaneFolder1Click()
{
    const std::string oldFolder = GetPlotvaneFolder();
    std::optional<MovePlan> plan = PlanMove(this, oldFolder);
    if (!plan)
        return;
    // The writer's edits go into the database before it is copied; nothing
    // stores after this point, so the new place gets the database as it is now.
    switch (AskToSaveChanges()) {
    case UnsavedChanges::Settled:
        break;
    case UnsavedChanges::LeftOpen:
        return;
    case UnsavedChanges::StoreFailed:
        ShowMessageText(QString::fromStdString(
            NotMovedMessage("Your changes to the open screenplay could not be saved.", oldFolder)));
        return;
    }
    const bool autosaving = m_Timer1->isActive();
    m_Timer1->stop();
    if (const std::optional<std::string> failure = CarryOut(*plan)) {
        ShowMessageText(QString::fromStdString(*failure));
        if (autosaving)
            m_Timer1->start();
        return;
    }

    // Changes the writer chose not to save stay unsaved: the close must not
    // store them into a database that has already been copied.
    m_document.SetSaved(ScreenToRecord());
    emit restartRequested();
    ShowMessageText(Text(folder_move::kMoved));
    // Under another caption the closing window is not taken for a running copy by the new one.
    setWindowTitle(Text(folder_move::kRestartingCaption));
    close();
}

} // namespace pv
