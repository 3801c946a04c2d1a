// The open and save roads: opening a screenplay from the list, the question
// about unsaved changes, saving by the menu and by the autosave timer, and the
// transfer of a whole screenplay between a record and the screen.
#include "app/editing/EntryLayout.h"
#include "app/editing/EntryLines.h"
#include "app/editing/ScreenTransfer.h"
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/dialogs/BusyCursor.h"

#include "common/qt/uPvcSys.h"
#include "platform/Clock.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace pv {
namespace {

QString SaveQuestion()
{
    return QStringLiteral("Would you like to save your changes?");
}


} // namespace

void TfWPlotvane::ConnectCollaborators()
{
    connect(m_lvScreenPlays, &ScreenplayList::activated, this, &TfWPlotvane::lvScreenPlaysClick);
    connect(m_lvScreenPlays, &ScreenplayList::addRequested, this, &TfWPlotvane::sbtnAddScreenplayClick);
    connect(m_lvScreenPlays, &ScreenplayList::editRequested, this, &TfWPlotvane::sbtnEditScreenplayClick);
    connect(m_lvScreenPlays, &ScreenplayList::removeRequested, this, &TfWPlotvane::sbtnRemoveScreenplayClick);
    connect(m_sbtnAddScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnAddScreenplayClick);
    connect(m_sbtnEditScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnEditScreenplayClick);
    connect(m_sbtnRemoveScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnRemoveScreenplayClick);
    connect(m_btnGuide, &QPushButton::clicked, this, &TfWPlotvane::btnGuideClick);
    connect(m_btnIdeas, &QPushButton::clicked, this, &TfWPlotvane::btnIdeasClick);
    connect(m_edtSearch, &QLineEdit::returnPressed, this, [this] {
        if (CheckSaveChanges())
            m_lvScreenPlays->Fill(m_document, m_edtSearch->text(), {});
    });

    connect(m_panTrack, &NavigationBar::entryPicked, this, &TfWPlotvane::MoveToEntry);
    connect(m_panTrack, &NavigationBar::sectionPicked, this, &TfWPlotvane::MoveToSectionFromMenu);
    connect(m_panTrack->Track(), &QSlider::valueChanged, this, &TfWPlotvane::ShowEntryGuidance);

    for (QTextEdit *entry : m_entries) {
        entry->setTabChangesFocus(true);
        entry->installEventFilter(this);
    }
    connect(m_Timer1, &QTimer::timeout, this, &TfWPlotvane::Timer1Timer);
    m_document.SetNoticeReceiver([this](const DocumentNotice &notice) { TellDocumentNotice(notice); });
    m_spelling.Watch(QList<QTextEdit *>(m_entries.begin(), m_entries.end()), *m_pmRE);
    HookEntryEditor();
}

void TfWPlotvane::RecordToScreen(const TPlotvane_Data &record)
{
    // Marks would stretch over the new texts; the entries are checked afresh as they are entered.
    m_spelling.Marks().Forget();
    m_spelling.Marks().SetActive(false);
    for (int index = 0; index < kEntryCount; ++index) {
        // Out of sight, an entry is laid out when its section shows (ShowSectionPanel).
        if (m_sectionPanels[static_cast<std::size_t>(SectionOfEntry(index).number - 1)]->isHidden())
            PauseLayout(*Entry(index));
        SetEditorText(*Entry(index), EntryField(record, index));
    }
    ApplyEntryFont();
    m_spelling.Marks().SetActive(true);
}

TPlotvane_Data TfWPlotvane::ScreenToRecord() const
{
    EntryTexts entries;
    for (int index = 0; index < kEntryCount; ++index)
        entries[static_cast<std::size_t>(index)] = EntryTextForStorage(EditorText(*Entry(index)));
    return m_document.Compose(entries);
}

void TfWPlotvane::ShowRecordAsStored(const TPlotvane_Data &record)
{
    RecordToScreen(record);
    m_document.SetSaved(ScreenToRecord());
    UpdateStatusStrip();
}

void TfWPlotvane::ShowChangedRecord(const TPlotvane_Data &record, int entry)
{
    LockEntries(false);
    MoveToEntry(entry);
    RecordToScreen(record);
    // Any entry may have changed: all of them are checked now.
    m_spelling.Marks().UnderlineAll();
    m_document.SetSaved(ScreenToRecord());
    UpdateStatusStrip();
    m_document.ForceSave();
}

bool TfWPlotvane::ScreenDiffers() const
{
    return m_document.Differs(ScreenToRecord());
}

// Stores the record as the open screenplay. Only a store that reached the disk
// renews the reference copy; a failed one is said out loud (unless the caller
// told the writer already) and the screen stays unsaved, so the question comes again.
bool TfWPlotvane::StoreOpenScreenplay(const TPlotvane_Data &screen, bool reportFailure)
{
    const StoryDbResult stored = m_document.Store(screen);
    if (!stored && reportFailure)
        ShowOwnedInfoMessage(this, QStringLiteral("The screenplay \"%1\" could not be saved. %2")
                                       .arg(QString::fromStdString(screen.sName),
                                            QString::fromStdString(stored.error)));
    return stored.ok;
}

UnsavedChanges TfWPlotvane::AskToSaveChanges()
{
    if (m_document.ChangesAnswered())
        return UnsavedChanges::Settled;
    const TPlotvane_Data record = ScreenToRecord();
    if (!m_document.Differs(record))
        return UnsavedChanges::Settled;
    const platform::ModalResult answer = platform::AskGuardingQuestion(
        QLatin1String(platform::kProductCaption), SaveQuestion(), platform::ModalResult::No, this);
    if (answer == platform::ModalResult::No)
        return UnsavedChanges::Settled;
    if (answer != platform::ModalResult::Yes)
        return UnsavedChanges::LeftOpen;
    const std::string idBefore = record.sID;
    if (!StoreOpenScreenplay(record))
        return UnsavedChanges::StoreFailed;
    // A screenplay new to the database gets its row; the selection stays as the writer made it.
    if (m_document.Saved().sID != idBefore) {
        const std::vector<std::string> selected = m_lvScreenPlays->SelectedIds();
        RefillList(selected.empty() ? std::string() : selected.front());
    }
    return UnsavedChanges::Settled;
}

bool TfWPlotvane::SaveChanges(bool reportFailure)
{
    const TPlotvane_Data record = ScreenToRecord();
    if (!m_document.Differs(record))
        return true;
    if (!StoreOpenScreenplay(record, reportFailure))
        return false;
    RefillList(m_document.Saved().sID);
    return true;
}

// The database read again shows what another hand saved at once; the writer
// is told over whatever window is in front.
void TfWPlotvane::TellDocumentNotice(const DocumentNotice &notice)
{
    if (notice.databaseReread) {
        const std::vector<std::string> selected = m_lvScreenPlays->SelectedIds();
        RefillList(selected.empty() ? std::string() : selected.front());
    }
    QWidget *modal = QApplication::activeModalWidget();
    ShowOwnedInfoMessage(modal ? modal : this, QString::fromStdString(notice.text));
}

void TfWPlotvane::RefillList(const std::string &selectId)
{
    m_lvScreenPlays->Fill(m_document, {}, selectId);
}

bool TfWPlotvane::AnyScreenplayToSave() const
{
    // After a search nothing is selected, but the open screenplay is still
    // the writer's work: it is saved all the same.
    return m_lvScreenPlays->HasSelection() || (m_document.IsOpen() && !m_document.Saved().sID.empty());
}

void TfWPlotvane::lvScreenPlaysClick()
{
    const std::vector<std::string> selected = m_lvScreenPlays->SelectedIds();
    // A failed save or an unanswered question leaves the screenplay open, so
    // that Save and the autosave still reach it, and the list shows it so.
    if (!CheckSaveChanges()) {
        SelectOpenScreenplay();
        return;
    }
    if (selected.empty())
        ClearScreen();
    else
        OpenScreenplay(selected.front());
}

void TfWPlotvane::OpenScreenplay(const std::string &id)
{
    BusyCursor busy;
    std::string problem;
    const TPlotvane_Data record = m_document.OpenScreenplay(id, &problem);
    if (!problem.empty())
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    ShowOpenScreenplay(record);
}

// Shows the screenplay just opened or started, unlocked, at its first entry.
void TfWPlotvane::ShowOpenScreenplay(const TPlotvane_Data &record)
{
    LockEntries(false);
    m_panTrack->Track()->setValue(0);
    RecordToScreen(record);
    // What the editors made of the texts counts as unchanged.
    m_document.SetSaved(ScreenToRecord());
    // Only a bar that was off changes: switching it off and on again between
    // two screenplays would recolour and repaint the whole bar for nothing.
    m_panTrack->setEnabled(true);
    UpdateStatusStrip();
    ShowEntryGuidance(0);
}

void TfWPlotvane::SelectOpenScreenplay()
{
    m_lvScreenPlays->SelectId(m_document.IsOpen() ? m_document.Saved().sID : std::string());
}

void TfWPlotvane::ClearScreen()
{
    m_document.Close();
    m_panTrack->setEnabled(false);
    RecordToScreen(TPlotvane_Data());
    UpdateStatusStrip();
    LockEntries(true);
    m_panTrack->Track()->setValue(0);
    ClearGuidancePanes();
}

void TfWPlotvane::Timer1Timer()
{
    // Never under a question or a modal window, and never into a store under way.
    const bool blocked = m_document.Storing() || platform::Dialogs().OpenModalCount() > 0;
    if (!m_document.Autosave().Due(platform::CurrentClock().MonotonicMilliseconds(), AnyScreenplayToSave(),
                                   blocked))
        return;
    AutosaveSchedule &autosave = m_document.Autosave();
    autosave.NoteSave(SaveChanges(autosave.FailureToBeTold()));
}

bool TfWPlotvane::eventFilter(QObject *watched, QEvent *event)
{
    auto *entry = qobject_cast<QTextEdit *>(watched);
    // Ctrl+Y deletes the caret's line; the editor would take it for Redo.
    if (entry && TakeDeleteLineKey(*entry, *event))
        return true;
    if (entry && event->type() == QEvent::FocusIn)
        m_spelling.Marks().UnderlineOnce(entry->property("entryIndex").toInt());
    if (entry && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Window activation and popup menus move no focus between entries.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        UpdateStatusStrip();
        if (event->type() == QEvent::FocusIn && !m_switchingEntry)
            m_panTrack->Track()->setValue(entry->property("entryIndex").toInt());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace pv
