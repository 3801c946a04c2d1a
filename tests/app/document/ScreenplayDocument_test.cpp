#include "app/document/ScreenplayDocument.h"

#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "tests/support/StoryFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <utility>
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

// Nothing is stored over a screenplay that cannot be read before the file as
// it was read is kept beside it, once, with the writer told where.
TEST_F(ScreenplayDocumentTest, AFileWithUnreadablePartsIsKeptBeforeTheFirstStore)
{
    std::string damaged = test::ReadWholeFile(StoryDatabasePath(Folder()));
    damaged.insert(damaged.find("<attribute", damaged.find("z113")), "<broken>\r\n");
    test::WriteWholeFile(StoryDatabasePath(Folder()), damaged);
    std::vector<std::string> told;
    document.SetNoticeReceiver([&](const DocumentNotice &notice) { told.push_back(notice.text); });
    ASSERT_TRUE(document.Load(Folder()).unreadable.size() == 1);

    const auto storeEdited = [&](const std::string &id, const std::string &text) {
        const TPlotvane_Data record = Open(id);
        EntryTexts entries = EntriesOf(record);
        entries[0] = text;
        return document.Store(document.Compose(entries));
    };
    ASSERT_TRUE(storeEdited("112", "First"));
    ASSERT_EQ(told.size(), 1u);
    const std::string keptAs = "has been kept as \"";
    const std::size_t named = told[0].find(keptAs);
    ASSERT_NE(named, std::string::npos) << told[0];
    const std::size_t from = named + keptAs.size();
    const std::string kept = told[0].substr(from, told[0].rfind('"') - from);
    EXPECT_EQ(test::ReadWholeFile(kept), damaged);

    ASSERT_TRUE(storeEdited("114", "Second"));
    EXPECT_EQ(told.size(), 1u) << "kept once";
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

// Another copy of the program on the same story folder (a second login, a
// network home), a sync tool or an edit by hand changes the database while it
// is open here. Each change made here then goes into the file as the other
// hand left it: nothing the other side saved is lost, and the writer is told.
class SecondWriterTest : public ScreenplayDocumentTest
{
protected:
    void SetUp() override
    {
        ScreenplayDocumentTest::SetUp();
        // The other copy was started before this one changed anything.
        ASSERT_TRUE(other.Load(Folder()));
        document.SetNoticeReceiver([this](const DocumentNotice &notice) { told.push_back(notice); });
        other.SetNoticeReceiver([this](const DocumentNotice &notice) { otherTold.push_back(notice); });
    }

    // Opens the screenplay in `in`, puts `text` into its first entry and stores it.
    static StoryDbResult Edit(ScreenplayDocument &in, const std::string &id, const std::string &text)
    {
        const TPlotvane_Data record = in.OpenScreenplay(id, nullptr);
        in.SetSaved(in.Compose(EntriesOf(record)));
        EntryTexts entries = EntriesOf(record);
        entries[0] = text;
        return in.Store(in.Compose(entries));
    }

    // The first entries of every screenplay in the file, by name.
    std::multiset<std::pair<std::string, std::string>> FirstEntries() const
    {
        std::multiset<std::pair<std::string, std::string>> entries;
        const std::string text = LoadStoryDatabase(Folder()).text;
        const StoryDbIndex index = IndexStoryDatabase(text);
        for (const ObjectSpan &span : index.objects) {
            TPlotvane_Data record;
            if (span.kind == kScreenplayKind && ParseScreenplayObject(ObjectText(text, span), span.id, record))
                entries.emplace(record.sName, record.sMainCharacter);
        }
        return entries;
    }

    std::multiset<std::string> Names() const
    {
        std::multiset<std::string> names;
        for (const auto &[name, entry] : FirstEntries())
            names.insert(name);
        return names;
    }

    ScreenplayDocument other;
    std::vector<DocumentNotice> told;
    std::vector<DocumentNotice> otherTold;
};

TEST_F(SecondWriterTest, WhatAnotherCopySavedIsReadInBeforeEachStore)
{
    ASSERT_TRUE(Edit(document, "112", "Edited here"));
    EXPECT_TRUE(told.empty()) << "the file was as this copy read it";

    ASSERT_TRUE(Edit(other, "113", "Edited there"));
    ASSERT_EQ(otherTold.size(), 1u);
    EXPECT_TRUE(otherTold[0].databaseReread);
    EXPECT_NE(otherTold[0].text.find("changed by another copy of Plotvane or another program"), std::string::npos);
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{
                                  {"One", "Edited here"}, {"Three", "Who Three follows"}, {"Two", "Edited there"}}));

    ASSERT_TRUE(Edit(document, "114", "Edited here too"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{
                                  {"One", "Edited here"}, {"Three", "Edited here too"}, {"Two", "Edited there"}}));
    EXPECT_EQ(document.DatabaseText(), LoadStoryDatabase(Folder()).text);
}

// Both sides changed one screenplay: the version saved first stays under its
// number, the other is kept beside it as a screenplay of its own, and the
// side that kept it saves into it from then on.
TEST_F(SecondWriterTest, AScreenplayChangedOnBothSidesIsKeptTwice)
{
    document.OpenScreenplay("112", nullptr);
    ASSERT_TRUE(Edit(other, "112", "Theirs"));
    ASSERT_TRUE(Edit(document, "112", "Mine"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find("Both versions are kept"), std::string::npos) << told[0].text;
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{{"One", "Theirs"},
                                                                        {"One", "Mine"},
                                                                        {"Three", "Who Three follows"},
                                                                        {"Two", "Who Two follows"}}));
    const std::string mine = document.Saved().sID;
    EXPECT_EQ(mine, "115");

    // Each side goes on saving into its own version.
    EntryTexts entries = EntriesOf(document.Saved());
    entries[0] = "Mine again";
    ASSERT_TRUE(document.Store(document.Compose(entries)));
    ASSERT_TRUE(Edit(other, "112", "Theirs again"));
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{{"One", "Theirs again"},
                                                                        {"One", "Mine again"},
                                                                        {"Three", "Who Three follows"},
                                                                        {"Two", "Who Two follows"}}));
}

// The open screenplay deleted there is saved again here, under a number of its own.
TEST_F(SecondWriterTest, AScreenplayDeletedThereIsSavedAgainHere)
{
    document.OpenScreenplay("113", nullptr);
    ASSERT_TRUE(other.Remove({"113"}).errors.empty());
    const StoryDbResult stored = Edit(document, "113", "Still mine");
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.id, "115");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find("was deleted there"), std::string::npos) << told[0].text;
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{
                                  {"One", "Who One follows"}, {"Three", "Who Three follows"}, {"Two", "Still mine"}}));
}

// A hand edit or a sync tool that replaced the file is read in; the same bytes
// under another identity (a copy put back, a touch) are no change at all.
TEST_F(SecondWriterTest, AHandEditIsReadInAndATouchIsNoChange)
{
    const fs::path database = StoryDatabasePath(Folder());
    ASSERT_TRUE(platform::WriteFileAtomically(database, ReplaceAll(test::ReadWholeFile(database), ">Three<", ">Drei<")));
    ASSERT_TRUE(Edit(document, "112", "Edited here"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(Names().count("Drei"), 1u);
    EXPECT_EQ(Names().count("Three"), 0u);

    told.clear();
    ASSERT_TRUE(platform::WriteFileAtomically(database, test::ReadWholeFile(database)));
    fs::last_write_time(database, fs::last_write_time(database) + std::chrono::hours(1));
    ASSERT_TRUE(Edit(document, "113", "Edited again"));
    EXPECT_TRUE(told.empty());
}

// An import or a new screenplay numbered from the text as it was read here
// never takes the place of one the other copy added under that number.
TEST_F(SecondWriterTest, ANumberTheOtherCopyTookIsNotTakenAgain)
{
    TPlotvane_Data imported;
    imported.sName = "Imported";
    imported.sID = document.NewScreenplayId();
    ASSERT_EQ(imported.sID, "115");

    TPlotvane_Data added = other.StartNewScreenplay();
    added.sName = "Added there";
    ASSERT_TRUE(other.Store(added));
    ASSERT_EQ(other.Saved().sID, "115");

    const StoryDbResult stored = document.StoreOtherScreenplay(imported);
    ASSERT_TRUE(stored) << stored.error;
    EXPECT_EQ(stored.id, "116");
    EXPECT_EQ(Names().count("Added there"), 1u);
    EXPECT_EQ(Names().count("Imported"), 1u);
}

// What the other side changed since it was read here is not deleted: not a
// screenplay, not an idea. What it deleted already is simply gone.
TEST_F(SecondWriterTest, WhatChangedThereIsNotDeletedHere)
{
    ASSERT_TRUE(Edit(other, "113", "Still wanted"));
    ASSERT_TRUE(other.Remove({"114"}).errors.empty());

    const ScreenplayDocument::Removal removal = document.Remove({"112", "113", "114"});
    EXPECT_TRUE(removal.errors.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find("The screenplay \"Two\" was not deleted"), std::string::npos) << told[0].text;
    EXPECT_EQ(FirstEntries(), (std::multiset<std::pair<std::string, std::string>>{{"Two", "Still wanted"}}));

    // Ideas: an idea the other copy changed is kept, whether deleted or edited here.
    std::vector<IdeaLine> lines{{"111", "Website", "6/15/2026", "Changed here"}};
    IdeaChangeLists otherChanges;
    otherChanges.editedIds = {"111"};
    ASSERT_TRUE(other.StoreIdeaChanges({{"111", "Website", "6/15/2026", "Changed there"}}, otherChanges).ok);
    IdeaChangeLists changes;
    changes.editedIds = {"111"};
    ASSERT_TRUE(document.StoreIdeaChanges(lines, changes).ok);
    std::vector<std::string> notes;
    for (const TPlotvane_Idea &idea : document.Ideas())
        notes.push_back(idea.sNotes);
    EXPECT_EQ(notes, (std::vector<std::string>{"Changed there", "Changed here"}));
}

// A database the other hand left unreadable takes no store: the text stays on
// screen, unsaved, and the file as it is.
TEST_F(SecondWriterTest, ADatabaseThatCannotBeReadAgainTakesNoStore)
{
    for (int generation = 0; generation < kBackupCount; ++generation)
        fs::remove(StoryBackupPath(Folder(), generation));
    test::WriteWholeFile(StoryDatabasePath(Folder()), "<database>\r\n<object");
    const StoryDbResult stored = Edit(document, "112", "Kept on screen");
    EXPECT_FALSE(stored);
    EXPECT_NE(stored.error.find("Nothing was saved"), std::string::npos) << stored.error;
    EXPECT_EQ(test::ReadWholeFile(StoryDatabasePath(Folder())), "<database>\r\n<object");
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
