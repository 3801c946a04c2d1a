/*
 * Tests the style list and switching between styles. StyleNames lists the system style first, then
 * the carried styles. ApplyStyle puts a Fusion-based palette in place for a carried style,
 * restores the starting look for the plain or system name, and refuses unknown names.
 * CurrentStyleName follows the last name applied or set. HasDarkColours classifies a name against
 * an exact list of light names.
 */
#include "platform/qt/Themes.h"

#include <QApplication>
#include <QPalette>
#include <QSet>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::platform {
namespace {

// StyleNames without the system style's entry, which leaves only the carried styles the tests
// expect sorted.
QStringList CarriedStyles()
{
    QStringList names = StyleNames();
    names.removeAll(QString::fromLatin1(kSystemStyleName));
    return names;
}

class ThemesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The look before any test changes it, which the restoring test compares against.
        m_startPalette = QApplication::palette();
        m_startStyle = QApplication::style()->name();
    }
    // Every test ends on the plain look, so the next one starts from the starting palette and
    // style.
    void TearDown() override { ApplyStyle(kPlainStyleName); }

    QPalette m_startPalette;
    QString m_startStyle;
};

TEST_F(ThemesTest, NamesAreTheSystemStyleThenTheCarriedStylesInOrder)
{
    const QStringList names = StyleNames();
    ASSERT_EQ(names.size(), 45);
    EXPECT_EQ(names.first(), QStringLiteral("Windows"));
    const QStringList carried = CarriedStyles();
    EXPECT_TRUE(std::is_sorted(carried.begin(), carried.end()));
    // A set built from the names has the list's size only if no name repeats.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const char *name : {"Lucky Point", "Jet", "Sky", "Flat UI Light", "Windows10 Dark"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

TEST_F(ThemesTest, EveryCarriedStyleAppliesAsAReadableSchemeOfItsListedKind)
{
    const QStringList expectedLight{
        "Aqua Light Slate", "Copper",  "Iceberg Classico", "Lavender Classico", "Radiant",
        "Sky",              "Slate Classico", "Sterling",  "Tablet Light",      "Windows10"};
    for (const QString &name : CarriedStyles()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ApplyStyle(name));
        EXPECT_EQ(CurrentStyleName(), name);
        // Every carried style runs on Fusion whatever it is called; only the palette differs
        // between them.
        EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        // Exactly the ten names listed above are light, and every other carried style must report
        // dark colours.
        EXPECT_EQ(HasDarkColours(name), !expectedLight.contains(name));

        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Window).lightnessF() < 0.5, HasDarkColours(name))
            << "the pictures chosen for the style must suit its background";
        // Text pairs must reach a contrast ratio of 4.5, while highlight against base, which
        // carries no text, needs only 3.0.
        const struct
        {
            QPalette::ColorRole foreground, background;
            double least;
        } pairs[] = {
            {QPalette::WindowText, QPalette::Window, 4.5},
            {QPalette::Text, QPalette::Base, 4.5},
            {QPalette::ButtonText, QPalette::Button, 4.5},
            {QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
            {QPalette::HighlightedText, QPalette::Highlight, 4.5},
            {QPalette::Link, QPalette::Base, 4.5},
            {QPalette::Highlight, QPalette::Base, 3.0},
        };
        for (const auto &pair : pairs) {
            EXPECT_GE(ContrastRatio(palette.color(pair.foreground), palette.color(pair.background)),
                      pair.least)
                << "roles " << pair.foreground << " on " << pair.background;
        }
        QWidget widget;
        // A widget made after applying must pick up the new application palette.
        EXPECT_EQ(widget.palette().color(QPalette::Base), palette.color(QPalette::Base));
    }
}

TEST_F(ThemesTest, PlainLookAndSystemStyleGiveBackTheStartingLook)
{
    for (const char *plain : {"<none>", "Windows", "windows"}) {
        SCOPED_TRACE(plain);
        ASSERT_TRUE(ApplyStyle("Jet"));
        ASSERT_NE(QApplication::palette(), m_startPalette);
        EXPECT_TRUE(ApplyStyle(QLatin1String(plain)));
        EXPECT_EQ(QApplication::palette(), m_startPalette);
        EXPECT_EQ(QApplication::style()->name(), m_startStyle);
        EXPECT_EQ(CurrentStyleName().toLower(), QString::fromLatin1(plain).toLower());
    }
}

TEST_F(ThemesTest, UnknownNamesAreRefusedAndChangeNothing)
{
    // A lower-case name is accepted, but the current name is kept in the style's own spelling.
    ASSERT_TRUE(ApplyStyle("lucky point"));
    EXPECT_EQ(CurrentStyleName(), QStringLiteral("Lucky Point")) << "the style's own spelling";
    const QPalette before = QApplication::palette();
    // Empty, unlisted, trailing-space and doubled-space names are each refused, with palette and
    // current name left as they were.
    for (const char *name : {"", "Light", "Carbon", "Sky ", "Lucky  Point", "Amethyst Kamri"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ApplyStyle(QLatin1String(name)));
        EXPECT_EQ(QApplication::palette(), before);
        EXPECT_EQ(CurrentStyleName(), QStringLiteral("Lucky Point"));
    }
}

// A name is light only on an exact, case-sensitive match with a fixed list. That list also holds
// names ApplyStyle refuses, such as "Light" and "Amethyst Kamri". Near spellings such as "light"
// or "Light " count as dark, and so does any other name.
TEST_F(ThemesTest, DarkUnlessListedLightExactlyWithCase)
{
    const struct
    {
        const char *name;
        bool dark;
    } cases[] = {
        {"", false},           {"<none>", false},        {"Windows", false},
        {"Light", false},      {"Sky", false},           {"Tablet Light", false},
        {"Amethyst Kamri", false},
        {"light", true},       {"Light ", true},         {"Flat UI Light", true},
        {"Wedgewood Light", true}, {"Lucky Point", true}, {"Windows10 Clear Day", true},
        {"Sky,Light", true},
    };
    for (const auto &each : cases)
        EXPECT_EQ(HasDarkColours(QString::fromUtf8(each.name)), each.dark) << '"' << each.name << '"';
}

TEST_F(ThemesTest, CurrentNameMayBeSetWithoutApplying)
{
    const QPalette before = QApplication::palette();
    // SetCurrentStyleName only records the name; no palette is applied.
    SetCurrentStyleName("Light");
    EXPECT_EQ(CurrentStyleName(), QStringLiteral("Light"));
    EXPECT_EQ(QApplication::palette(), before);
}

} // namespace
} // namespace pv::platform
