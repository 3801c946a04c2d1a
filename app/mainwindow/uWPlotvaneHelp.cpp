/*
 * Defines the main window's Help menu click handlers; each body is empty, so a click changes
 * nothing.
 */
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::PlotvanneHelp1Click() {}

void TfWPlotvane::PlotvaneUserGuide1Click() {}

void TfWPlotvane::ContactSupport1Click() {}

void TfWPlotvane::Checkforupdates1Click() {}

void TfWPlotvane::Reelwick1Click() {}

} // namespace pv
