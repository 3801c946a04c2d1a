#pragma once

// Whether a modifier key is held at this moment, for the units that link no Qt.
// The Qt part installs the real query at start (InstallQtKeyState); until then
// no key counts as held.
namespace pv::platform {

enum class ModifierKey { Shift, Ctrl };
using KeyStateQuery = bool (*)(ModifierKey key);

void SetKeyStateQuery(KeyStateQuery query); // nullptr: no key held
bool IsKeyHeld(ModifierKey key);

} // namespace pv::platform
