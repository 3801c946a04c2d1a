/*
 * Tests the screenplay import and export helpers against a real story database kept in a temporary
 * platform root. ImportTest seeds that database with three screenplays and loads it into a
 * ScreenplayDocument. Each import test then hands a list of files to ImportScreenplayFiles along
 * with a RecordingConversation, which logs every message and question as one line and answers
 * replace prompts with a preset flag. The checks compare the logged lines, the returned outcome,
 * the stored records and the database bytes on disk, and require the document's text to match what
 * was saved. Plain tests cover the proposed export name, case-insensitive name matching and
 * writing an exported file.
 */
#include "app/files/ScreenplayExchange.h"

#include "app/document/ScreenplayDocument.h"
#include "platform/AtomicFile.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"
#include "tests/support/StoryFixtures.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// A nonempty legacy path wins and keeps only its last component, with either slash or backslash
// separators. Otherwise the screenplay name is used with the colon and slash dropped, so "Night:
// Part 2/3" becomes "Night Part 23". With both empty the result is Untitled.
TEST(ExportName, IsTheLegacyFilesNameWithoutItsFolderElseTheScreenplaysName)
{
    const struct
    {
        const char *legacy;
        const char *name;
        const char *proposed;
    } cases[] = {
        {"/home/ann/My Plotvane/The Heist.plotvane", "Heist", "The Heist.plotvane"},
        {"C:\\Users\\Ann\\My Plotvane\\The Heist.plotvane", "Heist", "The Heist.plotvane"},
        {"The Heist.plotvane", "", "The Heist.plotvane"},
        {"", "Night: Part 2/3", "Night Part 23"},
        {"", "", "Untitled"},
    };
    // The legacy path is streamed into the failure message so a failing case can be told apart
    // from the others.
    for (const auto &c : cases)
        EXPECT_EQ(ProposedExportName(c.legacy, c.name), c.proposed) << c.legacy;
}

TEST(ScreenplayNames, AreTheSameLetterCaseAsideAccentsIncluded)
{
    const std::vector<std::string> names{"Alpha", "Caf\xC3\xA9 Noir", "caf\xC3\xA9 noir", "Beta", "Stra\xC3\x9F" "e"};
    // Index 1 and not 2: when two names match ignoring case, the earlier one is returned.
    EXPECT_EQ(FirstSameScreenplayName(names, "CAF\xC3\x89 NOIR"), 1u);
    EXPECT_EQ(FirstSameScreenplayName(names, "beta"), 3u);
    EXPECT_EQ(FirstSameScreenplayName(names, "STRASSE"), 4u);
    // A prefix of a name is not a match, and an empty list yields no index.
    EXPECT_EQ(FirstSameScreenplayName(names, "Alph"), std::nullopt);
    EXPECT_EQ(FirstSameScreenplayName({}, ""), std::nullopt);
}

// Records what the import said and asked, one line each, and answers its
// question with `replace`.
class RecordingConversation final : public ImportConversation
{
public:
    void FileFailedToOpen(const fs::path &file) override { said.push_back("failed to open " + file.filename().string()); }
    void NotAScreenplayFile(const fs::path &file) override
    {
        said.push_back("not a screenplay file " + file.filename().string());
    }
    void FileTooLarge(const fs::path &file) override { said.push_back("too large " + file.filename().string()); }
    // The question is logged with the existing name, so tests can check which stored screenplay
    // the import offered to replace.
    bool ReplaceExisting(const std::string &existingName) override
    {
        said.push_back("replace " + existingName + "?");
        return replace;
    }
    // The reason text is ignored so the logged lines stay comparable across runs.
    void StoreFailed(const fs::path &file, const std::string &) override
    {
        said.push_back("not stored " + file.filename().string());
    }

    // One entry per message or question, in the order the import raised them; tests clear it
    // between rounds.
    std::vector<std::string> said;
    // Defaults to keeping the existing screenplay.
    bool replace = false;
};

// The document on a story folder holding "One", "Two" and "Three" (ids 112 to
// 114), and a folder of files to import.
class ImportTest : public test::TempPlatformRoot
{
protected:
    // The database file is complete before the document loads it, so the document's text starts
    // out equal to the file.
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        fs::create_directories(Story());
        std::string text = SaveStoryDatabase(Story(), NewStoryDatabase()).savedText;
        for (const char *name : {"One", "Two", "Three"}) {
            TPlotvane_Data record;
            record.sName = name;
            record.sMainCharacter = std::string("Who ") + name + " follows";
            // Each store returns the new saved text, and passing that result into the next store
            // is what keeps the earlier screenplays in the database.
            text = StoreScreenplay(Story(), text, record).savedText;
        }
        // ASSERT rather than EXPECT, because every test relies on the loaded document and a failed
        // load should end the test here.
        const StoryDatabaseOpening opened = document.Load(Story());
        ASSERT_TRUE(opened) << opened.error;
    }

    fs::path Story() const { return Root() / "story"; }

    // The main character records the file name, so tests can tell which file a stored record came
    // from.
    fs::path FileOf(const std::string &fileName, const std::string &name, const std::string &author = {})
    {
        TPlotvane_Data record;
        record.sName = name;
        record.sAuthor = author;
        record.sMainCharacter = "from " + fileName;
        const fs::path file = Root() / "in" / fileName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(WriteStoryFile(file, record, false));
        return file;
    }

    // Reads the database from disk, not from the document, so it shows what was actually saved.
    // The backup test relies on sID being empty when no screenplay has the name.
    TPlotvane_Data Stored(const std::string &name) const
    {
        const std::string text = LoadStoryDatabase(Story()).text;
        const std::string id = FindScreenplayByName(text, name);
        TPlotvane_Data record;
        ParseScreenplayObject(GetScreenplayObject(text, id), id, record);
        return record;
    }

    std::string DatabaseBytes() const { return test::ReadWholeFile(StoryDatabasePath(Story())); }
    // The backup test expects backup 0 to hold the database as it was just before the import.
    std::string BackupBytes() const { return test::ReadWholeFile(StoryBackupPath(Story(), 0)); }

    ScreenplayDocument document;
    RecordingConversation conversation;

private:
    test::UsUserOnFixedDay m_user;
};

// Inputs in order: a good file with an author, a path that does not exist, truncated XML, and a
// good file without an author. The last check shows that the second file does not inherit the
// first file's author.
TEST_F(ImportTest, EveryFileIsReadIntoAFreshRecordAndOnesThatFailAreToldAndSkipped)
{
    const fs::path broken = Root() / "in" / "broken.plotvane";
    // An unclosed plist counts as not a screenplay file, while a missing file counts as failing to
    // open.
    test::WriteWholeFile(broken, "<plist><dict>");
    const std::vector<fs::path> files{FileOf("four.plotvane", "Four", "Ann"), Root() / "in" / "gone.plotvane",
                                      broken, FileOf("five.plotvane", "Five")};

    const ImportOutcome outcome = ImportScreenplayFiles(files, document, conversation);

    EXPECT_EQ(conversation.said,
              (std::vector<std::string>{"failed to open gone.plotvane", "not a screenplay file broken.plotvane"}));
    EXPECT_EQ(outcome.lastName, "Five");
    EXPECT_FALSE(outcome.openReplaced);
    EXPECT_EQ(Stored("Four").sAuthor, "Ann");
    EXPECT_EQ(Stored("Five").sAuthor, "") << "nothing of an earlier file passes to a later one";
    EXPECT_EQ(Stored("Five").sMainCharacter, "from five.plotvane");
    // The document must end up holding exactly what was written to disk, so the caller need not
    // reload it.
    EXPECT_EQ(document.DatabaseText(), LoadStoryDatabase(Story()).text);
}

// An exported file cut short at several places, and files of other kinds, each
// chosen alone: each is named with the one plain reason, and nothing of it
// reaches the database.
TEST_F(ImportTest, AFileCutShortOrOfAnotherKindIsNamedAndNothingOfItIsStored)
{
    // The cuts fall at the midpoint, inside an opening string tag (+4 keeps four of its
    // characters), right after the final closing key tag (+6 is that tag's length), and just
    // before the final closing dict.
    const std::string exported = StoryFileText(test::EveryFieldFilled(), false);
    std::string wide = "\xFF\xFE"; // UTF-16 with its byte-order mark
    // Each character of an empty record's text is followed by a zero byte, giving two-byte units
    // after the mark.
    for (const char c : StoryFileText(TPlotvane_Data(), false))
        wide += std::string{c, '\0'};
    const struct
    {
        const char *file;
        std::string bytes;
    } cases[] = {
        {"half way.plotvane", exported.substr(0, exported.size() / 2)},
        {"inside a tag.plotvane", exported.substr(0, exported.find("<string>", exported.size() / 3) + 4)},
        {"after the last key.plotvane", exported.substr(0, exported.rfind("</key>") + 6)},
        {"without its end.plotvane", exported.substr(0, exported.rfind("</dict>"))},
        {"zero bytes.plotvane", ""},
        {"picture.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29)},
        {"notes.txt", "Act one: Nora finds the transcript.\nAct two: nobody believes her.\n"},
        {"page.html", "<!DOCTYPE html>\n<html><head><title>Heist</title></head><body><p>Act one</p></body></html>\n"},
        {"Plotvane.xml", DatabaseBytes()},
        {"settings.plist", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>WindowWidth</key>"
                           "<integer>800</integer><key>Name</key><string>Heist</string></dict></plist>"},
        {"no keys.plotvane", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>"},
        {"wide.plotvane", wide},
    };
    // Each file is imported alone and the database bytes are compared with a snapshot taken just
    // before, so any stray write is caught at the case that made it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = Root() / "in" / c.file;
        fs::create_directories(file.parent_path());
        test::WriteWholeFile(file, c.bytes);
        const std::string before = DatabaseBytes();
        conversation.said.clear();

        const ImportOutcome outcome = ImportScreenplayFiles({file}, document, conversation);

        // Every kind of bad input, even the story database itself or a plist of another kind, gets
        // the same single message.
        EXPECT_EQ(conversation.said, std::vector<std::string>{"not a screenplay file " + std::string(c.file)});
        EXPECT_TRUE(DatabaseBytes() == before) << "the database was written";
        EXPECT_TRUE(document.DatabaseText() == LoadStoryDatabase(Story()).text) << "the document is not the file";
        EXPECT_EQ(outcome.lastName, std::nullopt);
    }
}

// A file far larger than any screenplay file is refused unread with a message
// that says so; the files around it are imported as usual.
TEST_F(ImportTest, AFileFarLargerThanAnyScreenplayFileIsToldAndSkipped)
{
    // The file is a valid screenplay padded one byte past the limit, so only its size can make the
    // import refuse it.
    const fs::path huge = FileOf("huge.plotvane", "Huge");
    fs::resize_file(huge, kLargestStoryFileBytes + 1);
    const std::vector<fs::path> files{FileOf("four.plotvane", "Four"), huge, FileOf("five.plotvane", "Five")};

    const ImportOutcome outcome = ImportScreenplayFiles(files, document, conversation);

    EXPECT_EQ(conversation.said, std::vector<std::string>{"too large huge.plotvane"});
    EXPECT_EQ(outcome.lastName, "Five");
    // FindScreenplayByName returns an empty id when no screenplay has the name.
    EXPECT_EQ(FindScreenplayByName(document.DatabaseText(), "Huge"), "");
    EXPECT_NE(FindScreenplayByName(document.DatabaseText(), "Four"), "");
    EXPECT_EQ(FileTooLargeMessage(huge),
              "\"huge.plotvane\" is larger than 64 MB, far larger than any Plotvane file, and was not imported.");
}

// Files the program or its older versions wrote, and the samples, are screenplay
// files however little they hold.
TEST_F(ImportTest, OldHandWrittenEmptyAndSampleFilesAreStillImported)
{
    // Two files are written here and the rest come from the samples folder, so requiring at least
    // five means at least three samples were found.
    std::vector<fs::path> files;
    const auto write = [&](const char *name, const std::string &bytes) {
        files.push_back(Root() / "in" / name);
        fs::create_directories(files.back().parent_path());
        test::WriteWholeFile(files.back(), bytes);
    };
    // The name's bytes here differ from those looked up below, so the import must convert the
    // name's encoding.
    write("old.plotvane", "<?plotvane version=\"1.0\"?><plist><dict><key>projectname</key>"
                          "<string>Caf\xE9 Old</string></dict></plist>");
    write("empty screenplay.plotvane", StoryFileText(TPlotvane_Data(), false));
    for (const auto &sample : fs::directory_iterator(fs::path(PV_DATA_DIR) / "Samples"))
        if (IsLegacyStoryFileName(sample.path()))
            files.push_back(sample.path());
    ASSERT_GE(files.size(), 5u);

    ImportScreenplayFiles(files, document, conversation);

    EXPECT_EQ(conversation.said, std::vector<std::string>{});
    EXPECT_EQ(Stored("Caf\xC3\xA9 Old").sName, "Caf\xC3\xA9 Old");
    const std::string ids = ListScreenplayIDs(LoadStoryDatabase(Story()).text);
    // ListScreenplayIDs ends each id with a comma (see 112,113,114,115, below), so counting commas
    // counts screenplays: the three seeded ones plus one per file.
    EXPECT_EQ(static_cast<std::size_t>(std::count(ids.begin(), ids.end(), ',')), 3 + files.size());
}

TEST_F(ImportTest, ASameNamedScreenplayIsReplacedOnlyWhenTheWriterAgrees)
{
    // Both answers run in turn on one fixture. The keep round leaves the database untouched, so
    // the replace round still finds the original Two.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        // Id 113 is the seeded Two, so the replaced screenplay is the open one and the outcome
        // must say so.
        document.OpenScreenplay("113", nullptr);
        const std::string before = DatabaseBytes();
        conversation.said.clear();
        conversation.replace = replace;

        // The lowercase name matches the stored Two ignoring case, and the question uses the
        // stored spelling.
        const ImportOutcome outcome = ImportScreenplayFiles({FileOf("draft.plotvane", "two")}, document, conversation);

        EXPECT_EQ(conversation.said, std::vector<std::string>{"replace Two?"}) << "the screenplay replaced is named";
        EXPECT_EQ(outcome.lastName, "two");
        EXPECT_EQ(outcome.openReplaced, replace);
        if (replace) {
            // Replacing keeps the old id but takes the imported name and fields; the lookup by Two
            // still finds it under its new lowercase name.
            EXPECT_EQ(Stored("Two").sID, "113");
            EXPECT_EQ(Stored("Two").sName, "two");
            EXPECT_EQ(Stored("Two").sMainCharacter, "from draft.plotvane");
            // The document's saved copy stays unchanged, and openReplaced tells the caller to
            // refresh it.
            EXPECT_EQ(document.Saved().sMainCharacter, "Who Two follows") << "the open one is the caller's to show";
        } else {
            EXPECT_EQ(DatabaseBytes(), before);
        }
    }
}

// The first file adds Newcomer as id 115. The second differs only in case, so with replace set it
// overwrites 115 and no fifth id appears.
TEST_F(ImportTest, ALaterFileOfTheSameNameReplacesTheScreenplayOfAnEarlierOne)
{
    conversation.replace = true;
    const ImportOutcome outcome = ImportScreenplayFiles(
        {FileOf("first.plotvane", "Newcomer", "first"), FileOf("second.plotvane", "NEWCOMER", "second")}, document,
        conversation);

    EXPECT_EQ(conversation.said, std::vector<std::string>{"replace Newcomer?"});
    EXPECT_EQ(outcome.lastName, "NEWCOMER");
    EXPECT_EQ(Stored("Newcomer").sAuthor, "second");
    EXPECT_EQ(ListScreenplayIDs(LoadStoryDatabase(Story()).text), "112,113,114,115,");
}

TEST_F(ImportTest, OnlyTheFirstStoreRotatesTheBackupsAndAFailedOneIsToldAndSkipped)
{
    const std::string before = DatabaseBytes();
    const std::vector<fs::path> files{FileOf("four.plotvane", "Four"), FileOf("five.plotvane", "Five"),
                                      FileOf("six.plotvane", "Six")};
    // Only the next write fails, which is the first store; the two later stores succeed.
    platform::FailNextWrites(1);

    const ImportOutcome outcome = ImportScreenplayFiles(files, document, conversation);

    EXPECT_EQ(conversation.said, std::vector<std::string>{"not stored four.plotvane"});
    EXPECT_EQ(outcome.lastName, "Six");
    EXPECT_TRUE(Stored("Four").sID.empty());
    EXPECT_FALSE(Stored("Five").sID.empty());
    EXPECT_FALSE(Stored("Six").sID.empty());
    // Although the first store failed, the backup still holds the pre-import bytes and is not
    // overwritten by the later stores.
    EXPECT_EQ(BackupBytes(), before) << "the backup keeps the database as it was before the import";
}

// The export drops the ideas field and ignores the record's file-name and delete-old fields, so
// the older file is left as it was.
TEST(ExportWrite, CarriesNoIdeasAndRemovesNoOtherFile)
{
    test::TempFolder folder;
    const fs::path older = folder.Path() / "older.plotvane";
    test::WriteWholeFile(older, "an older export");
    TPlotvane_Data record = test::EveryFieldFilled();
    record.sIdeas = "an idea";
    record.sFileName = (folder.Path() / "named.plotvane").string();
    record.sDeleteOld = older.string();
    const fs::path target = folder.Path() / "exported.plotvane";

    ASSERT_TRUE(WriteExportedScreenplay(target, record));

    EXPECT_EQ(test::ReadWholeFile(older), "an older export");
    TPlotvane_Data read;
    ASSERT_EQ(ReadStoryFile(target, read), StoryFileRead::Read);
    EXPECT_EQ(read.sIdeas, "");
    EXPECT_EQ(read.sName, record.sName);
}

TEST(ExportWrite, AFailureNamesTheReasonAndLeavesTheOldFile)
{
    test::TempFolder folder;
    const fs::path target = folder.Path() / "kept.plotvane";
    test::WriteWholeFile(target, "kept");
    // The injected reason must reach the failure message, and the file already at the target must
    // keep its bytes.
    platform::FailNextWrites(1, "the disk is full");
    const platform::WriteResult written = WriteExportedScreenplay(target, TPlotvane_Data());
    // Clears any pending failure so later tests write normally.
    platform::ResetWriteFailures();
    EXPECT_FALSE(written);
    EXPECT_NE(ExportFailureMessage(target, written.error).find("the disk is full"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(target), "kept");
}

} // namespace
} // namespace pv
