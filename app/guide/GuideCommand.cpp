#include "app/guide/GuideCommand.h"

#include "app/dialogs/BusyCursor.h"
#include "app/document/ScreenplayScreen.h"
#include "app/guide/uWGuide.h"

#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <optional>
#include <utility>

namespace pv {
namespace {

// Plot point 1, where the navigation goes after the Guide's texts are taken back.
constexpr int kFirstPlotPoint = 9;

} // namespace

void ShowScreenInGuide(ScreenplayScreen &screen, TfWGuide &guide)
{
    if (!screen.ScreenplaySelected())
        return;
    std::optional<TPlotvane_Data> taken;
    // The screen, with its unsaved edits, not the saved copy.
    guide.ShowGuide(screen.ScreenToRecord(), [&] {
        TPlotvane_Data candidate;
        {
            BusyCursor busy;
            candidate = screen.ScreenToRecord();
            guide.TakeTexts(candidate);
            if (!StoryRecordsDiffer(candidate, screen.Document().Saved()))
                return true;
        }
        switch (platform::AskGuardingQuestion(QLatin1String(platform::kProductCaption),
                                              QStringLiteral("The script has changed.  Save changes?"),
                                              platform::ModalResult::No, &guide)) {
        case platform::ModalResult::Yes:
            taken = std::move(candidate);
            return true;
        case platform::ModalResult::No:
            return true;
        default:
            // Left without an answer: back to the Guide, its texts as they are.
            return false;
        }
    });
    if (!taken)
        return;
    // The screen as it stood with the Guide's texts: Yes never drops an edit
    // of the entries the Guide does not show.
    BusyCursor busy;
    screen.ShowChangedRecord(*taken, kFirstPlotPoint);
}

} // namespace pv
