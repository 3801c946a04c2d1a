// "Customize Toolbar": the configuration dialog collects the writer's choice,
// the window stores it as the toolbar's settings and rebuilds the toolbar.
#include "app/mainwindow/uWPlotvane.h"
#include "app/toolbar/ToolTable.h"
#include "app/toolbar/uToolCfg.h"

#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"

#include <string>

namespace pv {

void TfWPlotvane::ConfigureToolbar()
{
    TfToolCfg &dialog = *m_forms.toolCfg;
    // The dialog's result takes one of three paths: its reset result, OK, or anything else, which
    // returns with nothing stored.
    const int result = platform::Dialogs().ExecModal(dialog);
    std::string layout;
    if (result == TfToolCfg::kResetResult) {
        if (!platform::AskYesNo(QStringLiteral("Question"),
                                QStringLiteral("Are you sure you want to reset the toolbar to it's default button set?"),
                                this))
            return;
        // Reset takes the toolbar setting's fallback layout, and declining the question stores
        // nothing.
        layout = settings::kToolbar.fallback;
    } else if (result == static_cast<int>(platform::ModalResult::Ok)) {
        layout = dialog.LayoutText();
    } else {
        return;
    }
    // The icon size and text choices come from the dialog even on reset. Each write is attempted
    // even if an earlier one failed.
    bool stored = WriteSetting(settings::kToolbarSmallIcons, dialog.SmallIcons());
    stored = WriteSetting(settings::kToolbarShowText, dialog.ShowIconText()) && stored;
    stored = SaveToolbarLayout(layout) && stored;
    if (!stored)
        ShowOwnedInfoMessage(this, QStringLiteral("The toolbar settings could not all be stored."));
    // The toolbar is rebuilt whether or not every setting was stored.
    ResetQmToolBar();
}

} // namespace pv
