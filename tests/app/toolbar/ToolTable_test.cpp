#include "app/toolbar/ToolTable.h"
#include "tests/app/toolbar/DefaultToolbarLayout.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>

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
    const Case tools[] = {
        {100, "Beat Sheet", "Print Beat Sheet"},
        {101, "Export", "Export items from library"},
        {102, "Guide", "Show Guide Window"},
        {103, "Ideas", "Show Ideas Window"},
        {104, "Import", "Import items into library"},
        {105, "Info", "Shows Screenplay info Window"},
        {106, "New Idea", "Create a new idea"},
        {107, "Save", "Saves the current project"},
        {108, "Structure", "Print Structure"},
    };
    const Case others[] = {
        {-3, "", ""},
        {-1, "-", "-"},
        {99, "-", "-"},
        {109, "-", "-"},
    };
    for (const Case &each : tools) {
        EXPECT_EQ(GetToolId(each.id), each.id);
        EXPECT_EQ(GetToolCaption(each.id), each.name) << each.id;
    }
    for (const auto &table : {std::span<const Case>(tools), std::span<const Case>(others)})
        for (const Case &each : table) {
            EXPECT_EQ(ToolNameById(each.id), each.name) << each.id;
            EXPECT_EQ(ToolHintById(each.id), each.hint) << each.id;
        }
    EXPECT_EQ(ToolInfo().size(), std::size(tools));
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
    EXPECT_EQ(LoadToolbarLayout(), kDefaultToolbarLayout);
    ASSERT_TRUE(SaveToolbarLayout("102,"));
    EXPECT_EQ(LoadToolbarLayout(), "102,");
    ASSERT_TRUE(SaveToolbarLayout(""));
    EXPECT_EQ(LoadToolbarLayout(), kDefaultToolbarLayout) << "an empty layout reads as the default";
}

} // namespace
} // namespace pv
