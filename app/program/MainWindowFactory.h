#pragma once

#include "app/program/ProgramEntry.h"

namespace pv {

// Creates the program's windows of the start: the main window first, then the
// windows that have no work yet. Each other window is made the first time it
// is opened, owned by the main window, and kept.
ProgramWindows CreateProgramWindows();

} // namespace pv
