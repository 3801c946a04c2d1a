/*
 * Tests the single-screenplay property-list files. The writer is checked against a golden fixture
 * and a round trip of every field. The reader is checked on hand-written files, old line-break
 * markers, broken dates and stray bytes, and on refusing files that are missing, malformed, too
 * large or not screenplays. Further tests cover pathological inputs, removal of the file named in
 * sDeleteOld only after the new write succeeds, and the extension rule. A derived fixture uses
 * python3's plistlib, when it is available, as an independent reader and writer.
 */
#include "storydb/LegacyStoryFile.h"

#include "tests/support/StoryFixtures.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class LegacyStoryFileTest : public ::testing::Test
{
protected:
    // Clears write failures queued by platform::FailNextWrites, so none carry into the next test.
    void TearDown() override { platform::ResetWriteFailures(); }
    // Builds a path inside a temp folder that lasts as long as the test.
    fs::path File(const std::string &name) const { return m_folder.Path() / name; }

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
};

TEST_F(LegacyStoryFileTest, TheWriterLaysOutEveryKeyInItsPlace)
{
    TPlotvane_Data record;
    record.sName = "Tom's \"Big\" <Day> & Night";
    record.sGenre = "Drama";
    record.sStartDate = "03/15/2010";
    record.sMainCharacter = "Line one\r\nLine two";
    record.aActI[9] = "ten";
    // Ideas are set, but the write below passes false, so the golden fixture must not contain
    // them.
    record.sIdeas = "not written without ideas";

    ASSERT_TRUE(WriteStoryFile(File("golden.plotvane"), record, false));
    EXPECT_EQ(test::ReadWholeFile(File("golden.plotvane")), test::ReadFixture("legacy-writer.plotvane"));

    // With ideas on, each CRLF-separated idea becomes its own Idea-N key, numbered from 1. The
    // keys follow WhoStops and close the dict, with tab indents and CRLF line ends.
    record.sIdeas = "First\r\nSecond";
    const std::string withIdeas = StoryFileText(record, true);
    EXPECT_NE(withIdeas.find("\t<key>WhoStops</key>\r\n\t<string></string>\r\n"
                             "\t<key>Idea-1</key>\r\n\t<string>First</string>\r\n"
                             "\t<key>Idea-2</key>\r\n\t<string>Second</string>\r\n</dict>"),
              std::string::npos);
}

TEST_F(LegacyStoryFileTest, AScreenplayWithEveryFieldFilledComesBackUnchanged)
{
    TPlotvane_Data original = test::EveryFieldFilled();
    original.sFeedback = "Feedback: " + original.sName;
    original.sIdeas = "First idea\r\nSecond idea with & and <tags>";
    ASSERT_TRUE(WriteStoryFile(File("every field.plotvane"), original, true));

    TPlotvane_Data read;
    // The id and dirty flag are set before the read and must be unchanged afterwards, so the
    // reader leaves them alone.
    read.sID = "117";
    read.bDirty = true;
    ASSERT_EQ(ReadStoryFile(File("every field.plotvane"), read), StoryFileRead::Read);
    EXPECT_FALSE(read.bFailed);
    EXPECT_EQ(read.sFileName, File("every field.plotvane").string());
    // The start date comes back in the reader's date-and-time form, not in the form the fixture
    // stored.
    EXPECT_EQ(read.sStartDate, "03/07/2024 12:00 AM");
    EXPECT_EQ(read.sID, "117");
    EXPECT_TRUE(read.bDirty);

    // The expected record takes the file name and date from what was read, since the reader sets
    // those two fields itself. The other fields must equal the original, and notes and ideas are
    // also compared directly.
    TPlotvane_Data expected = original;
    expected.sFileName = read.sFileName;
    expected.sStartDate = read.sStartDate;
    EXPECT_TRUE(SameStoryRecord(read, expected));
    EXPECT_EQ(read.sNotes, original.sNotes);
    EXPECT_EQ(read.sIdeas, original.sIdeas);
}

TEST_F(LegacyStoryFileTest, AHandWrittenFileIsReadByItsKeysAlone)
{
    const fs::path file = File("old.plotvane");
    test::WriteWholeFile(file, test::ReadFixture("legacy-reader.plotvane"));
    TPlotvane_Data record;
    // sDeleteOld must survive the read, while the Act II point set here must come back empty, as
    // the file does not supply it.
    record.sDeleteOld = "/elsewhere.plotvane";
    record.aActIIN[3] = "overwritten";
    ASSERT_EQ(ReadStoryFile(file, record), StoryFileRead::Read);

    EXPECT_EQ(record.sName, "Tom's \"Big\" <Day> & Night");
    // The values come from the fixture by key name, and a key with an empty value gives an empty
    // field.
    EXPECT_EQ(record.sAccomplish, "");
    EXPECT_EQ(record.sStopHim, "The sheriff");
    EXPECT_EQ(record.sFails, "formula");
    EXPECT_EQ(record.sFormula, "E = mc2");
    EXPECT_EQ(record.sMainCharacter, "Line one\r\nLine two");
    EXPECT_EQ(record.sStartDate, "03/15/2010 12:00 AM");
    EXPECT_EQ(record.sIdeas, "First idea");
    EXPECT_EQ(record.aActIIN[3], "");
    EXPECT_EQ(record.sDeleteOld, "/elsewhere.plotvane");
}

TEST_F(LegacyStoryFileTest, OldLineBreakMarkersAndBrokenDatesAreRead)
{
    // The notes hold literal backslash-n and backslash-N pairs, both of which must become CRLF.
    // The date element does not parse, and the source holds a byte that is not UTF-8 on its own.
    const std::string file = "<?xml version=\"1.0\"?><plist><dict>"
                             "<key>ProjectNotes</key><string>one\\ntwo\\Nthree</string>"
                             "<key>ProjectDate</key><date>garbage</date>"
                             "<key>IdeaSource</key><string>caf\xE9</string>"
                             "</dict></plist>";
    TPlotvane_Data record;
    ASSERT_EQ(ReadStoryFileText(file, "x.plotvane", record), StoryFileRead::Read);
    EXPECT_EQ(record.sNotes, "one\r\ntwo\r\nthree");
    // A date that does not parse still gives Read, and the expected value does not come from the
    // file's text.
    EXPECT_EQ(record.sStartDate, "06/15/2026 10:20 AM");
    // The lone high byte must come back as the two-byte UTF-8 sequence shown.
    EXPECT_EQ(record.sSource, "caf\xC3\xA9");
}

TEST_F(LegacyStoryFileTest, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    TPlotvane_Data record;
    record.sName = "kept";
    // A missing file is reported as Missing and does not set bFailed.
    EXPECT_EQ(ReadStoryFile(File("missing.plotvane"), record), StoryFileRead::Missing);
    EXPECT_FALSE(record.bFailed);

    // The string element is never closed, so the file is malformed: it is reported as
    // NotAStoryFile, bFailed is set and the name is kept.
    test::WriteWholeFile(File("broken.plotvane"), "<plist><dict><key>ProjectName</key><string>x</dict>");
    std::string problem;
    EXPECT_EQ(ReadStoryFile(File("broken.plotvane"), record, &problem), StoryFileRead::NotAStoryFile);
    EXPECT_TRUE(record.bFailed);
    EXPECT_EQ(record.sName, "kept");
    // rfind with position 0 returning 0 means the problem message starts with this text.
    EXPECT_EQ(problem.rfind("The Plotvane file \"broken.plotvane\" could not load.", 0), 0u) << problem;

    // A folder with the extension counts as Missing, not as a malformed file.
    fs::create_directories(File("folder.plotvane"));
    EXPECT_EQ(ReadStoryFile(File("folder.plotvane"), record), StoryFileRead::Missing);
}

// A file far larger than any screenplay (a video or a disk image chosen by
// mistake) is refused by its size, before it is read; one at the limit is read.
TEST_F(LegacyStoryFileTest, AFileFarLargerThanAnyScreenplayIsRefusedByItsSize)
{
    // 64 MiB is 67,108,864 bytes, and the exported limit must be exactly this.
    const std::uintmax_t limit = 64 * 1024 * 1024;
    ASSERT_EQ(kLargestStoryFileBytes, limit);
    // Sizes of one byte over the limit and sixteen times the limit (1 GiB).
    for (const std::uintmax_t size : {limit + 1, limit * 16}) {
        SCOPED_TRACE(size);
        const fs::path huge = File("huge.plotvane");
        test::WriteWholeFile(huge, "<plist><dict><key>ProjectName</key><string>x</string></dict></plist>");
        fs::resize_file(huge, size); // no blocks of its own: never written, and never read
        TPlotvane_Data record;
        record.sName = "kept";
        std::string problem;
        // Refused by size: bFailed is set, the name is kept, and the message names the file and
        // the limit.
        EXPECT_EQ(ReadStoryFile(huge, record, &problem), StoryFileRead::TooLarge);
        EXPECT_TRUE(record.bFailed);
        EXPECT_EQ(record.sName, "kept");
        EXPECT_NE(problem.find("huge.plotvane"), std::string::npos) << problem;
        EXPECT_NE(problem.find("larger than 64 MB"), std::string::npos) << problem;
    }
    const fs::path atTheLimit = File("at the limit.plotvane");
    test::WriteWholeFile(atTheLimit, "<plist><dict><key>ProjectName</key><string>x</string></dict></plist>");
    // Zeros pad the valid plist up to exactly the limit. It must still read, so the limit is
    // inclusive and the trailing zero bytes are accepted.
    fs::resize_file(atTheLimit, limit);
    TPlotvane_Data record;
    EXPECT_EQ(ReadStoryFile(atTheLimit, record), StoryFileRead::Read);
    EXPECT_EQ(record.sName, "x");
}

// Old files open with "<?plotvane " in place of the XML declaration; a file of
// nothing else, or of ampersands that start no reference, is read in one pass.
TEST_F(LegacyStoryFileTest, InstructionsAndAmpersandsByTheMillionAreReadInOnePass)
{
    const std::string value = "<key>ProjectName</key><string>";
    // The header plus 500000 instructions of 15 bytes each make about 7.5 MB before the plist
    // begins.
    std::string instructions = "<?PlotVane version=\"1.0\"?>";
    for (int i = 0; i < 500000; ++i)
        instructions += "<?plotvane x?>\n";
    // Four MiB of ampersands that begin no entity reference, as the value of the name.
    const std::string ampersands(4 * 1024 * 1024, '&');
    for (const std::string &file : {instructions + "<plist><dict>" + value + "Named</string></dict></plist>",
                                    "<plist><dict>" + value + ampersands + "</string></dict></plist>"}) {
        TPlotvane_Data record;
        std::string problem;
        ASSERT_EQ(ReadStoryFileText(file, "x.plotvane", record, &problem), StoryFileRead::Read) << problem;
        // Either form passes: the first file must give "Named", and the second keeps its
        // ampersands as literal text.
        EXPECT_TRUE(record.sName == "Named" || record.sName == ampersands);
    }
}

// Well-formed XML is a screenplay file only with a screenplay's key in it, be
// its value empty and its letter case any.
TEST_F(LegacyStoryFileTest, WellFormedXmlWithoutAScreenplaysKeyIsNotAStoryFile)
{
    // Cases: an empty dict; keys that are not a screenplay's, where Idea-1 alone does not count; a
    // key name that appears only as page text; and a lower-case WhoStops with an empty value,
    // which counts.
    const struct
    {
        const char *text;
        StoryFileRead read;
    } cases[] = {
        {"<plist version=\"1.0\"><dict/></plist>", StoryFileRead::NotAStoryFile},
        {"<plist><dict><key>Name</key><string>x</string><key>Idea-1</key><string>y</string></dict></plist>",
         StoryFileRead::NotAStoryFile},
        {"<html><body><p>ProjectName</p></body></html>", StoryFileRead::NotAStoryFile},
        {"<plist><dict><key>whostops</key><string></string></dict></plist>", StoryFileRead::Read},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TPlotvane_Data record;
        record.sName = "kept";
        std::string problem;
        EXPECT_EQ(ReadStoryFileText(c.text, "x.plotvane", record, &problem), c.read);
        // bFailed, the problem text and sName all follow the outcome. A successful read clears
        // sName, which is empty here because the file gives no name.
        EXPECT_EQ(record.bFailed, c.read != StoryFileRead::Read);
        EXPECT_EQ(problem.empty(), c.read == StoryFileRead::Read) << problem;
        EXPECT_EQ(record.sName, c.read == StoryFileRead::Read ? "" : "kept");
    }
}

TEST_F(LegacyStoryFileTest, TheOlderFileGoesOnlyOnceTheNewOneIsWritten)
{
    TPlotvane_Data record;
    record.sName = "Moved";
    record.sDeleteOld = File("old name.plotvane").string();
    test::WriteWholeFile(File("old name.plotvane"), "old");

    // With the next write failing, the old file must still exist: it is removed only after the new
    // file is written.
    platform::FailNextWrites(1);
    EXPECT_FALSE(WriteStoryFile(File("new name.plotvane"), record, false));
    EXPECT_TRUE(fs::exists(File("old name.plotvane")));

    ASSERT_TRUE(WriteStoryFile(File("new name.plotvane"), record, false));
    EXPECT_FALSE(fs::exists(File("old name.plotvane")));

    // When sDeleteOld names the very file being written, that file must not be removed.
    record.sDeleteOld = File("new name.plotvane").string();
    ASSERT_TRUE(WriteStoryFile(File("new name.plotvane"), record, false));
    EXPECT_TRUE(fs::exists(File("new name.plotvane")));
}

// What an export followed by an import must carry: a value of blanks, every
// idea after an empty line, and a file nested deeper than any stack.
TEST_F(LegacyStoryFileTest, OddValuesAndDeepFilesSurviveAnExportAndImport)
{
    TPlotvane_Data record;
    record.sStartDate = "03/15/2010";
    // A value of blanks alone must come back unchanged.
    record.sNotes = "   ";
    record.sIdeas = "first\r\n\r\nafter an empty line";
    TPlotvane_Data read;
    ASSERT_EQ(ReadStoryFileText(StoryFileText(record, true), "odd.plotvane", read), StoryFileRead::Read);
    EXPECT_EQ(read.sNotes, "   ");
    // The empty line between ideas is dropped, so the idea after it becomes the second idea.
    EXPECT_EQ(read.sIdeas, "first\r\nafter an empty line");

    std::string deep = "<plist><dict><key>ProjectName</key><string>Deep</string>";
    // 200000 nested elements inside the dict, which the reader must pass over and still find the
    // name.
    for (int level = 0; level < 200000; ++level)
        deep += "<a>";
    for (int level = 0; level < 200000; ++level)
        deep += "</a>";
    deep += "</dict></plist>";
    ASSERT_EQ(ReadStoryFileText(deep, "deep.plotvane", read), StoryFileRead::Read);
    EXPECT_EQ(read.sName, "Deep");
}

TEST(LegacyStoryFileNames, AreKnownByTheirExtension)
{
    // The match ignores letter case and also accepts a trailing 2 after the extension; a name that
    // only contains the extension in the middle, or is the bare word, is refused.
    EXPECT_TRUE(IsLegacyStoryFileName("a.plotvane"));
    EXPECT_TRUE(IsLegacyStoryFileName("/x/story.PlotVane"));
    EXPECT_TRUE(IsLegacyStoryFileName("x.plotvane2"));
    EXPECT_FALSE(IsLegacyStoryFileName("a.plotvane.bak"));
    EXPECT_FALSE(IsLegacyStoryFileName("plotvane"));
    EXPECT_FALSE(IsLegacyStoryFileName("notes.txt"));
}

// A property list is a public format: a reader we did not write must load our
// files, and files it writes must import.
class PropertyListInteropTest : public LegacyStoryFileTest
{
protected:
    void SetUp() override
    {
        // Skips every test of this fixture when python3 or its plistlib module cannot be run; the
        // command's output is discarded.
        if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 with plistlib is not available";
    }

    static std::string Run(const std::string &command)
    {
        std::string output;
        FILE *pipe = popen(command.c_str(), "r");
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        if (pipe)
            pclose(pipe);
        return output;
    }
};

TEST_F(PropertyListInteropTest, OurFilesLoadInAnotherReader)
{
    const TPlotvane_Data record = test::EveryFieldFilled();
    ASSERT_TRUE(WriteStoryFile(File("ours.plotvane"), record, false));
    const std::string script = File("check.py").string();
    test::WriteWholeFile(script,
                     "import plistlib, sys\n"
                     "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                     "sys.stdout.write(str(len(d)) + '\\n')\n"
                     "sys.stdout.write(d['ProjectDate'].isoformat() + '\\n')\n"
                     "sys.stdout.write(d['ProjectName'].replace('\\n', '|'))\n");
    // The script prints the number of top-level keys, the date in ISO form, and the name with its
    // line breaks turned to '|'.
    const std::string output = Run("python3 '" + script + "' '" + File("ours.plotvane").string() + "'");
    // 63 is the number of keys the writer emits for a fully filled record without ideas. An XML
    // reader normalizes CRLF and a lone CR to LF, which the two ReplaceAll calls mirror before
    // mapping to '|'.
    EXPECT_EQ(output, "63\n2024-03-07T00:00:00\n"
                          + ReplaceAll(ReplaceAll(record.sName, "\r\n", "|"), "\r", "|"));
}

TEST_F(PropertyListInteropTest, FilesOfAnotherWriterImport)
{
    const std::string script = File("write.py").string();
    // The other writer uses LF line breaks, a backslash path, a real datetime, a non-ASCII name
    // and keys in its own order.
    test::WriteWholeFile(script,
                     "import plistlib, sys, datetime\n"
                     "d = {'ProjectName': 'Caf\\u00e9 & <Co> \"quoted\"', 'Orphan-10': 'ten',\n"
                     "     'MainCharacter': 'Line one\\nLine two', 'WhoStops': 'C:\\\\temp',\n"
                     "     'ProjectDate': datetime.datetime(2010, 3, 15), 'Idea-1': 'An idea'}\n"
                     "plistlib.dump(d, open(sys.argv[1], 'wb'))\n");
    Run("python3 '" + script + "' '" + File("theirs.plotvane").string() + "'");

    TPlotvane_Data record;
    ASSERT_EQ(ReadStoryFile(File("theirs.plotvane"), record), StoryFileRead::Read);
    EXPECT_EQ(record.sName, "Caf\xC3\xA9 & <Co> \"quoted\"");
    // Orphan-10 lands in index 9: the file numbers its keys from 1 and the array counts from 0.
    EXPECT_EQ(record.aActI[9], "ten");
    // The LF from the other writer is read back as CRLF.
    EXPECT_EQ(record.sMainCharacter, "Line one\r\nLine two");
    EXPECT_EQ(record.sStopHim, "C:\\temp");
    EXPECT_EQ(record.sStartDate, "03/15/2010 12:00 AM");
    EXPECT_EQ(record.sIdeas, "An idea");
}

} // namespace
} // namespace pv
