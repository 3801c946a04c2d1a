#include "common/qt/WindowPlace.h"

#include "common/uPvReg.h"
#include "platform/qt/WindowPlacement.h"
#include "tests/support/TempPlatformRoot.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv {
namespace {

class WindowPlaceTest : public test::TempPlatformRoot
{
};

// What a close stores is the frame the next showing takes: a window reopens
// where it was closed, however often.
TEST_F(WindowPlaceTest, AStoredFrameComesBackAsItWas)
{
    const QRect area = platform::AvailableAreaOf(QWidget());
    const QRect fallback(area.x(), area.y(), 500, 400);
    EXPECT_EQ(StoredFrame(settings::kGuidePos, fallback), fallback);

    ASSERT_TRUE(WriteUserSetting("guide_pos", "30,40,350,450,"));
    EXPECT_EQ(StoredFrame(settings::kGuidePos, fallback), QRect(40, 30, 450, 350));
    // A field that is not a number takes its place's default.
    ASSERT_TRUE(WriteUserSetting("guide_pos", "30,x,350,450,"));
    EXPECT_EQ(StoredFrame(settings::kGuidePos, fallback), QRect(0, 30, 450, 350));

    ASSERT_TRUE(WriteUserSetting("guide_pos", ""));
    QWidget window;
    const QRect frame(area.x() + 30, area.y() + 20, 420, 310);
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        platform::PlaceFrame(window, StoredFrame(settings::kGuidePos, frame));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(platform::FrameOf(window), frame);
        ASSERT_TRUE(StoreFrame(settings::kGuidePos, window));
        window.hide();
    }
    EXPECT_EQ(ReadUserSetting("guide_pos"), std::to_string(frame.top()) + "," + std::to_string(frame.left()) + ","
                                                 + std::to_string(frame.height()) + ","
                                                 + std::to_string(frame.width()) + ",");
}

// A minimised window stores nothing, so the next start takes the default; a
// maximised one stores its screen's area, where the next start shows it.
TEST_F(WindowPlaceTest, AMinimisedOrMaximisedWindowStoresWhatTheNextStartTakes)
{
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    window.showMinimized();
    EXPECT_EQ(FrameSettingText(window), "");
    window.showMaximized();
    const QRect area = platform::AvailableAreaOf(window);
    EXPECT_EQ(FrameSettingText(window), std::to_string(area.top()) + "," + std::to_string(area.left()) + ","
                                            + std::to_string(area.height()) + "," + std::to_string(area.width())
                                            + ",");
}

} // namespace
} // namespace pv
