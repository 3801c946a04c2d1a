// The entries' context menu: the Spelling submenu for a misspelt word under
// the mouse, its commands and the auto-correct list.
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::HookEntryMenus()
{
}

} // namespace pv
