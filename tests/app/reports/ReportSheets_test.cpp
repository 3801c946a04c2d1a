/*
 * Checks the three sheet builders, which turn a TPlotvane_Data screenplay into a StorySheet of
 * named tables. Each test sets a few fields of a fresh screenplay, builds a sheet, looks up a
 * table through Table and compares its rows of number, label and text. Together the tests fix
 * which table each Act I, Act II and Act III beat lands in, how rows are numbered, that empty text
 * gives no row, and the tables' order and headings. Nothing is shared between tests or cases.
 */
#include "app/reports/ReportSheets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using Rows = std::vector<ReportRow>;

// Which table of each sheet a beat pair lands in, and the order it gets,
// where the tables change hands.
TEST(ReportSheetsTest, ActTwoBeatsFallIntoTheirSheetsTables)
{
    struct Case
    {
        // One-based; the loop writes the Yes text of this pair into aActIIY at index pair - 1.
        int pair;
        const char *structureTable; // the Beat Sheet's is the same
        const char *guideTable;
    };
    // Cases sit on both sides of each border. Structure and Beat Sheet move to dsAct2p2 between
    // pairs 7 and 8. The Guide groups pairs as 1–3, 4–5, 6–8, 9–10, 11–12 and 13–14 into dsAct2p1
    // to dsAct2p6.
    const Case cases[] = {
        {1, "dsAct2p1", "dsAct2p1"},  {3, "dsAct2p1", "dsAct2p1"},  {4, "dsAct2p1", "dsAct2p2"},
        {5, "dsAct2p1", "dsAct2p2"},  {6, "dsAct2p1", "dsAct2p3"},  {7, "dsAct2p1", "dsAct2p3"},
        {8, "dsAct2p2", "dsAct2p3"},  {9, "dsAct2p2", "dsAct2p4"},  {10, "dsAct2p2", "dsAct2p4"},
        {11, "dsAct2p2", "dsAct2p5"}, {12, "dsAct2p2", "dsAct2p5"}, {13, "dsAct2p2", "dsAct2p6"},
        {14, "dsAct2p2", "dsAct2p6"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.pair);
        TPlotvane_Data screenplay;
        // With one filled text there is one row, numbered 2 whatever the pair, while the label
        // carries the pair. For example, pair 9 sets aActIIY[8] and expects {2, "Yes #9", "yes"}
        // in dsAct2p2, and in the Guide's dsAct2p4.
        screenplay.aActIIY[static_cast<std::size_t>(each.pair - 1)] = "yes";
        const std::string label = "Yes #" + std::to_string(each.pair);
        EXPECT_EQ(BuildStructureSheet(screenplay).Table(each.structureTable).rows, (Rows{{2, label, "yes"}}));
        EXPECT_EQ(BuildBeatSheet(screenplay).Table(each.structureTable).rows, (Rows{{2, label, "yes"}}));
        EXPECT_EQ(BuildGuideSheet(screenplay).Table(each.guideTable).rows, (Rows{{2, label, "yes"}}));
    }
}

TEST(ReportSheetsTest, ActOneAndActThreeFallIntoTheGuidesSections)
{
    const std::pair<int, const char *> plotPoints[] = {{1, "dsAct1p1"}, {3, "dsAct1p1"}, {4, "dsAct1p2"},
                                                       {6, "dsAct1p2"}, {7, "dsAct1p3"}, {9, "dsAct1p3"},
                                                       {10, "dsAct1p4"}, {12, "dsAct1p4"}};
    for (const auto &[plotPoint, table] : plotPoints) {
        SCOPED_TRACE(plotPoint);
        TPlotvane_Data screenplay;
        screenplay.aActI[static_cast<std::size_t>(plotPoint - 1)] = "beat";
        EXPECT_EQ(BuildGuideSheet(screenplay).Table(table).rows,
                  (Rows{{plotPoint, std::to_string(plotPoint), "beat"}}));
    }

    // Big Yes and No under one section, Big No and Final Yes under the next.
    TPlotvane_Data screenplay;
    // The four Act III texts split two and two over the Guide's sections, while the Structure
    // keeps all four in dsAct3, numbered 1 to 4.
    screenplay.sBigYes = "a";
    screenplay.sNo = "b";
    screenplay.sBigNo = "c";
    screenplay.sFinalYes = "d";
    const StorySheet guide = BuildGuideSheet(screenplay);
    EXPECT_EQ(guide.Table("dsAct3p1").rows, (Rows{{1, "Big Yes", "a"}, {2, "No", "b"}}));
    EXPECT_EQ(guide.Table("dsAct3p2").rows, (Rows{{3, "Big No", "c"}, {4, "Final Yes", "d"}}));
    EXPECT_EQ(BuildStructureSheet(screenplay).Table("dsAct3").rows,
              (Rows{{1, "Big Yes", "a"}, {2, "No", "b"}, {3, "Big No", "c"}, {4, "Final Yes", "d"}}));
}

// The count of Act II runs on over the pairs that are empty and across the
// tables; a text of blanks is a text.
TEST(ReportSheetsTest, ActTwoCountsOnlyFilledBeatsAndRunsAcrossTables)
{
    // Indices are zero-based: [2] is pair 3, [4] pair 5 and [7] pair 8. Rows are numbered 2, 3, 4,
    // 5 in order, with no gaps for pairs 1, 2, 4, 6 and 7 and no restart at dsAct2p2. Within pair
    // 8, Yes comes before No.
    TPlotvane_Data screenplay;
    screenplay.aActIIN[2] = "no three";
    screenplay.aActIIY[4] = "yes five";
    screenplay.aActIIY[7] = "  ";
    screenplay.aActIIN[7] = "no eight";
    const StorySheet structure = BuildStructureSheet(screenplay);
    EXPECT_EQ(structure.Table("dsAct2p1").rows, (Rows{{2, "No #3", "no three"}, {3, "Yes #5", "yes five"}}));
    EXPECT_EQ(structure.Table("dsAct2p2").rows, (Rows{{4, "Yes #8", "  "}, {5, "No #8", "no eight"}}));
    const StorySheet guide = BuildGuideSheet(screenplay);
    // In the Guide, pair 3 falls in dsAct2p1, pair 5 in dsAct2p2 and pair 8 in dsAct2p3, yet the
    // numbers still run on from 2 to 5.
    EXPECT_EQ(guide.Table("dsAct2p1").rows, (Rows{{2, "No #3", "no three"}}));
    EXPECT_EQ(guide.Table("dsAct2p2").rows, (Rows{{3, "Yes #5", "yes five"}}));
    EXPECT_EQ(guide.Table("dsAct2p3").rows, (Rows{{4, "Yes #8", "  "}, {5, "No #8", "no eight"}}));
}

// A screenplay without text: its titles, and in the Structure sheet the
// central question row after the plot points; nothing else.
TEST(ReportSheetsTest, AnEmptyScreenplayGivesTitlesAndTheStructuresCentralQuestion)
{
    TPlotvane_Data screenplay;
    screenplay.sName = "Caf\xC3\xA9 noir";
    // The author is put in capitals the same way as the name.
    screenplay.sAuthor = "Ann \xC3\xA9mile";
    const StorySheet structure = BuildStructureSheet(screenplay);
    EXPECT_EQ(structure.title, "CAF\xC3\x89 NOIR"); // letters beyond ASCII in capitals too
    EXPECT_EQ(structure.author, "ANN \xC3\x89MILE");
    EXPECT_EQ(structure.Table("dsAct1").rows, (Rows{{13, "Central Question", ""}}));
    // All three builders are tried through function pointers. Every table must be empty, except
    // the Structure's dsAct1, which holds the Central Question row numbered 13 even with no text.
    for (const auto &build : {&BuildStructureSheet, &BuildBeatSheet, &BuildGuideSheet}) {
        const StorySheet sheet = build(screenplay);
        for (const ReportTable &table : sheet.tables) {
            if (table.name != "dsAct1" || build != &BuildStructureSheet) {
                EXPECT_TRUE(table.rows.empty()) << table.name;
            }
        }
    }
}

TEST(ReportSheetsTest, TheStructureLabelsPlotPointsAndEndsActOneWithTheCentralQuestion)
{
    // Indices 0 and 11 are plot points 1 and 12, so the row numbers jump from 1 to 12, and the
    // Central Question follows as 13.
    TPlotvane_Data screenplay;
    screenplay.aActI[0] = "first";
    screenplay.aActI[11] = "twelfth";
    screenplay.sCentralQuestion = "Will she?";
    EXPECT_EQ(BuildStructureSheet(screenplay).Table("dsAct1").rows,
              (Rows{{1, "Plot Point 1", "first"}, {12, "Plot Point 12", "twelfth"}, {13, "Central Question", "Will she?"}}));
    // The Beat Sheet labels rows with the bare number and has no Central Question row. Instead the
    // question becomes the subheading of dsAct2p1, in capitals.
    EXPECT_EQ(BuildBeatSheet(screenplay).Table("dsAct1").rows, (Rows{{1, "1", "first"}, {12, "12", "twelfth"}}));
    EXPECT_EQ(BuildBeatSheet(screenplay).Table("dsAct2p1").subheading, "WILL SHE?");
}

// Every sheet has its tables in the order they print, each with its header;
// in the Guide only the first section of an act names the act.
TEST(ReportSheetsTest, TablesComeInPrintingOrderWithTheirHeaders)
{
    // Each table becomes "name: heading / subheading", so an empty heading or subheading shows as
    // nothing beside the slash.
    const auto headers = [](const StorySheet &sheet) {
        std::vector<std::string> lines;
        for (const ReportTable &table : sheet.tables)
            lines.push_back(table.name + ": " + table.heading + " / " + table.subheading);
        return lines;
    };
    TPlotvane_Data screenplay;
    // The question is given in lower case, so the Beat Sheet's capitals show.
    screenplay.sCentralQuestion = "will she?";
    EXPECT_EQ(headers(BuildStructureSheet(screenplay)),
              (std::vector<std::string>{"dsAct1: Act 1 / The Orphan", "dsAct2p1: Act II / The Wanderer",
                                        "dsAct2p2: Act II / The Warrior", "dsAct3: Act III / The Martyr"}));
    EXPECT_EQ(headers(BuildBeatSheet(screenplay)),
              (std::vector<std::string>{"dsAct1: ACT ONE / ", "dsAct2p1: ACT TWO (First Half) / WILL SHE?",
                                        "dsAct2p2: ACT TWO (Second Half) / ", "dsAct3: ACT THREE / "}));
    const std::vector<std::string> guide = headers(BuildGuideSheet(screenplay));
    // Twelve Guide sections: four for Act I, six for Act II and two for Act III, which is why
    // guide[4] is dsAct2p1 and guide[10] is dsAct3p1. Only the first section of each act has a
    // heading.
    ASSERT_EQ(guide.size(), 12u);
    EXPECT_EQ(guide[0], "dsAct1p1: Act I / I Don't Get No Respect Pages 1-6");
    EXPECT_EQ(guide[1], "dsAct1p2:  / You Know What Your Trouble Is? Pages 6-12");
    EXPECT_EQ(guide[4], "dsAct2p1: Act II / Kick the Dog Pages 28 - 35");
    EXPECT_EQ(guide[7], "dsAct2p4:  / ...Make Lemonade  Pages 55-65");
    EXPECT_EQ(guide[10], "dsAct3p1: Act III / What's the worst that can happen? 85 - 95");
    EXPECT_EQ(guide[11], "dsAct3p2:  / Good Guy vs. Bad Guy over Stakes Pages 95-105");
}

} // namespace
} // namespace pv
