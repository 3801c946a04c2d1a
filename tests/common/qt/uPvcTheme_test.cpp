#include "common/qt/uPvcTheme.h"

#include "common/uPvReg.h"
#include "platform/qt/Themes.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <optional>

namespace pv {
namespace {

class uPvcThemeTest : public test::TempPlatformRoot
{
protected:
    void TearDown() override
    {
        platform::SetCurrentStyleName(platform::kPlainStyleName);
        test::TempPlatformRoot::TearDown();
    }
};

TEST_F(uPvcThemeTest, PlainLookIsDarkOnlyWhenTheUserSaysSo)
{
    const struct
    {
        // nullopt writes nothing. Because it is the first row, the setting is tested absent before
        // any later row writes a value over it.
        std::optional<const char *> setting;  // nothing: never written
        bool plainIsDark;
    } cases[] = {
        {std::nullopt, false}, {"0", false}, {"true", false}, {"1 ", false}, {"1", true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.setting.value_or("<missing>"));
        if (each.setting) {
            ASSERT_TRUE(WriteUserSetting("native_win_dark_theme", *each.setting));
        }
        EXPECT_EQ(IsDarkStyle("<none>"), each.plainIsDark);
        // The setting speaks for the plain look alone.
        EXPECT_FALSE(IsDarkStyle(""));
        EXPECT_FALSE(IsDarkStyle("Windows"));
        EXPECT_FALSE(IsDarkStyle("Light"));
        EXPECT_TRUE(IsDarkStyle("Lucky Point"));
    }
}

TEST_F(uPvcThemeTest, NamedStylesFollowTheLightListExactly)
{
    const struct
    {
        const char *name;
        bool dark;
    } cases[] = {
        {"Light", false},  {"Windows", false},      {"Sky", false},          {"Tablet Light", false},
        {"light", true},   {"Light ", true},        {"Flat UI Light", true}, {"Lucky Point", true},
        {"Jet", true},     {"Iceberg Classico", false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(IsDarkStyle(each.name), each.dark) << '"' << each.name << '"';
}

TEST_F(uPvcThemeTest, CurrentStyleDecides)
{
    ASSERT_TRUE(WriteUserSetting("native_win_dark_theme", "1"));
    const struct
    {
        const char *current;
        bool dark;
    } cases[] = {{"Jet", true}, {"Light", false}, {"<none>", true}, {"Sky", false}};
    for (const auto &each : cases) {
        platform::SetCurrentStyleName(each.current);
        EXPECT_EQ(IsCurrentStyleDark(), each.dark) << each.current;
    }
}

} // namespace
} // namespace pv
