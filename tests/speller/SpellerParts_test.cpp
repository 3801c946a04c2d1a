// The library's parts that read outside input, tested on their own: the user
// dictionary's lines, the cutting of text into words, and finding a
// dictionary's files.

#include "speller/DictionaryFiles.h"
#include "speller/UserDictionary.h"
#include "speller/WordText.h"
#include "tests/support/TempPlatformRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::spelling {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Words = std::vector<std::string>;

// Each case feeds raw file bytes to ParseUserDictionary. Together they show what is dropped: a
// number on the first line, a byte-order mark, affix flags after a slash, fields after a tab,
// blanks around words, and CR before LF. A number on any later line stays a word, and the case
// named Windows-1252 comes back in UTF-8.
TEST(SpellerUserDictionaryTest, ReadsOneWordALineWhateverWroteTheFile)
{
    const struct
    {
        const char *what;
        std::string bytes;
        Words words;
    } cases[] = {
        {"our own lines", "Plotvane\nZorblax\n", {"Plotvane", "Zorblax"}},
        {"CR LF and no last break", "Plotvane\r\nZorblax", {"Plotvane", "Zorblax"}},
        {"a Hunspell word list", "3\nZorblax/SM\ndon't\nQuindle/S\tpo:noun\n",
         {"Zorblax", "don't", "Quindle"}},
        {"blank lines and blanks", "\n  Zorblax \n\n\t\n", {"Zorblax"}},
        {"a number after the first line is a word", "Zorblax\n1984\n", {"Zorblax", "1984"}},
        {"a byte-order mark", "\xEF\xBB\xBF" "2\r\nZorblax\r\n", {"Zorblax"}},
        {"UTF-8 letters", "café\nStraße\n", {"café", "Straße"}},
        {"Windows-1252 letters", "caf\xE9\n", {"café"}},
        {"only a count", "0\n", {}},
        {"nothing", "", {}},
    };
    // SCOPED_TRACE tags any failure with the case's name, since all cases share one EXPECT.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_THAT(ParseUserDictionary(each.bytes), ElementsAreArray(each.words));
    }
}

// WithWordAppended follows the break style the file already uses and adds a break first when the
// last line lacks one. A file with no breaks yet gets LF. A trailing lone CR already ends the
// line, so nothing is inserted before the word.
TEST(SpellerUserDictionaryTest, AppendedWordReadsBackAfterTheOldOnes)
{
    const struct
    {
        std::string before;
        std::string after;
    } cases[] = {
        {"", "Quindle\n"},
        {"Zorblax\n", "Zorblax\nQuindle\n"},
        {"Zorblax", "Zorblax\nQuindle\n"},
        {"1\r\nZorblax\r\n", "1\r\nZorblax\r\nQuindle\r\n"},
        {"1\r\nZorblax", "1\r\nZorblax\r\nQuindle\r\n"},
        {"12", "12\nQuindle\n"},
        {"Zorblax\r", "Zorblax\rQuindle\n"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.before);
        const std::string after = WithWordAppended(each.before, "Quindle");
        EXPECT_EQ(after, each.after);
        // Building the expected words from the parser itself keeps this check true whatever the
        // first line turns out to be. For example, "12" parses to nothing because it is the count,
        // and after the append it parses to just Quindle.
        Words expected = ParseUserDictionary(each.before);
        expected.push_back("Quindle");
        EXPECT_EQ(ParseUserDictionary(after), expected);
    }
}

// Only letters, digits and inner apostrophes in valid UTF-8 are accepted. A slash would be cut off
// as affix flags on reading. A word of only digits would be dropped as a count if it were the
// first line.
TEST(SpellerUserDictionaryTest, StorableWordIsOneWordOnOneLine)
{
    for (const char *word : {"Zorblax", "don't", "café", "R2D2", "Straße"})
        EXPECT_TRUE(IsStorableWord(word)) << word;
    const std::vector<std::string> refused = {
        "", "a\nb", "a\rb", "two words", "tab\tword", "km/h", "well-known", "1984",
        "\x01word", "caf\xE9", "\xEF\xBB\xBFword", std::string("a\0b", 3),
    };
    for (const std::string &word : refused)
        EXPECT_FALSE(IsStorableWord(word)) << word;
}

// A trailing slash is not doubled. An empty folder gives an empty path, not a bare file name.
TEST(SpellerUserDictionaryTest, PathIsInTheUserFolder)
{
    EXPECT_EQ(UserDictionaryPath("/story"), "/story/USERDICT.DIC");
    EXPECT_EQ(UserDictionaryPath("/story/"), "/story/USERDICT.DIC");
    EXPECT_EQ(UserDictionaryPath(""), "");
}

// Apostrophes stay inside words, and digits stay joined to letters. Hyphens, brackets,
// punctuation, whitespace and control bytes, DEL included, all split the text. Text of delimiters
// only gives no words.
TEST(SpellerWordTextTest, TextComesApartAtDelimiters)
{
    EXPECT_THAT(SplitIntoWords("Don't go-(now): the café's Straße!"),
                ElementsAre("Don't", "go", "now", "the", "café's", "Straße"));
    // The literal is cut after each hex escape so the escape does not swallow the hex-digit letter
    // that follows it.
    EXPECT_THAT(SplitIntoWords("a\tb\r\nc\x7F" "d\x01" "e"), ElementsAre("a", "b", "c", "d", "e"));
    EXPECT_THAT(SplitIntoWords(" ,;--"), ElementsAre());
    EXPECT_THAT(SplitIntoWords("x2y"), ElementsAre("x2y"));
}

// Capitalised upper-cases only a leading letter, including a two-byte UTF-8 one. It leaves text
// unchanged when it starts with an apostrophe or is not valid UTF-8. TrimApostrophes strips
// apostrophes only at the two ends.
TEST(SpellerWordTextTest, CaseFormsOfAWord)
{
    EXPECT_EQ(Capitalised("paris"), "Paris");
    EXPECT_EQ(Capitalised("élan"), "Élan");
    EXPECT_EQ(Capitalised("'tis"), "'tis");
    EXPECT_EQ(Capitalised(""), "");
    EXPECT_EQ(Capitalised("\xE9t\xE9"), "\xE9t\xE9"); // not UTF-8: left alone
    EXPECT_EQ(TrimApostrophes("''yes'"), "yes");
    EXPECT_EQ(TrimApostrophes("don't"), "don't");
    EXPECT_EQ(TrimApostrophes("''"), "");
}

// Lays out one complete dictionary, whose word and affix files differ in case, and one word file
// that has no affix file.
class SpellerDictionaryFilesTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        test::WriteWholeFile(Root() / "DCT" / "German.DCT", "1\nHaus\n");
        test::WriteWholeFile(Root() / "DCT" / "german.aff", "SET UTF-8\n");
        test::WriteWholeFile(Root() / "DCT" / "LONE.dct", "1\nHaus\n");
    }
    // Ends in a slash, since the absolute test paths are built by appending "DCT/..." to it.
    std::string ProgramFolder() const { return Root().string() + "/"; }
};

// Absolute paths in any letter case, and a path relative to the program folder, all resolve to the
// files as they are named on disk.
TEST_F(SpellerDictionaryFilesTest, NamesAreMatchedWithoutRegardToCase)
{
    for (const std::string &path : {ProgramFolder() + "DCT/GERMAN.dct", ProgramFolder() + "DCT/German.DCT",
                                   std::string("DCT/german.dct")}) {
        SCOPED_TRACE(path);
        const std::optional<DictionaryFiles> files = FindDictionaryFiles(path, ProgramFolder());
        ASSERT_TRUE(files);
        EXPECT_EQ(files->words, Root() / "DCT" / "German.DCT");
        EXPECT_EQ(files->affixes, Root() / "DCT" / "german.aff");
    }
}

// A word file without its affix file, a missing file, the folder itself with or without a slash,
// and an empty path all give no result.
TEST_F(SpellerDictionaryFilesTest, IncompleteDictionaryIsNotFound)
{
    for (const std::string &path : {ProgramFolder() + "DCT/LONE.dct", ProgramFolder() + "DCT/NONE.dct",
                                   ProgramFolder() + "DCT", ProgramFolder() + "DCT/", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(FindDictionaryFiles(path, ProgramFolder()));
    }
}

} // namespace
} // namespace pv::spelling
