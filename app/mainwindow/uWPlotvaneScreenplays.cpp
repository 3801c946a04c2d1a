// Adding, editing and removing screenplays, with the Screenplay Info dialog.
#include "app/dialogs/DialogFields.h"
#include "app/dialogs/uWScreenPlayInfo.h"
#include "app/editing/ScreenTransfer.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/TextCase.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryFolder.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr char kProposedName[] = "My Great Movie";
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

// "My Great Movie", or "My Great Movie (n)" with the first n no listed name has.
QString ProposedName(const QStringList &listed)
{
    const auto taken = [&](const QString &name) {
        return std::any_of(listed.begin(), listed.end(), [&](const QString &other) {
            return SameTextIgnoringCase(other.toStdString(), name.toStdString());
        });
    };
    const QString proposed = QLatin1String(kProposedName);
    if (!taken(proposed))
        return proposed;
    int number = 1;
    while (taken(QStringLiteral("%1 (%2)").arg(proposed).arg(number)))
        ++number;
    return QStringLiteral("%1 (%2)").arg(proposed).arg(number);
}

// The information as the Screenplay Info dialog left it, the start date as
// `dateText`, the legacy file's name following the screenplay's.
ScreenplayInformation InformationFrom(const ScreenplayInfo &info, const QString &dateText,
                                      const ScreenplayInformation &kept)
{
    ScreenplayInformation information = kept;
    information.name = info.name.toStdString();
    information.author = info.author.toStdString();
    information.status = info.status.toStdString();
    information.genre = info.genre.toStdString();
    information.source = info.source.toStdString();
    information.startDate = dateText.toStdString();
    information.overview = EntryTextForStorage(info.overview.toStdString());
    information.notes = EntryTextForStorage(info.notes.toStdString());
    information.feedback = EntryTextForStorage(info.feedback.toStdString());
    information.fileName = GetPlotvaneFolder() + MakeSafeFileName(information.name) + std::string(kLegacyExtension);
    return information;
}

// The names in use are every screenplay's, not only those a search left in the list.
QStringList NamesInUse(const ScreenplayDocument &document)
{
    QStringList names;
    for (const std::string &name : document.ScreenplayNames())
        names << QString::fromStdString(name);
    return names;
}

} // namespace

void TfWPlotvane::sbtnAddScreenplayClick()
{
    if (!CheckSaveChanges())
        return;
    TfWScreenPlayInfo &dialog = *m_forms.screenplayInfo;
    const QStringList listed = NamesInUse(m_document);
    dialog.SetInfo({.name = ProposedName(listed), .startDate = ToQDate(Today())});
    dialog.SetNameBeforeEdit({});
    dialog.SetExistingScreenplayNames(listed);
    if (dialog.ShowScreenplayInfo() != static_cast<int>(platform::ModalResult::Ok))
        return;
    const ScreenplayInfo info = dialog.Info();

    ShowOpenScreenplay(m_document.StartNewScreenplay());
    m_lvScreenPlays->clearSelection();
    // The picked day with the time of day of the moment of adding.
    const QString date = info.startDate
                             ? QString::fromStdString(DateTimeToText(FromQDate(*info.startDate)
                                                                     + (Now() - std::floor(Now()))))
                             : QString();
    m_document.ChangeInformation(InformationFrom(info, date, m_document.Information()));
    // A store that fails leaves the new screenplay on screen, unsaved, to be saved again.
    if (SaveChanges())
        lvScreenPlaysClick();
}

void TfWPlotvane::sbtnEditScreenplayClick()
{
    const std::vector<std::string> selected = m_lvScreenPlays->SelectedIds();
    if (selected.empty())
        return;
    // The information edited is always that of the selected screenplay; when it
    // cannot be opened (a failed save keeps the other one on screen) nothing is edited.
    const auto isOpen = [&] { return m_document.IsOpen() && m_document.Saved().sID == selected.front(); };
    if (!isOpen())
        lvScreenPlaysClick();
    if (!isOpen())
        return;
    TfWScreenPlayInfo &dialog = *m_forms.screenplayInfo;
    const TPlotvane_Data &saved = m_document.Saved();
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
    dialog.SetExistingScreenplayNames(NamesInUse(m_document));
    if (dialog.ShowScreenplayInfo() != static_cast<int>(platform::ModalResult::Ok))
        return;
    const ScreenplayInfo info = dialog.Info();

    ShowEntryGuidance(0);
    m_lvScreenPlays->ShowSelected(info.name, info.genre);
    const QString date = info.startDate ? QString::fromStdString(DateToText(FromQDate(*info.startDate))) : QString();
    // The new information is stored even when it equals the old.
    m_document.ChangeInformation(InformationFrom(info, date, m_document.Information()));
    SaveChanges();
}

void TfWPlotvane::sbtnRemoveScreenplayClick()
{
    const std::vector<std::string> ids = m_lvScreenPlays->SelectedIds();
    if (ids.empty())
        return;
    if (!m_document.IsOpen()) {
        lvScreenPlaysClick();
        if (!m_document.IsOpen())
            return;
    }
    // Edits of the open screenplay are not lost to the removal of another one.
    if (!CheckSaveChanges())
        return;
    if (!platform::AskYesNo(QLatin1String(platform::kProductCaption),
                            QStringLiteral("Are you sure you want to delete the selected screenplays?"), this))
        return;
    // The screenplays chosen before the question, whatever moved meanwhile.
    const ScreenplayDocument::Removal removal = m_document.Remove(ids);
    for (const std::string &error : removal.errors)
        ShowOwnedInfoMessage(this, QStringLiteral("A screenplay could not be deleted. %1")
                                       .arg(QString::fromStdString(error)));
    if (!removal.openRemoved) {
        // The open screenplay stays on screen and selected.
        RefillList(m_document.Saved().sID);
        return;
    }
    // Nothing is open any more: the screen is cleared and locked, as when nothing is selected.
    RefillList({});
    ClearScreen();
}

} // namespace pv
