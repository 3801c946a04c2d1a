/*
 * Checks that changing a HeldStoryDatabase in place gives exactly what the whole-text overloads
 * give when they lay out a copy of the text. The in-place calls take the held text and index, and
 * the whole-text calls take a copy. Each change is written into two temp folders, one per path.
 * The test then compares the files byte for byte, the returned text, the laidOut flag and the kept
 * index against a fresh index of the text. Other tests check that the string buffer is never
 * reallocated, that text edited by hand is laid out on its first store, and that a failed write
 * leaves text, index and file unchanged.
 */
#include "storydb/uWPlotvane_File.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// A held database changed in place must write what laying out its whole text
// writes: the same bytes on disk, the same text and index handed back.
class HeldStoryDatabaseTest : public ::testing::Test
{
protected:
    // Clears any failures queued by platform::FailNextWrites, so a test that stops early cannot
    // pass them on to the next test.
    void TearDown() override { platform::ResetWriteFailures(); }

    // Held is the folder the in-place path writes to and Whole is the folder the whole-text path
    // writes to, so the two results can be compared file against file.
    fs::path Held() const { return m_held.Path(); }
    fs::path Whole() const { return m_whole.Path(); }

    // The template as a first run leaves it, loaded from its file.
    HeldStoryDatabase LoadedTemplate()
    {
        // Saves a new database and reloads it, so the held text is what a load returns rather than
        // what NewStoryDatabase builds; the index is computed from that same loaded text.
        EXPECT_TRUE(SaveStoryDatabase(Held(), NewStoryDatabase()));
        HeldStoryDatabase held;
        held.text = LoadStoryDatabase(Held()).text;
        held.index = IndexStoryDatabase(held.text);
        return held;
    }

    // Fills the record with quotes, ampersands, angle brackets, CRLF, an already escaped entity, a
    // backslash sequence and non-ASCII bytes, so every store goes through the layout's escaping.
    static TPlotvane_Data Screenplay(const std::string &id, const std::string &name)
    {
        TPlotvane_Data record;
        record.sID = id;
        record.sName = name;
        record.sMainCharacter = "Who " + name + " is, & \"why\" <now>";
        record.sNotes = "line one\r\nline two &amp; \\u2600 caf\xC3\xA9";
        return record;
    }

    static void ExpectIndexOfText(const HeldStoryDatabase &held)
    {
        // A fresh index of the held text must match the kept index object by object: kind and id,
        // begin and end offsets, the closed flag, and the closing value. This catches an edit that
        // changed the text but left offsets stale.
        const StoryDbIndex index = IndexStoryDatabase(held.text);
        ASSERT_EQ(held.index.objects.size(), index.objects.size());
        for (std::size_t at = 0; at < index.objects.size(); ++at) {
            const ObjectSpan &kept = held.index.objects[at];
            const ObjectSpan &fresh = index.objects[at];
            // The object's position is streamed so that a failure names the object that differs.
            EXPECT_EQ(kept.kind + kept.id, fresh.kind + fresh.id) << at;
            EXPECT_EQ(kept.begin, fresh.begin) << at;
            EXPECT_EQ(kept.end, fresh.end) << at;
            EXPECT_EQ(kept.closed, fresh.closed) << at;
        }
        EXPECT_EQ(held.index.closing, index.closing);
    }

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_held;
    test::TempFolder m_whole;
};

// Prose of about `size` bytes with an "&" every few bytes, so that the pieces
// a large object is written in break at an "&" and beside one.
std::string ProseFullOfAmpersands(std::size_t size)
{
    std::string prose;
    // Word n adds n%7 ampersands, n%5+1 letters and a space; word 3, for example, adds "&&&wwww ".
    // The loop stops once size is reached, so the result is at most 11 bytes longer than size: a
    // word adds at most 6+5+1 bytes.
    for (std::size_t word = 0; prose.size() < size; ++word) {
        prose.append(word % 7, '&');
        prose.append(word % 5 + 1, 'w');
        prose += ' ';
    }
    return prose;
}

// One row of the table-driven test: a label for SCOPED_TRACE, the operation both paths run, and
// that operation's inputs.
struct Change
{
    const char *what;
    enum { Store, StoreIdea, Remove } road;
    // The rows labelled as new stores leave this empty, while changes and removals name an
    // existing object.
    std::string id;
    std::string name; // of a stored screenplay
    std::string entry; // its first plot point
};

TEST_F(HeldStoryDatabaseTest, EveryChangeWritesWhatLayingOutTheWholeTextWrites)
{
    // The rows run in order on one held database, so the ids that are changed or removed belong to
    // the template or to earlier rows. The long entry is 5<<19 = 2,621,440 bytes. The 99999 row
    // gives an id whose successor, 100000, has one more digit.
    const std::vector<Change> changes = {
        {"a first screenplay in the text as loaded, its objects checked", Change::Store, "", "First", ""},
        {"a second, in place", Change::Store, "", "Second", ""},
        {"a third", Change::Store, "", "Third", ""},
        {"an idea", Change::StoreIdea, "", "", ""},
        {"the first object changed", Change::Store, "111", "Template's idea as a screenplay", ""},
        {"the screenplay at the start changed", Change::Store, "112", "First again", ""},
        {"the screenplay in the middle changed", Change::Store, "113", "Second again", "&x&"},
        {"the screenplay at the end changed", Change::Store, "113", "Second at the end", ""},
        {"an entry of megabytes with an & at each piece's border", Change::Store, "114", "Long",
         ProseFullOfAmpersands(std::size_t{5} << 19)},
        {"a screenplay in front of the long one changed", Change::Store, "112", "In front", ""},
        {"an id that raises the next id by a digit", Change::Store, "99999", "High", ""},
        {"the screenplay at the start removed", Change::Remove, "113", "", ""},
        {"a screenplay in the middle removed", Change::Remove, "112", "", ""},
        {"the last screenplay removed", Change::Remove, "99999", "", ""},
    };
    HeldStoryDatabase held = LoadedTemplate();
    // Every change goes where the text stands: the road compared.
    held.text.reserve(std::size_t{8} << 20);
    // The 8 MiB reserve leaves room for the 2.5 MiB entry and the rest, so a change in data() on
    // any row means the in-place path made a new buffer.
    const char *memory = held.text.data();
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // A copy of the text and its own index taken before the change, so that the whole-text
        // overloads start from the same input the held database had.
        const std::string before = held.text;
        const StoryDbIndex beforeIndex = IndexStoryDatabase(before);
        StoryDbResult inPlace, whole;
        if (change.road == Change::Remove) {
            inPlace = RemoveScreenplay(Held(), held, change.id, BackupPolicy::Keep);
            // The whole-text removal takes the text, its index and a record that carries only the
            // id, while the in-place one needs just the id.
            whole = RemoveScreenplay(Whole(), before, beforeIndex, Screenplay(change.id, ""), BackupPolicy::Keep);
        } else if (change.road == Change::StoreIdea) {
            TPlotvane_Idea idea;
            idea.sID = change.id;
            idea.sNotes = "\"You again?\" &quot; & more";
            inPlace = StoreIdea(Held(), held, idea, BackupPolicy::Keep);
            // This whole-text StoreIdea overload is given the text without an index.
            whole = StoreIdea(Whole(), before, idea, BackupPolicy::Keep);
        } else {
            TPlotvane_Data record = Screenplay(change.id, change.name);
            record.aActI[0] = change.entry;
            inPlace = StoreScreenplay(Held(), held, record, BackupPolicy::Keep);
            whole = StoreScreenplay(Whole(), before, beforeIndex, record, BackupPolicy::Keep);
        }
        ASSERT_TRUE(inPlace) << inPlace.error;
        ASSERT_TRUE(whole) << whole.error;
        EXPECT_EQ(inPlace.id, whole.id);
        // The in-place path hands back no savedText: its result is held.text itself, which must
        // match the whole path's savedText.
        EXPECT_TRUE(inPlace.savedText.empty());
        const std::string written = test::ReadWholeFile(StoryDatabasePath(Held()));
        // Comparing with == inside EXPECT_TRUE keeps megabytes of text out of the failure message;
        // only the first 2000 written bytes are printed.
        EXPECT_TRUE(written == test::ReadWholeFile(StoryDatabasePath(Whole()))) << written.substr(0, 2000);
        EXPECT_TRUE(held.text == whole.savedText);
        // After every successful change the held database must be marked laid out.
        EXPECT_TRUE(held.laidOut);
        ExpectIndexOfText(held);
        EXPECT_EQ(held.text.data(), memory);
    }
}

// The objects put in go where the text stands: no second block of the
// database's size is made.
TEST_F(HeldStoryDatabaseTest, AStoreChangesTheTextWhereItStands)
{
    HeldStoryDatabase held = LoadedTemplate();
    held.text.reserve(std::size_t{1} << 20);
    // Three new screenplays, one change and one removal must all edit this same buffer, and the
    // final text must equal what a fresh load of the file returns.
    const char *const memory = held.text.data();
    for (const char *name : {"First", "Second", "Third"})
        ASSERT_TRUE(StoreScreenplay(Held(), held, Screenplay("", name)));
    ASSERT_TRUE(StoreScreenplay(Held(), held, Screenplay("112", "First again")));
    ASSERT_TRUE(RemoveScreenplay(Held(), held, "113"));
    EXPECT_EQ(held.text.data(), memory);
    EXPECT_EQ(held.text, LoadStoryDatabase(Held()).text);
}

// A text not known to be laid out, edited by another hand, writes what laying
// out the whole text writes on its first store.
TEST_F(HeldStoryDatabaseTest, ATextEditedByAnotherHandIsLaidOutOnItsFirstStore)
{
    // Two stores make saved a laid-out text with objects to edit by hand below.
    HeldStoryDatabase saved = LoadedTemplate();
    for (const char *name : {"First", "Second"})
        ASSERT_TRUE(StoreScreenplay(Held(), saved, Screenplay("", name)));
    struct Edit
    {
        const char *what;
        std::string from;
        std::string to;
    };
    // Each edit replaces every match of from in the laid-out text: indentation, trailing blanks,
    // an entity the layout writes differently, a comment line or an empty line between objects.
    const std::vector<Edit> edits = {
        {"attribute lines indented anew", "\r\n        <attribute", "\r\n      <attribute"},
        {"blanks after a line", "</attribute>\r\n", "</attribute>  \r\n"},
        {"a quote entity the layout turns", "Who First is", "Who &quot;First&quot; is"},
        {"a line between two objects", "</object>\r\n    <object", "</object>\r\n<!-- kept -->\r\n    <object"},
        {"an empty line between two objects", "</object>\r\n    <object", "</object>\r\n\r\n    <object"},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        // A new held database that no store has marked laid out, holding the hand-edited text and
        // its index.
        HeldStoryDatabase held;
        held.text = ReplaceAll(saved.text, edit.from, edit.to);
        // Fails the edit when its pattern did not occur, so every row really changes the text.
        ASSERT_NE(held.text, saved.text);
        held.index = IndexStoryDatabase(held.text);
        const std::string before = held.text;
        const TPlotvane_Data record = Screenplay("113", "Second again");
        ASSERT_TRUE(StoreScreenplay(Held(), held, record, BackupPolicy::Keep));
        // The whole-text overload is called with the edited text and no index.
        const StoryDbResult whole = StoreScreenplay(Whole(), before, record, BackupPolicy::Keep);
        ASSERT_TRUE(whole) << whole.error;
        EXPECT_TRUE(test::ReadWholeFile(StoryDatabasePath(Held())) == test::ReadWholeFile(StoryDatabasePath(Whole())));
        EXPECT_TRUE(held.text == whole.savedText);
    }
}

TEST_F(HeldStoryDatabaseTest, AFailedStoreInPlaceLeavesTheTextAndTheFileAsTheyWere)
{
    HeldStoryDatabase held = LoadedTemplate();
    ASSERT_TRUE(StoreScreenplay(Held(), held, Screenplay("", "First")));
    ASSERT_TRUE(StoreScreenplay(Held(), held, Screenplay("", "Second")));
    const std::string text = held.text;
    const std::string file = test::ReadWholeFile(StoryDatabasePath(Held()));

    // Both a store and a removal of the same screenplay are tried against a write that fails.
    for (const bool removal : {false, true}) {
        // Queues one failing write whose error message must come back in the result.
        platform::FailNextWrites(1, "No space left on device");
        const StoryDbResult failed = removal ? RemoveScreenplay(Held(), held, "112")
                                             : StoreScreenplay(Held(), held, Screenplay("112", "Changed"));
        EXPECT_FALSE(failed);
        EXPECT_NE(failed.error.find("No space left on device"), std::string::npos);
        // The text, the kept index and the file on disk must all be exactly as they were before
        // the attempt.
        EXPECT_EQ(held.text, text);
        ExpectIndexOfText(held);
        EXPECT_EQ(test::ReadWholeFile(StoryDatabasePath(Held())), file);
    }
    // With no failure queued the same store succeeds, and its text matches a reload of the file,
    // so the failed attempts left nothing that spoils later stores.
    ASSERT_TRUE(StoreScreenplay(Held(), held, Screenplay("112", "Changed")));
    EXPECT_EQ(held.text, LoadStoryDatabase(Held()).text);
}

} // namespace
} // namespace pv
