/*
 * Tests ToolCfgModel, the list logic behind the toolbar configuration dialog, without any widgets.
 * A layout string of comma-separated tool ids is parsed into an Available list and a Current list
 * whose last row is an empty-captioned placeholder. Each test selects rows by index with
 * SelectAvailable and SelectCurrent, then calls Add, Remove, MoveUp, MoveDown or a drop, and
 * compares LayoutText and the lists' captions. In the layouts used, -1 reads back as Separator and
 * -3 as Space. An edit's optional result is the row index it reports, or nullopt when nothing
 * changed.
 */
#include "app/toolbar/ToolCfgModel.h"
#include "app/toolbar/ToolTable.h"
#include "tests/app/toolbar/DefaultToolbarLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

// Maps each row to its displayed caption so that a whole list compares as one vector; the
// placeholder gives "".
std::vector<std::string> Captions(const ToolCfgRows &rows)
{
    std::vector<std::string> captions;
    for (const ToolCfgRow &row : rows)
        captions.push_back(ToolCfgCaption(row));
    return captions;
}

// Indexes of rows whose selected flag is set, in ascending order; empty when none is.
std::vector<std::size_t> SelectedRows(const ToolCfgRows &rows)
{
    std::vector<std::size_t> selected;
    for (std::size_t at = 0; at < rows.size(); ++at)
        if (rows[at].selected)
            selected.push_back(at);
    return selected;
}

TEST(ToolCfgModelTest, TheListsOfALayout)
{
    // One layout string with the expected captions: available in display order, and current in
    // layout order ending with the placeholder.
    struct Case
    {
        std::string layout;
        std::vector<std::string> available;
        std::vector<std::string> current;
    };
    // In the second case id 100 appears twice and both rows are kept, so Beat Sheet leaves
    // Available once but shows twice in Current.
    const Case cases[] = {
        // The first tool of the layout is on the toolbar too, so not offered again.
        {kDefaultToolbarLayout,
         {"Separator", "Space", "Export", "Ideas", "Info"},
         {"New Idea", "Save", "Import", "Space", "Beat Sheet", "Structure", "Space", "Guide", ""}},
        {"100,-1,100,", {"Separator", "Space", "Export", "Guide", "Ideas", "Import", "Info", "New Idea", "Save", "Structure"},
         {"Beat Sheet", "Separator", "Beat Sheet", ""}},
        // Ids the table lacks show as "-", bad tokens as separators.
        {"999,x,108", {"Separator", "Space", "Beat Sheet", "Export", "Guide", "Ideas", "Import", "Info", "New Idea", "Save"},
         {"-", "Separator", "Structure", ""}},
        {"", {"Separator", "Space", "Beat Sheet", "Export", "Guide", "Ideas", "Import", "Info", "New Idea", "Save", "Structure"},
         {""}},
    };
    for (const Case &each : cases) {
        const ToolCfgModel model(each.layout);
        EXPECT_EQ(Captions(model.Available()), each.available) << each.layout;
        EXPECT_EQ(Captions(model.Current()), each.current) << each.layout;
        // Every case, the empty layout included, ends Current with the placeholder row.
        EXPECT_TRUE(model.Current().back().IsPlaceholder()) << each.layout;
    }
}

TEST(ToolCfgModelTest, AnUnchangedLayoutIsGivenBackWithATrailingComma)
{
    // Each entry is written back followed by a comma; unknown id 999 is kept as it is, while the
    // bad token x becomes -1.
    EXPECT_EQ(ToolCfgModel(kDefaultToolbarLayout).LayoutText(), "106,107,104,-3,100,108,-3,102,");
    EXPECT_EQ(ToolCfgModel("999,x,108,").LayoutText(), "999,-1,108,");
}

TEST(ToolCfgModelTest, AddedRowsGoBeforeTheSelectedRowOrThePlaceholderBottomRowFirst)
{
    // Indexes selected before Add, then the expected layout, Available captions afterwards and the
    // row Add reports.
    struct Case
    {
        std::vector<std::size_t> available;
        std::vector<std::size_t> current;
        std::string layout;
        std::vector<std::string> availableAfter;
        std::optional<std::size_t> shown;
    };
    // Available of "100,101": Separator, Space, Guide, Ideas, Import, Info, New Idea, Save, Structure.
    const Case cases[] = {
        {{}, {}, "100,101,", {"Separator", "Space", "Guide", "Ideas", "Import", "Info", "New Idea", "Save", "Structure"}, {}},
        {{2}, {}, "100,101,102,", {"Separator", "Space", "Ideas", "Import", "Info", "New Idea", "Save", "Structure"}, 2},
        {{2, 3}, {1}, "100,103,102,101,", {"Separator", "Space", "Import", "Info", "New Idea", "Save", "Structure"}, 2},
        // Separators and spaces stay to be added again.
        {{0, 1}, {0}, "-3,-1,100,101,", {"Separator", "Space", "Guide", "Ideas", "Import", "Info", "New Idea", "Save", "Structure"}, 1},
        // The placeholder selected is the same as none.
        {{8}, {2}, "100,101,108,", {"Separator", "Space", "Guide", "Ideas", "Import", "Info", "New Idea", "Save"}, 2},
    };
    // Each case starts fresh: Current is Beat Sheet, Export and the placeholder at row 2.
    for (const Case &each : cases) {
        ToolCfgModel model("100,101");
        model.SelectAvailable(each.available);
        model.SelectCurrent(each.current);
        // Add inserts each selected row in turn at the same index, so their order reverses: in the
        // third case Guide (2) goes to row 1, giving 100,102,101, then Ideas (3) goes to row 1
        // too, giving 100,103,102,101, and 2 is reported.
        EXPECT_EQ(model.Add(), each.shown) << each.layout;
        EXPECT_EQ(model.LayoutText(), each.layout);
        EXPECT_EQ(Captions(model.Available()), each.availableAfter) << each.layout;
    }
}

TEST(ToolCfgModelTest, SeparatorsAndSpacesCanBeAddedManyTimesAndRemovingThemAddsNothing)
{
    ToolCfgModel model("100");
    for (int times = 0; times < 3; ++times) {
        // Separator and Space stay rows 0 and 1 after every Add, so the same indexes pick them
        // each round.
        model.SelectAvailable(std::vector<std::size_t>{0, 1});
        model.Add();
    }
    // By the reversal each pair lands before the placeholder as -3,-1, Space then Separator.
    EXPECT_EQ(model.LayoutText(), "100,-3,-1,-3,-1,-3,-1,");
    // Kept so as to show that removing separators and spaces adds no rows to Available.
    const std::vector<std::string> available = Captions(model.Available());
    // Rows 1 to 6 are the six added entries and row 7 is the placeholder, which Remove keeps.
    model.SelectCurrent(std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7});
    model.Remove();
    EXPECT_EQ(model.LayoutText(), "100,");
    EXPECT_EQ(Captions(model.Available()), available);
    EXPECT_TRUE(SelectedRows(model.Current()).empty());
}

TEST(ToolCfgModelTest, RemovedToolsReturnInCaptionOrderBelowSeparatorAndSpace)
{
    // Current is New Idea, Beat Sheet, Separator, "-" for 999, Guide and the placeholder; rows 0
    // to 3 go.
    ToolCfgModel model("106,100,-1,999,102");
    model.SelectCurrent(std::vector<std::size_t>{0, 1, 2, 3});
    model.Remove();
    EXPECT_EQ(model.LayoutText(), "102,");
    // The unknown id's "-" sorts ahead of the lettered captions, and the separator adds nothing.
    EXPECT_EQ(Captions(model.Available()), (std::vector<std::string>{"Separator", "Space", "-", "Beat Sheet", "Export",
                                                                      "Ideas", "Import", "Info", "New Idea", "Save",
                                                                      "Structure"}));
}

TEST(ToolCfgModelTest, RemovingEverythingLeavesThePlaceholderAndAnEmptyLayout)
{
    ToolCfgModel model(kDefaultToolbarLayout);
    // Indexes of every row, the placeholder included.
    std::vector<std::size_t> all(model.Current().size());
    for (std::size_t at = 0; at < all.size(); ++at)
        all[at] = at;
    model.SelectCurrent(all);
    model.Remove();
    ASSERT_EQ(model.Current().size(), 1u);
    EXPECT_TRUE(model.Current().front().IsPlaceholder());
    EXPECT_FALSE(model.Current().front().selected);
    EXPECT_EQ(model.LayoutText(), "");
    // Separator and Space plus the nine tool captions seen in these tests.
    EXPECT_EQ(model.Available().size(), 11u);
}

TEST(ToolCfgModelTest, NothingSelectedChangesNothing)
{
    ToolCfgModel model(kDefaultToolbarLayout);
    // Copied before any call, so that both lists can be compared afterwards with ==.
    const ToolCfgModel untouched = model;
    EXPECT_EQ(model.Add(), std::nullopt);
    model.Remove();
    EXPECT_EQ(model.MoveUp(), std::nullopt);
    EXPECT_EQ(model.MoveDown(), std::nullopt);
    // With no available row selected, a drop on row 0 inserts nothing.
    EXPECT_EQ(model.DropOnCurrent(0), std::nullopt);
    // With no current row selected, nothing returns to Available.
    model.DropOnAvailable();
    EXPECT_EQ(model.Current(), untouched.Current());
    EXPECT_EQ(model.Available(), untouched.Available());
}

TEST(ToolCfgModelTest, MovesSwapWithTheUnselectedNeighbourAndLeaveBlocksAtTheEdge)
{
    enum class Way { Up, Down };
    struct Case
    {
        Way way;
        std::vector<std::size_t> selected;
        std::string layout;
        std::vector<std::size_t> selectedAfter;
        std::optional<std::size_t> shown;
    };
    // Current of "100,101,102,103": four tools and the placeholder (row 4).
    const Case cases[] = {
        {Way::Up, {0}, "100,101,102,103,", {0}, {}},
        {Way::Up, {0, 1}, "100,101,102,103,", {0, 1}, {}},
        {Way::Up, {2}, "100,102,101,103,", {1}, 1},
        {Way::Up, {2, 3}, "100,102,103,101,", {1, 2}, 2},
        {Way::Up, {1, 3}, "101,100,103,102,", {0, 2}, 2},
        {Way::Down, {4}, "100,101,102,103,", {4}, {}},
        {Way::Down, {3, 4}, "100,101,102,103,", {3, 4}, {}},
        {Way::Down, {0, 1}, "102,100,101,103,", {1, 2}, 1},
        // The placeholder can change places, and still is never stored.
        {Way::Up, {4}, "100,101,102,103,", {3}, 3},
        {Way::Down, {3}, "100,101,102,103,", {4}, 4},
    };
    for (const Case &each : cases) {
        ToolCfgModel model("100,101,102,103");
        model.SelectCurrent(each.selected);
        // Selected rows swap with their unselected neighbour: Up on {1,3} swaps 101 with 100 and
        // 103 with 102, and the selection follows to {0,2}. A block touching the top, or the
        // placeholder at the bottom, stays put and nullopt is returned.
        const std::optional<std::size_t> shown = each.way == Way::Up ? model.MoveUp() : model.MoveDown();
        EXPECT_EQ(model.LayoutText(), each.layout) << each.layout;
        EXPECT_EQ(SelectedRows(model.Current()), each.selectedAfter) << each.layout;
        // Here MoveUp reports the highest index left selected and MoveDown the lowest: Down on
        // {0,1} ends at {1,2} and reports 1.
        EXPECT_EQ(shown, each.shown) << each.layout;
    }
}

TEST(ToolCfgModelTest, APlaceholderMovedUpStillTakesAddedRows)
{
    ToolCfgModel model("100,101");
    model.SelectCurrent(std::vector<std::size_t>{2});
    // The placeholder is now row 1, between 100 and 101.
    model.MoveUp();
    // With no current row selected, Add places rows before the placeholder wherever it stands.
    model.SelectCurrent({});
    model.SelectAvailable(std::vector<std::size_t>{0});
    EXPECT_EQ(model.Add(), 1u);
    EXPECT_EQ(model.LayoutText(), "100,-1,101,");
}

TEST(ToolCfgModelTest, DragsBetweenTheListsGiveTheStoredLayout)
{
    ToolCfgModel model(kDefaultToolbarLayout);
    // Available: Separator, Space, Export, Ideas, Info.
    model.SelectAvailable(std::vector<std::size_t>{3, 4});
    // Only Ideas, the first selected row, is inserted before row 1; Info stays in Available.
    EXPECT_EQ(model.DropOnCurrent(1), 1u);
    EXPECT_EQ(model.LayoutText(), "106,103,107,104,-3,100,108,-3,102,");
    EXPECT_EQ(Captions(model.Available()), (std::vector<std::string>{"Separator", "Space", "Export", "Info"}));
    // Off every row: before the placeholder.
    model.SelectAvailable(std::vector<std::size_t>{0});
    // nullopt stands for a drop below every row; Current now holds nine tools, so the placeholder
    // is row 9 and the separator goes there.
    EXPECT_EQ(model.DropOnCurrent(std::nullopt), 9u);
    // Rows 0, 2 and 9 are New Idea, Save and the separator just dropped.
    model.SelectCurrent(std::vector<std::size_t>{0, 2, 9});
    // Unlike DropOnCurrent, this takes every selected current row; New Idea and Save return in
    // caption order, and the separator adds nothing.
    model.DropOnAvailable();
    EXPECT_EQ(model.LayoutText(), "103,104,-3,100,108,-3,102,");
    EXPECT_EQ(Captions(model.Available()),
              (std::vector<std::string>{"Separator", "Space", "Export", "Info", "New Idea", "Save"}));
}

} // namespace
} // namespace pv
