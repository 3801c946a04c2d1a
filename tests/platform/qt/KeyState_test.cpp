/*
 * Checks the Qt key-state helpers. A testing override of the held modifiers feeds IsShiftHeld,
 * IsCtrlHeld and HeldModifiers. IsKeyHeld, from the hook header, answers only after
 * InstallQtKeyState has connected it to the Qt query.
 */
#include "platform/qt/KeyState.h"

#include "platform/KeyStateHook.h"

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

class KeyStateTest : public ::testing::Test
{
protected:
    // Both the override and the installed query outlive a test unless they are cleared here, so a
    // later test would otherwise see this test's keys.
    void TearDown() override
    {
        SetHeldModifiersForTesting(std::nullopt);
        SetKeyStateQuery(nullptr);
    }
};

TEST_F(KeyStateTest, ShiftAndCtrlAreToldApart)
{
    const struct
    {
        Qt::KeyboardModifiers held;
        bool shift;
        bool ctrl;
    } cases[] = {
        {Qt::NoModifier, false, false},
        {Qt::ShiftModifier, true, false},
        {Qt::ControlModifier, false, true},
        {Qt::ShiftModifier | Qt::ControlModifier, true, true},
        {Qt::AltModifier | Qt::MetaModifier, false, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.held.toInt());
        SetHeldModifiersForTesting(each.held);
        EXPECT_EQ(IsShiftHeld(), each.shift);
        EXPECT_EQ(IsCtrlHeld(), each.ctrl);
    }
    SetHeldModifiersForTesting(std::nullopt);
    EXPECT_EQ(HeldModifiers(), Qt::NoModifier) << "the offscreen keyboard holds nothing";
}

TEST_F(KeyStateTest, UnitsWithoutQtSeeTheKeyboardOnceInstalled)
{
    SetHeldModifiersForTesting(Qt::ShiftModifier);
    // No query is installed yet, or TearDown reset it to null, so Shift reads as not held even
    // though the override says it is.
    EXPECT_FALSE(IsKeyHeld(ModifierKey::Shift)) << "nothing is held before the program installs it";

    InstallQtKeyState();
    EXPECT_TRUE(IsKeyHeld(ModifierKey::Shift));
    EXPECT_FALSE(IsKeyHeld(ModifierKey::Ctrl));
    // The installed query reads the override afresh on every call, so switching to Ctrl flips both
    // answers without installing again.
    SetHeldModifiersForTesting(Qt::ControlModifier);
    EXPECT_FALSE(IsKeyHeld(ModifierKey::Shift));
    EXPECT_TRUE(IsKeyHeld(ModifierKey::Ctrl));
}

} // namespace
} // namespace pv::platform
