// The toolbar of the main window: built from the layout setting, arranged to
// the window's width, and its tools run.
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::ResetQmToolBar()
{
}

} // namespace pv
