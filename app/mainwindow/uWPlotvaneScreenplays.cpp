// Adding, editing and removing screenplays, with the Screenplay Info dialog.
#include "app/mainwindow/ScreenTransfer.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/dialogs/uWScreenPlayInfo.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "platform/qt/DialogService.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr int kIdColumn = 2;
const QString kProposedName = QStringLiteral("My Great Movie");
const QDate kDayZero(1899, 12, 30);

QDate ToQDate(TDateTime value)
{
    return kDayZero.addDays(static_cast<qint64>(std::floor(value)));
}

TDateTime FromQDate(const QDate &date)
{
    return static_cast<TDateTime>(kDayZero.daysTo(date));
}

// The stored start date as a calendar day: a date text, or a date and a time.
std::optional<QDate> StartDateOf(const std::string &text)
{
    if (Trim(text).empty())
        return std::nullopt;
    const auto day = Contains(text, " ") ? std::optional<TDateTime>(TextToDateTime(text)) : TryTextToDate(text);
    if (!day || *day == 0)
        return ToQDate(Today());
    return ToQDate(*day);
}

QStringList ListedNames(const QTreeWidget &list)
{
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names << list.topLevelItem(i)->text(0);
    return names;
}

// "My Great Movie", or "My Great Movie (n)" with the first n no listed name has.
QString ProposedName(const QStringList &listed)
{
    const auto taken = [&](const QString &name) {
        return std::any_of(listed.begin(), listed.end(), [&](const QString &other) {
            return UpperText(other.toStdString()) == UpperText(name.toStdString());
        });
    };
    if (!taken(kProposedName))
        return kProposedName;
    int number = 1;
    while (taken(QStringLiteral("%1 (%2)").arg(kProposedName).arg(number)))
        ++number;
    return QStringLiteral("%1 (%2)").arg(kProposedName).arg(number);
}

} // namespace

void TfWPlotvane::SetScreenplayInfoDialog(TfWScreenPlayInfo *dialog)
{
    m_screenplayInfo = dialog;
}

TfWScreenPlayInfo &TfWPlotvane::ScreenplayInfoDialog()
{
    if (!m_screenplayInfo)
        m_screenplayInfo = new TfWScreenPlayInfo(this);
    return *m_screenplayInfo;
}

// The dialog's values go into the hidden information controls, from where the
// store takes them.
void TfWPlotvane::ShowInformation(const ScreenplayInfo &info, const QString &dateText)
{
    m_edtName->setText(info.name);
    m_edtAuthor->setText(info.author);
    m_edtStatus->setText(info.status);
    m_edtGenre->setText(info.genre);
    m_edtSource->setText(info.source);
    m_edtDate->setText(dateText);
    SetEditorText(*m_rtb_Overview, info.overview.toStdString());
    SetEditorText(*m_rtb_Notes, info.notes.toStdString());
    SetEditorText(*m_rtb_Feedback, info.feedback.toStdString());
    m_edtFileName->setText(QString::fromStdString(GetPlotvaneFolder() + MakeSafeFileName(info.name.toStdString())
                                                  + std::string(kLegacyExtension)));
}

std::string TfWPlotvane::NewScreenplayId() const
{
    const std::int64_t next = ParseInt64(NextObjectID(m_storyDatabaseText)).value_or(kLowestFreeObjectId);
    return std::to_string(std::max(next, m_highestRemovedId + 1));
}

void TfWPlotvane::sbtnAddScreenplayClick()
{
    if (!CheckSaveChanges())
        return;
    TfWScreenPlayInfo &dialog = ScreenplayInfoDialog();
    const QStringList listed = ListedNames(*m_lvScreenPlays);
    dialog.SetInfo({.name = ProposedName(listed), .startDate = ToQDate(Today())});
    dialog.SetNameBeforeEdit({});
    dialog.SetExistingScreenplayNames(listed);
    if (dialog.ShowScreenplayInfo() != static_cast<int>(platform::ModalResult::Ok))
        return;
    const ScreenplayInfo info = dialog.Info();

    LockEntries(false);
    m_savedScreenplay = TPlotvane_Data();
    m_savedScreenplay.sID = NewScreenplayId();
    RecordToScreen(m_savedScreenplay);
    m_savedScreenplay = ScreenToRecord();
    m_panTrack->setEnabled(true);
    m_screenplayOpen = true;
    UpdateStatusStrip();
    ShowEntryGuidance(0);

    m_lvScreenPlays->clearSelection();
    // The picked day with the time of day of the moment of adding.
    const QString date = info.startDate
                             ? QString::fromStdString(DateTimeToText(FromQDate(*info.startDate)
                                                                     + (Now() - std::floor(Now()))))
                             : QString();
    ShowInformation(info, date);
    // A store that fails leaves the new screenplay on screen, unsaved, to be saved again.
    if (SaveChanges())
        lvScreenPlaysClick();
}

void TfWPlotvane::sbtnEditScreenplayClick()
{
    const QList<QTreeWidgetItem *> selected = m_lvScreenPlays->selectedItems();
    if (selected.isEmpty())
        return;
    // The information edited is always that of the selected screenplay; when it
    // cannot be opened (a failed save keeps the other one on screen) nothing is edited.
    const QString selectedId = selected.first()->text(kIdColumn);
    const auto isOpen = [&] {
        return m_screenplayOpen && selectedId == QStringLiteral("z") + QString::fromStdString(m_savedScreenplay.sID);
    };
    if (!isOpen())
        lvScreenPlaysClick();
    if (!isOpen())
        return;
    TfWScreenPlayInfo &dialog = ScreenplayInfoDialog();
    const TPlotvane_Data &saved = m_savedScreenplay;
    dialog.SetNameBeforeEdit(QString::fromStdString(EntryTextForStorage(saved.sName)));
    dialog.SetInfo({.name = QString::fromStdString(EntryTextForStorage(saved.sName)),
                    .author = QString::fromStdString(EntryTextForStorage(saved.sAuthor)),
                    .status = QString::fromStdString(EntryTextForStorage(saved.sStatus)),
                    .genre = QString::fromStdString(EntryTextForStorage(saved.sGenre)),
                    .source = QString::fromStdString(EntryTextForStorage(saved.sSource)),
                    .overview = QString::fromStdString(saved.sOverview),
                    .notes = QString::fromStdString(saved.sNotes),
                    .feedback = QString::fromStdString(saved.sFeedback),
                    .startDate = StartDateOf(saved.sStartDate)});
    dialog.SetExistingScreenplayNames(ListedNames(*m_lvScreenPlays));
    if (dialog.ShowScreenplayInfo() != static_cast<int>(platform::ModalResult::Ok))
        return;
    const ScreenplayInfo info = dialog.Info();

    ShowEntryGuidance(0);
    if (QTreeWidgetItem *item = m_lvScreenPlays->selectedItems().value(0)) {
        item->setText(0, info.name);
        item->setText(1, info.genre);
    }
    ShowInformation(info, info.startDate ? QString::fromStdString(DateToText(FromQDate(*info.startDate)))
                                         : QString());
    // The screen now equals what the reference copy will be, so the store is forced.
    m_savedScreenplay = ScreenToRecord();
    m_savedScreenplay.bDirty = true;
    SaveChanges();
}

void TfWPlotvane::sbtnRemoveScreenplayClick()
{
    QStringList ids;
    for (QTreeWidgetItem *item : m_lvScreenPlays->selectedItems())
        ids << item->text(kIdColumn).remove(QLatin1Char('z'));
    if (ids.isEmpty())
        return;
    if (!m_screenplayOpen) {
        lvScreenPlaysClick();
        if (!m_screenplayOpen)
            return;
    }
    // Edits of the open screenplay are not lost to the removal of another one.
    if (!CheckSaveChanges())
        return;
    const platform::DialogAnswer answer = platform::Dialogs().Ask(
        {platform::DialogKind::Question, QStringLiteral("Plotvane"),
         QStringLiteral("Are you sure you want to delete the selected screenplays?"), {}, {}, this});
    if (answer.result != platform::ModalResult::Yes)
        return;
    // The screenplays chosen before the question, whatever moved meanwhile. Only
    // the first removal rotates the backups, so ".bak" keeps the database as it
    // was before them all.
    const std::string openId = m_savedScreenplay.sID;
    bool rotated = false;
    for (const QString &id : ids) {
        TPlotvane_Data removed;
        removed.sID = id.toStdString();
        const StoryDbResult result = RemoveScreenplay(GetPlotvaneFolder(), m_storyDatabaseText, removed,
                                                      rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
        if (!result) {
            ShowOwnedInfoMessage(this, QStringLiteral("A screenplay could not be deleted. %1")
                                           .arg(QString::fromStdString(result.error)));
            continue;
        }
        rotated = true;
        m_storyDatabaseText = result.savedText;
        m_highestRemovedId = std::max(m_highestRemovedId, ParseInt64(removed.sID).value_or(0));
    }
    if (!ids.contains(QString::fromStdString(openId))) {
        // The open screenplay stays on screen and selected.
        FillScreenplayList({}, QString::fromStdString(openId));
        return;
    }
    FillScreenplayList({}, {});
    m_savedScreenplay = TPlotvane_Data();
    RecordToScreen(m_savedScreenplay);
    m_savedScreenplay = ScreenToRecord();
    UpdateStatusStrip();
}

} // namespace pv
