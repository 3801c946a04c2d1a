#include "storydb/StoryDbFormat.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pv {
namespace {

// The in-memory form of a file's bytes, as loading gives it.
std::string Loaded(const std::string &disk)
{
    return StoryTextFromFileBytes(disk);
}

class StoryDbFormatTest : public ::testing::Test
{
    test::UsUserOnFixedDay m_user;
};

TEST_F(StoryDbFormatTest, NewDatabaseIsTheTemplateByteForByte)
{
    EXPECT_EQ(NewStoryDatabase(), test::ReadFixture("new-database.xml"));
}

TEST_F(StoryDbFormatTest, SavingTheTemplateGivesTheEmptyDatabaseOnDisk)
{
    EXPECT_EQ(RelayoutStoryDatabase(NewStoryDatabase()),
              test::ReadFixture("empty-database-saved.xml"));
}

TEST_F(StoryDbFormatTest, SavingASavedDatabaseAgainChangesNoByte)
{
    for (const char *name : {"empty-database-saved.xml", "tiny-database-saved.xml"}) {
        const std::string disk = test::ReadFixture(name);
        EXPECT_EQ(RelayoutStoryDatabase(Loaded(disk)), disk) << name;
    }
}

TEST_F(StoryDbFormatTest, AScreenplayAddedToTheEmptyDatabaseIsLaidOutAsExpected)
{
    TPlotvane_Data record;
    record.sID = "112";
    record.sName = "Tom & Jerry <2>";
    record.sGenre = "Comedy";
    record.sStartDate = "03/15/2010";
    record.sMainCharacter = "Line one\r\n\r\nLine \"three\" isn't";
    record.aActI[0] = "5 > 3";
    record.aActI[9] = "ten";

    std::string text = Loaded(test::ReadFixture("empty-database-saved.xml"));
    text = ReplaceAll(text, "</database>", BuildScreenplayObject(record)) + "\r</database>";

    EXPECT_EQ(RelayoutStoryDatabase(text), test::ReadFixture("tiny-database-saved.xml"));
}

TEST_F(StoryDbFormatTest, RelayoutIndentsByRegionAndKeepsEmptyLinesOnlyInsideObjects)
{
    const std::string text = "  <?xml version=\"1.0\"?>\r\n\r\n<database>\n"
                             "<databaseInfo>\r<nextObjectID>7</nextObjectID>\n"
                             "<a>\n<b>x</b>\n</a>\n</databaseInfo>\n\n"
                             "\t<object type=\"projects\" id=\"z5\">\n"
                             "<attribute name=\"projname\" type=\"string\">one\n\n  two</attribute>\n"
                             "   </object>\n\n"
                             "<OBJECT type=\"OTHER\" id=\"z900\">\n</OBJECT>\n</database>  \r\n";
    const std::string expected = "<?xml version=\"1.0\"?>\r\n<database>\r\n"
                                 "<databaseInfo>\r\n    <nextObjectID>112</nextObjectID>\r\n"
                                 "    <a>\r\n        <b>x</b>\r\n    </a>\r\n</databaseInfo>\r\n"
                                 "    <object type=\"projects\" id=\"z5\">\r\n"
                                 "        <attribute name=\"projname\" type=\"string\">one\r\n\r\n"
                                 "two</attribute>\r\n    </object>\r\n"
                                 // Another tag keeps the level of the line before it; the
                                 // dropped empty line between them does not count.
                                 "    <OBJECT type=\"OTHER\" id=\"z900\">\r\n"
                                 "    </OBJECT>\r\n</database>";
    EXPECT_EQ(RelayoutStoryDatabase(text), expected);
}

// Saving what a save wrote changes nothing, however odd the text it started from.
TEST_F(StoryDbFormatTest, TheLayoutOfALaidOutTextStaysAsItIs)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string cases[] = {
        // An object before the database's opening line, with dropped empty lines after it.
        "<object type=\"JUNK\" id=\"z5\">\r\n</object>\r\n<a></a>\r\n<databaseInfo>\r\n  \r\n"
        "  \r\n</dict>\r\n\r\n<database>\r\n</database>",
        "<object type=\"JUNK\" id=\"z5\">\r\n" + bom + "\r\n</object>\r\n  \r\n</databaseInfo>\r\n"
        "</databaseInfo>\r\n<database>\r\n</database>",
        // A first line that is, or begins with, byte-order marks.
        " " + bom + " \r\n<database>\r\n</database>",
        bom + bom + "<object type=\"JUNK\" id=\"z7\">\r\n</object>\r\n<dict>\r\n\r\n<database>\r\n</database>",
    };
    for (const std::string &text : cases) {
        const std::string disk = RelayoutStoryDatabase(text);
        EXPECT_FALSE(StartsWith(disk, bom)) << disk;
        EXPECT_EQ(RelayoutStoryDatabase(Loaded(disk)), disk) << text;
        const std::string_view piece = text;
        EXPECT_EQ(LayOutStoryDatabase(std::span(&piece, 1), true).loaded, Loaded(disk)) << text;
    }
}

// A saved text's lines are copied into the loaded form as they stand, and only
// lines a save changes are written anew: whichever of them a text holds, and
// wherever it is cut into pieces, the loaded form is what reading the disk form
// back gives.
TEST_F(StoryDbFormatTest, TheLoadedFormIsWhatTheDiskFormReadsBackAsWhereverThePiecesAreCut)
{
    const std::string saved = Loaded(test::ReadFixture("tiny-database-saved.xml"));
    const auto changed = [&](std::string_view from, std::string_view to) {
        EXPECT_NE(saved.find(from), std::string::npos) << from;
        return ReplaceAll(saved, from, to);
    };
    const std::string texts[] = {
        saved,
        // Lines that stand otherwise than a save writes them: indentation of
        // blanks too many or of a tab, a blank behind, a lone LF or CR.
        changed("    <object ", "     <object "),
        changed("        <attribute name=\"projname\"", "\t<attribute name=\"projname\""),
        changed("</object>\r\n", "</object> \r\n"),
        changed("</object>\r\n", "</object>\n"),
        changed("</object>\r\n", "</object>\r"),
        // What a save turns: a quote entity (but in a start line), and a stored
        // ampersand that reads back as "&".
        changed("Comedy", "&quot;Comedy&quot; \\u2600 \\u260"),
        changed("id=\"z112\"", "id=\"z&quot;112\""),
        "\xEF\xBB\xBF" + saved,
    };
    for (const std::string &text : texts) {
        const std::string disk = RelayoutStoryDatabase(text);
        std::vector<std::size_t> cuts{0};
        ForEachLine(text, [&](const TextLine &line) { cuts.push_back(line.next); });
        for (const std::size_t cut : cuts) {
            const std::string_view whole = text;
            const std::string_view pieces[] = {whole.substr(0, cut), whole.substr(cut)};
            const StoryDbLayout layout = LayOutStoryDatabase(pieces, true);
            EXPECT_EQ(layout.disk, disk) << text << "\ncut at " << cut;
            EXPECT_EQ(layout.loaded, Loaded(disk)) << text << "\ncut at " << cut;
        }
    }
}

// An object's lines are its own: a next-id line inside one (a hand edit, a
// merge gone wrong) is kept as it stands.
TEST_F(StoryDbFormatTest, OnlyTheDatabasesOwnNextIdLineIsRenewed)
{
    const std::string disk = RelayoutStoryDatabase(
        "<database>\n<databaseInfo>\n<nextObjectID>1</nextObjectID>\n</databaseInfo>\n"
        "<object type=\"JUNK\" id=\"z300\">\n<nextObjectID>7</nextObjectID>\n</object>\n</database>");
    EXPECT_NE(disk.find("    <nextObjectID>301</nextObjectID>"), std::string::npos) << disk;
    EXPECT_NE(disk.find("<nextObjectID>7</nextObjectID>"), std::string::npos) << disk;
}

// Tags keep their entities: an object's start line, so an id holding a quote,
// an ampersand or a "<" stays one value between its quotes, and an attribute
// line's start tag, so a hand-edited object still reads after the layout.
TEST_F(StoryDbFormatTest, TagsKeepTheirEntitiesAndIdsAreWrittenEscaped)
{
    const std::string text =
        "<database>\n<object type=\"JUNK\" id=\"z&quot;1\">\n"
        "<attribute name=\"junktype\" type=\"st&quot;ring\">&quot;a&quot;</attribute>\n"
        "<attribute name=\"junknotes\" type=\"string\">&quot;b&quot;</attribute>\n</object>\n</database>";
    const std::string disk = RelayoutStoryDatabase(text);
    EXPECT_NE(disk.find("id=\"z\\u2600quot;1\">"), std::string::npos) << disk;
    EXPECT_NE(disk.find("type=\"st\\u2600quot;ring\">\"a\"</attribute>"), std::string::npos) << disk;
    EXPECT_NE(disk.find(">\"b\"</attribute>"), std::string::npos) << disk;
    const std::string loaded = StoryTextFromFileBytes(disk);
    const std::string object = GetIdeaObject(loaded, "\"1");
    EXPECT_TRUE(!object.empty() && IsWellFormedObject(object)) << loaded;
    const std::string_view piece = text;
    EXPECT_EQ(LayOutStoryDatabase(std::span(&piece, 1), true).loaded, loaded) << "the loaded form made alongside";

    EXPECT_EQ(ObjectStartLine("junk", "a&b\"<c>"), "<object type=\"JUNK\" id=\"za&amp;b&quot;&lt;c&gt;\">");
    const auto start = ParseObjectStart(ObjectStartLine("projects", "a&b\"<c>"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, "a&b\"<c>");
}

// Values are searched for the bytes they escape many bytes at a time: each
// such byte, or pair of bytes, is found at any place, a block's border too.
TEST_F(StoryDbFormatTest, AttributeTextIsEscapedWhereverItsSpecialBytesStand)
{
    struct Case
    {
        std::string_view typed;
        std::string_view written;
        LineBreaks breaks;
    };
    const Case cases[] = {
        {"&", "&amp;", LineBreaks::AsTyped},
        {"\"", "&quot;", LineBreaks::AsTyped},
        {"<", "&lt;", LineBreaks::AsTyped},
        {">", "&gt;", LineBreaks::AsTyped},
        {"\\u2600", "&#92;u2600", LineBreaks::AsTyped},
        {"\\u260", "\\u260", LineBreaks::AsTyped},
        {"\r\n", "\r\n", LineBreaks::AsTyped},
        {"\r\n", "\n", LineBreaks::LfOnly},
        {"\r", "\r", LineBreaks::LfOnly},
    };
    for (const Case &each : cases) {
        for (std::size_t at = 0; at <= 40; ++at) {
            const std::string before(at, 'a'), after(20, 'b');
            std::string escaped;
            AppendEscapedAttributeText(escaped, before + std::string(each.typed) + after, each.breaks);
            EXPECT_EQ(escaped, before + std::string(each.written) + after) << each.typed << " at " << at;
        }
    }
}

TEST_F(StoryDbFormatTest, DiskFormHoldsNoAmpersandAndPlainQuotes)
{
    const std::string disk =
        RelayoutStoryDatabase("<database>\n<object type=\"JUNK\" id=\"z1\">\n"
                              "<attribute name=\"junknotes\" type=\"string\">a &amp; &quot;b&quot;"
                              "</attribute>\n</object>\n</database>");
    EXPECT_EQ(disk.find('&'), std::string::npos);
    EXPECT_NE(disk.find("a \\u2600amp; \"b\""), std::string::npos);
    EXPECT_EQ(RestoreStoredAmpersands("x\\u2600y\\\\u2600z"), "x&y\\&z");
}

TEST_F(StoryDbFormatTest, StoredAmpersandsAreRestoredWhereverTheyStand)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"no ampersand", "no ampersand"},
        {"\\u2600", "&"},
        {"\\u2600\\u2600", "&&"},
        {"\\u2600a\\u2600bc\\u2600", "&a&bc&"},
        {"a\\u260 \\u26000 \\u260", "a\\u260 &0 \\u260"},
    };
    for (const auto &[stored, restored] : cases) {
        std::string text(stored);
        RestoreStoredAmpersandsInPlace(text);
        EXPECT_EQ(text, restored) << stored;
    }
}

TEST_F(StoryDbFormatTest, NextObjectIdCountsOnlyScreenplaysAndIdeas)
{
    struct Case
    {
        std::string text;
        std::string next;
    };
    const std::string object = "<object type=\"PROJECTS\" id=\"z";
    const std::vector<Case> cases = {
        {"", "112"},
        {NewStoryDatabase(), "112"},
        {object + "112\">\n" + object + "200\">\n", "201"},
        {"<object type=\"junk\" id=\"z40\">\n", "112"},
        {object + "1z2z0\">\n", "121"},
        {object + "zABC\">\n" + "<object type=\"OTHER\" id=\"z900\">\n", "112"},
        {"<nextObjectID>999</nextObjectID>\n", "112"},
        {"  <OBJECT TYPE=\"Junk\" ID=\"z300\">\n", "301"},
        {object + "2147483647\">\n", "2147483648"},
        {object + "99999999999999999999\">\n" + object + "500\">\n", "501"},
        // The largest id has no next: the lowest free one is taken.
        {object + "9223372036854775807\">\n" + object + "112\">\n" + object + "113\">\n", "114"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextObjectID(c.text), c.next) << c.text;
}

TEST_F(StoryDbFormatTest, ObjectStartLinesAreReadInAnyLetterCase)
{
    const auto start = ParseObjectStart("<object type=\"projects\" id=\"z1z2\">");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, "projects");
    EXPECT_EQ(start->id, "12");
    EXPECT_EQ(ParseObjectStart("<OBJECT id=\"zABC\" TYPE=\"JUNK\">")->id, "ABC");
    EXPECT_FALSE(ParseObjectStart("<attribute name=\"x\">"));
    EXPECT_EQ(ObjectStartLine("projects", "112"), "<object type=\"PROJECTS\" id=\"z112\">");
    EXPECT_EQ(GetTagAttribute("<a name=\"x&LT;y&amp;z\" b=\"2\">", "NAME"), "x<y&z");
    EXPECT_EQ(GetTagAttribute("<a name=\"x\">", "id"), "");
}

TEST_F(StoryDbFormatTest, AttributeTypeFollowsFromTheName)
{
    EXPECT_EQ(AttributeType("projdate"), "date");
    EXPECT_EQ(AttributeType("junkdate"), "date");
    EXPECT_EQ(AttributeType("orphanlevel"), "int16");
    EXPECT_EQ(AttributeType("projname"), "string");
    EXPECT_EQ(BuildAttributeLine("anslevel", "4"),
              "        <attribute name=\"anslevel\" type=\"int16\">4</attribute>");
}

TEST_F(StoryDbFormatTest, DateTextsBecomeWholeDayNumbers)
{
    struct Case
    {
        std::string text;
        std::int64_t number;
    };
    const std::int64_t today = 803174400; // 2026-06-15
    const std::vector<Case> cases = {
        {"03/15/2010", 290304000},
        {"3/15/10", 290304000},
        {"03/15/2010 10:30 AM", 290304000},
        {"20100315T10:30:00", 290304000},
        {"2010-03-15T23:59:59Z", 290304000},
        {"2010-03-15T10:30:00.250z", 290304000},
        {"01/01/2001", 0},
        {"12/30/2000", -172800},
        {"12/31/1999", -31708800},
        {"01/20/2069", 2147558400},
        {"12/31/2099", 3124051200},
        {"00/00/0000", -3187468800},
        {"", -3187468800},
        {"abc", today},
        {"2010-13-15T00:00:00", today},
        {"2010-03-15T25:00:00", today},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoryDateNumber(c.text), c.number) << c.text;
}

TEST_F(StoryDbFormatTest, StoredDateNumbersReadBackAsDateTexts)
{
    struct Case
    {
        std::string stored;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"290304000", "03/15/2010"},
        {"0", "01/01/2001"},
        {"246429084.83396500349044799805", "01/01/2001"},
        {"", "01/01/2001"},
        {"abc", "01/01/2001"},
        {"-172800", "12/30/2000"},
        {"-31708800", "12/31/1999"},
        {"2147472000", "01/19/2069"},
        {"2147558400", "01/20/2069"},
        {"3124051200", "12/31/2099"},
        {"-3187468800", "00/00/0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoryDateText(c.stored), c.text) << c.stored;
}

} // namespace
} // namespace pv
