#include "app/guide/GuideCommand.h"

#include "app/dialogs/BusyCursor.h"
#include "app/document/ScreenplayScreen.h"
#include "app/guide/uWGuide.h"

#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

namespace pv {
namespace {

// Plot point 1, where the navigation goes after the Guide's texts are taken back.
constexpr int kFirstPlotPoint = 9;

} // namespace

void ShowScreenInGuide(ScreenplayScreen &screen, TfWGuide &guide)
{
    if (!screen.ScreenplaySelected())
        return;
    // The screen, with its unsaved edits, not the saved copy.
    guide.ShowGuide(screen.ScreenToRecord());
    if (!guide.GuideChanged())
        return;
    TPlotvane_Data candidate;
    bool changed = false;
    {
        BusyCursor busy;
        candidate = screen.ScreenToRecord();
        guide.TakeTexts(candidate);
        changed = StoryRecordsDiffer(candidate, screen.Document().Saved());
    }
    if (!changed
        || !platform::AskYesNo(QLatin1String(platform::kProductCaption),
                               QStringLiteral("The script has changed.  Save changes?"), &screen.Window()))
        return;
    // The screen as it stood with the Guide's texts: Yes never drops an edit
    // of the entries the Guide does not show.
    BusyCursor busy;
    screen.ShowChangedRecord(candidate, kFirstPlotPoint);
}

} // namespace pv
