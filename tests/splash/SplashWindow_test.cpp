/*
 * Tests the splash form TForm1 in a temporary platform root, with the monotonic clock replaced by
 * a stepping clock and the parent id supplied by a lambda the test can change. Each test calls
 * Timer1Timer by hand rather than waiting for the timer, then checks visibility and EndReason. The
 * form closes when a main window with the expected caption is published, when its starter is gone,
 * at the longest showing time, or on a double click. Other tests pin the window's flags, size,
 * label layout and how the picture is scaled and painted.
 */
#include "splash/SplashPicture.h"
#include "splash/uPvSplash.h"

#include "platform/Clock.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/TempPlatformRoot.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace pv::splash {
namespace {

// The parent id the form sees until a test changes m_parent; setting it to 1 reads as the starter
// having gone.
constexpr std::int64_t kStarterProcessId = 4242;

// Wall time does not matter here; the monotonic clock moves only when told.
class SteppingClock final : public platform::Clock
{
public:
    platform::LocalDateTime Now() const override { return {}; }
    std::int64_t MonotonicMilliseconds() const override { return m_now; }
    void Advance(std::int64_t milliseconds) { m_now += milliseconds; }

private:
    // Only differences matter, since tests advance the clock from the moment the form was made.
    std::int64_t m_now = 1'000'000;
};

class SplashWindow : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        // The clock is installed before the form is made, so the form's start time comes from
        // m_clock. TearDown uninstalls it only after the form is destroyed.
        platform::SetClockForTesting(&m_clock);
        // The lambda reads m_parent on each call, so a test's later change reaches the form's next
        // tick.
        m_form = std::make_unique<TForm1>(kStarterProcessId, [this] { return m_parent; });
        // Showing must succeed here because no main window is published yet in the fresh root.
        ASSERT_TRUE(m_form->ShowWhileStarting());
    }

    void TearDown() override
    {
        m_form.reset();
        platform::SetClockForTesting(nullptr);
        TempPlatformRoot::TearDown();
    }

    // A window of the main program's class, published under the test's root.
    std::unique_ptr<QWidget> PublishMainWindow(const char *title)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QLatin1String(title));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(platform::PublishWindow(window.get(), QLatin1String(platform::kMainWindowClass)),
                  nullptr);
        return window;
    }

    TForm1 &Form() { return *m_form; }
    SteppingClock m_clock;
    std::int64_t m_parent = kStarterProcessId;

private:
    std::unique_ptr<TForm1> m_form;
};

TEST_F(SplashWindow, IsAFramelessWindowOfTheGivenSizeAndCaption)
{
    EXPECT_TRUE(Form().isWindow());
    EXPECT_TRUE(Form().windowFlags().testFlag(Qt::FramelessWindowHint));
    // A splash-screen window would drop off the taskbar.
    EXPECT_NE(Form().windowType(), Qt::SplashScreen);
    EXPECT_EQ(Form().size(), QSize(941, 371));
    EXPECT_EQ(Form().windowTitle(), QLatin1String(platform::kProductCaption));
    EXPECT_EQ(Form().objectName(), QStringLiteral("Form1"));
    EXPECT_FALSE(Form().accessibleName().isEmpty());
}

TEST_F(SplashWindow, ShowsTheStartingLineBoldAndCentredBelowThePicture)
{
    QLabel *label = Form().findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QLatin1String(kStartingText));
    EXPECT_EQ(label->accessibleName(), label->text());
    EXPECT_EQ(label->geometry(), QRect(264, 350, 401, 13));
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_FALSE(label->autoFillBackground());
    // The picture's drawn area must end above the label's top, so the text never covers it.
    EXPECT_LE(Form().Image1->PictureRect().bottom(), label->geometry().top());
}

TEST_F(SplashWindow, ScalesThePictureIntoTheWindowKeepingItsShape)
{
    SplashPicture *picture = Form().findChild<SplashPicture *>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->accessibleName().isEmpty());
    EXPECT_EQ(picture->geometry(), Form().rect());
    ASSERT_FALSE(picture->Picture().isNull());
    EXPECT_EQ(picture->Picture().size(), QSize(1250, 450));

    const QRect drawn = picture->PictureRect();
    EXPECT_EQ(drawn.topLeft(), QPoint(0, 0));
    EXPECT_EQ(drawn.width(), 941);
    // At width 941, the picture's 1250 by 450 shape gives 941 × 450 / 1250 ≈ 338.8 pixels of
    // height. The tolerance allows for rounding either way.
    EXPECT_NEAR(drawn.height(), 941.0 * 450 / 1250, 1.0);
    EXPECT_TRUE(Form().rect().contains(drawn));

    // Painted, not only loaded: the top left corner shows the picture's colour,
    // give or take what smoothing the scaled copy brings.
    const QColor shown = Form().grab().toImage().pixelColor(5, 5);
    const QColor original = picture->Picture().pixelColor(5, 5);
    EXPECT_NEAR(shown.red(), original.red(), 8);
    EXPECT_NEAR(shown.green(), original.green(), 8);
    EXPECT_NEAR(shown.blue(), original.blue(), 8);
    // Differing from the window colour shows the pixel is picture and not bare background.
    EXPECT_NE(shown, Form().palette().color(QPalette::Window));
}

TEST_F(SplashWindow, TicksOnceASecondFromTheStart)
{
    QTimer *timer = Form().findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(SplashWindow, ClosesOnTheTickAfterTheMainWindowIsPublished)
{
    // A tick with nothing changed leaves the form shown.
    Form().Timer1Timer();
    EXPECT_TRUE(Form().isVisible());

    // Held to the test's end so the window stays published when the tick runs.
    const auto mainWindow = PublishMainWindow(platform::kMainWindowCaption);
    Form().Timer1Timer();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().EndReason(), SplashEnd::MainWindowShown);
}

// The main window can show before the picture's program has started.
TEST_F(SplashWindow, ShowsNothingOnceTheMainWindowIsPublished)
{
    const auto mainWindow = PublishMainWindow(platform::kMainWindowCaption);
    // Made after the main window is published, this form finds it at once and never shows.
    TForm1 late(kStarterProcessId, [this] { return m_parent; });
    EXPECT_FALSE(late.ShowWhileStarting());
    EXPECT_FALSE(late.isVisible());
    EXPECT_EQ(late.EndReason(), SplashEnd::MainWindowShown);
}

// Shown late, over a main window in use, the picture must not take what the
// writer types. The X server gives the keyboard to a window only when its
// program asks; these are what make Qt never ask for this one.
TEST_F(SplashWindow, NeverAsksForTheKeyboard)
{
    EXPECT_TRUE(Form().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(Form().testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(SplashWindow, StaysWhileOnlyAWindowWithAnotherTitleExists)
{
    // A main-class window whose title is not kMainWindowCaption does not count as the main window.
    const auto other = PublishMainWindow("Plotvane");
    Form().Timer1Timer();
    EXPECT_TRUE(Form().isVisible());
}

TEST_F(SplashWindow, ClosesWhenThePictureIsDoubleClicked)
{
    QTest::mouseDClick(Form().Image1, Qt::LeftButton);
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(SplashWindow, ClosesOnTheTickAfterItsStarterHasGone)
{
    Form().Timer1Timer();
    ASSERT_TRUE(Form().isVisible());
    // A parent id of 1 reads as the starter having gone, as the lifetime cases also show.
    m_parent = 1;
    Form().Timer1Timer();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().EndReason(), SplashEnd::StarterGone);
}

TEST_F(SplashWindow, GivesUpAfterTheLongestShowingTime)
{
    // One millisecond short of the limit the form stays. The next step reaches the limit exactly
    // and ends it with TimeUp.
    m_clock.Advance(kLongestShowMilliseconds - 1);
    Form().Timer1Timer();
    ASSERT_TRUE(Form().isVisible());
    m_clock.Advance(1);
    Form().Timer1Timer();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().EndReason(), SplashEnd::TimeUp);
}

} // namespace
} // namespace pv::splash
