/*
 * Tests AutoCorrectList and AutoCorrectFile. AutoCorrectList reads an autocorrect file's bytes
 * into sorted lines of the form "wrong=right", each held once regardless of letter case. It
 * remembers the encoding and mark it found and writes back in them with CRLF endings.
 * AutoCorrectFile keeps the writer's list in a story folder, starts it from the program folder's
 * template, and writes the file on each Add. The file tests run under a temporary platform root
 * and use FailNextWrites to make a write fail.
 */
#include "app/spelling/AutoCorrectList.h"

#include "platform/AtomicFile.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The UTF-16 bytes of an ASCII text.
std::string Utf16(std::string_view ascii, bool bigEndian)
{
    // Only for ASCII: each character gets a zero byte before it when big-endian, after it
    // otherwise. For example, "ab" big-endian becomes the four bytes '\0', 'a', '\0', 'b'.
    std::string bytes;
    for (const char c : ascii)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

TEST(AutoCorrectListTest, AFileIsWrittenBackInTheEncodingItWasReadIn)
{
    struct Case
    {
        const char *name;
        std::string read;
        Lines lines;
        AutoCorrectEncoding encoding;
        std::string written; // after "recieve=receive" was added
    };
    const std::string smile = "\xF0\x9F\x98\x80"; // beyond the 16-bit plane: two UTF-16 units
    // The same character as smile, written as two little-endian UTF-16 units, four bytes in all.
    const std::string smileLe("\x3D\xD8\x00\xDE", 4);
    // In every case the added line is sorted in and each line ends in CRLF, even where the read
    // text had no final ending. Bytes that are not valid UTF-8 are read as Windows-1252 and
    // written back as UTF-8 without a mark. Empty input gives no lines and plain UTF-8.
    const Case cases[] = {
        {"no mark", "teh=the\r\ncaf\xC3\xA9=caf\xC3\xA9s\r\n", {"caf\xC3\xA9=caf\xC3\xA9s", "teh=the"},
         AutoCorrectEncoding::Utf8, "caf\xC3\xA9=caf\xC3\xA9s\r\nrecieve=receive\r\nteh=the\r\n"},
        {"UTF-8 mark", "\xEF\xBB\xBFteh=the\r\n", {"teh=the"}, AutoCorrectEncoding::Utf8WithBom,
         "\xEF\xBB\xBFrecieve=receive\r\nteh=the\r\n"},
        {"UTF-16LE mark", "\xFF\xFE" + Utf16("teh=the\r\nsmile=", false) + smileLe + Utf16("\r\n", false),
         {"smile=" + smile, "teh=the"}, AutoCorrectEncoding::Utf16LeWithBom,
         "\xFF\xFE" + Utf16("recieve=receive\r\nsmile=", false) + smileLe
             + Utf16("\r\nteh=the\r\n", false)},
        {"UTF-16BE mark", "\xFE\xFF" + Utf16("teh=the", true), {"teh=the"}, AutoCorrectEncoding::Utf16BeWithBom,
         "\xFE\xFF" + Utf16("recieve=receive\r\nteh=the\r\n", true)},
        {"Windows-1252 bytes", "fa\xE7" "ade=fa\xE7" "ades\r\n", {"fa\xC3\xA7" "ade=fa\xC3\xA7" "ades"},
         AutoCorrectEncoding::Utf8, "fa\xC3\xA7" "ade=fa\xC3\xA7" "ades\r\nrecieve=receive\r\n"},
        {"nothing", "", {}, AutoCorrectEncoding::Utf8, "recieve=receive\r\n"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        AutoCorrectList list = AutoCorrectList::FromBytes(each.read);
        EXPECT_EQ(list.Lines(), each.lines);
        EXPECT_EQ(list.Encoding(), each.encoding);
        EXPECT_TRUE(list.Add(AutoCorrectLine("recieve", "receive")));
        EXPECT_EQ(list.ToBytes(), each.written);
        // Writing and reading again must give the same lines.
        EXPECT_EQ(AutoCorrectList::FromBytes(list.ToBytes()).Lines(), list.Lines());
    }
}

TEST(AutoCorrectListTest, LinesAreSortedAndHeldOnceWhateverTheirLetterCase)
{
    // The input mixes CRLF, LF, a lone CR and a last line with no ending, and all of them split
    // lines. The line starting beyond ASCII sorts after the ASCII ones, while the ASCII lines sort
    // regardless of case.
    AutoCorrectList list = AutoCorrectList::FromBytes("wich=which\r\nTeh=the\n\r\n   \nteh=the\r\xC3\xA9t\xC3\xA9=summer\r\n"
                                                      "acheive=achieve\r\n\xC3\x89T\xC3\x89=SUMMER");
    EXPECT_EQ(list.Lines(), (Lines{"acheive=achieve", "Teh=the", "wich=which", "\xC3\xA9t\xC3\xA9=summer"}))
        << "the first of two lines equal but for letter case is kept, blank lines are dropped";

    // Holds and Add compare without letter case, so a line that differs only in case is refused.
    EXPECT_FALSE(list.Add("TEH=THE"));
    EXPECT_TRUE(list.Holds("teh=THE"));
    // The whole line is compared, so the same wrong word with another right word is a new line.
    EXPECT_TRUE(list.Add(AutoCorrectLine("teh", "then"))) << "a second correction of one word";
    EXPECT_TRUE(list.Add(AutoCorrectLine("Beleive", "believe")));
    EXPECT_TRUE(list.Add("stra\xC3\x9F" "e=street"));
    // Case is compared by full mapping, where one letter's capitals may be two letters.
    EXPECT_FALSE(list.Add("STRASSE=STREET")) << "the capitals of \xC3\x9F are two letters";
    // Empty text, blank text and text with a line break are each refused.
    for (const char *unusable : {"", "  ", "two\r\nlines"})
        EXPECT_FALSE(list.Add(unusable)) << unusable;
    EXPECT_EQ(list.Lines(), (Lines{"acheive=achieve", "Beleive=believe", "stra\xC3\x9F" "e=street", "Teh=the",
                                   "teh=then", "wich=which", "\xC3\xA9t\xC3\xA9=summer"}));
}

TEST(AutoCorrectListTest, TheShippedTemplateIsSortedWithCrLfAndNoMark)
{
    // The shipped template must come back byte for byte. So it must already be sorted, held once
    // each, CRLF-ended and without a mark.
    const std::string shipped = test::ReadWholeFile(fs::path(PV_DATA_DIR) / kAutoCorrectFileName);
    const AutoCorrectList list = AutoCorrectList::FromBytes(shipped);
    EXPECT_EQ(list.Encoding(), AutoCorrectEncoding::Utf8);
    EXPECT_GE(list.Lines().size(), 15u);
    EXPECT_EQ(list.ToBytes(), shipped);
    EXPECT_TRUE(list.Holds("teh=the"));
}

class AutoCorrectFileTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        // Both folders end in "/", since the file name is added to them by plain concatenation.
        // Only the program folder holds a template.
        story = (Root() / "story").string() + "/";
        program = (Root() / "program").string() + "/";
        test::WriteWholeFile(program + kAutoCorrectFileName, "teh=the\r\n");
        fs::create_directories(story);
    }
    std::string StoredList() { return test::ReadWholeFile(story + kAutoCorrectFileName); }

    std::string story;
    std::string program;
};

TEST_F(AutoCorrectFileTest, TheTemplateStartsTheWritersListOnlyWhenThereIsNone)
{
    AutoCorrectFile file;
    // There is no story list yet, so the template is copied into the story folder.
    file.Load(story, program);
    EXPECT_EQ(StoredList(), "teh=the\r\n");
    EXPECT_EQ(file.List().Lines(), Lines{"teh=the"});

    // An existing story list is read and left as it is, mark included, rather than replaced by the
    // template.
    test::WriteWholeFile(story + kAutoCorrectFileName, "\xEF\xBB\xBFwich=which\r\n");
    file.Load(story, program);
    EXPECT_EQ(file.List().Lines(), Lines{"wich=which"});
    EXPECT_EQ(StoredList(), "\xEF\xBB\xBFwich=which\r\n");

    // With neither file present, the list starts empty and plain UTF-8, so the first Add writes
    // the file without a mark.
    fs::remove(program + kAutoCorrectFileName);
    fs::remove(story + kAutoCorrectFileName);
    file.Load(story, program);
    EXPECT_TRUE(file.List().Lines().empty());
    ASSERT_TRUE(file.Add("recieve", "receive"));
    EXPECT_EQ(StoredList(), "recieve=receive\r\n") << "a list never read is written without a mark";
}

TEST_F(AutoCorrectFileTest, AnAddedPairIsWrittenOnceAndWhatTheFileGainedMeanwhileIsKept)
{
    AutoCorrectFile file;
    file.Load(story, program);
    // Add reads the file again before writing, so the line added by hand since Load survives next
    // to the new pair.
    test::WriteWholeFile(story + kAutoCorrectFileName, "teh=the\r\nwich=which\r\n"); // edited by hand since
    ASSERT_TRUE(file.Add("recieve", "receive"));
    EXPECT_EQ(StoredList(), "recieve=receive\r\nteh=the\r\nwich=which\r\n");

    // The armed failure is not used by a pair held already, and it is reset so it cannot reach
    // later writes.
    platform::FailNextWrites(1);
    EXPECT_TRUE(file.Add("TEH", "THE")) << "held already: no write was tried, so none could fail";
    platform::ResetWriteFailures();
    EXPECT_EQ(StoredList(), "recieve=receive\r\nteh=the\r\nwich=which\r\n");
}

TEST_F(AutoCorrectFileTest, AFailedWriteLeavesTheFileAsItWasAndThePairInTheList)
{
    AutoCorrectFile file;
    file.Load(story, program);
    platform::FailNextWrites(1);
    // The failed Add returns a false WriteResult with an error text. The file stays as it was, but
    // the pair stays in the list in memory.
    const platform::WriteResult failed = file.Add("recieve", "receive");
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_EQ(StoredList(), "teh=the\r\n");
    EXPECT_TRUE(file.List().Holds("recieve=receive"));

    ASSERT_TRUE(file.Add("wich", "which"));
    EXPECT_EQ(StoredList(), "recieve=receive\r\nteh=the\r\nwich=which\r\n") << "the next write takes it along";
}

} // namespace
} // namespace pv
