/*
 * Tests the settings catalogue in two halves. The parsing functions turn a stored text into a
 * setting's typed value, falling back to the setting's default when the text is off type or out of
 * range. The store tests write through WriteSetting and check both the raw text stored under the
 * setting's name and the typed value ReadSetting returns. The engine's main dictionary is the
 * exception: it is stored under the spelling engine's key, and a value written there directly is
 * what ReadSetting gives back.
 */
#include "common/Settings.h"

#include "common/SpellExports.h"
#include "common/uPvReg.h"
#include "common/upvcReg.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

using namespace settings;

// A stored value that is not of the setting's type or outside its range reads
// as the default, never as is.
TEST(SettingsCatalogue, StoredTextsReadAsTheirTypeWithinTheirRange)
{
    struct NumberCase
    {
        const Number &setting;
        std::string stored;
        int read;
    };
    // Worked bounds: for kDescriptionZoom (default 200), " 25 " reads 25 but "24" reads 200, so
    // blanks around a number are allowed and 25 is accepted while 24 is not. For kAutosaveTimeout,
    // "0", "-5" and a value too large for an int all give 600000. kTopShift accepts -3 but not
    // 4000.
    const NumberCase numbers[] = {
        {kDescriptionZoom, "", 200},      {kDescriptionZoom, "150", 150}, {kDescriptionZoom, "abc", 200},
        {kDescriptionZoom, "100000", 200}, {kDescriptionZoom, " 25 ", 25}, {kDescriptionZoom, "24", 200},
        {kAutosaveTimeout, "600000", 600000}, {kAutosaveTimeout, "0", 600000},
        {kAutosaveTimeout, "-5", 600000}, {kAutosaveTimeout, "99999999999", 600000},
        {kTopShift, "", 10},              {kTopShift, "-3", -3},          {kTopShift, "4000", 10},
    };
    // The message carries the setting's name and the stored text, so a failing row can be told
    // apart from the others.
    for (const NumberCase &c : numbers)
        EXPECT_EQ(NumberFromText(c.setting, c.stored), c.read) << c.setting.name << " \"" << c.stored << "\"";

    struct FlagCase
    {
        const Flag &setting;
        std::string stored;
        bool read;
    };
    // Texts other than "0" and "1" read as the default, so "yes" gives true for kAutosave and "2"
    // gives false for kRenamed.
    const FlagCase flags[] = {
        {kAutosave, "", true},  {kAutosave, "0", false}, {kAutosave, "yes", true},
        {kRenamed, "", false},  {kRenamed, "1", true},   {kRenamed, "2", false},
        {kUseSkins, "0", false}, {kNativeDarkTheme, "1", true},
    };
    for (const FlagCase &c : flags)
        EXPECT_EQ(FlagFromText(c.setting, c.stored), c.read) << c.setting.name << " \"" << c.stored << "\"";

    // Only the empty text falls back to "Light"; any other text is read as it stands.
    EXPECT_EQ(TextFromText(kVisualStyle, ""), "Light");
    EXPECT_EQ(TextFromText(kVisualStyle, "Lucky Point"), "Lucky Point");

    // Lists read field by field against per-position defaults. In "300,x,," the "x" and the empty
    // field take 185 and 165. kColumns keeps only two fields and drops "7". In kPos the
    // overflowing third field becomes 600.
    EXPECT_EQ(NumbersFromText(kPanels, "300,x,,"), (std::vector<int>{300, 185, 165}));
    EXPECT_EQ(NumbersFromText(kColumns, "5,6,7,"), (std::vector<int>{5, 6}));
    EXPECT_EQ(NumbersFromText(kPos, "1,2,99999999999,4"), (std::vector<int>{1, 2, 600, 4}));
    // Each value is followed by a comma, the same form the store holds, as in "1,2,3,".
    EXPECT_EQ(NumberListText(std::vector<int>{230, -1}), "230,-1,");
}

class SettingsStoreTest : public test::TempPlatformRoot
{
};

TEST_F(SettingsStoreTest, WrittenValuesReadBackUnderTheirNames)
{
    ASSERT_TRUE(WriteSetting(kDescriptionZoom, 150));
    ASSERT_TRUE(WriteSetting(kAutosave, false));
    ASSERT_TRUE(WriteSetting(kVisualStyle, "Iceberg Classico"));
    const int panels[] = {1, 2, 3};
    ASSERT_TRUE(WriteSetting(kPanels, panels));
    // Values are stored as text: false is "0", and lists keep the trailing comma.
    EXPECT_EQ(ReadUserSetting("description_zoom"), "150");
    EXPECT_EQ(ReadUserSetting("autosave"), "0");
    EXPECT_EQ(ReadUserSetting("panels"), "1,2,3,");
    EXPECT_EQ(ReadSetting(kDescriptionZoom), 150);
    EXPECT_FALSE(ReadSetting(kAutosave));
    EXPECT_EQ(ReadSetting(kVisualStyle), "Iceberg Classico");
    EXPECT_EQ(ReadSetting(kPanels), (std::vector<int>{1, 2, 3}));
    // "pos" was never written here, so it is not stored; only "panels" is.
    EXPECT_FALSE(SettingIsStored("pos"));
    EXPECT_TRUE(SettingIsStored("panels"));
}

// The spelling engine's main dictionary is a setting of the catalogue like the
// others, but it lives where the engine reads it: under the engine's key, not
// the program's.
TEST_F(SettingsStoreTest, TheEnginesMainDictionaryLivesUnderTheEnginesKey)
{
    // Nothing is written before this point, so the value reads as empty.
    EXPECT_EQ(ReadSetting(kEngineMainDictionary), "");
    ASSERT_TRUE(WriteSetting(kEngineMainDictionary, "/opt/Plotvane/DCT/ENGLISH.dct"));
    EXPECT_EQ(ReadUserRegString(spelling::kEngineFilesKey, "DCT0"), "/opt/Plotvane/DCT/ENGLISH.dct");
    // The value is not stored under the program's own settings.
    EXPECT_FALSE(SettingIsStored("DCT0"));
    ASSERT_TRUE(WriteUserRegString(spelling::kEngineFilesKey, "DCT0", "/opt/Other/DCT/german.dct"));
    EXPECT_EQ(ReadSetting(kEngineMainDictionary), "/opt/Other/DCT/german.dct");
}

} // namespace
} // namespace pv
