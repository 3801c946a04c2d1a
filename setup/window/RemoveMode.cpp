#include "setup/window/RemoveMode.h"

#include "platform/qt/DialogService.h"
#include "setup/InstallEngine.h"
#include "setup/window/QtText.h"
#include "setup/window/SetupWindowTexts.h"

namespace pv {

// This version of Setup only installs: it says so rather than doing nothing.
void RunRemoveMode()
{
    platform::ShowMessage(platform::DialogKind::Information, QtText(setup_text::kQuestionCaption),
                          QtText(setup_window_text::kRemoveModeUnavailable));
}

} // namespace pv
