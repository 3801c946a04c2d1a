#pragma once

#include "setup/RemoveEngine.h"

namespace pv {

// Setup's remove mode, which has no window of its own: it asks, removes the
// installed product and tells the result through the dialog service.
void RunRemoveMode(const RemoveOptions &options = {});

} // namespace pv
