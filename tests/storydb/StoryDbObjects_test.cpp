/*
 * Checks that screenplay and idea records built into database objects come back intact after a
 * save and a load, and that the object readers cope with hand-written or damaged text. Each test
 * puts built objects into the template with WithObject, passes the text through SavedAndLoaded,
 * and then reads it with the List*IDs, Get*Object and Parse* functions. The fixture holds a
 * test::UsUserOnFixedDay member for the whole of each test.
 */
#include "storydb/StoryDbObjects.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

// What a save followed by a load does to the database text.
std::string SavedAndLoaded(const std::string &text)
{
    // This is the same path a file takes: RelayoutStoryDatabase gives the disk bytes, and
    // StoryTextFromFileBytes turns them back into the in-memory text that the readers search.
    return StoryTextFromFileBytes(RelayoutStoryDatabase(text));
}

std::string WithObject(const std::string &object)
{
    // Replaces the template's closing tag with the object and puts the tag back after a lone CR,
    // which the relayout turns into CRLF. The template's sample idea 111 stays in place.
    return ReplaceAll(NewStoryDatabase(), "</database>", object) + "\r</database>";
}

class StoryDbObjectsTest : public ::testing::Test
{
    test::UsUserOnFixedDay m_user;
};

TEST_F(StoryDbObjectsTest, AScreenplayWithEveryFieldFilledComesBackUnchanged)
{
    const TPlotvane_Data original = test::EveryFieldFilled();
    const std::string text = SavedAndLoaded(WithObject(BuildScreenplayObject(original)));

    // The ID list ends each entry with a comma, so a single record gives "4711,".
    EXPECT_EQ(ListScreenplayIDs(text), "4711,");
    TPlotvane_Data read;
    std::string problem;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(text, "4711"), "4711", read, &problem))
        << problem;
    // Both comparisons are checked so that each one agrees on a full round trip.
    EXPECT_TRUE(SameStoryRecord(read, original));
    EXPECT_FALSE(StoryRecordsDiffer(read, original));
    EXPECT_EQ(read.sID, "4711");
    EXPECT_EQ(read.aActIIN[13], original.aActIIN[13]);
    EXPECT_EQ(read.sNotes, original.sNotes);
}

TEST_F(StoryDbObjectsTest, ValuesSurviveTheirWayThroughTheFile)
{
    struct Case
    {
        std::string typed;
        std::string readBack;
    };
    // Entities typed by the user come back as typed and are not decoded. Only line breaks become
    // CRLF, and the blanks and empty lines around a value are dropped.
    const std::vector<Case> cases = {
        {"Tom & Jerry <2>", "Tom & Jerry <2>"},
        {"a &lt; b &amp; &quot;c&quot; &apos;d&apos; &gt;", "a &lt; b &amp; &quot;c&quot; &apos;d&apos; &gt;"},
        {"x\\u2600y \\\\u2600 \\u260", "x\\u2600y \\\\u2600 \\u260"},
        {"&#92; \\&", "&#92; \\&"},
        {"one\r\n\r\nthree", "one\r\n\r\nthree"},
        {"lone\rbreak", "lone\r\nbreak"},
        {"lone\nfeed", "lone\r\nfeed"},
        {"a\\nb", "a\\nb"},
        {"</attribute></object>\r\n<object type=\"projects\" id=\"z1\">\r\n</database>",
         "</attribute></object>\r\n<object type=\"projects\" id=\"z1\">\r\n</database>"},
        // The format keeps neither blanks around a line nor empty lines around a value.
        {"  padded \t\r\n  second  ", "padded\r\nsecond"},
        {"\r\n\r\nmiddle\r\n\r\n", "middle"},
        {" \t ", ""},
    };
    for (const Case &c : cases) {
        TPlotvane_Idea idea;
        idea.sID = "300";
        idea.sNotes = c.typed;
        const std::string text = SavedAndLoaded(WithObject(BuildIdeaObject(idea)));
        EXPECT_EQ(GetAttributeValue(GetIdeaObject(text, "300"), "junknotes"), c.readBack)
            << "typed: " << c.typed;
        // Idea 111 from the template stays listed before the added idea, so a value that looks
        // like object tags must neither split an object nor add one.
        EXPECT_EQ(ListIdeaIDs(text), "111,300,") << "typed: " << c.typed;
    }
}

TEST_F(StoryDbObjectsTest, ANameTypedIntoAValueIsNotTakenForAnAttribute)
{
    TPlotvane_Data record;
    record.sID = "112";
    record.aActI[0] = "first";
    // This value holds a complete attribute start tag with another field's name. The reader must
    // match only real attribute lines, so aActI[0] keeps "first" and the tag text comes back
    // unchanged.
    record.aActI[9] = "<attribute name=\"orphan1\" type=\"string\">stolen name=\"orphan1\"";
    const std::string text = SavedAndLoaded(WithObject(BuildScreenplayObject(record)));

    TPlotvane_Data read;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(text, "112"), "112", read));
    EXPECT_EQ(read.aActI[0], "first");
    EXPECT_EQ(read.aActI[9], record.aActI[9]);
}

TEST_F(StoryDbObjectsTest, TheTemplatesSampleIdeaReadsBack)
{
    const std::string text = SavedAndLoaded(NewStoryDatabase());
    EXPECT_EQ(ListScreenplayIDs(text), "");
    EXPECT_EQ(ListIdeaIDs(text), "111,");

    TPlotvane_Idea idea;
    ASSERT_TRUE(ParseIdeaObject(GetIdeaObject(text, "111"), "111", idea));
    EXPECT_EQ(idea.sType, "Website");
    // The template's date reads back as 01/01/2001, the text StoryDateText gives for a stored 0.
    EXPECT_EQ(idea.sDate, "01/01/2001");
    EXPECT_EQ(idea.sNotes, "Plotvane's home on the web:\r\n\r\nhttps://www.plotvane.example/\r\n\r\n"
                           "Check out the online discussion forums for Plotvane.");
    EXPECT_EQ(idea.sID, "111");
}

TEST_F(StoryDbObjectsTest, AHandWrittenDatabaseIsReadTolerantly)
{
    // The hand edits are an upper-case attribute name, indented object lines, the lower-case kind
    // "projects", a non-numeric idea id and an object of the unknown type OTHER.
    const std::string text = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<database>\r\n"
                             "<databaseInfo>\r\n<nextObjectID>999</nextObjectID>\r\n</databaseInfo>\r\n"
                             "  <object type=\"projects\" id=\"z5\">\r\n"
                             "<attribute name=\"PROJNAME\" type=\"string\">lower-case kind</attribute>\r\n"
                             "<attribute name=\"projgenre\" type=\"string\">Drama</attribute>\r\n"
                             "  </object>\r\n"
                             "<object type=\"JUNK\" id=\"zABC\">\r\n"
                             "<attribute name=\"junktype\" type=\"string\">Book</attribute>\r\n"
                             "</object>\r\n"
                             "<object type=\"OTHER\" id=\"z900\">\r\n</object>\r\n</database>\r\n";
    EXPECT_EQ(ListScreenplayIDs(text), "5,");
    EXPECT_EQ(ListIdeaIDs(text), "ABC,");
    // The stored nextObjectID of 999 is ignored. Neither 5 nor ABC is above the floor, so 112 is
    // the result.
    EXPECT_EQ(NextObjectID(text), "112");

    TPlotvane_Data record;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(text, "5"), "5", record));
    EXPECT_EQ(record.sName, "lower-case kind");
    EXPECT_EQ(record.sGenre, "Drama");
    // No date attribute was written, so the start date falls back to 01/01/2001.
    EXPECT_EQ(record.sStartDate, "01/01/2001");
}

TEST_F(StoryDbObjectsTest, AnUnclosedObjectNeverTakesInItsNeighbour)
{
    const std::string text = "<database>\r\n"
                             "<object type=\"PROJECTS\" id=\"z112\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">Broken</attribute>\r\n"
                             "<object type=\"PROJECTS\" id=\"z113\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">Intact</attribute>\r\n"
                             "<attribute name=\"projgenre\" type=\"string\">Drama</attribute>\r\n"
                             "</object>\r\n</database>\r\n";
    // Object 112 ends where the next object's start line begins, not at the </object> of 113, so
    // its text never holds "Intact".
    const std::string broken = GetScreenplayObject(text, "112");
    EXPECT_EQ(broken.find("Intact"), std::string::npos);

    TPlotvane_Data record;
    record.sName = "kept";
    std::string problem;
    // A failed parse sets bFailed, leaves fields that were already set untouched, and writes a
    // message holding "could not load".
    EXPECT_FALSE(ParseScreenplayObject(broken, "112", record, &problem));
    EXPECT_TRUE(record.bFailed);
    EXPECT_EQ(record.sName, "kept");
    EXPECT_NE(problem.find("could not load"), std::string::npos);

    // The same record is reused, so this shows that a later successful parse clears bFailed.
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(text, "113"), "113", record));
    EXPECT_FALSE(record.bFailed);
    EXPECT_EQ(record.sName, "Intact");
    // An ID with no object gives an empty string.
    EXPECT_EQ(GetScreenplayObject(text, "114"), "");
}

TEST_F(StoryDbObjectsTest, ParsingKeepsTheCallersFileFieldsAndDropsIdeas)
{
    TPlotvane_Data stored;
    stored.sID = "112";
    stored.sName = "Stored";
    stored.sFeedback = "never stored";
    stored.sIdeas = "never stored";
    const std::string text = SavedAndLoaded(WithObject(BuildScreenplayObject(stored)));
    // sFeedback and sIdeas are never written into the object.
    EXPECT_EQ(text.find("never stored"), std::string::npos);

    TPlotvane_Data record;
    record.sFileName = "/a.plotvane";
    record.sFeedback = "callers feedback";
    record.sIdeas = "callers ideas";
    record.sDeleteOld = "/old.plotvane";
    record.bDirty = true;
    // The id is passed with its z prefix, yet sID still comes out as "112".
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(text, "112"), "z112", record));
    EXPECT_EQ(record.sName, "Stored");
    EXPECT_EQ(record.sID, "112");
    // The file name, feedback, delete-old path and dirty flag are kept from the caller, while
    // sIdeas is cleared.
    EXPECT_EQ(record.sFileName, "/a.plotvane");
    EXPECT_EQ(record.sFeedback, "callers feedback");
    EXPECT_EQ(record.sIdeas, "");
    EXPECT_EQ(record.sDeleteOld, "/old.plotvane");
    EXPECT_TRUE(record.bDirty);
}

} // namespace
} // namespace pv
