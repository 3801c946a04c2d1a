#include "app/toolbar/ToolIconFile.h"
#include "app/toolbar/ToolTable.h"
#include "app/toolbar/ToolbarArrangement.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pv {
namespace {

// Captions at 6 pixels a character, the look-ahead at 7: a mix-up of the two
// fonts moves the pushed entries.
const CaptionWidths kWidths{
    [](std::string_view text) { return static_cast<int>(text.size()) * 6; },
    [](std::string_view text) { return static_cast<int>(text.size()) * 7; },
};

const std::vector<int> kDefaultIds = ToolbarLayoutIds("106,107,104,-3,100,108,-3,102");

struct Placed
{
    int left;
    int width;
    bool operator==(const Placed &) const = default;
};

std::vector<Placed> Placement(const ToolbarPanels &laidOut)
{
    std::vector<Placed> placed;
    for (const ToolPanel &panel : laidOut.panels)
        placed.push_back({panel.left, panel.width});
    return placed;
}

std::vector<int> ShownIds(std::span<const int> ids, const ToolbarCut &cut)
{
    std::vector<int> shown;
    for (std::size_t position = 0; position < ids.size(); ++position)
        if (cut.shown[position])
            shown.push_back(ids[position]);
    return shown;
}

TEST(ToolbarArrangementTest, PanelsFollowEachOtherAtTheirWidths)
{
    struct Case
    {
        const char *what;
        std::string layout;
        bool captions;
        int canvasWidth;
        std::vector<Placed> placed;
    };
    const Case cases[] = {
        // "   New Idea   " is 14 characters: 84 + 10; "   Save   " 60 + 10; a space is 70.
        {"default layout on a wide canvas", "106,107,104,-3,100,108,-3,102", true, 1000,
         {{0, 94}, {94, 70}, {164, 82}, {246, 70}, {316, 106}, {422, 100}, {522, 70}, {592, 76}}},
        // Structure would end within 20 pixels of 500: it and all after it move right by the gap.
        {"default layout on a narrow canvas", "106,107,104,-3,100,108,-3,102", true, 500,
         {{0, 94}, {94, 70}, {164, 82}, {246, 70}, {316, 106}, {530, 100}, {770, 70}, {920, 76}}},
        {"a separator sits 2 pixels in and takes 5", "106,,107", true, 1000, {{0, 94}, {96, 5}, {99, 70}}},
        {"without captions every panel is a 60 square", "106,,107,-3,108", false, 100,
         {{0, 60}, {62, 5}, {65, 60}, {125, 60}, {185, 60}}},
        {"an unknown id is a tool captioned \"-\"", "999,0,107", true, 1000, {{0, 70}, {70, 70}, {140, 70}}},
        {"what follows the last tool moves with the gap", "106,-3", true, 1000, {{0, 94}, {154, 70}}},
    };
    for (const Case &each : cases) {
        const ToolbarPanels laidOut =
            LayOutToolbar(ToolbarLayoutIds(each.layout), each.captions, kWidths, each.canvasWidth);
        EXPECT_EQ(Placement(laidOut), each.placed) << each.what;
        EXPECT_EQ(laidOut.height, each.captions ? 99 : 75) << each.what;
        for (const ToolPanel &panel : laidOut.panels) {
            EXPECT_EQ(panel.top, 2) << each.what;
            EXPECT_EQ(panel.height, each.captions ? 84 : 60) << each.what;
        }
    }
}

TEST(ToolbarArrangementTest, ALayoutWithOrWithoutItsTrailingCommaPlacesTheSame)
{
    for (const bool captions : {true, false})
        EXPECT_EQ(Placement(LayOutToolbar(ToolbarLayoutIds("106,107,"), captions, kWidths, 300)),
                  Placement(LayOutToolbar(ToolbarLayoutIds("106,107"), captions, kWidths, 300)));
}

TEST(ToolbarArrangementTest, TheCutHidesFromTheFirstPanelReachingTheOverflowButton)
{
    struct Case
    {
        const char *what;
        std::vector<ToolPanel> panels;
        int outerWidth;
        std::size_t firstHidden;
    };
    const auto panel = [](int left, int id = 106) { return ToolPanel{id, left, 2, 60, 84}; };
    const Case cases[] = {
        {"all end short of the button", {panel(0), panel(60), panel(120)}, 196, 3},
        {"the third reaches within 15 pixels", {panel(0), panel(60), panel(120)}, 195, 2},
        {"the third starts under the button: the second goes too", {panel(0), panel(60), panel(186)}, 200, 1},
        {"the third starts just before the button", {panel(0), panel(60), panel(184)}, 200, 2},
        {"the first does not fit", {panel(0), panel(60)}, 50, 0},
        {"the first starts under the button: no cut at all", {panel(0), panel(60)}, 10, 2},
    };
    for (const Case &each : cases) {
        const ToolbarCut cut = CutToolbar(each.panels, each.outerWidth);
        EXPECT_EQ(cut.firstHidden, each.firstHidden) << each.what;
        EXPECT_EQ(cut.overflow, each.firstHidden < each.panels.size()) << each.what;
        for (std::size_t position = 0; position < each.panels.size(); ++position)
            EXPECT_EQ(cut.shown[position], position < each.firstHidden) << each.what << " " << position;
    }
}

TEST(ToolbarArrangementTest, NarrowingHidesAFittingToolBeforeOnePushedUnderTheButtonAndWideningShowsThem)
{
    const ToolbarCut narrow = CutToolbar(LayOutToolbar(kDefaultIds, true, kWidths, 500).panels, 500);
    // Beat Sheet ends at 422 and fits, but Structure was pushed under the overflow button.
    EXPECT_EQ(ShownIds(kDefaultIds, narrow), (std::vector<int>{106, 107, 104}));
    EXPECT_EQ(narrow.firstHidden, 4u);
    EXPECT_TRUE(narrow.overflow);

    const ToolbarCut wide = CutToolbar(LayOutToolbar(kDefaultIds, true, kWidths, 1000).panels, 1000);
    EXPECT_EQ(ShownIds(kDefaultIds, wide), (std::vector<int>{106, 107, 104, 100, 108, 102})) << "spaces never show";
    EXPECT_FALSE(wide.overflow);
}

class ToolIconFileTest : public test::TempPlatformRoot
{
protected:
    std::string Program() const { return (Root() / "program").string() + "/"; }
};

TEST_F(ToolIconFileTest, TheStyleChoosesTheSetAndTheLookItsVariant)
{
    std::filesystem::create_directories(Root() / "program" / "Toolbar");
    EXPECT_EQ(ToolIconFolder(Program(), 1), Program() + "Toolbar/");
    EXPECT_EQ(ToolIconFolder(Program(), 2), Program() + "Toolbar/") << "no classic set: the other one serves";
    std::filesystem::create_directories(Root() / "program" / "Toolbar_classic");
    EXPECT_EQ(ToolIconFolder(Program(), 2), Program() + "Toolbar_classic/");
    EXPECT_EQ(ToolIconFolder(Program(), 0), Program() + "Toolbar_classic/");
    EXPECT_EQ(ToolIconFolder(Program(), 1), Program() + "Toolbar/");

    EXPECT_EQ(ToolIconFileName(106, true), "6.png");
    EXPECT_EQ(ToolIconFileName(106, false), "6d.png");
    EXPECT_EQ(ToolIconFileName(100, false), "0d.png");
}

} // namespace
} // namespace pv
