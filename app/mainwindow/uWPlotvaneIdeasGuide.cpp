// The Ideas dialog and the Guide window as the main window opens them: the
// ideas of the database and their changes back into it; the open screenplay's
// beats and their changes back on screen, to be stored by the next save.
#include "app/guide/uWGuide.h"
#include "app/ideas/uWIdeas.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/dialogs/BusyCursor.h"

#include "common/qt/uPvcSys.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QApplication>
#include <QSlider>

namespace pv {
namespace {

// Plot point 1, where the navigation goes after the Guide's texts are taken back.
constexpr int kFirstPlotPoint = 9;

} // namespace

// The ideas belong to no screenplay: the open one stays as it is.
void TfWPlotvane::btnIdeasClick()
{
    std::vector<std::string> problems;
    std::vector<IdeaLine> ideas;
    for (const TPlotvane_Idea &idea : m_document.Ideas(&problems))
        ideas.push_back({idea.sID, idea.sType, idea.sDate, idea.sNotes});
    for (const std::string &problem : problems)
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    std::string lines = IdeaLinesText(ideas);
    m_forms.ideas->ShowIdeasDialog(lines, [this](const std::vector<IdeaLine> &changed, IdeaChangeLists &changes) {
        const ScreenplayDocument::IdeaStoring stored = m_document.StoreIdeaChanges(changed, changes);
        return TfWIdeas::Stored{stored.ok, stored.error, stored.addedIds};
    });
}

void TfWPlotvane::btnGuideClick()
{
    if (!m_lvScreenPlays->HasSelection())
        return;
    TfWGuide &guide = *m_forms.guide;
    // The screen, with its unsaved edits, not the saved copy.
    guide.ShowGuide(ScreenToRecord());
    if (!guide.GuideChanged())
        return;
    TPlotvane_Data candidate;
    bool changed = false;
    {
        BusyCursor busy;
        candidate = ScreenToRecord();
        guide.TakeTexts(candidate);
        changed = StoryRecordsDiffer(candidate, m_document.Saved());
    }
    if (!changed
        || !platform::AskYesNo(QLatin1String(platform::kProductCaption),
                               QStringLiteral("The script has changed.  Save changes?"), this))
        return;
    // The screen as it stood with the Guide's texts: Yes never drops an edit
    // of the entries the Guide does not show.
    BusyCursor busy;
    LockEntries(false);
    MoveToEntry(kFirstPlotPoint);
    RecordToScreen(candidate);
    // The Guide may have changed any entry: all of them are checked now.
    m_spelling.Marks().UnderlineAll();
    m_document.SetSaved(ScreenToRecord());
    UpdateStatusStrip();
    m_document.ForceSave();
}

} // namespace pv
