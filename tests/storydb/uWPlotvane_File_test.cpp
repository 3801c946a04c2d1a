/*
 * Exercises the story database file layer against real files. StoreScreenplay, StoreIdea, the
 * Remove calls and SaveStoryDatabase each take the folder and the current text, write the result,
 * and return a StoryDbResult with success, saved text, id and error. LoadStoryDatabase reads the
 * file back. Each test gets a fresh temporary folder plus a fixed clock and date format, and
 * chains calls by passing each savedText to the next store. The tests cover ids, object order,
 * backups, damaged and hand-edited input, encodings, the save record, the order of disk steps, and
 * a writer killed mid-save.
 */
#include "storydb/uWPlotvane_File.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class StoryDatabaseFileTest : public ::testing::Test
{
protected:
    // Armed write failures outlive a test, so they are reset even when an assertion ends the test
    // early.
    void TearDown() override { platform::ResetWriteFailures(); }

    const fs::path &Folder() const { return m_folder.Path(); }
    fs::path Database() const { return StoryDatabasePath(Folder()); }

    // A database on disk with the template's idea, as a first run leaves it.
    std::string SavedTemplate()
    {
        // The template holds one sample idea with id 111, so objects stored after this first save
        // start at 112.
        const StoryDbResult saved = SaveStoryDatabase(Folder(), NewStoryDatabase());
        EXPECT_TRUE(saved) << saved.error;
        return saved.savedText;
    }

    // The main character repeats the name, so a test can find the object's value in the file by
    // the text "Who <name> is".
    static TPlotvane_Data Screenplay(const std::string &id, const std::string &name)
    {
        TPlotvane_Data record;
        record.sID = id;
        record.sName = name;
        record.sMainCharacter = "Who " + name + " is";
        return record;
    }

    // Whether the parse succeeded is not checked; only the name read is returned.
    static std::string NameOf(const std::string &text, const std::string &id)
    {
        TPlotvane_Data record;
        ParseScreenplayObject(GetScreenplayObject(text, id), id, record);
        return record.sName;
    }

    // Reads generations 0 to kBackupCount-1 in order, so two calls compare the whole backup
    // series.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> contents;
        for (int generation = 0; generation < kBackupCount; ++generation)
            contents.push_back(test::ReadWholeFile(StoryBackupPath(Folder(), generation)));
        return contents;
    }

private:
    // Declared before the folder, so the clock and date format are set before the folder exists
    // and reset only after it is removed.
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
};

// The text as saved is what the file reads back as, wherever its ampersands
// stand; a save that fails leaves the next one to go as usual.
TEST_F(StoryDatabaseFileTest, TheTextAsSavedIsWhatTheFileReadsBackAs)
{
    const std::string text = SavedTemplate();
    TPlotvane_Data record = Screenplay("", "Tom & Jerry");
    record.sMainCharacter = "&first \"quoted\" <b> \\u2600 &amp; last&";

    // The first store is made to fail; the second, with the same input, must then succeed.
    platform::FailNextWrites(1);
    ASSERT_FALSE(StoreScreenplay(Folder(), text, record));
    const StoryDbResult stored = StoreScreenplay(Folder(), text, record);
    ASSERT_TRUE(stored) << stored.error;
    // savedText must equal the file as decoded, even with ampersands at both ends of a value and
    // text that looks like an entity.
    EXPECT_EQ(stored.savedText, StoryTextFromFileBytes(test::ReadWholeFile(Database())));
    TPlotvane_Data readBack;
    ParseScreenplayObject(GetScreenplayObject(stored.savedText, stored.id), stored.id, readBack);
    EXPECT_EQ(readBack.sName, record.sName);
    EXPECT_EQ(readBack.sMainCharacter, record.sMainCharacter);
}

TEST_F(StoryDatabaseFileTest, StoringANewScreenplayGivesItTheNextIdAfterTheSampleIdea)
{
    const std::string text = SavedTemplate();
    const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("", "First"));
    ASSERT_TRUE(stored) << stored.error;
    // The sample idea has 111, so the first new object gets 112 and the next free id becomes 113.
    EXPECT_EQ(stored.id, "112");

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.text, stored.savedText);
    EXPECT_EQ(ListIdeaIDs(loaded.text), "111,");
    EXPECT_EQ(ListScreenplayIDs(loaded.text), "112,");
    EXPECT_NE(test::ReadWholeFile(Database()).find("    <nextObjectID>113</nextObjectID>"),
              std::string::npos);
    // No .saving temporary is left once the store completes.
    EXPECT_FALSE(fs::exists(platform::SavingPathFor(Database())));
}

TEST_F(StoryDatabaseFileTest, EveryFieldSurvivesAStoreAndARemoveLeavesNoTrace)
{
    const std::string text = SavedTemplate();
    TPlotvane_Data original = test::EveryFieldFilled();
    // The id is cleared so the store assigns one. SameStoryRecord ignores sID, so the id is
    // checked on its own below.
    original.sID.clear();
    const StoryDbResult stored = StoreScreenplay(Folder(), text, original);
    ASSERT_TRUE(stored) << stored.error;

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    TPlotvane_Data read;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(loaded.text, stored.id), stored.id, read));
    EXPECT_TRUE(SameStoryRecord(read, original));
    EXPECT_EQ(read.sID, stored.id);

    const StoryDbResult removed = RemoveScreenplay(Folder(), loaded.text, read);
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_EQ(ListScreenplayIDs(LoadStoryDatabase(Folder()).text), "");
    // A remove rotates backups as a store does. Backup 1 therefore holds the template as first
    // saved, and removing the only screenplay brings the file back to exactly those bytes.
    EXPECT_EQ(test::ReadWholeFile(Database()), test::ReadWholeFile(StoryBackupPath(Folder(), 1)));
}

TEST_F(StoryDatabaseFileTest, StoringAgainMovesTheScreenplayToTheEndAndKeepsItsId)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "First")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "Second")).savedText;
    ASSERT_EQ(ListScreenplayIDs(text), "112,113,");

    // Storing under an existing id replaces the object and moves it to the end, so the order
    // becomes 113,112.
    const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("112", "First, edited"));
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.id, "112");
    EXPECT_EQ(ListScreenplayIDs(stored.savedText), "113,112,");
    EXPECT_EQ(NameOf(stored.savedText, "112"), "First, edited");
    EXPECT_EQ(NameOf(stored.savedText, "113"), "Second");
}

TEST_F(StoryDatabaseFileTest, ANewObjectGetsAFreeIdThatNoObjectHadBefore)
{
    std::string text = SavedTemplate();
    struct Case
    {
        std::string wanted;
        std::string used;
    };
    // Ids below the next free one, or not numbers, could meet an object's id.
    const Case cases[] = {{"", "112"}, {"50", "113"}, {"abc", "114"}, {"500", "500"}, {"0600", "600"}};
    // Trace: "", "50" and "abc" get the next free ids 112, 113 and 114. "500" is above the next
    // free id and is used as given. "0600" is taken as its number, 600.
    for (const Case &c : cases) {
        const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay(c.wanted, "New"));
        ASSERT_TRUE(stored) << stored.error;
        EXPECT_EQ(stored.id, c.used) << c.wanted;
        text = stored.savedText;
    }
    EXPECT_EQ(ListScreenplayIDs(text), "112,113,114,500,600,");
}

TEST_F(StoryDatabaseFileTest, IdeasAreStoredAndRemovedLikeScreenplays)
{
    std::string text = SavedTemplate();
    TPlotvane_Idea idea;
    idea.sType = "Dialogue";
    idea.sNotes = "\"You again?\"";
    idea.sDate = "07/04/2026";
    // The idea gets 112 after the sample idea. Removing 111 leaves the next free id at 113, so a
    // removed id is not handed out again.
    const StoryDbResult stored = StoreIdea(Folder(), text, idea);
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(ListIdeaIDs(stored.savedText), "111,112,");

    idea.sID = "111";
    const StoryDbResult removed = RemoveIdea(Folder(), stored.savedText, idea);
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_EQ(ListIdeaIDs(removed.savedText), "112,");
    EXPECT_EQ(NextObjectID(removed.savedText), "113");
}

TEST_F(StoryDatabaseFileTest, RemovingAnUnknownScreenplayChangesNoFile)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "Kept")).savedText;
    const std::string before = test::ReadWholeFile(Database());
    const std::vector<std::string> backupsBefore = Backups();

    // An id with no object is an error, not a silent success, and neither the database nor any
    // backup changes.
    const StoryDbResult removed = RemoveScreenplay(Folder(), text, Screenplay("999", "Nobody"));
    EXPECT_FALSE(removed);
    EXPECT_FALSE(removed.error.empty());
    EXPECT_EQ(test::ReadWholeFile(Database()), before);
    EXPECT_EQ(Backups(), backupsBefore);
}

TEST_F(StoryDatabaseFileTest, BackupsHoldTheSixPreviousVersionsNewestFirst)
{
    std::string text = SavedTemplate();
    std::vector<std::string> versions{test::ReadWholeFile(Database())};
    // Eight stores on top of the first save give nine versions. For generation 0 the index is 9 -
    // 2 = 7, the version right before the current file; older versions drop off after
    // kBackupCount.
    for (int i = 1; i <= 8; ++i) {
        text = StoreScreenplay(Folder(), text, Screenplay("112", "Version " + std::to_string(i))).savedText;
        versions.push_back(test::ReadWholeFile(Database()));
    }
    const std::vector<std::string> backups = Backups();
    for (int generation = 0; generation < kBackupCount; ++generation)
        EXPECT_EQ(backups[generation], versions[versions.size() - 2 - generation])
            << "backup " << generation;
}

TEST_F(StoryDatabaseFileTest, ADatabaseKeptAsALinkGetsBackupsOfItsOwn)
{
    const fs::path elsewhere = Folder() / "synced" / "Plotvane.xml";
    fs::create_directories(elsewhere.parent_path());
    // The real file is saved in a subfolder, and the database name in the test folder is then made
    // a symbolic link to it.
    const StoryDbResult first = SaveStoryDatabase(elsewhere.parent_path(), NewStoryDatabase());
    ASSERT_TRUE(first);
    fs::create_symlink(elsewhere, Database());
    const std::string before = test::ReadWholeFile(Database());

    // Through the link, the write lands in the target and the link itself survives; backup 0 is a
    // regular file holding the old contents.
    ASSERT_TRUE(StoreScreenplay(Folder(), first.savedText, Screenplay("", "Through the link")));
    EXPECT_TRUE(fs::is_symlink(Database()));
    EXPECT_NE(test::ReadWholeFile(elsewhere), before);
    EXPECT_FALSE(fs::is_symlink(StoryBackupPath(Folder(), 0)));
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(Folder(), 0)), before);
}

TEST_F(StoryDatabaseFileTest, SavingWithoutRotationLeavesTheBackupsAlone)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "One")).savedText;
    fs::remove(StoryBackupPath(Folder(), 0)); // a gap in the series stays a gap
    const std::vector<std::string> before = Backups();

    // With BackupPolicy::Keep, no backup is rotated or written.
    ASSERT_TRUE(StoreScreenplay(Folder(), text, Screenplay("", "Two"), BackupPolicy::Keep));
    EXPECT_EQ(Backups(), before);

    // A plain save rotates again: backup 0 is filled, and the gap is not shifted into generation
    // 1.
    ASSERT_TRUE(SaveStoryDatabase(Folder(), text));
    EXPECT_FALSE(fs::exists(StoryBackupPath(Folder(), 1)));
    EXPECT_FALSE(test::ReadWholeFile(StoryBackupPath(Folder(), 0)).empty());
}

TEST_F(StoryDatabaseFileTest, AFailedWriteSaysWhyAndChangesNothing)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "Safe")).savedText;
    const std::string before = test::ReadWholeFile(Database());
    const std::vector<std::string> backupsBefore = Backups();

    // The injected message must reach the caller's error. The chosen id is still reported, though
    // nothing was written.
    platform::FailNextWrites(1, "No space left on device");
    const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("112", "Lost?"));
    EXPECT_FALSE(stored);
    EXPECT_NE(stored.error.find("No space left on device"), std::string::npos) << stored.error;
    EXPECT_EQ(stored.id, "112");
    EXPECT_EQ(test::ReadWholeFile(Database()), before);
    EXPECT_EQ(Backups(), backupsBefore);
    EXPECT_FALSE(fs::exists(platform::SavingPathFor(Database())));
}

TEST_F(StoryDatabaseFileTest, ADamagedTextIsNeverSaved)
{
    SavedTemplate();
    const std::string before = test::ReadWholeFile(Database());
    // Empty text, text of blank lines only, and an object start with no end all count as damage,
    // and saving any of them is refused with an error.
    for (const std::string &damaged : {std::string(), std::string("\r\n  \r\n"),
                                      std::string("<database>\r\n<object type=\"JUNK\" id=\"z1\">")}) {
        EXPECT_TRUE(StoryDatabaseDamage(damaged));
        const StoryDbResult saved = SaveStoryDatabase(Folder(), damaged);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(saved.error.empty());
        EXPECT_EQ(test::ReadWholeFile(Database()), before);
    }
    // The template itself is undamaged, so the damage check does not simply say yes to everything.
    EXPECT_FALSE(StoryDatabaseDamage(NewStoryDatabase()));
}

// A file that was cut off: the next store keeps every line it still had.
TEST_F(StoryDatabaseFileTest, ATruncatedDatabaseLosesNothingOnTheNextStore)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "Complete")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "Cut off")).savedText;
    const std::string disk = test::ReadWholeFile(Database());
    // Cuts the file at the first occurrence of that attribute text after z113, leaving the second
    // screenplay unclosed.
    const std::string truncated = disk.substr(0, disk.find("ansmaincharacter", disk.find("z113")));
    test::WriteWholeFile(Database(), truncated);

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    ASSERT_TRUE(loaded);
    // The truncated file still loads but is reported as damaged, and the store must still accept
    // it.
    EXPECT_TRUE(StoryDatabaseDamage(loaded.text));
    const StoryDbResult stored = StoreScreenplay(Folder(), loaded.text, Screenplay("", "New"));
    ASSERT_TRUE(stored) << stored.error;

    EXPECT_FALSE(StoryDatabaseDamage(stored.savedText));
    // The cut-off object keeps id 113, so the new screenplay gets 114, and the saved result is
    // undamaged again.
    EXPECT_EQ(ListScreenplayIDs(stored.savedText), "112,113,114,");
    EXPECT_EQ(NameOf(stored.savedText, "112"), "Complete");
    EXPECT_EQ(NameOf(stored.savedText, "114"), "New");
    const std::string saved = test::ReadWholeFile(Database());
    // Every remaining line of the cut file must appear somewhere in the new save, except the next
    // id line, which the store rewrites.
    for (std::string_view line : SplitLines(truncated)) {
        if (StartsWith(TrimView(line), "<nextObjectID>"))
            continue;
        EXPECT_NE(saved.find(std::string(TrimView(line))), std::string::npos) << line;
    }
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(Folder(), 0)), truncated);
}

TEST_F(StoryDatabaseFileTest, AnUnclosedObjectNeitherSpreadsNorIsCutOut)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "Unclosed")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "Neighbour")).savedText;
    // Deletes the closing tag of object 112, so it runs on into its neighbour.
    const std::size_t unclosedEnd = text.find("</object>", text.find("z112"));
    text.erase(unclosedEnd, std::string("</object>").size());

    // Neither replacing nor removing 112 is done, since its end cannot be found; the neighbour can
    // still be stored, and the unclosed text remains.
    const StoryDbResult replaced = StoreScreenplay(Folder(), text, Screenplay("112", "Replaced"));
    EXPECT_FALSE(replaced);
    const StoryDbResult removed = RemoveScreenplay(Folder(), text, Screenplay("112", ""));
    EXPECT_FALSE(removed);

    const StoryDbResult neighbour = StoreScreenplay(Folder(), text, Screenplay("113", "Neighbour 2"));
    ASSERT_TRUE(neighbour) << neighbour.error;
    EXPECT_EQ(ListScreenplayIDs(neighbour.savedText), "112,113,");
    EXPECT_EQ(NameOf(neighbour.savedText, "113"), "Neighbour 2");
    EXPECT_NE(neighbour.savedText.find("Unclosed"), std::string::npos);
}

TEST_F(StoryDatabaseFileTest, HandWrittenStartLinesAreFoundAndReplaced)
{
    // Object start lines with a tab indent, with attributes in the other order, and with
    // upper-case tags and attributes must all be recognised.
    const std::string text = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<database>\r\n"
                             "\t<object id=\"z5\" type=\"projects\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">Old</attribute>\r\n"
                             "</object>\r\n"
                             "<OBJECT TYPE=\"JUNK\" ID=\"zABC\">\r\n</OBJECT>\r\n</database>\r\n";
    // Stored under id 5, the screenplay replaces the hand-written one, so the list still holds
    // only 5.
    const StoryDbResult screenplay = StoreScreenplay(Folder(), text, Screenplay("5", "New"));
    ASSERT_TRUE(screenplay) << screenplay.error;
    EXPECT_EQ(ListScreenplayIDs(screenplay.savedText), "5,");
    EXPECT_EQ(NameOf(screenplay.savedText, "5"), "New");

    TPlotvane_Idea idea;
    idea.sID = "ABC";
    idea.sType = "Book";
    const StoryDbResult stored = StoreIdea(Folder(), screenplay.savedText, idea);
    ASSERT_TRUE(stored) << stored.error;
    // The JUNK object is the idea ABC, and storing under that id replaces it rather than adding a
    // second one.
    EXPECT_EQ(ListIdeaIDs(stored.savedText), "ABC,");
}

TEST_F(StoryDatabaseFileTest, FilesInOtherEncodingsAreRead)
{
    // The same text must load identically with or without a UTF-8 byte order mark, and the mark is
    // not kept.
    const std::string disk = RelayoutStoryDatabase(NewStoryDatabase());
    test::WriteWholeFile(Database(), disk);
    const std::string withoutMark = LoadStoryDatabase(Folder()).text;
    test::WriteWholeFile(Database(), "\xEF\xBB\xBF" + disk);
    EXPECT_EQ(LoadStoryDatabase(Folder()).text, withoutMark);
    EXPECT_EQ(withoutMark.substr(0, 5), "<?xml");

    // A file whose bytes are not UTF-8 is read as an 8-bit encoding and converted, as the expected
    // name shows.
    test::WriteWholeFile(Database(), "<database>\r\n<object type=\"PROJECTS\" id=\"z112\">\r\n"
                                 "<attribute name=\"projname\" type=\"string\">Caf\xE9 \x93quoted\x94</attribute>\r\n"
                                 "</object>\r\n</database>");
    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(NameOf(loaded.text, "112"), "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D");
}

TEST_F(StoryDatabaseFileTest, AMissingDatabaseIsReportedNotInvented)
{
    // A missing file is an error that names the database file; no empty database is made up in its
    // place.
    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find(kStoryDatabaseFileName), std::string::npos) << loaded.error;
}

TEST_F(StoryDatabaseFileTest, ScreenplaysAreFoundByNameInAnyLetterCase)
{
    std::string text = SavedTemplate();
    text = StoreScreenplay(Folder(), text, Screenplay("", "My Movie")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "CAF\xC3\x89")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "Die Stra\xC3\x9F" "e")).savedText;
    // Matching ignores letter case, including letters beyond ASCII and a letter that folds to two,
    // but a name spelt with other letters does not match. An empty name matches nothing.
    EXPECT_EQ(FindScreenplayByName(text, "my movie"), "112");
    EXPECT_EQ(FindScreenplayByName(text, "caf\xC3\xA9"), "113");
    EXPECT_EQ(FindScreenplayByName(text, "DIE STRASSE"), "114");
    EXPECT_EQ(FindScreenplayByName(text, "Cafe"), "");
    EXPECT_EQ(FindScreenplayByName(text, ""), "");
}

// A database that is UTF-8 but for a byte or two (a hand edit in an 8-bit
// editor, a cut-off copy): its UTF-8 text survives the next store unchanged.
TEST_F(StoryDatabaseFileTest, AStrayByteInAUtf8FileCorruptsNoOtherLetter)
{
    std::string text = SavedTemplate();
    TPlotvane_Data record = Screenplay("", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    record.sNotes = "na\xC3\xAFve";
    text = StoreScreenplay(Folder(), text, record).savedText;
    std::string disk = test::ReadWholeFile(Database());
    disk.replace(disk.find("na\xC3\xAFve"), 6, "na\xEFve"); // the "ï" typed in Windows-1252
    test::WriteWholeFile(Database(), disk);

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    ASSERT_TRUE(loaded) << loaded.error;
    // Loading reports how many bytes were not UTF-8 and in which file, and converts only that
    // byte, leaving the UTF-8 letters around it unchanged.
    EXPECT_NE(loaded.warning.find("1 byte "), std::string::npos) << loaded.warning;
    EXPECT_NE(loaded.warning.find(Database().string()), std::string::npos) << loaded.warning;
    TPlotvane_Data read;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(loaded.text, "112"), "112", read));
    EXPECT_EQ(read.sName, record.sName);
    EXPECT_EQ(read.sNotes, "na\xC3\xAFve");

    read.sMainCharacter = "Edited";
    // After the next store, the file is valid UTF-8 again and loads with no warning.
    ASSERT_TRUE(StoreScreenplay(Folder(), loaded.text, read));
    const std::string saved = test::ReadWholeFile(Database());
    EXPECT_TRUE(platform::IsValidUtf8(saved));
    EXPECT_NE(saved.find("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos);
    EXPECT_NE(saved.find("na\xC3\xAFve"), std::string::npos);
    EXPECT_TRUE(LoadStoryDatabase(Folder()).warning.empty());
}

// Each "&" of an entry once made the layout search to the end of its line:
// a long entry full of them could not be saved in any reasonable time.
TEST_F(StoryDatabaseFileTest, ALongEntryFullOfAmpersandsIsSavedAndReadBack)
{
    std::string prose;
    // Builds about eight million bytes, each piece holding two ampersands plus markup and quote
    // characters.
    while (prose.size() < 8'000'000)
        prose += "Tom & Jerry <run> \"fast\" & far; ";
    prose += "The end.";
    TPlotvane_Data record = Screenplay("", "Long");
    record.sOverview = prose;
    const StoryDbResult stored = StoreScreenplay(Folder(), SavedTemplate(), record);
    ASSERT_TRUE(stored) << stored.error;

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    EXPECT_EQ(loaded.text, stored.savedText);
    TPlotvane_Data read;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(loaded.text, stored.id), stored.id, read));
    EXPECT_EQ(read.sOverview.size(), prose.size());
    // Comparing with == instead of EXPECT_EQ keeps gtest from printing megabytes of text on
    // failure.
    EXPECT_TRUE(read.sOverview == prose);
}

// An id read with an entity in it ("z&amp;7", say, from a hand edit) is written
// back escaped, so the object still parses and stays in the list.
TEST_F(StoryDatabaseFileTest, IdsHoldingEntitiesSurviveAStore)
{
    // Each id holds one of the XML entities; the store must reuse its decoded form and write it
    // back so that it still parses.
    for (const std::string id : {"A&amp;B", "&quot;7", "x&lt;y&gt;", "q&apos;s"}) {
        SCOPED_TRACE(id);
        const std::string text = "<database>\r\n<object type=\"PROJECTS\" id=\"z" + id + "\">\r\n"
                                 "<attribute name=\"projname\" type=\"string\">Old</attribute>\r\n"
                                 "</object>\r\n</database>\r\n";
        // ListScreenplayIDs puts a comma after each id, and substr drops that comma.
        const std::string decoded = ListScreenplayIDs(text).substr(0, ListScreenplayIDs(text).size() - 1);
        const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay(decoded, "New"));
        ASSERT_TRUE(stored) << stored.error;
        EXPECT_EQ(stored.id, decoded);

        const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
        EXPECT_EQ(loaded.text, stored.savedText);
        EXPECT_EQ(ListScreenplayIDs(loaded.text), decoded + ",");
        TPlotvane_Data read;
        EXPECT_TRUE(ParseScreenplayObject(GetScreenplayObject(loaded.text, decoded), decoded, read));
        EXPECT_EQ(read.sName, "New");
    }
}

// A character XML cannot hold never reaches a stored object: the screenplay or
// idea is stored without it, the store says how many went, and it reads back.
TEST_F(StoryDatabaseFileTest, CharactersXmlCannotHoldAreLeftOutAndTheObjectReadsBack)
{
    // NUL, two control characters, U+FFFE, U+FFFF and a lone surrogate's three bytes.
    const std::string unstorable = std::string("\0\x01\x1F", 3) + "\xEF\xBF\xBE\xEF\xBF\xBF\xED\xA0\x80";
    TPlotvane_Data record = Screenplay("", "Pasted" + unstorable);
    // The tab stays, since only characters XML cannot hold are removed.
    record.aActI[3] = "before" + unstorable + "\tafter";
    const StoryDbResult stored = StoreScreenplay(Folder(), SavedTemplate(), record);
    ASSERT_TRUE(stored) << stored.error;
    // The comment above lists five characters plus three surrogate bytes, eight per value; the
    // main character counts because it repeats the name.
    EXPECT_EQ(stored.droppedCharacters, 24u) << "eight each in the name, the main character and the fourth plot point";

    TPlotvane_Idea idea;
    idea.sType = "Clip";
    idea.sNotes = "a" + unstorable + "b";
    const StoryDbResult storedIdea = StoreIdea(Folder(), stored.savedText, idea);
    ASSERT_TRUE(storedIdea) << storedIdea.error;
    // An idea reports its own count: one value, eight.
    EXPECT_EQ(storedIdea.droppedCharacters, 8u);

    const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
    TPlotvane_Data read;
    ASSERT_TRUE(ParseScreenplayObject(GetScreenplayObject(loaded.text, stored.id), stored.id, read));
    EXPECT_EQ(read.sName, "Pasted");
    EXPECT_EQ(read.aActI[3], "before\tafter");
    TPlotvane_Idea readIdea;
    ASSERT_TRUE(ParseIdeaObject(GetIdeaObject(loaded.text, storedIdea.id), storedIdea.id, readIdea));
    EXPECT_EQ(readIdea.sNotes, "ab");
}

// An older build stored a NUL the writer pasted as it was, and the object did
// not read. In the file as the program saved it last such an object reads,
// without the NUL. A NUL in a file changed since, or one that ran objects
// together, is damage: that object is not read.
TEST_F(StoryDatabaseFileTest, ANulAnOlderBuildStoredReadsOnlyInTheFileAsSaved)
{
    std::string text = StoreScreenplay(Folder(), SavedTemplate(), Screenplay("", "First")).savedText;
    text = StoreScreenplay(Folder(), text, Screenplay("", "Second")).savedText;
    const std::string saved = test::ReadWholeFile(Database());
    // Writes the bytes together with a save record of them, so the file looks just as the program
    // last saved it.
    const auto asOlderBuildSavedIt = [&](const std::string &bytes) {
        test::WriteWholeFile(Database(), bytes);
        test::WriteWholeFile(SaveRecordPath(Folder()), SaveRecordText(bytes));
    };
    const auto readable = [&](const std::string &id) {
        TPlotvane_Data read;
        return ParseScreenplayObject(GetScreenplayObject(LoadStoryDatabase(Folder()).text, id), id, read)
                   ? std::optional<std::string>(read.sMainCharacter)
                   : std::nullopt;
    };
    std::string typed = saved;
    // Puts NUL bytes inside the first main character; the replaced text and the new one are 12 and
    // 14 bytes long.
    typed.replace(typed.find("Who First is"), 12, std::string("Who \0First\0 is", 14));

    asOlderBuildSavedIt(typed);
    // With a matching save record, the NULs are dropped on reading, and both screenplays read.
    EXPECT_EQ(readable("112"), "Who First is");
    EXPECT_EQ(readable("113"), "Who Second is");

    // A record of the clean bytes no longer matches the file, so the NUL counts as damage and 112
    // does not read.
    test::WriteWholeFile(SaveRecordPath(Folder()), SaveRecordText(saved));
    EXPECT_EQ(readable("112"), std::nullopt) << "a file changed since its last save";

    // A zeroed block from the first screenplay's last value into the second's first.
    std::string zeroed = saved;
    // The zeroed run starts inside the first screenplay's main character and goes past the named
    // attribute of the second one, wiping the tags that separate the two objects.
    const std::size_t from = zeroed.find("Who First is") + 4;
    const std::size_t to = zeroed.find("\"warrioryes9\"", from) + 20;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(from), zeroed.begin() + static_cast<std::ptrdiff_t>(to), '\0');
    asOlderBuildSavedIt(zeroed);
    EXPECT_EQ(readable("112"), std::nullopt) << "objects run together";
}

// A NUL byte cannot stand in the file's text: an object whose id holds one (a
// hand edit) does not read, and a store under that id keeps it as it is and
// gives the stored screenplay or idea an id of its own, so that it reads back.
TEST_F(StoryDatabaseFileTest, AnIdHoldingANulByteIsNeverWrittenBack)
{
    for (const bool idea : {false, true}) {
        SCOPED_TRACE(idea ? "an idea" : "a screenplay");
        const std::string kind = idea ? "JUNK" : "PROJECTS";
        // The id holds a NUL between 1 and 2; the same text is tried once as an idea and once as a
        // screenplay.
        const std::string text = "<database>\r\n<object type=\"" + kind + "\" id=\"z1" + std::string(1, '\0') + "2\">\r\n"
                                 "<attribute name=\"projname\" type=\"string\">Old</attribute>\r\n"
                                 "</object>\r\n</database>\r\n";
        const std::string ids = idea ? ListIdeaIDs(text) : ListScreenplayIDs(text);
        const std::string id = ids.substr(0, ids.size() - 1);
        ASSERT_EQ(id, std::string("1\0" "2", 3));

        TPlotvane_Idea newIdea;
        newIdea.sID = id;
        newIdea.sNotes = "New";
        const StoryDbResult stored = idea ? StoreIdea(Folder(), text, newIdea)
                                          : StoreScreenplay(Folder(), text, Screenplay(id, "New"));
        ASSERT_TRUE(stored) << stored.error;
        // The stored object gets an id without a NUL, while the hand-edited object stays, found
        // under its NUL id with its old name.
        EXPECT_EQ(stored.id.find('\0'), std::string::npos);
        EXPECT_EQ(LoadStoryDatabase(Folder()).text, stored.savedText);
        const StoryDbIndex after = IndexStoryDatabase(stored.savedText);
        const ObjectSpan *kept = FindObject(after, idea ? kIdeaKind : kScreenplayKind, id);
        ASSERT_NE(kept, nullptr) << "the hand-edited object is gone";
        EXPECT_EQ(GetAttributeValue(ObjectText(stored.savedText, *kept), "projname"), "Old");
        if (idea) {
            TPlotvane_Idea read;
            EXPECT_TRUE(ParseIdeaObject(GetIdeaObject(stored.savedText, stored.id), stored.id, read));
            EXPECT_EQ(read.sNotes, "New");
        } else {
            TPlotvane_Data read;
            EXPECT_TRUE(ParseScreenplayObject(GetScreenplayObject(stored.savedText, stored.id), stored.id, read));
            EXPECT_EQ(read.sName, "New");
        }
    }
}

// Two objects with one id (files merged by hand): the id names the last, when
// reading and when storing, so an edit is what the next read gives.
TEST_F(StoryDatabaseFileTest, OfTwoObjectsWithOneIdTheLastIsReadAndStored)
{
    const std::string text = "<database>\r\n"
                             "<object type=\"PROJECTS\" id=\"z112\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">First copy</attribute>\r\n"
                             "</object>\r\n"
                             "<object type=\"PROJECTS\" id=\"z112\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">Second copy</attribute>\r\n"
                             "</object>\r\n</database>\r\n";
    EXPECT_EQ(NameOf(text, "112"), "Second copy");
    // Two objects share id 112. Reading takes the later one, and SharedObjectIds reports the id
    // once.
    const std::vector<SharedObjectId> shared = SharedObjectIds(IndexStoryDatabase(text));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].id, "112");

    // The store replaces the second copy and keeps the first; removing then leaves the first copy
    // under 112.
    const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("112", "Edited"));
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(NameOf(stored.savedText, "112"), "Edited");
    EXPECT_NE(stored.savedText.find("First copy"), std::string::npos);
    EXPECT_EQ(stored.savedText.find("Second copy"), std::string::npos);

    const StoryDbResult removed = RemoveScreenplay(Folder(), stored.savedText, Screenplay("112", ""));
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_EQ(NameOf(removed.savedText, "112"), "First copy");
}

// What a store hands back is what reading the file gives, whatever the first line held.
TEST_F(StoryDatabaseFileTest, TheSavedTextIsWhatTheFileReadsBackAs)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The first lines tried are a byte order mark alone, one padded with blanks, and two marks
    // before the declaration; in each case the file saved starts without the mark.
    for (const std::string &first : {bom, " " + bom + " ", bom + bom + "<?xml version=\"1.0\"?>"}) {
        const std::string text = first + "\r\n<database>\r\n</database>\r\n";
        const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("", "One"));
        ASSERT_TRUE(stored) << stored.error;
        EXPECT_EQ(LoadStoryDatabase(Folder()).text, stored.savedText);
        EXPECT_FALSE(StartsWith(test::ReadWholeFile(Database()), bom));
    }
}

// The steps of a store are ordered on disk: the new text is complete, and the
// record that vouches for it is on disk, before any name changes; every backup
// rename is on disk before the next, and the previous database is in ".bak" on
// disk before the new one takes its name.
TEST_F(StoryDatabaseFileTest, AStoreFlushesEachRenameBeforeTheNext)
{
    std::string text = SavedTemplate();
    // Enough stores to fill every backup generation, so the observed store rotates all of them.
    for (int i = 0; i < kBackupCount; ++i)
        text = StoreScreenplay(Folder(), text, Screenplay("112", "Save " + std::to_string(i))).savedText;

    struct Recorder final : platform::FileStepObserver
    {
        std::vector<std::string> steps;
        void Observe(const platform::FileStepRecord &record) override
        {
            // The step is used as an index, so kNames must follow the order of FileStep's values.
            static constexpr const char *kNames[] = {"write", "sync", "rename", "link", "remove", "sync folder"};
            std::string step = kNames[static_cast<int>(record.step)];
            if (record.step != platform::FileStep::SyncFolder)
                step += " " + record.path.filename().string();
            if (!record.target.empty())
                step += " -> " + record.target.filename().string();
            steps.push_back(step);
        }
    } recorder;
    // The observer is set only around the store under test, so earlier saves are not recorded.
    platform::SetFileStepObserverForTesting(&recorder);
    const StoryDbResult stored = StoreScreenplay(Folder(), text, Screenplay("112", "Last"));
    platform::SetFileStepObserverForTesting(nullptr);
    ASSERT_TRUE(stored) << stored.error;

    // Expected order: first the new text, then the commit record, are written and synced, and the
    // record takes its name. Then, from oldest to newest, each backup is linked to a .saving name
    // and renamed over the next generation, each followed by a folder sync. Only then does the new
    // text replace Plotvane.xml.
    const std::vector<std::string> expected = {
        "write Plotvane.xml.saving",           "sync Plotvane.xml.saving",
        "write Plotvane.xml.commit.saving",    "sync Plotvane.xml.commit.saving",
        "rename Plotvane.xml.commit.saving -> Plotvane.xml.commit", "sync folder",
        "link Plotvane.ba4 -> Plotvane.ba5.saving", "rename Plotvane.ba5.saving -> Plotvane.ba5", "sync folder",
        "link Plotvane.ba3 -> Plotvane.ba4.saving", "rename Plotvane.ba4.saving -> Plotvane.ba4", "sync folder",
        "link Plotvane.ba2 -> Plotvane.ba3.saving", "rename Plotvane.ba3.saving -> Plotvane.ba3", "sync folder",
        "link Plotvane.ba1 -> Plotvane.ba2.saving", "rename Plotvane.ba2.saving -> Plotvane.ba2", "sync folder",
        "link Plotvane.bak -> Plotvane.ba1.saving", "rename Plotvane.ba1.saving -> Plotvane.ba1", "sync folder",
        "link Plotvane.xml -> Plotvane.bak.saving", "rename Plotvane.bak.saving -> Plotvane.bak", "sync folder",
        "rename Plotvane.xml.saving -> Plotvane.xml", "sync folder",
    };
    EXPECT_EQ(recorder.steps, expected);
}

// Every save leaves a record beside the database that vouches for its bytes,
// and for no others: not one byte changed, added or cut, nor a record cut short.
TEST_F(StoryDatabaseFileTest, TheSaveRecordVouchesForTheSavedBytesAlone)
{
    ASSERT_TRUE(StoreScreenplay(Folder(), SavedTemplate(), Screenplay("", "Recorded")));
    const std::string bytes = test::ReadWholeFile(Database());
    const std::string record = test::ReadWholeFile(SaveRecordPath(Folder()));
    EXPECT_TRUE(SaveRecordMatches(record, bytes));
    EXPECT_EQ(record, SaveRecordText(bytes));

    std::string changed = bytes;
    // Flipping one bit, zeroing a run, adding or cutting a byte, and emptying the bytes must each
    // fail the match.
    changed[changed.size() / 2] ^= 1;
    std::string zeroed = bytes;
    std::fill(zeroed.begin() + 100, zeroed.begin() + 200, '\0');
    for (const std::string &other : {changed, zeroed, bytes + " ", bytes.substr(0, bytes.size() - 1), std::string()})
        EXPECT_FALSE(SaveRecordMatches(record, other)) << other.size();
    // A record cut by one byte, cut to 30 bytes, or emptied must also fail.
    for (const std::string &cut : {record.substr(0, record.size() - 1), record.substr(0, 30), std::string()})
        EXPECT_FALSE(SaveRecordMatches(cut, bytes)) << cut.size();
}

// A database written a piece at a time gets the record of its whole bytes.
TEST_F(StoryDatabaseFileTest, ADatabaseWrittenInPiecesIsRecordedWhole)
{
    SavedTemplate();
    const std::string bytes = test::ReadWholeFile(Database()) + std::string(1000, '.');
    std::vector<std::string_view> pieces;
    // Splits the bytes into 100-byte views, and the 1000 extra dots make sure there are many of
    // them. The source returns an empty view to signal the end.
    for (std::size_t at = 0; at < bytes.size(); at += 100)
        pieces.push_back(std::string_view(bytes).substr(at, 100));
    std::size_t next = 0;
    const platform::WriteResult written = WriteStoryDatabaseFile(
        Folder(), [&] { return next < pieces.size() ? pieces[next++] : std::string_view(); },
        BackupPolicy::Keep);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(test::ReadWholeFile(Database()), bytes);
    // The record must cover all pieces joined together, not only the last piece.
    EXPECT_EQ(test::ReadWholeFile(SaveRecordPath(Folder())), SaveRecordText(bytes));
}

// The database is replaced in one step: whenever the writer dies, the file that
// is left loads and holds either the screenplay as it was or as it was being saved.
TEST_F(StoryDatabaseFileTest, AWriterKilledAtAnyMomentLeavesAWholeDatabase)
{
    ASSERT_TRUE(StoreScreenplay(Folder(), SavedTemplate(), Screenplay("", "Version 0")));
    // A fixed seed keeps the kill timings the same from run to run.
    std::mt19937 random(20261214);
    int lastVersion = 0;
    for (int round = 0; round < 50; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child stores new versions without end and reports each finished one through the
        // pipe, until it is killed.
        if (child == 0) {
            close(pipeEnds[0]);
            std::string text = LoadStoryDatabase(Folder()).text;
            for (int version = lastVersion + 1;; ++version) {
                text = StoreScreenplay(Folder(), text, Screenplay("112", "Version " + std::to_string(version)))
                           .savedText;
                if (write(pipeEnds[1], &version, sizeof version) != sizeof version)
                    _exit(1);
            }
        }
        close(pipeEnds[1]);
        int reported = 0;
        // The parent waits for 0 to 3 confirmed stores, then kills the child after up to 3 ms, so
        // the kill can land anywhere inside a store.
        const int storesBeforeKill = static_cast<int>(random() % 4);
        for (int i = 0; i < storesBeforeKill; ++i)
            ASSERT_EQ(read(pipeEnds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // Drains versions the child reported before it died, so reported ends as the last
        // confirmed one.
        while (read(pipeEnds[0], &reported, sizeof reported) == sizeof reported) {
        }
        close(pipeEnds[0]);
        // When no store was confirmed this round, the version seen last round stays the baseline.
        const int confirmed = std::max(lastVersion, reported);

        const LoadedStoryDatabase loaded = LoadStoryDatabase(Folder());
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_FALSE(StoryDatabaseDamage(loaded.text)) << "round " << round;
        ASSERT_EQ(ListScreenplayIDs(loaded.text), "112,") << "round " << round;
        const std::string name = NameOf(loaded.text, "112");
        // The file must hold the last confirmed version, or the one being saved when the kill
        // came.
        EXPECT_TRUE(name == "Version " + std::to_string(confirmed)
                    || name == "Version " + std::to_string(confirmed + 1))
            << "round " << round << ": " << name << " after version " << confirmed;
        // substr(8) skips "Version " to reach the number, which is where the next round's child
        // continues from.
        lastVersion = std::stoi(name.substr(8));
    }
}

} // namespace
} // namespace pv
