#include "platform/qt/WindowPlacement.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pv::platform {
namespace {

std::string Describe(const QRect &rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " + std::to_string(rect.x())
           + "," + std::to_string(rect.y());
}

// A frame goes where most of it is, or to the nearest screen, whole; a larger
// one is shrunk, never below what the window needs.
TEST(WindowPlacementTest, AFrameIsFittedToTheScreens)
{
    const QRect left(0, 0, 1920, 1040);     // a panel below
    const QRect right(1920, 0, 1280, 1024);
    const QSize small(200, 150);
    const struct
    {
        const char *what;
        QRect frame;
        QList<QRect> areas;
        QSize smallest;
        QRect fitted;
    } cases[] = {
        {"inside stays", {100, 50, 800, 600}, {left}, small, {100, 50, 800, 600}},
        {"at the very corner stays", {1120, 440, 800, 600}, {left}, small, {1120, 440, 800, 600}},
        {"the title bar above the screen comes down", {0, -20, 800, 600}, {left}, small, {0, 0, 800, 600}},
        {"past the right edge comes in", {1500, 100, 800, 600}, {left}, small, {1120, 100, 800, 600}},
        {"past the panel comes up", {100, 700, 800, 600}, {left}, small, {100, 440, 800, 600}},
        {"larger than the screen takes its size", {-50, -50, 2500, 1400}, {left}, small, left},
        {"from a wider screen", {2000, 100, 2400, 900}, {left}, small, {0, 100, 1920, 900}},
        {"on the second screen stays there", {2000, 100, 800, 600}, {left, right}, small, {2000, 100, 800, 600}},
        {"mostly on the second goes there", {1800, 100, 800, 600}, {left, right}, small, {1920, 100, 800, 600}},
        {"off every screen goes to the nearest", {4000, 2000, 800, 600}, {left, right}, small,
         {2400, 424, 800, 600}},
        {"from a screen gone goes to the one left", {1950, 100, 800, 600}, {left}, small, {1120, 100, 800, 600}},
        {"too small grows", {10, 20, 30, 40}, {left}, small, {10, 20, 200, 150}},
        {"what the window needs beats the screen", {10, 20, 900, 700}, {{0, 0, 800, 600}}, {850, 300},
         {0, 0, 850, 600}},
        {"no screen leaves it", {4000, 2000, 800, 600}, {}, small, {4000, 2000, 800, 600}},
    };
    for (const auto &each : cases) {
        const QRect fitted = FitToAreas(each.frame, each.areas, each.smallest);
        EXPECT_EQ(fitted, each.fitted) << each.what << ": " << Describe(fitted);
    }
}

// Without a window manager a window has no frame: its frame is its own area,
// placed where it is asked to be, before it shows and after.
TEST(WindowPlacementTest, AWindowShowsAtTheFrameItWasGivenAndGivesItBack)
{
    const QRect area = AvailableAreaOf(QWidget());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Placed"));
    const QRect frame(area.x() + 40, area.y() + 30, area.width() / 2, area.height() / 2);
    PlaceFrame(window, frame);
    EXPECT_EQ(FrameOf(window), frame) << Describe(FrameOf(window));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(FrameOf(window), frame) << Describe(FrameOf(window));

    const QRect offScreen(area.right() + 500, area.y() + 30, area.width() * 2, 100);
    PlaceFrame(window, offScreen);
    EXPECT_TRUE(area.contains(FrameOf(window))) << Describe(FrameOf(window));
    EXPECT_EQ(FrameOf(window).width(), area.width());
}

// A modal window the program did not place is centred on its owner's screen;
// one it placed keeps that place for the showing it was placed for.
TEST(WindowPlacementTest, AModalWindowIsCentredUnlessPlaced)
{
    const QRect area = AvailableAreaOf(QWidget());
    QWidget owner;
    QDialog dialog(&owner);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("A question of some length"), &dialog));

    CentreUnlessPlaced(dialog);
    EXPECT_LE(std::abs(FrameOf(dialog).center().x() - area.center().x()), 1) << Describe(FrameOf(dialog));
    EXPECT_LE(std::abs(FrameOf(dialog).center().y() - area.center().y()), 1) << Describe(FrameOf(dialog));

    const QRect placed(area.x() + 10, area.y() + 10, 300, 200);
    PlaceFrame(dialog, placed);
    CentreUnlessPlaced(dialog);
    EXPECT_EQ(FrameOf(dialog), placed) << Describe(FrameOf(dialog));
    // The next showing is centred again.
    CentreUnlessPlaced(dialog);
    EXPECT_NE(FrameOf(dialog), placed);
}

// A window made to fit its contents is widened for a title longer than they
// are wide, and still fits other contents at a later use.
TEST(WindowPlacementTest, AWindowFittedToItsContentsShowsItsWholeTitle)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("A title far longer than what the window holds"));
    auto *text = new QLabel(QStringLiteral("Short"), &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(text);
    QFont bold = dialog.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());

    CentreUnlessPlaced(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GT(dialog.width(), titleWidth);
    dialog.hide();

    text->setText(QString(300, QLatin1Char('x')));
    CentreUnlessPlaced(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GE(dialog.width(), text->sizeHint().width());
    EXPECT_GE(text->width(), text->sizeHint().width());
    dialog.hide();
}

} // namespace
} // namespace pv::platform
