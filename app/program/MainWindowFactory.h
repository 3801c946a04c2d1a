#pragma once

#include "app/program/ProgramEntry.h"

namespace pv {

// Creates every window of the program, each once and in the program's order,
// the main window first.
ProgramWindows CreateProgramWindows();

} // namespace pv
