/*
 * Tests how legacy story files are converted into the single story database, and how opening that
 * database recovers from lost, damaged, unfinished or unreadable files. The fixture gives each
 * test an empty temporary folder and a fixed US user and day, so the timestamped names kept aside
 * can be predicted. It can write a legacy story file with a given name and read a screenplay's
 * name back out of database text. StoryDatabaseRestoreTest adds builders for database text laid
 * out as a save writes it, and for a folder with two saves of one screenplay. Each test either
 * opens a folder and checks the text, the messages and the files left on disk, or, for the failure
 * cases, checks that every file stays untouched.
 */
#include "storydb/StoryConversion.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/Quoted.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class StoryConversionTest : public ::testing::Test
{
protected:
    // FailNextWrites sets a count of failures that persists between tests. Resetting it here keeps
    // a failure one test does not use up from breaking writes in the next test.
    void TearDown() override { platform::ResetWriteFailures(); }

    const fs::path &Folder() const { return m_folder.Path(); }

    // Writes a legacy story file with only a name, genre and start date set. Parent folders are
    // created so that paths such as "Samples/x.plotvane" work. EXPECT is used because ASSERT
    // cannot appear in a function that returns a value.
    fs::path StoryFile(const fs::path &path, const std::string &name)
    {
        TPlotvane_Data record;
        record.sName = name;
        record.sGenre = "Drama";
        record.sStartDate = "03/15/2010";
        const fs::path file = Folder() / path;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(WriteStoryFile(file, record, false));
        return file;
    }

    // Reads back the name of the screenplay object with the given id from database text. The tests
    // use it to tell which story received which number.
    static std::string NameOf(const std::string &text, const std::string &id)
    {
        TPlotvane_Data record;
        ParseScreenplayObject(GetScreenplayObject(text, id), id, record);
        return record.sName;
    }

    bool Exists(const fs::path &relative) const { return fs::exists(Folder() / relative); }

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
};

// Two top-level stories take ids 112 and 113 in reverse order of their file names. Since b comes
// before a, "Beta" gets 112.
TEST_F(StoryConversionTest, StoryFilesAreStoredLastNameFirstAndArchived)
{
    StoryFile("a.plotvane", "Alpha");
    StoryFile("b.plotvane", "Beta");
    test::WriteWholeFile(Folder() / "notes.txt", "not a screenplay");
    StoryFile("Samples/sample.plotvane", "Sample");

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.messages.empty());
    // The sample in Samples/ is not taken in, because the folder already holds stories of its own.
    EXPECT_EQ(ListScreenplayIDs(opened.text), "112,113,");
    EXPECT_EQ(NameOf(opened.text, "112"), "Beta");
    EXPECT_EQ(NameOf(opened.text, "113"), "Alpha");
    // The converted text must already be on disk, so that a plain load returns exactly what the
    // open returned.
    EXPECT_EQ(LoadStoryDatabase(Folder()).text, opened.text);
    // After two screenplays at 112 and 113, the next free object id is 114.
    EXPECT_NE(test::ReadWholeFile(StoryDatabasePath(Folder())).find("<nextObjectID>114</nextObjectID>"),
              std::string::npos);

    EXPECT_FALSE(Exists("a.plotvane"));
    EXPECT_FALSE(Exists("b.plotvane"));
    EXPECT_TRUE(Exists("Archive/a.plotvane"));
    EXPECT_TRUE(Exists("Archive/b.plotvane"));
    EXPECT_TRUE(Exists("notes.txt"));
    EXPECT_TRUE(Exists("Samples/sample.plotvane"));
    // A first conversion must leave no backup of any generation.
    for (int generation = 0; generation < kBackupCount; ++generation)
        EXPECT_FALSE(fs::exists(StoryBackupPath(Folder(), generation)));
}

TEST_F(StoryConversionTest, ALoneStoryFileIsConvertedAndOddNamesAreSortedOut)
{
    // The mixed-case extension must still count as a story file.
    StoryFile("story.PlotVane", "Lone");
    // A folder and a ".plotvane.bak" file must both be passed over and left where they are.
    fs::create_directories(Folder() / "folder.plotvane");
    test::WriteWholeFile(Folder() / "a.plotvane.bak", "a backup, not a screenplay");

    const StoryDatabaseOpening opened = ConvertStoryFiles(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(ListScreenplayIDs(opened.text), "112,");
    EXPECT_EQ(NameOf(opened.text, "112"), "Lone");
    EXPECT_TRUE(Exists("Archive/story.PlotVane"));
    EXPECT_TRUE(Exists("folder.plotvane"));
    EXPECT_TRUE(Exists("a.plotvane.bak"));
}

TEST_F(StoryConversionTest, UnreadableFilesStayAndTheSamplesComeIn)
{
    // An unclosed plist cannot be read, so it stays in place and is named in the single message.
    test::WriteWholeFile(Folder() / "broken.plotvane", "<plist><dict>");
    StoryFile("Samples/one.plotvane", "Sample One");
    StoryFile("Samples/two.plotvane", "Sample Two");

    const StoryDatabaseOpening opened = ConvertStoryFiles(Folder());
    ASSERT_TRUE(opened) << opened.error;
    // With no readable story at the top level, both samples come in. Reverse name order gives
    // "Sample Two" the id 112. The samples are left in Samples/ rather than archived.
    EXPECT_EQ(ListScreenplayIDs(opened.text), "112,113,");
    EXPECT_EQ(NameOf(opened.text, "112"), "Sample Two");
    EXPECT_TRUE(Exists("broken.plotvane"));
    EXPECT_TRUE(Exists("Samples/one.plotvane"));
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.messages[0].find("broken.plotvane"), std::string::npos);
}

TEST_F(StoryConversionTest, AnArchivedFileOfTheSameNameIsKept)
{
    StoryFile("a.plotvane", "New");
    // An older file already sits at the archive name. The new file must go to the next free
    // numbered name, "a (1).plotvane", and the older file keeps its bytes.
    test::WriteWholeFile(Folder() / "Archive/a.plotvane", "the older one");

    ASSERT_TRUE(ConvertStoryFiles(Folder()));
    EXPECT_EQ(test::ReadWholeFile(Folder() / "Archive/a.plotvane"), "the older one");
    EXPECT_TRUE(Exists("Archive/a (1).plotvane"));
    EXPECT_FALSE(Exists("a.plotvane"));
}

TEST_F(StoryConversionTest, AFileWhoseScreenplayWasNotSavedStaysWhereItIs)
{
    StoryFile("a.plotvane", "Unsaved");
    // Fails the next write, which is the store of the converted screenplay. Conversion still
    // succeeds with the template, whose only object is idea 111. The story file is neither
    // archived nor removed, and one message reports the failure.
    platform::FailNextWrites(1);

    const StoryDatabaseOpening opened = ConvertStoryFiles(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(ListScreenplayIDs(opened.text), "");
    EXPECT_EQ(ListIdeaIDs(opened.text), "111,");
    EXPECT_TRUE(Exists("a.plotvane"));
    EXPECT_FALSE(Exists("Archive/a.plotvane"));
    ASSERT_EQ(opened.messages.size(), 1u);
}

TEST_F(StoryConversionTest, AnEmptyFolderGetsTheTemplateDatabase)
{
    // A folder with nothing in it gets the template database, and the file is written at once.
    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(ListScreenplayIDs(opened.text), "");
    EXPECT_EQ(ListIdeaIDs(opened.text), "111,");
    EXPECT_TRUE(fs::exists(StoryDatabasePath(Folder())));
}

class StoryDatabaseRestoreTest : public StoryConversionTest
{
protected:
    // Counts the top-level entries in the folder, so a test can check that opening created no
    // file.
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()));
    }

    // A database file as a save writes it, of one screenplay, id 112, named
    // `name`, with as many lines of notes.
    static std::string DatabaseFile(const std::string &name, int noteLines = 0)
    {
        TPlotvane_Data record;
        record.sID = "112";
        record.sName = name;
        for (int line = 0; line < noteLines; ++line)
            record.sNotes += "\r\nLine " + std::to_string(line) + " of the notes of " + name;
        std::string text = NewStoryDatabase();
        text.insert(text.rfind("</database>"), BuildScreenplayObject(record));
        return RelayoutStoryDatabase(text);
    }

    // A database with two saves behind it: ".bak" holds "Older", the database "Newer".
    void SaveTwoVersions()
    {
        // The first save writes the template database and starts the backup series. The first
        // store, which has no id, receives 112. The second store carries sID "112", so it replaces
        // that screenplay instead of adding a new one.
        std::string text = SaveStoryDatabase(Folder(), NewStoryDatabase()).savedText;
        TPlotvane_Data record;
        record.sName = "Older";
        text = StoreScreenplay(Folder(), text, record).savedText;
        record.sID = "112";
        record.sName = "Newer";
        StoreScreenplay(Folder(), text, record);
    }
};

TEST_F(StoryDatabaseRestoreTest, ASoundDatabaseOpensAsItIs)
{
    SaveTwoVersions();
    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_EQ(NameOf(opened.text, "112"), "Newer");
}

TEST_F(StoryDatabaseRestoreTest, AMissingDatabaseComesBackFromItsNewestBackup)
{
    SaveTwoVersions();
    // A story file left beside a database that is being restored must not be converted by the same
    // open.
    StoryFile("stray.plotvane", "Not converted");
    fs::remove(StoryDatabasePath(Folder()));

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    // With the database gone, the newest backup, which holds "Older", is restored. The single
    // message says the database was missing.
    EXPECT_EQ(NameOf(opened.text, "112"), "Older");
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.messages[0].find("missing"), std::string::npos);
    // The restored text is written back under the database's name.
    EXPECT_EQ(LoadStoryDatabase(Folder()).text, opened.text);
    EXPECT_TRUE(Exists("stray.plotvane"));
}

TEST_F(StoryDatabaseRestoreTest, ADamagedDatabaseIsKeptAsideAndTheNewestSoundBackupRestored)
{
    SaveTwoVersions();
    const std::string damaged = "<?xml version=\"1.0\"?>\r\n<database>\r\n<object type=\"PROJECTS\"";
    test::WriteWholeFile(StoryDatabasePath(Folder()), damaged);
    // Emptying backup 0 forces the restore past it to the next sound backup. That backup is the
    // first save, the bare template, which is why the result has idea 111 and no screenplay.
    test::WriteWholeFile(StoryBackupPath(Folder(), 0), ""); // the newest backup is empty too

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_NE(opened.text.find("</database>"), std::string::npos);
    EXPECT_EQ(ListIdeaIDs(opened.text), "111,");
    EXPECT_EQ(ListScreenplayIDs(opened.text), "");
    ASSERT_EQ(opened.messages.size(), 1u);
    // The damaged database is renamed aside under a "damaged" name stamped with the fixture's
    // fixed time. The message names that file, and its bytes are kept unchanged.
    EXPECT_NE(opened.messages[0].find("Plotvane.damaged-20260615-102030"), std::string::npos)
        << opened.messages[0];
    EXPECT_EQ(test::ReadWholeFile(Folder() / "Plotvane.damaged-20260615-102030"), damaged);
}

TEST_F(StoryDatabaseRestoreTest, ADamagedDatabaseWithoutASoundBackupIsLeftAlone)
{
    // The "z112" id and the missing object close make this text damaged. There is no backup at
    // all, so the open fails. The error names the database, the file is left as it was, and the
    // story file is not converted.
    const std::string damaged = "<database>\r\n<object type=\"PROJECTS\" id=\"z112\">";
    test::WriteWholeFile(StoryDatabasePath(Folder()), damaged);
    StoryFile("a.plotvane", "Not converted over a damaged database");

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find("Plotvane.xml"), std::string::npos) << opened.error;
    EXPECT_EQ(test::ReadWholeFile(StoryDatabasePath(Folder())), damaged);
    EXPECT_TRUE(Exists("a.plotvane"));
}

// Folders as a power cut during a store may leave them: the new database
// complete in ".saving", its save record on disk, but not yet under its name;
// renames of the backup series lost; or nothing whole left at all.
TEST_F(StoryDatabaseRestoreTest, AfterAPowerCutTheNewestWholeDatabaseComesBack)
{
    const auto database = [](const std::string &name) { return DatabaseFile(name); };
    const std::string damaged = "<?xml version=\"1.0\"?>\r\n<database>\r\n<object type=\"PROJ";
    struct Case
    {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files; // name, content
        std::string restored;                                     // the name read back, or "" for none
        std::string from;                                         // the file named in the message
    };
    // The save record is made from the "Newest" bytes. In the third case the cut-short ".saving"
    // does not match it, so the newest backup is used instead. Because ba1 is missing, that backup
    // is ba2.
    const std::string record = SaveRecordText(database("Newest"));
    const Case cases[] = {
        {"the new text in .saving beside older backups",
         {{"Plotvane.xml.saving", database("Newest")}, {"Plotvane.xml.commit", record},
          {"Plotvane.ba1", database("Older")}, {"Plotvane.ba5", database("Oldest")}},
         "Newest", "Plotvane.xml.saving"},
        {".saving alone", {{"Plotvane.xml.saving", database("Newest")}, {"Plotvane.xml.commit", record}},
         "Newest", "Plotvane.xml.saving"},
        {"a .saving cut short beside backups with a hole",
         {{"Plotvane.xml.saving", damaged}, {"Plotvane.xml.commit", record}, {"Plotvane.ba2", database("Older")},
          {"Plotvane.ba3", database("Oldest")}},
         "Older", "Plotvane.ba2"},
        {"a whole .saving without its record, as older versions left one",
         {{"Plotvane.xml.saving", database("Newest")}},
         "", ""},
        {"nothing whole",
         {{"Plotvane.xml.saving", damaged}, {"Plotvane.bak", ""},
          {"Plotvane.damaged-20260101-101010", damaged}},
         "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so the files of one case never reach the next.
        test::TempFolder folder;
        for (const auto &[name, content] : c.files)
            test::WriteWholeFile(folder.Path() / name, content);
        const fs::path samples = folder.Path() / "Samples";
        // A sample goes into every folder. A successful open must take it in (checked at the end
        // of the loop), while a failed open must leave the folder without a database.
        fs::create_directories(samples);
        TPlotvane_Data sample;
        sample.sName = "A sample";
        ASSERT_TRUE(WriteStoryFile(samples / "sample.plotvane", sample, false));

        const StoryDatabaseOpening opened = OpenStoryDatabase(folder.Path());
        if (c.restored.empty()) {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(fs::exists(StoryDatabasePath(folder.Path())));
            // When nothing is restored, the error names each file present, even the empty ".bak",
            // and each file keeps its bytes.
            for (const auto &[name, content] : c.files) {
                EXPECT_NE(opened.error.find(name), std::string::npos) << opened.error;
                EXPECT_EQ(test::ReadWholeFile(folder.Path() / name), content) << name;
            }
            continue;
        }
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(NameOf(opened.text, "112"), c.restored);
        ASSERT_EQ(opened.messages.size(), 1u);
        // The single message names the file the database was restored from.
        EXPECT_NE(opened.messages[0].find(c.from), std::string::npos) << opened.messages[0];
        EXPECT_EQ(LoadStoryDatabase(folder.Path()).text, opened.text);
        EXPECT_EQ(ListScreenplayIDs(opened.text), "112,") << "the samples were not taken in";
    }
}

// A ".saving" that no record of a save vouches for may be a leftover of a save
// long ago, or a file a power cut tore (a block of zeros, a part cut out): the
// newest sound backup is restored in its place, and the ".saving" is kept
// aside, untouched, under a name the writer is told.
TEST_F(StoryDatabaseRestoreTest, AnUnfinishedSaveThatCannotBeProvedWholeAndNewestIsNeverOpened)
{
    // Long enough that 64 KB can go from its middle.
    const auto database = [](const std::string &name) { return DatabaseFile(name, 6000); };
    const std::string newest = database("Newest");
    std::string zeroBlock = newest;
    // Zeros one 4096-byte block that starts at the middle of the text rounded down to a multiple
    // of 4096. For a 500000-byte text, 250000/4096 = 61 and 61*4096 = 249856, so bytes 249856 to
    // 253951 become zeros.
    zeroBlock.replace(zeroBlock.size() / 2 / 4096 * 4096, 4096, std::string(4096, '\0'));
    // Removes 65536 bytes starting at one third of the text, leaving the start and the tail.
    const std::string cutOut = newest.substr(0, newest.size() / 3) + newest.substr(newest.size() / 3 + 65536);
    const std::string damaged = "<?xml version=\"1.0\"?>\r\n<database>\r\n<object type=\"PROJ";
    const struct
    {
        const char *what;
        std::string saving;
        std::optional<std::string> database; // none: missing
    } cases[] = {
        {"an older save's text beside a damaged database", database("Oldest"), damaged},
        {"an older save's text, the database missing", database("Oldest"), std::nullopt},
        {"a block of zeros in the middle", zeroBlock, std::nullopt},
        {"64 KB cut out of the middle", cutOut, damaged},
    };
    // A size above 3*65536 guarantees the cut ends before the end of the text, so the cut-out case
    // above really removes a middle part.
    ASSERT_GT(newest.size(), 3u * 65536);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        // No save record is written in any case, so no ".saving" is vouched for, whether it holds
        // an older save or a torn copy of the newest.
        const fs::path saving = platform::SavingPathFor(StoryDatabasePath(folder.Path()));
        test::WriteWholeFile(saving, c.saving);
        test::WriteWholeFile(StoryBackupPath(folder.Path(), 0), database("Newer"));
        test::WriteWholeFile(StoryBackupPath(folder.Path(), 1), database("Older"));
        if (c.database)
            test::WriteWholeFile(StoryDatabasePath(folder.Path()), *c.database);

        const StoryDatabaseOpening opened = OpenStoryDatabase(folder.Path());
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(NameOf(opened.text, "112"), "Newer");
        // The ".saving" no longer exists under its name. Its exact bytes reappear under the
        // "unfinished" name checked next.
        EXPECT_FALSE(fs::exists(saving));
        const fs::path keptAs = folder.Path() / "Plotvane.unfinished-20260615-102030";
        EXPECT_EQ(test::ReadWholeFile(keptAs), c.saving);
        // An empty string stands in for a missing message, so the checks below fail with a report
        // instead of indexing past the end of the vector.
        const std::string told = opened.messages.empty() ? std::string() : opened.messages[0];
        // The message must name the ".saving" file, the path it was kept under, and the backup
        // that was restored.
        EXPECT_NE(told.find(saving.filename().string()), std::string::npos) << told;
        EXPECT_NE(told.find(keptAs.string()), std::string::npos) << told;
        EXPECT_NE(told.find(StoryBackupPath(folder.Path(), 0).string()), std::string::npos) << told;
    }
}

// A ".saving" that is not a file a save wrote (a link planted there, even to a
// backup its record would vouch for) never takes the database's name: it is
// kept aside, and the newest backup's bytes are restored in a file of their own.
TEST_F(StoryDatabaseRestoreTest, ALinkInPlaceOfAnUnfinishedSaveIsNeverPutInPlace)
{
    const fs::path saving = platform::SavingPathFor(StoryDatabasePath(Folder()));
    const fs::path backup = StoryBackupPath(Folder(), 0);
    test::WriteWholeFile(backup, DatabaseFile("Newer"));
    // The save record matches the backup's bytes exactly, so only the fact that ".saving" is a
    // link can cause its refusal.
    test::WriteWholeFile(SaveRecordPath(Folder()), SaveRecordText(DatabaseFile("Newer")));
    fs::create_symlink(backup.filename(), saving);

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(NameOf(opened.text, "112"), "Newer");
    EXPECT_FALSE(fs::is_symlink(StoryDatabasePath(Folder())));
    // The database must be a separate copy of the backup, not a link to it and not the same file.
    EXPECT_FALSE(fs::equivalent(StoryDatabasePath(Folder()), backup));
    // symlink_status is used so that a link left behind counts as existing even if its target is
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(saving)));
    // The planted link is kept aside as a link, and the backup it pointed to keeps its bytes.
    EXPECT_TRUE(fs::is_symlink(Folder() / "Plotvane.unfinished-20260615-102030"));
    EXPECT_EQ(test::ReadWholeFile(backup), DatabaseFile("Newer"));
}

// A file kept aside under a numbered name (its first name was taken) is as
// much a file of an earlier database as the first one.
TEST_F(StoryDatabaseRestoreTest, FilesKeptAsideUnderNumberedNamesAreEarlierDatabaseFiles)
{
    const struct
    {
        const char *name;
        bool earlier;
    } cases[] = {
        {"Plotvane.damaged-20260101-101010", true},
        {"Plotvane (1).damaged-20260101-101010", true},
        {"Plotvane (12).unfinished-20260101-101010", true},
        {"Plotvane (draft).damaged-20260101-101010", false},
        {"Plotvane ().damaged-20260101-101010", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        // The content looks like a database cut short, but only the name decides the case.
        test::WriteWholeFile(folder.Path() / c.name, "<database>\r\n<object");

        const StoryDatabaseOpening opened = OpenStoryDatabase(folder.Path());
        // A file from an earlier database makes the open refuse to create a new one. Without such
        // a file the open succeeds and writes the template. Either way the file is left untouched.
        EXPECT_EQ(opened.ok, !c.earlier) << opened.error;
        EXPECT_EQ(fs::exists(StoryDatabasePath(folder.Path())), !c.earlier);
        if (c.earlier)
            EXPECT_NE(opened.error.find(c.name), std::string::npos) << opened.error;
        EXPECT_EQ(test::ReadWholeFile(folder.Path() / c.name), "<database>\r\n<object");
    }
}

// However many files an earlier database left, the refusal fits the screen:
// what to do and where first, then how many files, then ten names at most.
TEST_F(StoryDatabaseRestoreTest, TheRefusalOfANewDatabaseNamesTenFilesAtMost)
{
    for (int number = 0; number < 30; ++number)
        test::WriteWholeFile(Folder() / ("Plotvane (" + std::to_string(number + 1) + ").damaged-20260101-101010"), "x");

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_FALSE(opened);
    const std::string &error = opened.error;
    const std::size_t advice = error.find("Move the files");
    const std::size_t folder = error.find(Quoted(Folder()));
    const std::size_t count = error.find("30 files");
    // The first listed name marks where the list starts. The advice, the quoted folder and the
    // count must all come before it.
    const std::size_t firstName = error.find(".damaged-");
    ASSERT_NE(advice, std::string::npos) << error;
    ASSERT_NE(folder, std::string::npos) << error;
    ASSERT_NE(count, std::string::npos) << error;
    EXPECT_LT(advice, firstName);
    EXPECT_LT(folder, firstName);
    EXPECT_LT(count, firstName);
    std::size_t named = 0;
    // Counts every listed name: ten are shown, and the other 30 - 10 = 20 are given only as a
    // number.
    for (std::size_t at = error.find(".damaged-"); at != std::string::npos; at = error.find(".damaged-", at + 1))
        ++named;
    EXPECT_EQ(named, 10u) << error;
    EXPECT_NE(error.find("20 more"), std::string::npos) << error;
    EXPECT_LT(error.size(), 1000u);
    EXPECT_FALSE(fs::exists(StoryDatabasePath(Folder())));
}

// A database that is there but cannot be read (a folder in its place, a link
// to a drive that is not mounted) is not damaged: it is reported with the
// system's reason, and no backup is restored over it, nothing renamed.
TEST_F(StoryDatabaseRestoreTest, ADatabaseThatCannotBeReadIsReportedAndLeftAlone)
{
    SaveTwoVersions();
    const fs::path database = StoryDatabasePath(Folder());
    // Left by a save long ago: whole, but older than every backup.
    test::WriteWholeFile(platform::SavingPathFor(database), RelayoutStoryDatabase(NewStoryDatabase()));
    const struct
    {
        const char *what;
        std::function<void()> make;
        const char *reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(database); }, "Is a directory"},
        {"a link to a drive that is not mounted",
         [&] { fs::create_symlink("/media/not-mounted/My Plotvane/Plotvane.xml", database); },
         "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case put at the database path before this case makes its own
        // obstacle.
        fs::remove_all(database);
        c.make();
        const auto listing = [&] {
            std::set<std::string> names;
            for (const fs::directory_entry &entry : fs::directory_iterator(Folder()))
                names.insert(entry.path().filename().string());
            return names;
        };
        // The listing of names before and after shows that nothing was added, renamed or removed,
        // and the backup bytes show nothing was written over.
        const std::set<std::string> before = listing();
        const std::string backup = test::ReadWholeFile(StoryBackupPath(Folder(), 0));

        const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find(database.string()), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(Folder(), 0)), backup);
    }
}

// A save that was cut off before its commit leaves ".saving" beside a sound
// database: the database as last confirmed is what opens.
TEST_F(StoryDatabaseRestoreTest, AnUnfinishedSaveBesideASoundDatabaseIsIgnored)
{
    SaveTwoVersions();
    // A whole ".saving" beside a sound database is ignored without any message. The database opens
    // with the last stored name.
    test::WriteWholeFile(platform::SavingPathFor(StoryDatabasePath(Folder())),
                         RelayoutStoryDatabase(NewStoryDatabase()));
    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_EQ(NameOf(opened.text, "112"), "Newer");
}

// A fault of the disk or a hand edit makes part of the database unreadable: at
// open each part is named, the file is said to differ from its last save, and
// the newest backup in which the parts read is offered, and put in place when
// chosen. Opening changes nothing; the copy kept before a store is the
// document's, and is kept once for the same bytes.
TEST_F(StoryDatabaseRestoreTest, WhatCannotBeReadIsNamedAndTheNewestBackupHoldingItOffered)
{
    // Three stores give screenplays 112, 113 and 114. Backup 0 holds the state before the third
    // store, so it lacks "Three".
    std::string text = SaveStoryDatabase(Folder(), NewStoryDatabase()).savedText;
    for (const char *name : {"One", "Two", "Three"}) {
        TPlotvane_Data record;
        record.sName = name;
        record.sMainCharacter = std::string("Who ") + name + " follows";
        text = StoreScreenplay(Folder(), text, record).savedText;
    }
    const std::string saved = test::ReadWholeFile(StoryDatabasePath(Folder()));
    const struct
    {
        const char *what;
        std::function<std::string(std::string)> damage;
        std::vector<std::string> named;
        std::optional<fs::path> backup; // ".bak" lacks the third screenplay
    } cases[] = {
        {"a zeroed block",
         [](std::string bytes) {
             // From the first screenplay's last values into the second's.
             const std::size_t from = bytes.find("Who One follows");
             // The damage ends at the second screenplay's name attribute, so only screenplay 112
             // loses lines.
             const std::size_t to = bytes.find("<attribute name=\"projname\"", from);
             std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
                       '\0');
             return bytes;
         },
         {"the screenplay \"One\" (number 112, lines "},
         StoryBackupPath(Folder(), 0)},
        {"a nest of elements left open",
         [](std::string bytes) { return ReplaceAll(bytes, "Who Three follows", "<b><i>Who Three follows"); },
         {"the screenplay \"Three\" (number 114, lines "},
         std::nullopt},
        {"lines of no object",
         [](std::string bytes) {
             // Removing the opening line of object z113 leaves its attribute lines belonging to no
             // object. Backup 0 still holds everything and is offered.
             return ReplaceAll(bytes, "    <object type=\"PROJECTS\" id=\"z113\">\r\n", "");
         },
         {", which belong to no screenplay or idea"},
         StoryBackupPath(Folder(), 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages the same saved bytes, so damage from one case never builds on another.
        test::WriteWholeFile(StoryDatabasePath(Folder()), c.damage(saved));
        const std::size_t files = FilesInFolder();
        const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
        // Opening a damaged database neither restores nor keeps anything aside, so the file count
        // is unchanged.
        EXPECT_EQ(FilesInFolder(), files);
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_EQ(opened.unreadable.size(), c.named.size());
        for (std::size_t at = 0; at < c.named.size(); ++at)
            EXPECT_NE(DescribeUnreadablePart(opened.unreadable[at]).find(c.named[at]), std::string::npos)
                << DescribeUnreadablePart(opened.unreadable[at]);
        EXPECT_NE(opened.unreadableReport.find("differs from the one Plotvane last saved"), std::string::npos)
            << opened.unreadableReport;
        EXPECT_EQ(opened.backupHoldingUnreadable, c.backup);
    }

    std::string error;
    // The copy is taken from the database as the last case left it. Asking a second time for the
    // same bytes returns the same path instead of making a second copy.
    const std::optional<fs::path> copy = KeepDamagedDatabaseCopy(Folder(), error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(test::ReadWholeFile(*copy), test::ReadWholeFile(StoryDatabasePath(Folder())));
    EXPECT_EQ(KeepDamagedDatabaseCopy(Folder(), error), copy) << "the same bytes are kept once";

    const std::string damaged = test::ReadWholeFile(StoryDatabasePath(Folder()));
    // Restoring backup 0 puts its screenplays 112 and 113 in place. The damaged database goes to
    // backup 0's name, so nothing is lost.
    const StoryDatabaseOpening restored = OpenStoryBackup(Folder(), StoryBackupPath(Folder(), 0));
    ASSERT_TRUE(restored) << restored.error;
    EXPECT_TRUE(restored.unreadable.empty());
    EXPECT_EQ(ListScreenplayIDs(restored.text), "112,113,");
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(Folder(), 0)), damaged) << "what it replaced is kept";
}

// What the writer is told once, when the database opens: bytes that were not
// UTF-8, and numbers that more than one screenplay or idea share.
TEST_F(StoryDatabaseRestoreTest, OdditiesOfTheFileAreToldWhenItOpens)
{
    // The text has a valid two-byte é followed by a lone byte that is not UTF-8. It also has two
    // objects with the id z112 and one object of an unknown type.
    const std::string text = "<database>\r\n"
                             "<object type=\"PROJECTS\" id=\"z112\">\r\n"
                             "<attribute name=\"projname\" type=\"string\">Caf\xC3\xA9 \xE9</attribute>\r\n"
                             "</object>\r\n<object type=\"PROJECTS\" id=\"z112\">\r\n</object>\r\n"
                             "<object type=\"JUNK\" id=\"z7\">\r\n</object>\r\n</database>";
    test::WriteWholeFile(StoryDatabasePath(Folder()), text);

    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    // Exactly two messages come back, one for the bytes and one for the shared number. The unknown
    // object type brings no message of its own.
    ASSERT_EQ(opened.messages.size(), 2u);
    EXPECT_NE(opened.messages[0].find("not UTF-8"), std::string::npos) << opened.messages[0];
    EXPECT_NE(opened.messages[1].find("(screenplay 112)"), std::string::npos) << opened.messages[1];
    // The lone byte comes back as a two-byte UTF-8 sequence, and the valid sequence before it is
    // unchanged.
    EXPECT_NE(opened.text.find("Caf\xC3\xA9 \xC3\xA9"), std::string::npos);
}

} // namespace
} // namespace pv
