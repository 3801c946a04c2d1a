#include "app/toolbar/ToolTable.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(ToolTableTest, IdsNameTheirToolsAndOtherIdsADash)
{
    struct Case
    {
        int id;
        std::string name;
        std::string hint;
    };
    const Case cases[] = {
        {100, "Beat Sheet", "Print Beat Sheet"},
        {106, "New Idea", "Create a new idea"},
        {108, "Structure", "Print Structure"},
        {-3, "", ""},
        {-1, "-", "-"},
        {99, "-", "-"},
        {109, "-", "-"},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(ToolNameById(each.id), each.name) << each.id;
        EXPECT_EQ(ToolHintById(each.id), each.hint) << each.id;
    }
    for (const tWPvToolInfo &tool : ToolInfo())
        EXPECT_EQ(GetToolId(tool.iIndex), tool.iIndex);
}

TEST(ToolTableTest, ALayoutReadsTokenByTokenWithBadTokensAsSeparators)
{
    struct Case
    {
        std::string layout;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"106,107,104,-3,100,108,-3,102", {106, 107, 104, -3, 100, 108, -3, 102}},
        {"106,107,104,-3,100,108,-3,102,", {106, 107, 104, -3, 100, 108, -3, 102}},
        {"100,,101", {100, -1, 101}},
        {"100,x,7a,101", {100, -1, -1, 101}},
        {",", {-1}},
        {"", {}},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ToolbarLayoutIds(each.layout), each.ids) << each.layout;
    EXPECT_EQ(ToolbarLayoutText(std::vector<int>{106, -1, -3}), "106,-1,-3,");
}

class ToolbarLayoutSettingTest : public test::TempPlatformRoot
{
};

TEST_F(ToolbarLayoutSettingTest, NoStoredLayoutIsTheDefaultOne)
{
    EXPECT_EQ(LoadToolbarLayout(), "106,107,104,-3,100,108,-3,102");
    ASSERT_TRUE(SaveToolbarLayout("102,"));
    EXPECT_EQ(LoadToolbarLayout(), "102,");
    ASSERT_TRUE(SaveToolbarLayout(""));
    EXPECT_EQ(LoadToolbarLayout(), "106,107,104,-3,100,108,-3,102") << "an empty layout reads as the default";
}

} // namespace
} // namespace pv
