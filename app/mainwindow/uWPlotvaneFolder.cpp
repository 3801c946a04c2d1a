#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::SetPlotvaneFolder1Click() {}

} // namespace pv
