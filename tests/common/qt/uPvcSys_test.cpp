/*
 * Tests the system helpers. Information messages go through ScriptedDialogs captioned "Dialog",
 * either with no parent or owned by the given widget. The Shift and Ctrl tests read whatever
 * SetHeldModifiersForTesting sets. The work area is non-empty and lies within the primary screen.
 */
#include "common/qt/uPvcSys.h"

#include "common/qt/uPvcTaskbar.h"
#include "platform/qt/KeyState.h"
#include "tests/support/ScriptedDialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv {
namespace {

using platform::DialogKind;

TEST(uPvcSysTest, InfoMessagesAreCaptionedDialogAndOwnedAsAsked)
{
    test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(DialogKind::Information, "Dialog", "Spelling check is complete");
    dialogs.ExpectMessage(DialogKind::Information, "Dialog", "Searched to end of document");
    QWidget owner;

    ShowInfoMessage("Spelling check is complete");
    ShowOwnedInfoMessage(&owner, "Searched to end of document");

    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join('\n').toStdString();
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    // ShowInfoMessage passes no parent, while ShowOwnedInfoMessage passes the owner it was given.
    EXPECT_EQ(dialogs.Asked()[0].parent, nullptr);
    EXPECT_EQ(dialogs.Asked()[1].parent, &owner);
}

TEST(uPvcSysTest, ModifierTestsFollowTheKeyboard)
{
    platform::SetHeldModifiersForTesting(Qt::ShiftModifier);
    EXPECT_TRUE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
    platform::SetHeldModifiersForTesting(Qt::ControlModifier);
    EXPECT_FALSE(IsShiftDown());
    EXPECT_TRUE(IsCtrlDown());
    // With nullopt set, neither Shift nor Ctrl reads as down.
    platform::SetHeldModifiersForTesting(std::nullopt);
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
}

TEST(uPvcTaskbarTest, WorkAreaLeavesAWindowRoomToStand)
{
    const QRect workArea = GetWorkArea();
    EXPECT_FALSE(workArea.isEmpty());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(workArea));
    // A height of zero is allowed, for when there is no taskbar.
    EXPECT_GE(GetTaskbarHeight(), 0);
}

} // namespace
} // namespace pv
