#include "app/document/ScreenplayDocument.h"

#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "tests/support/StoryFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The document on a story folder holding three screenplays, "One", "Two" and
// "Three", with ids 112 to 114.
class ScreenplayDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string text = SaveStoryDatabase(Folder(), NewStoryDatabase()).savedText;
        for (const char *name : {"One", "Two", "Three"}) {
            TPlotvane_Data record;
            record.sName = name;
            record.sMainCharacter = std::string("Who ") + name + " follows";
            text = StoreScreenplay(Folder(), text, record).savedText;
        }
        const StoryDatabaseOpening opened = document.Load(Folder());
        ASSERT_TRUE(opened) << opened.error;
    }
    void TearDown() override { platform::ResetWriteFailures(); }

    const fs::path &Folder() const { return m_folder.Path(); }

    // The entries as the screen holds them for a record.
    static EntryTexts EntriesOf(const TPlotvane_Data &record)
    {
        EntryTexts entries;
        for (int index = 0; index < kEntryCount; ++index)
            entries[static_cast<std::size_t>(index)] = EntryField(record, index);
        return entries;
    }

    // Opens a screenplay as the window does: read it, show it, take the reference from the screen.
    TPlotvane_Data Open(const std::string &id)
    {
        const TPlotvane_Data record = document.OpenScreenplay(id, nullptr);
        document.SetSaved(document.Compose(EntriesOf(record)));
        return record;
    }

    std::string StoredName(const std::string &id) const
    {
        TPlotvane_Data record;
        const std::string text = LoadStoryDatabase(Folder()).text;
        ParseScreenplayObject(GetScreenplayObject(text, id), id, record);
        return record.sName;
    }

    ScreenplayDocument document;

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
};

TEST_F(ScreenplayDocumentTest, AnOpenedScreenplayDiffersOnlyWhenItsEntriesOrInformationChange)
{
    const TPlotvane_Data record = Open("113");
    EXPECT_TRUE(document.IsOpen());
    EXPECT_EQ(record.sName, "Two");
    EXPECT_EQ(document.Information().name, "Two");

    EntryTexts entries = EntriesOf(record);
    EXPECT_FALSE(document.Differs(document.Compose(entries)));
    entries[53] = "A final yes";
    EXPECT_TRUE(document.Differs(document.Compose(entries)));

    // New information is stored even when it is what was there.
    document.ChangeInformation(document.Information());
    EXPECT_TRUE(document.Differs(document.Compose(EntriesOf(record))));
}

TEST_F(ScreenplayDocumentTest, AStoreRenewsTheDatabaseAndTheReferenceOnlyWhenItReachesTheDisk)
{
    const TPlotvane_Data record = Open("112");
    EntryTexts entries = EntriesOf(record);
    entries[0] = "Edited";
    const TPlotvane_Data screen = document.Compose(entries);

    platform::FailNextWrites(1, "No space left on device");
    const std::string before = document.DatabaseText();
    const StoryDbResult failed = document.Store(screen);
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error.find("No space left on device"), std::string::npos);
    EXPECT_EQ(document.DatabaseText(), before);
    EXPECT_TRUE(document.Differs(screen));

    const StoryDbResult stored = document.Store(screen);
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_FALSE(document.Differs(screen));
    EXPECT_EQ(document.Saved().sID, "112");
    EXPECT_EQ(document.DatabaseText(), LoadStoryDatabase(Folder()).text);
    EXPECT_TRUE(stored.savedText.empty()) << "the document keeps the one copy of the text";
}

// Stores change the text where it stands and lay out only what they change. A
// load may bring a text laid out by another hand: the first store after it
// lays the whole database out again.
TEST_F(ScreenplayDocumentTest, TheFirstStoreAfterALoadLaysOutTheWholeDatabase)
{
    const auto storeEdited = [&](const std::string &id, const std::string &edit) {
        const TPlotvane_Data record = Open(id);
        EntryTexts entries = EntriesOf(record);
        entries[0] = edit;
        const StoryDbResult stored = document.Store(document.Compose(entries));
        ASSERT_TRUE(stored) << stored.error;
        const std::string file = test::ReadWholeFile(StoryDatabasePath(Folder()));
        EXPECT_EQ(document.DatabaseText(), StoryTextFromFileBytes(file));
        EXPECT_TRUE(RelayoutStoryDatabase(document.DatabaseText()) == file) << "the file is not laid out";
    };
    storeEdited("112", "First & foremost");
    storeEdited("113", "Second & next");

    // Attribute lines indented anew, as an editor may leave them.
    const std::string file = test::ReadWholeFile(StoryDatabasePath(Folder()));
    ASSERT_TRUE(platform::WriteFileAtomically(StoryDatabasePath(Folder()),
                                              ReplaceAll(file, "\r\n        <", "\r\n  <")));
    ASSERT_TRUE(document.Load(Folder()));
    storeEdited("114", "Third & last");
}

TEST_F(ScreenplayDocumentTest, RemovingRotatesTheBackupsOnceAndClosesTheOpenScreenplay)
{
    Open("113");
    const std::string before = test::ReadWholeFile(StoryDatabasePath(Folder()));

    const ScreenplayDocument::Removal removal = document.Remove({"112", "113", "999"});
    EXPECT_TRUE(removal.openRemoved);
    ASSERT_EQ(removal.errors.size(), 1u);
    EXPECT_NE(removal.errors[0].find("999"), std::string::npos);
    EXPECT_FALSE(document.IsOpen());
    EXPECT_TRUE(document.Saved().sID.empty());
    EXPECT_EQ(ListScreenplayIDs(document.DatabaseText()), "114,");
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(Folder(), 0)), before);

    // No new screenplay takes a removed one's id, in this run.
    const TPlotvane_Data added = document.StartNewScreenplay();
    EXPECT_EQ(added.sID, "115");
    document.Remove({"114"});
    EXPECT_EQ(document.NewScreenplayId(), "115");
}

TEST_F(ScreenplayDocumentTest, RemovingAnotherScreenplayKeepsTheOpenOne)
{
    Open("112");
    const ScreenplayDocument::Removal removal = document.Remove({"114"});
    EXPECT_FALSE(removal.openRemoved);
    EXPECT_TRUE(document.IsOpen());
    EXPECT_EQ(document.Saved().sName, "One");
}

// A screenplay that does not read opens as a new one: storing the screen adds
// a screenplay and leaves the unreadable object as it is.
TEST_F(ScreenplayDocumentTest, AnUnreadableScreenplayIsNeverWrittenOver)
{
    std::string text = document.DatabaseText();
    const std::size_t at = text.find("<attribute", text.find("z113"));
    text.insert(at, "<broken>\r\n");
    ASSERT_TRUE(SaveStoryDatabase(Folder(), text));
    ASSERT_TRUE(document.Load(Folder()));

    std::string problem;
    const TPlotvane_Data record = document.OpenScreenplay("113", &problem);
    EXPECT_FALSE(problem.empty());
    EXPECT_TRUE(record.sID.empty());
    EntryTexts entries = EntriesOf(record);
    entries[0] = "Typed";
    const StoryDbResult stored = document.Store(document.Compose(entries));
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.id, "115");
    EXPECT_NE(document.DatabaseText().find("<broken>"), std::string::npos);
}

TEST_F(ScreenplayDocumentTest, ADatabaseThatCannotBeOpenedTakesNoStore)
{
    test::WriteWholeFile(StoryDatabasePath(Folder()), "<database>\r\n<object type=\"PROJECTS\"");
    for (int generation = 0; generation < kBackupCount; ++generation)
        fs::remove(StoryBackupPath(Folder(), generation));
    const StoryDatabaseOpening opened = document.Load(Folder());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(document.DatabaseText().empty());
    const TPlotvane_Data record = document.StartNewScreenplay();
    EXPECT_FALSE(document.Store(document.Compose(EntriesOf(record))));
    EXPECT_EQ(test::ReadWholeFile(StoryDatabasePath(Folder())), "<database>\r\n<object type=\"PROJECTS\"");
}

TEST(AutosaveScheduleTest, SavesAfterTheIntervalOnlyWhenNothingBlocks)
{
    AutosaveSchedule schedule(true, 1000, 0);
    EXPECT_FALSE(schedule.Due(1000, true, false)) << "not before the interval has passed";
    EXPECT_FALSE(schedule.Due(1001, false, false)) << "nothing open";
    EXPECT_FALSE(schedule.Due(1001, true, true)) << "a question is open";
    EXPECT_TRUE(schedule.Due(1001, true, false));
    EXPECT_FALSE(schedule.Due(1500, true, false)) << "the interval starts again";
    EXPECT_TRUE(schedule.Due(2002, true, false));

    AutosaveSchedule off(false, 1000, 0);
    EXPECT_FALSE(off.Due(5000, true, false));

    EXPECT_TRUE(schedule.FailureToBeTold());
    schedule.NoteSave(false);
    EXPECT_FALSE(schedule.FailureToBeTold()) << "a failing disk is told once";
    schedule.NoteSave(true);
    EXPECT_TRUE(schedule.FailureToBeTold());
}

} // namespace
} // namespace pv
