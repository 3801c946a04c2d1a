#pragma once

namespace pv {

// Setup's remove mode, which has no window of its own.
void RunRemoveMode();

} // namespace pv
