// The open and save roads: opening a screenplay from the list, the question
// about unsaved changes, saving by the menu and by the autosave timer, and the
// transfer of a whole screenplay between a record and the screen.
#include "app/mainwindow/ScreenTransfer.h"
#include "app/mainwindow/StatusBox.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcStr.h"
#include "platform/Clock.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace pv {
namespace {

constexpr int kIdColumn = 2;
const QString kProductCaption = QStringLiteral("Plotvane");
const QString kSaveQuestion = QStringLiteral("Would you like to save your changes?");

std::string Text(const QLineEdit *edit)
{
    return edit->text().toStdString();
}

void SetText(QLineEdit *edit, const std::string &text)
{
    edit->setText(QString::fromStdString(text));
}

// The wait cursor for the span of a road, put back however the road ends.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void TfWPlotvane::RecordToScreen(const TPlotvane_Data &record)
{
    for (int index = 0; index < kEntryCount; ++index)
        SetEditorText(*Entry(index), EntryField(record, index));
    m_lbxIdeas->clear();
    for (std::string_view line : SplitLines(record.sIdeas))
        m_lbxIdeas->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    SetText(m_edtFileName, record.sFileName);
    SetText(m_edtName, record.sName);
    SetText(m_edtDate, record.sStartDate);
    SetText(m_edtAuthor, record.sAuthor);
    SetText(m_edtStatus, record.sStatus);
    SetText(m_edtGenre, record.sGenre);
    SetText(m_edtSource, record.sSource);
    SetEditorText(*m_rtb_Overview, record.sOverview);
    SetEditorText(*m_rtb_Notes, record.sNotes);
    SetEditorText(*m_rtb_Feedback, record.sFeedback);
}

TPlotvane_Data TfWPlotvane::ScreenToRecord() const
{
    TPlotvane_Data record;
    for (int index = 0; index < kEntryCount; ++index)
        EntryField(record, index) = EntryTextForStorage(EditorText(*Entry(index)));
    std::string ideas;
    for (int row = 0; row < m_lbxIdeas->count(); ++row)
        ideas += (row > 0 ? "\r\n" : "") + m_lbxIdeas->item(row)->text().toStdString();
    record.sIdeas = Trim(ideas);
    record.sFileName = Text(m_edtFileName);
    record.sName = Text(m_edtName);
    record.sAuthor = Text(m_edtAuthor);
    record.sStatus = Text(m_edtStatus);
    record.sStartDate = Text(m_edtDate);
    record.sGenre = Text(m_edtGenre);
    record.sSource = Text(m_edtSource);
    record.sOverview = EntryTextForStorage(EditorText(*m_rtb_Overview));
    record.sNotes = EntryTextForStorage(EditorText(*m_rtb_Notes));
    record.sFeedback = EntryTextForStorage(EditorText(*m_rtb_Feedback));
    record.sID = m_savedScreenplay.sID;
    return record;
}

bool TfWPlotvane::ScreenDiffers() const
{
    return Differs(ScreenToRecord());
}

bool TfWPlotvane::Differs(const TPlotvane_Data &screen) const
{
    return m_savedScreenplay.bDirty || !SameStoryRecord(screen, m_savedScreenplay);
}

// Stores the record as the open screenplay. Only a store that reached the disk
// renews the reference copy; a failed one is said out loud (unless the caller
// told the writer already) and the screen stays unsaved, so the question comes again.
bool TfWPlotvane::StoreOpenScreenplay(const TPlotvane_Data &screen, bool reportFailure)
{
    TPlotvane_Data record = screen;
    if (record.sID.empty())
        record.sID = NewScreenplayId(); // never the id of a screenplay removed in this run
    m_storing = true;
    const StoryDbResult stored = StoreScreenplay(GetPlotvaneFolder(), m_storyDatabaseText, record);
    m_storing = false;
    if (!stored) {
        if (reportFailure)
            ShowOwnedInfoMessage(this, QStringLiteral("The screenplay \"%1\" could not be saved. %2")
                                           .arg(QString::fromStdString(record.sName),
                                                QString::fromStdString(stored.error)));
        return false;
    }
    m_storyDatabaseText = stored.savedText;
    m_savedScreenplay.sID = stored.id;
    m_savedScreenplay = ScreenToRecord();
    m_savedScreenplay.bDirty = false;
    return true;
}

bool TfWPlotvane::CheckSaveChanges()
{
    const TPlotvane_Data record = ScreenToRecord();
    if (!Differs(record))
        return true;
    const platform::DialogAnswer answer = platform::Dialogs().Ask(
        {platform::DialogKind::Question, kProductCaption, kSaveQuestion, {}, {}, this});
    if (answer.result != platform::ModalResult::Yes)
        return true;
    return StoreOpenScreenplay(record);
}

bool TfWPlotvane::SaveChanges(bool reportFailure)
{
    const TPlotvane_Data record = ScreenToRecord();
    if (!Differs(record))
        return true;
    if (!StoreOpenScreenplay(record, reportFailure))
        return false;
    FillScreenplayList({}, QString::fromStdString(m_savedScreenplay.sID));
    return true;
}

void TfWPlotvane::lvScreenPlaysClick()
{
    const QList<QTreeWidgetItem *> selected = m_lvScreenPlays->selectedItems();
    if (selected.isEmpty()) {
        // A failed save leaves the screenplay open, so that Save and the autosave still reach it.
        if (!CheckSaveChanges())
            return;
        m_screenplayOpen = false;
        ClearScreen();
        return;
    }
    if (!CheckSaveChanges())
        return;
    OpenScreenplay(selected.first()->text(kIdColumn).remove(QLatin1Char('z')));
}

void TfWPlotvane::OpenScreenplay(const QString &id)
{
    BusyCursor busy;
    m_panTrack->setEnabled(false);
    LockEntries(false);
    m_sTrackBar1->setValue(0);

    const std::string objectId = id.toStdString();
    TPlotvane_Data record;
    std::string problem;
    if (!ParseScreenplayObject(GetScreenplayObject(m_storyDatabaseText, objectId), objectId, record, &problem))
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    m_savedScreenplay = record;
    RecordToScreen(m_savedScreenplay);
    m_savedScreenplay = ScreenToRecord();

    m_panTrack->setEnabled(true);
    UpdateStatusStrip();
    m_screenplayOpen = true;
    ShowEntryGuidance(0);
}

void TfWPlotvane::ClearScreen()
{
    m_panTrack->setEnabled(false);
    // A fresh record: no id of a screenplay that still exists may linger.
    m_savedScreenplay = TPlotvane_Data();
    RecordToScreen(m_savedScreenplay);
    m_savedScreenplay = ScreenToRecord();
    UpdateStatusStrip();
    LockEntries(true);
    m_sTrackBar1->setValue(0);
    ClearGuidancePanes();
}

void TfWPlotvane::Timer1Timer()
{
    if (!m_autoSaveEnabled)
        return;
    // Never under a question or a modal window, and never into a store under way.
    if (m_storing || platform::Dialogs().OpenModalCount() > 0)
        return;
    const bool open = !m_lvScreenPlays->selectedItems().isEmpty()
                      || (m_screenplayOpen && !m_savedScreenplay.sID.empty());
    if (!open)
        return;
    const std::int64_t now = platform::CurrentClock().MonotonicMilliseconds();
    if (now - m_lastAutoSaveTick <= m_autoSaveInterval)
        return;
    m_lastAutoSaveTick = now;
    // A failing disk is told once, not at every tick, until a save goes through.
    m_autoSaveFailing = !SaveChanges(!m_autoSaveFailing);
}

void TfWPlotvane::HookEntryEvents()
{
    for (QTextEdit *entry : m_entries) {
        entry->setTabChangesFocus(true);
        entry->installEventFilter(this);
    }
    m_panTrack->installEventFilter(this);
    for (QLabel *label : m_sectionLabels)
        label->installEventFilter(this);
    for (QLabel *label : m_actLabels)
        label->installEventFilter(this);
    m_lvScreenPlays->viewport()->installEventFilter(this);
    m_lvScreenPlays->installEventFilter(this);
    connect(m_sTrackBar1, &QSlider::valueChanged, this, [this](int index) { ShowEntryGuidance(index); });
    connect(m_edtSearch, &QLineEdit::returnPressed, this, [this] {
        CheckSaveChanges();
        FillScreenplayList(m_edtSearch->text(), {});
    });
    connect(m_Timer1, &QTimer::timeout, this, &TfWPlotvane::Timer1Timer);
}

bool TfWPlotvane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lvScreenPlays->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Also a click on empty space, which clears the screen. The press has
        // already moved the selection.
        lvScreenPlaysClick();
        return false;
    }
    if (watched == m_panTrack
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Dragging with the left button walks the entries; releasing any button picks one.
        const bool picks = event->type() == QEvent::MouseButtonRelease || (mouse->buttons() & Qt::LeftButton);
        if (const auto index = EntryAtBarPoint(mouse->position().toPoint()); picks && index)
            MoveToEntry(*index);
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (const QVariant target = watched->property("targetEntry"); target.isValid()) {
            MoveToSectionFromMenu(target.toInt());
            return true;
        }
    }
    // On the press: the release of a key that closed a message box lands here too.
    if (watched == m_lvScreenPlays && event->type() == QEvent::KeyPress
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            lvScreenPlaysClick();
        else if (key == Qt::Key_Insert)
            sbtnAddScreenplayClick();
        else if (key == Qt::Key_Delete && !m_lvScreenPlays->selectedItems().isEmpty())
            sbtnRemoveScreenplayClick();
        return false;
    }
    auto *entry = qobject_cast<QTextEdit *>(watched);
    if (entry && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Window activation and popup menus move no focus between entries.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        UpdateStatusStrip();
        if (event->type() == QEvent::FocusIn && !m_switchingEntry)
            m_sTrackBar1->setValue(entry->property("entryIndex").toInt());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace pv
