/*
 * Lays out the Structure, Beat Sheet, Guide and Idea sheets, renders them to PDF and reads the
 * text back through the pdftotext and pdfinfo helpers, then compares it with the words each sheet
 * should print. Screenplay records are either built in code, where FilledScreenplay labels every
 * entry by its slot, or read from the shipped sample files. The tests cover order under headings,
 * headings printed only above rows, capitals, markup printed as typed, Letter size and 10 mm
 * margins, page breaks at many page heights, and printing a chosen page range. Every test is
 * skipped in SetUp when the PDF tools are missing.
 */
#include "tests/app/PdfText.h"

#include "app/reports/ReportSheets.h"
#include "app/reports/SheetDocument.h"
#include "app/reports/SheetPrinting.h"
#include "platform/AtomicFile.h"
#include "storydb/LegacyStoryFile.h"
#include "tests/support/StoryFixtures.h"

#include <QBuffer>
#include <QPageRanges>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace pv {
namespace {

using test::FlowingText;
using test::InOrder;

// Text renders a sheet with the standard page layout into PDF bytes and reads the text back;
// Flowing passes that text through FlowingText, the form that InOrder and the equality checks
// compare against.
class ReportPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp means a machine without poppler reports a skipped test, not a failure.
        if (!test::HavePdfTools())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed to read the sheets back";
    }

    static QString Text(SheetDocument &sheet) { return test::PdfText(SheetPdf(sheet, SheetPageLayout(), "Sheet")); }
    static QString Flowing(SheetDocument &sheet) { return FlowingText(Text(sheet)); }
};

// Every entry filled with a text that names it.
TPlotvane_Data FilledScreenplay()
{
    // Entry text is numbered from 1, so aActI[0] holds "plot point text 1" and aActIIN[13] holds
    // "no beat text 14".
    TPlotvane_Data screenplay;
    screenplay.sName = "The Long Night";
    screenplay.sAuthor = "Mara Quill";
    screenplay.sCentralQuestion = "Will the lighthouse keeper be found?";
    for (std::size_t at = 0; at < 12; ++at)
        screenplay.aActI[at] = "plot point text " + std::to_string(at + 1);
    for (std::size_t at = 0; at < 14; ++at) {
        screenplay.aActIIY[at] = "yes beat text " + std::to_string(at + 1);
        screenplay.aActIIN[at] = "no beat text " + std::to_string(at + 1);
    }
    screenplay.sBigYes = "big yes text";
    screenplay.sNo = "act three no text";
    screenplay.sBigNo = "big no text";
    screenplay.sFinalYes = "final yes text";
    return screenplay;
}

// Gives a yes row then a no row for each pair from `from` to `to`, both ends included. Labelled
// rows carry the "Yes #n " and "No #n " prefixes the Structure report prints: ActTwoRows(8, 8,
// true) gives "Yes #8 yes beat text 8" and "No #8 no beat text 8".
QStringList ActTwoRows(int from, int to, bool labelled)
{
    QStringList rows;
    for (int pair = from; pair <= to; ++pair) {
        const QString number = QString::number(pair);
        rows << (labelled ? "Yes #" + number + " " : QString()) + "yes beat text " + number
             << (labelled ? "No #" + number + " " : QString()) + "no beat text " + number;
    }
    return rows;
}

TEST_F(ReportPrintingTest, TheStructureReportPrintsEveryEntryUnderItsArchetype)
{
    const auto sheet = StructureDocument(BuildStructureSheet(FilledScreenplay()));
    // Title and author are stored in mixed case but expected in capitals.
    QStringList expected{"Plotvane Structure Report", "THE LONG NIGHT", "MARA QUILL", "Act 1 The Orphan"};
    for (int point = 1; point <= 12; ++point)
        expected << QStringLiteral("Plot Point %1 plot point text %1").arg(point);
    // Pairs 1 to 7 are expected under The Wanderer and pairs 8 to 14 under The Warrior.
    expected << "Central Question Will the lighthouse keeper be found?"
             << "Act II The Wanderer" << ActTwoRows(1, 7, true) << "Act II The Warrior" << ActTwoRows(8, 14, true)
             << "Act III The Martyr" << "Big Yes big yes text" << "No act three no text" << "Big No big no text"
             << "Final Yes final yes text";
    EXPECT_TRUE(InOrder(Flowing(*sheet), expected));
}

TEST_F(ReportPrintingTest, TheBeatSheetPrintsTheBeatsUnderTheActsWithTheCentralQuestion)
{
    const auto sheet = BeatSheetDocument(BuildBeatSheet(FilledScreenplay()));
    QStringList expected{"Plotvane Beat Sheet", "THE LONG NIGHT", "MARA QUILL", "ACT ONE"};
    for (int point = 1; point <= 12; ++point)
        expected << QStringLiteral("plot point text %1").arg(point);
    // On the Beat Sheet the central question prints in capitals under the first half of act two,
    // not as a labelled row.
    expected << "ACT TWO (First Half)" << "WILL THE LIGHTHOUSE KEEPER BE FOUND?" << ActTwoRows(1, 7, false)
             << "ACT TWO (Second Half)" << ActTwoRows(8, 14, false) << "ACT THREE" << "big yes text"
             << "act three no text" << "big no text" << "final yes text";
    const QString text = Flowing(*sheet);
    EXPECT_TRUE(InOrder(text, expected));
    EXPECT_FALSE(text.contains("Plot Point")) << "the Beat Sheet prints the texts alone";
}

TEST_F(ReportPrintingTest, TheGuideSheetPrintsTheBeatsUnderItsOwnSectionTitles)
{
    const auto sheet = GuideDocument(BuildGuideSheet(FilledScreenplay()));
    // Only some entry texts are listed, each placed after the section title it must follow; titles
    // with no listed entry still have to appear in this order.
    const QStringList expected{
        "THE LONG NIGHT", "by", "MARA QUILL", "Act I", "I Don't Get No Respect Pages 1-6", "plot point text 3",
        "You Know What Your Trouble Is? Pages 6-12", "plot point text 4", "Calls and Busy Signals? Pages 12-17",
        "Through the Looking Glass? Pages 17-28", "plot point text 12", "Act II", "Kick the Dog Pages 28 - 35",
        "no beat text 3", "Which Way Is Up? Pages 35-45", "yes beat text 4",
        "When Life Gives You Lemons... Pages 45-55", "...Make Lemonade Pages 55-65", "Inside the Whale Pages 65-75",
        "Death and Rebirth Pages 75-85", "no beat text 14", "Act III", "What's the worst that can happen? 85 - 95",
        "big yes text", "act three no text", "Good Guy vs. Bad Guy over Stakes Pages 95-105", "big no text",
        "final yes text"};
    EXPECT_TRUE(InOrder(Flowing(*sheet), expected));
}

// A header belongs to its rows: a table without rows prints no header. The
// Structure's first act always has its central question row; an act heading
// of the Guide stands above the first of its sections that prints.
TEST_F(ReportPrintingTest, HeadersPrintOnlyAboveTablesWithRows)
{
    // Only plot point 5 and the final yes hold text, so both act two tables have no rows.
    TPlotvane_Data screenplay;
    screenplay.sName = "Sparse";
    screenplay.aActI[4] = "only plot point five";
    screenplay.sFinalYes = "only the final yes";

    const QString structure = Flowing(*StructureDocument(BuildStructureSheet(screenplay)));
    EXPECT_TRUE(InOrder(structure, {"Act 1 The Orphan", "Plot Point 5 only plot point five", "Central Question",
                                    "Act III The Martyr", "Final Yes only the final yes"}));
    EXPECT_FALSE(structure.contains("The Wanderer"));
    EXPECT_FALSE(structure.contains("The Warrior"));

    const QString beats = Flowing(*BeatSheetDocument(BuildBeatSheet(screenplay)));
    EXPECT_TRUE(InOrder(beats, {"ACT ONE", "only plot point five", "ACT THREE", "only the final yes"}));
    EXPECT_FALSE(beats.contains("ACT TWO")) << "nor the central question under it";

    const QString guide = Flowing(*GuideDocument(BuildGuideSheet(screenplay)));
    EXPECT_TRUE(InOrder(guide, {"Act I", "You Know What Your Trouble Is? Pages 6-12", "only plot point five", "Act III",
                                "Good Guy vs. Bad Guy over Stakes Pages 95-105", "only the final yes"}));
    // The word boundaries keep "\bAct II\b" from matching inside "Act III", because the third "I"
    // is a word character.
    for (const char *absent : {"I Don't Get No Respect", "\\bAct II\\b", "What's the worst"})
        EXPECT_FALSE(guide.contains(QRegularExpression(absent))) << absent;
}

TEST_F(ReportPrintingTest, AScreenplayWithoutTextStillGivesItsTitles)
{
    TPlotvane_Data screenplay;
    screenplay.sName = "Blank Page";
    const QString structure = Flowing(*StructureDocument(BuildStructureSheet(screenplay)));
    // With no text at all, the Structure still prints its first act heading and its central
    // question label, the Beat Sheet prints only its titles, and the Guide prints the title and
    // "by" without an author.
    EXPECT_EQ(structure, "Plotvane Structure Report BLANK PAGE Act 1 The Orphan Central Question");
    EXPECT_EQ(Flowing(*BeatSheetDocument(BuildBeatSheet(screenplay))), "Plotvane Beat Sheet BLANK PAGE");
    EXPECT_EQ(Flowing(*GuideDocument(BuildGuideSheet(screenplay))), "BLANK PAGE by");
}

// Text that looks like markup prints as typed, letters beyond ASCII included.
TEST_F(ReportPrintingTest, MarkupAndLettersBeyondAsciiPrintAsTyped)
{
    TPlotvane_Data screenplay;
    screenplay.sName = "caf\xC3\xA9 <b> & \xD0\x96";
    screenplay.aActI[0] = "<b>bold?</b> &amp; <i>x</i> < & > caf\xC3\xA9 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C "
                          "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82";
    // The CRLF inside one entry is expected to read back as "line one line two" once the text
    // flows.
    screenplay.aActIIY[0] = "line one\r\nline two";
    // The entry as typed, read as UTF-8, must appear unchanged on every sheet, angle brackets and
    // ampersands included.
    const QString typed = QString::fromStdString(screenplay.aActI[0]);
    for (auto &sheet : {StructureDocument(BuildStructureSheet(screenplay)), BeatSheetDocument(BuildBeatSheet(screenplay)),
                        GuideDocument(BuildGuideSheet(screenplay))}) {
        const QString text = Flowing(*sheet);
        EXPECT_TRUE(text.contains(QString::fromUtf8("CAF\xC3\x89 <B> & \xD0\x96"))) << text.toStdString();
        EXPECT_TRUE(text.contains(typed)) << text.toStdString();
        EXPECT_TRUE(text.contains("line one line two")) << text.toStdString();
    }
}

// The titles and the Beat Sheet's central question print in capitals by
// Unicode's rules, whatever the letters; the rows keep the text as typed.
TEST_F(ReportPrintingTest, TitlesPrintInCapitalsOfEveryLetter)
{
    TPlotvane_Data screenplay;
    screenplay.sName = "Zo\xC3\xAB and \xC5\x81ukasz";          // Zoë and Łukasz
    screenplay.sAuthor = "Ren\xC3\xA9" "e Stra\xC3\x9F" "er";    // Renée Straßer
    screenplay.sCentralQuestion = "Will Zo\xC3\xAB find the \xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82?"; // οδός
    screenplay.aActIIY[0] = "yes"; // the Beat Sheet prints the act's heading above its rows
    const QString title = QString::fromUtf8("ZO\xC3\x8B AND \xC5\x81UKASZ");
    // Under Unicode's full case mapping "ß" capitalises to the two letters "SS", so the author
    // prints one letter longer.
    const QString author = QString::fromUtf8("REN\xC3\x89" "E STRASSER");
    const QString structure = Flowing(*StructureDocument(BuildStructureSheet(screenplay)));
    const QString beats = Flowing(*BeatSheetDocument(BuildBeatSheet(screenplay)));
    const QString guide = Flowing(*GuideDocument(BuildGuideSheet(screenplay)));
    // The Structure prints the central question as typed; only the Beat Sheet capitalises it.
    EXPECT_TRUE(InOrder(structure, {title, author, QString::fromStdString(screenplay.sCentralQuestion)}))
        << structure.toStdString();
    const QString question = QString::fromUtf8("WILL ZO\xC3\x8B FIND THE \xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3?");
    EXPECT_TRUE(InOrder(beats, {title, author, question})) << beats.toStdString();
    EXPECT_TRUE(InOrder(guide, {title, author})) << guide.toStdString();
}

TEST_F(ReportPrintingTest, TheIdeaSheetWrapsALongKindAndKeepsTheNotesLines)
{
    IdeaSheet idea;
    for (int word = 1; word <= 30; ++word)
        idea.type += "kind" + std::to_string(word) + " ";
    idea.date = "12/14/2026";
    idea.note = "First line of the idea\r\nSecond line <&>\r\n\r\nAfter an empty line";
    const auto sheet = IdeaDocument(idea);
    const QString text = Text(*sheet);
    EXPECT_TRUE(InOrder(FlowingText(text), {"Type:", QString::fromStdString(idea.type).trimmed(), "Date:", "12/14/2026",
                                            "Idea:", "First line of the idea Second line <&> After an empty line"}));
    // The kind is longer than a line: it wraps onto the next one and loses nothing.
    QStringList lines = text.split('\n');
    for (QString &line : lines)
        line = line.trimmed();
    // Gives the index of the first trimmed line holding the part followed by a word boundary, so
    // "kind1" does not match "kind10" through "kind19"; gives -1 when no line holds it.
    const auto lineOf = [&](const QString &part) {
        for (qsizetype at = 0; at < lines.size(); ++at)
            if (lines[at].contains(QRegularExpression(QRegularExpression::escape(part) + "\\b")))
                return at;
        return qsizetype(-1);
    };
    // "kind1" on an earlier line than "kind30" shows that the type wrapped onto more than one
    // line.
    EXPECT_LT(lineOf("kind1"), lineOf("kind30"));
    // QList::value gives an empty string for -1, so a missing line fails the comparison instead of
    // reading out of range.
    EXPECT_EQ(lines.value(lineOf("First line of the idea")), "First line of the idea");
    EXPECT_EQ(lines.value(lineOf("Second line")), "Second line <&>");
}

// Letter, with 10 mm margins: the first word stands 10 mm from the left and top edges.
TEST_F(ReportPrintingTest, SheetsPrintOnLetterPagesWithTenMillimetreMargins)
{
    const auto sheet = StructureDocument(BuildStructureSheet(FilledScreenplay()));
    test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "structure.pdf";
    ASSERT_TRUE(WriteSheetPdf(*sheet, SheetPageLayout(), "Structure", path));
    const QString file = QString::fromStdString(path.string());
    // 612 x 792 points is US Letter: 8.5 by 11 inches at 72 points to the inch.
    EXPECT_TRUE(test::PdfToolOutput("pdfinfo", {file}).contains(QRegularExpression("Page size:\\s+612 x 792 pts")));
    const QString boxes = test::PdfFileText(file, {"-bbox", "-f", "1", "-l", "1"});
    // pdftotext -bbox writes each word with its box; the pattern takes the first "Plotvane", the
    // first word of the report's title, and captures its left and top edges.
    const QRegularExpressionMatch first = QRegularExpression(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Plotvane<)re").match(boxes);
    ASSERT_TRUE(first.hasMatch()) << boxes.toStdString();
    // 10 mm is 10 / 25.4 × 72 ≈ 28.35 points.
    constexpr double kTenMillimetres = 28.35;
    EXPECT_NEAR(first.captured(1).toDouble(), kTenMillimetres, 1.0);
    EXPECT_NEAR(first.captured(2).toDouble(), kTenMillimetres, 4.0); // the line's leading above the letters
}

// A screenplay of 54 long entries runs over many pages and loses nothing.
TEST_F(ReportPrintingTest, LongEntriesRunOverPagesAndLoseNothing)
{
    TPlotvane_Data screenplay;
    int entry = 0;
    // Each call numbers the next entry, repeats a sentence until the text reaches at least 3000
    // characters, then closes with "End of entry n." so the start and end of every entry can be
    // found.
    const auto longText = [&entry] {
        ++entry;
        std::string text = "entry " + std::to_string(entry) + " begins.";
        while (text.size() < 3000)
            text += " The keeper climbs the stairs again and counts the steps.";
        return text + " End of entry " + std::to_string(entry) + ".";
    };
    for (std::string &text : screenplay.aActI)
        text = longText();
    for (std::size_t at = 0; at < 14; ++at) {
        screenplay.aActIIY[at] = longText();
        screenplay.aActIIN[at] = longText();
    }
    for (std::string *text : {&screenplay.sBigYes, &screenplay.sNo, &screenplay.sBigNo, &screenplay.sFinalYes})
        *text = longText();
    for (auto &sheet : {StructureDocument(BuildStructureSheet(screenplay)), BeatSheetDocument(BuildBeatSheet(screenplay))}) {
        const QString text = Text(*sheet);
        // pdftotext ends each page with a form feed, so more than 20 form feeds means more than 20
        // pages.
        EXPECT_GT(text.count('\f'), 20);
        QStringList ends;
        // Both markers of every entry must appear in order, so an entry cut at a page break,
        // dropped or repeated out of order fails the test.
        for (int each = 1; each <= entry; ++each)
            ends << QStringLiteral("entry %1 begins.").arg(each) << QStringLiteral("End of entry %1.").arg(each);
        EXPECT_TRUE(InOrder(FlowingText(text), ends));
    }
}

// Whatever the page's height, no printed page ends with a heading: it goes
// over with what it heads. Read back from the pages, inside their margins.
TEST_F(ReportPrintingTest, NoPrintedPageEndsWithAHeading)
{
    // Texts of many lengths, so that at some height every heading comes near a page's end.
    TPlotvane_Data screenplay = FilledScreenplay();
    // aActI[at] gains 9 × at words, from none for the first entry to 99 for the twelfth;
    // aActIIN[at] gains 13 × (14 − at), from 182 down to 13.
    for (std::size_t at = 0; at < 12; ++at)
        for (std::size_t word = 0; word < 9 * at; ++word)
            screenplay.aActI[at] += " word";
    for (std::size_t at = 0; at < 14; ++at)
        for (std::size_t word = 0; word < 13 * (14 - at); ++word)
            screenplay.aActIIN[at] += " word";

    // Pairs a built sheet with the function that lays it out and with the heading lines as that
    // sheet prints them.
    struct Sheet
    {
        StorySheet sheet;
        std::unique_ptr<SheetDocument> (*layOut)(const StorySheet &);
        QStringList headings;
    };
    Sheet sheets[] = {{BuildStructureSheet(screenplay), &StructureDocument, {}},
                      {BuildBeatSheet(screenplay), &BeatSheetDocument, {}},
                      {BuildGuideSheet(screenplay), &GuideDocument, {}}};
    // The Structure prints heading and subheading on one line, as in "Act 1 The Orphan"; the Beat
    // Sheet prints the heading alone; the Guide prints heading and subheading as separate lines.
    for (const ReportTable &table : sheets[0].sheet.tables)
        sheets[0].headings << QString::fromStdString(table.heading + " " + table.subheading);
    for (const ReportTable &table : sheets[1].sheet.tables)
        sheets[1].headings << QString::fromStdString(table.heading);
    for (const ReportTable &table : sheets[2].sheet.tables)
        sheets[2].headings << QString::fromStdString(table.heading) << FlowingText(QString::fromStdString(table.subheading));
    // Drops empty headings so that they never count as a heading line.
    sheets[2].headings.removeAll(QString());

    constexpr double kMargin = 28.35; // 10 mm in points
    for (Sheet &each : sheets) {
        // Fifteen heights, 200 to 620 points in steps of 30, move every page break through the
        // sheet.
        for (int height = 200; height <= 620; height += 30) {
            // ExactMatch keeps the odd height as given instead of letting Qt match it to a nearby
            // standard paper size.
            const QPageLayout page(QPageSize(QSizeF(612, height), QPageSize::Point, {}, QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            const auto document = each.layOut(each.sheet);
            QTemporaryFile pdf;
            ASSERT_TRUE(pdf.open());
            pdf.write(SheetPdf(*document, page, "Sheet"));
            pdf.flush();
            // pdftotext crops in whole pixels: here, points.
            const int inside = static_cast<int>(std::floor(kMargin));
            const QString text = test::PdfFileText(
                pdf.fileName(), {"-layout", "-r", "72", "-x", QString::number(inside), "-y", QString::number(inside),
                                 "-W", QString::number(612 - 2 * inside), "-H", QString::number(height - 2 * inside)});
            // The text ends with a form feed, so the split leaves blank pieces at the end; they
            // are not pages.
            QStringList pages = text.split('\f');
            while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
                pages.removeLast();
            // With fewer than two pages there is no page break to check.
            ASSERT_GT(pages.size(), 1) << "at page height " << height;
            // The last page is skipped: the sheet itself ends there, so any line may close it.
            for (qsizetype at = 0; at + 1 < pages.size(); ++at) {
                const QStringList lines = pages[at].trimmed().split('\n');
                const QString last = FlowingText(lines.last());
                EXPECT_FALSE(each.headings.contains(last))
                    << "page " << at + 1 << " ends with \"" << last.toStdString() << "\" at page height " << height;
            }
        }
    }
}

// The shipped samples, as the sheets print them.
std::vector<TPlotvane_Data> Samples()
{
    std::vector<TPlotvane_Data> samples;
    // Reads every file in the Samples folder; a file that fails to read adds a failure with its
    // reason and the loop goes on.
    for (const auto &file : std::filesystem::directory_iterator(std::filesystem::path(PV_DATA_DIR) / "Samples")) {
        TPlotvane_Data record;
        std::string problem;
        if (ReadStoryFile(file.path(), record, &problem) == StoryFileRead::Read)
            samples.push_back(record);
        else
            ADD_FAILURE() << file.path() << ": " << problem;
    }
    return samples;
}

// An idea with a note of many paragraphs: the sample's entries, one a line.
IdeaSheet IdeaOf(const TPlotvane_Data &sample)
{
    // Type, date and note are taken from the sample's genre, a fixed date and its overview; every
    // entry, empty ones included, is then added after a CRLF.
    IdeaSheet idea{sample.sGenre, "06/15/2026", sample.sOverview};
    const auto add = [&idea](const auto &beats) {
        for (const std::string &beat : beats)
            idea.note += "\r\n" + beat;
    };
    add(sample.aActI);
    add(sample.aActIIY);
    add(sample.aActIIN);
    add(std::array{sample.sBigYes, sample.sNo, sample.sBigNo, sample.sFinalYes});
    return idea;
}

// The text a sheet printed, against the text it holds: the same words in the
// same order, read with ligatures as their letters and a word broken after its
// hyphen as one. A line printed twice, or not at all, shows where the two part.
::testing::AssertionResult PrintsEveryLineOnce(const QString &printed, const QString &held)
{
    // NFKC normalisation turns ligature characters back into their letters, line and paragraph
    // separators become spaces, and "-" followed by whitespace becomes "-", so a word broken after
    // its hyphen reads as one.
    static const QRegularExpression afterHyphen(QStringLiteral("-\\s+"));
    const auto words = [](const QString &text) {
        return FlowingText(text.normalized(QString::NormalizationForm_KC)
                               .replace(QChar::LineSeparator, u' ')
                               .replace(QChar::ParagraphSeparator, u' '))
            .replace(afterHyphen, QStringLiteral("-"));
    };
    const QString read = words(printed);
    const QString sheet = words(held);
    if (read == sheet)
        return ::testing::AssertionSuccess();
    // Finds the first position where the two texts differ and reports up to 100 characters on each
    // side: with a difference at 250, the context shown is read.mid(150, 100).
    qsizetype at = 0;
    while (at < read.size() && at < sheet.size() && read[at] == sheet[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 100);
    return ::testing::AssertionFailure() << "the print parts from the sheet after \"" << read.mid(from, at - from).toStdString()
                                         << "\":\n  printed: \"" << read.mid(at, 100).toStdString()
                                         << "\"\n  sheet:   \"" << sheet.mid(at, 100).toStdString() << "\"";
}

// Every word stands inside the margins of its page, give or take the hair by
// which a letter's box may reach beyond its line.
::testing::AssertionResult WordsStayInsideTheMargins(const QString &pdf, double margin)
{
    // A word whose top lies above margin − 1 points, or whose bottom lies below pageHeight −
    // margin + 1 points, fails; with a 28.35 point margin the top limit is 27.35 points.
    constexpr double kHair = 1.0;
    for (const test::PdfWord &word : test::PdfFileWords(pdf))
        if (word.top < margin - kHair || word.bottom > word.pageHeight - margin + kHair)
            return ::testing::AssertionFailure() << "\"" << word.text.toStdString() << "\" on page " << word.page + 1
                                                 << " stands from " << word.top << " to " << word.bottom
                                                 << " pt, outside the margins of a page " << word.pageHeight << " pt high";
    return ::testing::AssertionSuccess();
}

// Every sample's four sheets, on Letter and on pages of other heights so that
// the pages end all over the sheets, in paragraphs, in table rows and in the
// idea's long note: each line prints once, on its page, inside the margins.
TEST_F(ReportPrintingTest, EverySheetPrintsEachLineOnceInsideTheMargins)
{
    struct Sheet
    {
        const char *name;
        std::function<std::unique_ptr<SheetDocument>(const TPlotvane_Data &)> layOut;
    };
    // The Idea sheet is built from each sample through IdeaOf, so all four sheets are checked on
    // the same samples.
    const Sheet sheets[] = {
        {"Structure", [](const TPlotvane_Data &sample) { return StructureDocument(BuildStructureSheet(sample)); }},
        {"Beat Sheet", [](const TPlotvane_Data &sample) { return BeatSheetDocument(BuildBeatSheet(sample)); }},
        {"Guide", [](const TPlotvane_Data &sample) { return GuideDocument(BuildGuideSheet(sample)); }},
        {"Idea", [](const TPlotvane_Data &sample) { return IdeaDocument(IdeaOf(sample)); }},
    };
    constexpr double kMargin = 28.35; // 10 mm in points
    const std::vector<TPlotvane_Data> samples = Samples();
    // The test expects exactly three sample files; adding or removing one changes this count.
    ASSERT_EQ(samples.size(), 3u);
    for (const TPlotvane_Data &sample : samples) {
        for (const Sheet &sheet : sheets) {
            // Letter height plus five other heights, so that page breaks fall in many different
            // places in each sheet.
            for (const double height : {792.0, 261.0, 347.0, 433.0, 521.0, 607.0}) {
                SCOPED_TRACE(sample.sName + ", " + sheet.name + ", pages " + std::to_string(height) + " pt high");
                const QPageLayout page(QPageSize(QSizeF(612, height), QPageSize::Point, {}, QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
                const auto document = sheet.layOut(sample);
                QTemporaryFile pdf;
                ASSERT_TRUE(pdf.open());
                pdf.write(SheetPdf(*document, page, "Sheet"));
                pdf.flush();
                // pdftotext -raw keeps the order of the content stream, which is compared with the
                // plain text the laid-out document holds.
                EXPECT_TRUE(PrintsEveryLineOnce(test::PdfFileText(pdf.fileName(), {"-raw"}), document->toPlainText()));
                EXPECT_TRUE(WordsStayInsideTheMargins(pdf.fileName(), kMargin));
            }
        }
    }
}

// A printer asked for some pages gets those pages, in order, and no others.
TEST_F(ReportPrintingTest, APrinterAskedForSomePagesGetsThose)
{
    const auto sheet = GuideDocument(BuildGuideSheet(Samples().front()));
    // whole[1] is the text of the second page, the page asked for below.
    const QStringList whole = Text(*sheet).split(u'\f');
    ASSERT_GE(whole.size(), 3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(SheetPageLayout());
        QPageRanges asked;
        // QPageRanges counts pages from 1, so page 2 is the page in whole[1].
        asked.addPage(2);
        asked.addPage(whole.size() + 5); // beyond the sheet: nothing
        writer.setPageRanges(asked);
        PrintSheet(*sheet, writer);
    }
    const QStringList printed = test::PdfText(bytes).split(u'\f');
    ASSERT_GE(printed.size(), 1);
    // All printed pages joined must equal page 2 alone, so the page beyond the end of the sheet
    // adds nothing.
    EXPECT_EQ(FlowingText(printed.join(' ')), FlowingText(whole[1]));
}

} // namespace
} // namespace pv
