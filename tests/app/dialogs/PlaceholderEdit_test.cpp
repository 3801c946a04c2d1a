/*
 * Checks where and when TEditEx draws its hint by grabbing the widget into an image and scanning
 * the pixels inside its frame for anything that differs from the palette's Base colour. InkOf
 * gives the most distant such pixel and the box around every differing pixel, and Near compares
 * that pixel with an expected hint colour within a small tolerance. The fixture puts the field
 * above a plain QLineEdit, so tests can move the focus away, and SetUp ends with the focus there.
 * Each test therefore starts with the search field empty and unfocused. The tests cover enabled
 * and disabled states, focus, caption changes and font placement.
 */
#include "app/dialogs/PlaceholderEdit.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace pv {
namespace {

bool Near(const QColor &a, const QColor &b)
{
    // Allows up to 4 per channel, with alpha ignored; for example 0xC0,0xC0,0xC0 against
    // 0xC3,0xBE,0xC0 differs by 3, 2 and 0, so it is near.
    constexpr int tolerance = 4;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

int Distance(const QColor &a, const QColor &b)
{
    // Sums the absolute channel differences, with alpha ignored, so black against white gives 765.
    // Zero means the pixel is exactly the background.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
           + std::abs(a.blue() - b.blue());
}

// What is drawn inside the field's frame on its background: the colour that
// stands out most (a glyph's solid core) and where anything is drawn at all.
struct Ink
{
    std::optional<QColor> strongest;
    QRect bounds;
};

Ink InkOf(TEditEx &edit)
{
    // grab renders the widget as it is now, so callers must change the state first and then call
    // this.
    const QImage image = edit.grab().toImage();
    // The frame and the shadow line the style draws inside it.
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) + 1;
    // Shrinks the image by the frame on every side, so only content is scanned and frame pixels
    // are never counted as ink.
    const QRect inner = image.rect().adjusted(frame, frame, -frame, -frame);
    // The background is taken from the group the field paints with. isEnabled is also false when a
    // parent is disabled, so a field in a disabled window is compared with the Disabled Base.
    const QColor base = edit.palette().color(
        edit.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
    Ink ink;
    int strongestDistance = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = Distance(pixel, base);
            // Pixels equal to the background are skipped, so bounds grows only around drawn pixels
            // and stays empty when nothing is drawn.
            if (distance == 0)
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            // The strict comparison keeps the first pixel in row order among equally distant ones.
            // strongest stays unset when no pixel differs.
            if (distance > strongestDistance) {
                strongestDistance = distance;
                ink.strongest = pixel;
            }
        }
    }
    return ink;
}

// The main window's search box beside another field that can take the focus.
class PlaceholderEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edtSearch = new TEditEx(&window);
        edtSearch->setObjectName(QStringLiteral("edtSearch"));
        edtSearch->SetCaption(QStringLiteral("Search Screenplays"));
        edtSearch->SetShowCaption(false);
        other = new QLineEdit(&window);
        layout->addWidget(edtSearch);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes and hasFocus take effect only in an active window, so the test stops here
        // if activation never happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Moves the focus off the search field, so each test begins with its hint showable.
        other->setFocus();
    }

    QWidget window;
    TEditEx *edtSearch = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(PlaceholderEditTest, HintShowsOnlyWhileEmptyAndUnfocused)
{
    const QColor silver(0xC0, 0xC0, 0xC0);
    const struct
    {
        const char *state;
        QString text;
        bool clickedInto;
        bool enabled;
        QString hint;  // empty: none drawn
    } cases[] = {
        {"empty", "", false, true, "Search Screenplays"},
        {"empty, clicked into", "", true, true, ""},
        {"holds text", "heist", false, true, ""},
        {"holds text, clicked into", "heist", true, true, ""},
        {"disabled and empty", "", false, false, "Edit is disabled."},
        {"disabled with text", "heist", false, false, ""},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.state);
        edtSearch->setEnabled(each.enabled);
        edtSearch->setText(each.text);
        if (each.clickedInto)
            QTest::mouseClick(edtSearch, Qt::LeftButton);
        else
            other->setFocus();
        // Stops the case if the click or setFocus did not land. Otherwise a hint check would test
        // the wrong focus state.
        ASSERT_EQ(edtSearch->hasFocus(), each.clickedInto);

        const std::optional<TEditEx::Hint> hint = edtSearch->CurrentHint();
        const Ink ink = InkOf(*edtSearch);
        // An enabled field's hint is expected in silver, a disabled one's in the colour the class
        // reports.
        const QColor hintColour = each.enabled ? silver : TEditEx::DisabledHintColour();
        if (each.hint.isEmpty()) {
            EXPECT_FALSE(hint.has_value());
            // With no hint expected, whatever is drawn most strongly (typed text or the cursor)
            // must not match the hint colour. A blank field passes this check.
            if (ink.strongest) {
                EXPECT_FALSE(Near(*ink.strongest, hintColour)) << "a hint is drawn";
            }
            continue;
        }
        ASSERT_TRUE(hint.has_value());
        EXPECT_EQ(hint->text, each.hint);
        ASSERT_TRUE(ink.strongest.has_value()) << "nothing drawn";
        EXPECT_TRUE(Near(*ink.strongest, hintColour)) << ink.strongest->name().toStdString();
    }
}

// A panel around the field disabled for a while is no switch of the field's
// own: the empty field keeps its hint, drawn on the disabled ground.
TEST_F(PlaceholderEditTest, AFieldInADisabledPanelKeepsItsHint)
{
    // Disabling the window disables the field through Qt's inheritance. The hint text and its
    // colour still follow the field's own enabled state, not the window's.
    window.setEnabled(false);
    ASSERT_FALSE(edtSearch->isEnabled());
    ASSERT_TRUE(edtSearch->CurrentHint().has_value());
    EXPECT_EQ(edtSearch->CurrentHint()->text, QStringLiteral("Search Screenplays"));
    const Ink ink = InkOf(*edtSearch);
    ASSERT_TRUE(ink.strongest.has_value());
    EXPECT_TRUE(Near(*ink.strongest, TEditEx::EnabledHintColour())) << ink.strongest->name().toStdString();

    // Only switching off the field itself changes the text to DisabledText.
    edtSearch->setEnabled(false);
    ASSERT_TRUE(edtSearch->CurrentHint().has_value());
    EXPECT_EQ(edtSearch->CurrentHint()->text, TEditEx::DisabledText()) << "switched off itself too";
}

TEST_F(PlaceholderEditTest, HintComesBackWhenTheFocusLeavesAnEmptyField)
{
    QTest::mouseClick(edtSearch, Qt::LeftButton);
    QTest::keyClicks(edtSearch, "heist");
    edtSearch->clear();
    // Clearing the text while focused must not bring the hint back yet.
    EXPECT_FALSE(edtSearch->CurrentHint().has_value()) << "still focused";

    // Tab moves the focus to the other field, which comes next in the tab order.
    QTest::keyClick(edtSearch, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    const Ink ink = InkOf(*edtSearch);
    ASSERT_TRUE(ink.strongest.has_value());
    EXPECT_TRUE(Near(*ink.strongest, QColor(0xC0, 0xC0, 0xC0)));
}

TEST_F(PlaceholderEditTest, HintIsDrawnWhateverShowCaptionHolds)
{
    for (bool showCaption : {false, true}) {
        SCOPED_TRACE(showCaption);
        edtSearch->SetShowCaption(showCaption);
        EXPECT_TRUE(InkOf(*edtSearch).strongest.has_value());
    }
    // A fresh TEditEx starts with ShowCaption on; the fixture sets it off.
    EXPECT_TRUE(TEditEx().ShowCaption()) << "on after construction";
}

TEST_F(PlaceholderEditTest, ChangingTheCaptionRepaintsAtOnceAndOnlyOnAChange)
{
    int paints = 0;
    struct PaintCounter : QObject
    {
        int &count;
        explicit PaintCounter(int &count) : count(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            // Returning false lets the paint go through; the filter only counts.
            return false;
        }
    } counter(paints);
    // Grabbing and processing events flushes pending paints, so the counter sees only what
    // SetCaption causes.
    const QImage before = edtSearch->grab().toImage();
    QApplication::processEvents();
    edtSearch->installEventFilter(&counter);

    // This is the caption set in SetUp, so no paint should follow.
    edtSearch->SetCaption(QStringLiteral("Search Screenplays"));
    QApplication::processEvents();
    EXPECT_EQ(paints, 0) << "the same caption repainted";

    edtSearch->SetCaption(QStringLiteral("Search Ideas"));
    QApplication::processEvents();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(edtSearch->CurrentHint()->text, QStringLiteral("Search Ideas"));
    EXPECT_NE(edtSearch->grab().toImage(), before);
    edtSearch->removeEventFilter(&counter);
}

TEST_F(PlaceholderEditTest, HintIsSetInTheProgramFontAtTheLeftAndCentred)
{
    QFont large = edtSearch->font();
    large.setPixelSize(30);
    large.setBold(true);
    edtSearch->setFont(large);
    QApplication::processEvents();  // the layout gives the taller field its height

    const QFontMetrics program(QApplication::font());
    // Centres the program font's line height in the field, less 4; for example, a 40 pixel field
    // with a 16 pixel line gives (40 - 16 - 4) / 2 = 10.
    const int top = (edtSearch->height() - program.height() - 4) / 2;
    // The box starts at x 4 and is as wide as the caption in the program font. A hint drawn in the
    // 30 pixel bold field font would spill past it.
    const QRect hintArea(4, top, program.horizontalAdvance(QStringLiteral("Search Screenplays")),
                         program.height());
    const Ink ink = InkOf(*edtSearch);
    ASSERT_TRUE(ink.strongest.has_value());
    EXPECT_TRUE(hintArea.contains(ink.bounds))
        << "drawn in " << ink.bounds.x() << "," << ink.bounds.y() << " " << ink.bounds.width()
        << "x" << ink.bounds.height() << ", expected within " << hintArea.x() << ","
        << hintArea.y() << " " << hintArea.width() << "x" << hintArea.height();
}

} // namespace
} // namespace pv
