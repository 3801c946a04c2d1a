#pragma once

#include <Qt>

#include <optional>

// Which modifier keys are held at the moment of asking, for the commands that
// change what they do under Shift or Ctrl. On Wayland the desktop tells only
// while one of our windows has the focus; offscreen nothing is ever held.
namespace pv::platform {

Qt::KeyboardModifiers HeldModifiers();
bool IsShiftHeld();
bool IsCtrlHeld();

// Makes HeldModifiers give `modifiers` until called again with nothing.
void SetHeldModifiersForTesting(std::optional<Qt::KeyboardModifiers> modifiers);

// Lets the units that link no Qt (opening documents) ask the keyboard through
// HeldModifiers. The program calls it once at start.
void InstallQtKeyState();

} // namespace pv::platform
