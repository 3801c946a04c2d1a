#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::SaveAs1Click() {}

void TfWPlotvane::SaveScreenplayAs() {}

} // namespace pv
