#include "platform/qt/KeyState.h"

#include "platform/KeyStateHook.h"

#include <QGuiApplication>

namespace pv::platform {
namespace {

std::optional<Qt::KeyboardModifiers> &ModifiersOverride()
{
    static std::optional<Qt::KeyboardModifiers> modifiers;
    return modifiers;
}

bool IsHeldForUnitsWithoutQt(ModifierKey key)
{
    return key == ModifierKey::Shift ? IsShiftHeld() : IsCtrlHeld();
}

} // namespace

Qt::KeyboardModifiers HeldModifiers()
{
    if (const auto &modifiers = ModifiersOverride())
        return *modifiers;
    // Asks the window system now rather than replaying the last input event,
    // which may be long past. Without an application there is no keyboard.
    if (!QGuiApplication::instance())
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

bool IsShiftHeld()
{
    return HeldModifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlHeld()
{
    return HeldModifiers().testFlag(Qt::ControlModifier);
}

void SetHeldModifiersForTesting(std::optional<Qt::KeyboardModifiers> modifiers)
{
    ModifiersOverride() = modifiers;
}

void InstallQtKeyState()
{
    SetKeyStateQuery(&IsHeldForUnitsWithoutQt);
}

} // namespace pv::platform
