#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::ExportasXML1Click() {}

void TfWPlotvane::ExportScreenplayFile() {}

void TfWPlotvane::ImportfromXML1Click() {}

} // namespace pv
