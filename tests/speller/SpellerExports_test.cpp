// The library through its six exports, started on the fixture dictionaries
// of tests/speller/fixtures/DCT, which the build copies into the test
// program's folder (the library's program folder).

#include "SpellerLibrary.h"

#include "platform/ProgramNames.h"
#include "platform/RegistryStore.h"
#include "speller/UserDictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Splits suggestion text at each "\r\n"; a last piece with no CR LF after it gets " (no CR LF)"
// appended so a comparison shows it, e.g. "the\r\ntea" gives {"the", "tea (no CR LF)"}, and ""
// gives no lines.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + " (no CR LF)");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        // Steps past both bytes of the CR LF pair.
        at = end + 2;
    }
    return lines;
}

TEST_F(SpellerTest, LibraryFileHasTheNameTheMainProgramLoads)
{
    EXPECT_EQ(fs::path(PV_SPELLER_LIBRARY).filename(), platform::kSpellLibraryFileName);
}

TEST_F(SpellerTest, InactiveEngineAcceptsEveryWordAndTakesNone)
{
    // The same checks run once before any create and once after create and release, so never
    // started and released must behave alike.
    for (const bool afterRelease : {false, true}) {
        SCOPED_TRACE(afterRelease ? "after release" : "before create");
        if (afterRelease) {
            ASSERT_EQ(CreateForStoryFolder(), 1);
            speller->release();
        }
        const std::string userDictionary = ReadWholeFile(UserDictionaryFile());

        EXPECT_TRUE(Accepts("teh"));
        // An empty or null word is accepted as well, so the inactive engine never reads its
        // argument.
        EXPECT_TRUE(Accepts(""));
        EXPECT_TRUE(Accepts(nullptr));
        const SuggestAnswer suggested = Suggest("teh", 3, 0);
        // Inactive, suggest answers 1 with empty text and zero length, the same answer as for a
        // word that has nothing to suggest.
        EXPECT_EQ(suggested.answer, 1);
        EXPECT_EQ(suggested.text, "");
        EXPECT_EQ(suggested.length, 0);
        // Adding answers 0, and the file comparison below proves nothing was written.
        EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 0);
        EXPECT_EQ(speller->addWord(nullptr, nullptr, 0), 0);
        speller->ignoreWord(nullptr);
        EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), userDictionary);
        // The user dictionary exists only in the second pass, because the create there copied it
        // from the template.
        EXPECT_EQ(fs::exists(UserDictionaryFile()), afterRelease);
    }
}

TEST_F(SpellerTest, FirstCreateWritesTheEngineDefaultsAndLaterOnesNothing)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);

    platform::RegistryHive &hive = platform::DefaultUserHive();
    using spelling::kEngineFilesKey;
    using spelling::kEngineKey;
    // ElementsAre checks both the exact set of value names and their order.
    EXPECT_THAT(hive.ValueNames(kEngineFilesKey), ElementsAre("DCT0", "DCTs", "DCTs.Disabled", "User"));
    EXPECT_THAT(hive.ValueNames(kEngineKey),
                ElementsAre("InitialDir", "Language_7E6A1F3D", "Language", "Option"));
    // "DCT0" holds the full path of the English dictionary in the program folder's DCT.
    EXPECT_EQ(hive.ReadText(kEngineFilesKey, "DCT0").value, ProgramFolder() + "DCT/ENGLISH.dct");
    EXPECT_EQ(hive.ReadText(kEngineKey, "InitialDir").value, ProgramFolder() + "DCT");
    const struct
    {
        const char *key;
        const char *name;
        std::uint64_t number;
    } numbers[] = {
        {kEngineFilesKey, "DCTs", 1},         {kEngineFilesKey, "DCTs.Disabled", 0},
        {kEngineFilesKey, "User", 1},         {kEngineKey, "Language_7E6A1F3D", 1033},
        {kEngineKey, "Language", 1033},       {kEngineKey, "Option", 64},
    };
    for (const auto &expected : numbers) {
        SCOPED_TRACE(expected.name);
        const platform::Lookup<std::uint64_t> number = hive.ReadNumber(expected.key, expected.name);
        // Asserting first keeps the loop from reading the value of a number that was not found.
        ASSERT_TRUE(number);
        EXPECT_EQ(number.value, expected.number);
    }

    // With "DCT0" set, not even a value that went missing comes back.
    ASSERT_TRUE(hive.DeleteValue(kEngineKey, "Option"));
    // The whole store file is snapshotted after "Option" is deleted, so both later creates must
    // leave it byte for byte unchanged.
    const std::string store = ReadWholeFile(hive.StoreFile());
    speller->release();
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // The second create comes while the engine is active and must still write nothing.
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_EQ(ReadWholeFile(hive.StoreFile()), store);
}

TEST_F(SpellerTest, ChosenDictionaryMeansNoDefaultsAreWritten)
{
    SetMainDictionary(FixtureDictionary("ENGLISH.dct"));
    ASSERT_EQ(CreateForStoryFolder(), 1);

    platform::RegistryHive &hive = platform::DefaultUserHive();
    // With "DCT0" already set, create adds no other file value and never makes the engine key.
    EXPECT_THAT(hive.ValueNames(spelling::kEngineFilesKey), ElementsAre("DCT0"));
    EXPECT_FALSE(hive.KeyExists(spelling::kEngineKey));
}

TEST_F(SpellerTest, DictionaryIsFoundWithoutRegardToLetterCase)
{
    // The fixture's files are "ENGLISH.dct" and "English.AFF".
    for (const char *name : {"ENGLISH.dct", "english.DCT", "English.Dct"}) {
        SCOPED_TRACE(name);
        // Each spelling differs only in letter case from the fixture's "ENGLISH.dct", and the
        // affix file is still found as "English.AFF".
        SetMainDictionary(FixtureDictionary(name));
        ASSERT_EQ(CreateForStoryFolder(), 1);
        EXPECT_TRUE(Accepts("paris"));
        EXPECT_FALSE(Accepts("teh"));
    }
}

TEST_F(SpellerTest, DictionaryThatCannotBeReadLeavesTheEngineInactiveAndQuiet)
{
    const struct
    {
        const char *what;
        std::string path;
    } cases[] = {
        {"missing file", FixtureDictionary("MISSING.dct")},
        {"no affix file beside it", FixtureDictionary("NOAFFIX.dct")},
        {"a folder", ProgramFolder() + "DCT"},
        {"a folder's name with a slash", ProgramFolder() + "DCT/"},
    };
    for (const auto &broken : cases) {
        SCOPED_TRACE(broken.what);
        SetMainDictionary(broken.path);
        // Stderr is captured so the test can require that a failing create prints nothing.
        testing::internal::CaptureStderr();
        const std::int32_t created = CreateForStoryFolder();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Create answers 0, and the checks below show the engine then acts as inactive.
        EXPECT_EQ(created, 0);
        EXPECT_TRUE(Accepts("teh"));
        EXPECT_EQ(Suggest("teh", 3, 0).answer, 1);
        EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 0);
    }
}

TEST_F(SpellerTest, UserDictionaryIsCopiedFromTheTemplateOnlyWhenMissing)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // The first create copies USERDICT.DIC into the story folder, and its word "plotvane" is
    // accepted from that copy.
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), ReadWholeFile(FixtureDictionary("USERDICT.DIC")));
    EXPECT_TRUE(Accepts("plotvane"));
    speller->release();

    // A file of the writer's own, as a Hunspell word list might have it.
    const std::string own = "2\r\nZorblax/S\r\nQuindle\r\n";
    // The writer's file replaces the template; the next create must keep it unchanged, and
    // "plotvane" is then refused because only this file's words count.
    WriteWholeFile(UserDictionaryFile(), own);
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), own);
    EXPECT_TRUE(Accepts("zorblax"));
    EXPECT_TRUE(Accepts("quindle"));
    EXPECT_FALSE(Accepts("plotvane"));
}

TEST_F(SpellerTest, UserFolderWithOrWithoutSlashGivesTheSameUserDictionary)
{
    // With or without a trailing slash, the folder must resolve to the same UserDictionaryFile().
    for (const std::string &folder : {StoryFolder().string(), StoryFolder().string() + "/"}) {
        SCOPED_TRACE(folder);
        // Rewritten on each pass, so the expected text after the add is the same both times.
        WriteWholeFile(UserDictionaryFile(), "Zorblax\n");
        ASSERT_EQ(speller->create(folder.c_str()), 1);
        EXPECT_TRUE(Accepts("zorblax"));
        EXPECT_EQ(speller->addWord("Quindle", nullptr, 0), 1);
        // The added word is appended after the existing line with the file's own "\n" ending.
        EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), "Zorblax\nQuindle\n");
        speller->release();
    }
}

TEST_F(SpellerTest, EmptyUserFolderKeepsNoUserDictionary)
{
    // The current folder is moved to an empty one so that any user dictionary written relative to
    // it would be seen by the emptiness check at the end.
    const fs::path current = fs::current_path();
    const fs::path here = Root() / "current";
    fs::create_directories(here);
    fs::current_path(here);
    for (const char *folder : {"", static_cast<const char *>(nullptr)}) {
        // An empty or null folder still starts the engine on the main dictionary, but adding
        // answers 0 and the word is not accepted.
        ASSERT_EQ(speller->create(folder), 1);
        EXPECT_TRUE(Accepts("paris"));
        EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 0);
        EXPECT_FALSE(Accepts("zorblax"));
    }
    // The old current folder is restored before the checks so a failure cannot leave later tests
    // running elsewhere.
    fs::current_path(current);
    EXPECT_TRUE(fs::is_empty(here));
    EXPECT_TRUE(fs::is_empty(StoryFolder()));
}

// The library's ignore list outlives every test of this program: each test ignores words of its own.
TEST_F(SpellerTest, IgnoredWordIsAcceptedInAnyCaseForTheLibrarysLife)
{
    // Ignoring while inactive changes no answer yet, and the word still counts once the engine
    // starts.
    speller->ignoreWord("Frobnitz"); // while inactive: only remembered
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_TRUE(Accepts("frobnitz"));
    EXPECT_TRUE(Accepts("FROBNITZ"));
    // An ignored word gets the same answer 1 as a word with nothing to suggest.
    EXPECT_EQ(Suggest("frobnitz", 3, 0).answer, 1);

    speller->ignoreWord("Quaglé");
    EXPECT_TRUE(Accepts("QUAGLÉ"));
    // Letter case is ignored but accents are not: "quagle" is a different word from the ignored
    // "Quaglé".
    EXPECT_FALSE(Accepts("quagle"));

    speller->release();
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // After release and a fresh create the ignore list still holds both words.
    EXPECT_TRUE(Accepts("FrObNiTz"));
    EXPECT_TRUE(Accepts("quaglé"));
    // Only the whole ignored word matches; "frobnitzes" is not covered by "Frobnitz".
    EXPECT_FALSE(Accepts("frobnitzes"));
}

TEST_F(SpellerTest, WordIsJudgedByItsLowerCaseForm)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const struct
    {
        const char *word;
        bool accepted;
    } cases[] = {
        {"teh", false},   {"Teh", false},    {"TEH", false},                     // alike, as typed
        {"the", true},    {"The", true},     {"THE", true},
        {"paris", true},  {"Paris", true},   {"PARIS", true},                    // a proper noun
        {"nasa", true},   {"Nasa", true},    {"NASA", true},                     // an acronym
        {"café", true},   {"Café", true},    {"CAFÉ", true},   {"cafe", false},  // beyond ASCII
        {"straße", true}, {"Straße", true},
        {"colours", true}, {"Cats", true},   {"cates", false},                   // affixes
        {"plotvane", true},                                                      // the template's word
    };
    // Each word is lowered before lookup, so "Teh" and "TEH" fail like "teh", and "CAFÉ" folds to
    // the accepted "café", including letters beyond ASCII.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.word);
        EXPECT_EQ(Accepts(each.word), each.accepted);
    }
}

TEST_F(SpellerTest, TextIsCheckedWordByWord)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const struct
    {
        const char *text;
        bool accepted;
    } cases[] = {
        {"don't", true},       {"it's", true},          {"dont't", false},  // the apostrophe joins
        {"'paris'", true},     {"'teh'", false},        {"'", true},        // quotation marks
        {"well-known", true},  {"well-knwon", false},   {"(paris)", true},
        {"the:", true},        {"the cat", true},       {"the teh", false},
        {"the\tcat\r\n", true}, {"paris, nasa.", true}, {"cat/teh", false},
        {"cafébar", false},    {"", true},              {"--", true},       // letters beyond ASCII join
    };
    // Text is split into words and fails if any word fails: inner apostrophes and hyphens join,
    // quotes and other punctuation separate, and text with no word at all, such as "'" or "--", is
    // accepted.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(Accepts(each.text), each.accepted);
    }
}

TEST_F(SpellerTest, SuggestForAWordWithNothingToSuggestWritesAnEmptyText)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    speller->ignoreWord("wuggle");
    // Correct words, an ignored word in another case, an empty word and null all answer 1 with an
    // empty text.
    for (const char *word : {"the", "PARIS", "Wuggle", "", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(word ? word : "(null)");
        const SuggestAnswer suggested = Suggest(word, 5, 0);
        EXPECT_EQ(suggested.answer, 1);
        EXPECT_EQ(suggested.text, "");
        EXPECT_EQ(suggested.length, 0);
    }
}

TEST_F(SpellerTest, SuggestWritesAtMostMaxCountLines)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // The fixture has six spellings for "teh".
    const SuggestAnswer three = Suggest("teh", 3, 0);
    // Suggest answers 0 when it wrote suggestions, and length counts the text without its closing
    // zero.
    EXPECT_EQ(three.answer, 0);
    EXPECT_EQ(three.length, static_cast<std::int32_t>(three.text.size()));
    const std::vector<std::string> lines = Lines(three.text);
    ASSERT_EQ(lines.size(), 3u) << three.text;
    EXPECT_EQ(lines[0], "the");
    // A larger maximum returns all six of the fixture's spellings, so three above was a cut, not
    // the whole list.
    EXPECT_EQ(Lines(Suggest("teh", 50, 0).text).size(), 6u);

    // A maximum of zero or below answers 0 with an empty text.
    for (const std::int32_t none : {0, -1}) {
        const SuggestAnswer nothing = Suggest("teh", none, 0);
        EXPECT_EQ(nothing.answer, 0);
        EXPECT_EQ(nothing.text, "");
        EXPECT_EQ(nothing.length, 0);
    }
    // The word goes to the engine as given.
    EXPECT_THAT(Lines(Suggest("Teh", 10, 0).text), testing::Contains("The"));
}

TEST_F(SpellerTest, SuggestStopsAtTheLastWholeLineThatFitsTheBuffer)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const std::vector<std::string> all = Lines(Suggest("teh", 3, 0).text);
    ASSERT_EQ(all.size(), 3u);
    const std::string two = all[0] + "\r\n" + all[1] + "\r\n";

    const struct
    {
        std::int32_t capacity;
        std::string text;
    } cases[] = {
        {1, ""},
        {static_cast<std::int32_t>(two.size()), all[0] + "\r\n"}, // no room for the zero
        {static_cast<std::int32_t>(two.size() + 1), two},           // exactly
        // The third line fits, its closing zero does not.
        {static_cast<std::int32_t>(two.size() + all[2].size() + 2), two},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.capacity);
        const SuggestAnswer suggested = Suggest("teh", 3, each.capacity, each.capacity);
        EXPECT_EQ(suggested.answer, 0);
        EXPECT_EQ(suggested.text, each.text);
        EXPECT_EQ(suggested.length, static_cast<std::int32_t>(each.text.size()));
        EXPECT_TRUE(suggested.canaryKept);
    }
}

TEST_F(SpellerTest, SuggestWithoutCapacityLeavesOutOverlongSpellings)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const std::string longWord = "pneumonoultramicroscopicsilicovolcanoconiosisfromvolcanicdustofthehills";
    ASSERT_GT(longWord.size(), static_cast<std::size_t>(spelling::kSuggestionCap));
    std::string misspelt = longWord;
    // Changing the last letter to 'z' makes the long word a misspelling whose nearest spelling is
    // longer than kSuggestionCap.
    misspelt.back() = 'z';

    for (const std::int32_t noCapacity : {0, -5}) {
        // With zero or negative capacity, spellings longer than kSuggestionCap are left out; with
        // a capacity of 200 below, the long spelling is written.
        const SuggestAnswer capped = Suggest(misspelt.c_str(), 5, noCapacity);
        EXPECT_EQ(capped.answer, 0);
        EXPECT_THAT(capped.text, Not(HasSubstr(longWord)));
    }
    const SuggestAnswer roomy = Suggest(misspelt.c_str(), 5, 200, 200);
    EXPECT_THAT(roomy.text, HasSubstr(longWord + "\r\n"));
    EXPECT_TRUE(roomy.canaryKept);
}

TEST_F(SpellerTest, SuggestWithoutBufferOrLengthWritesNothing)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    std::int32_t length = 0;
    // With no buffer, suggest answers 0 and sets length to 0.
    EXPECT_EQ(speller->suggest("teh", nullptr, &length, 3), 0);
    EXPECT_EQ(length, 0);
    char buffer[8] = "canary!";
    EXPECT_EQ(speller->suggest("teh", buffer, nullptr, 3), 0);
    // With no length, the buffer is left untouched.
    EXPECT_STREQ(buffer, "canary!");
}

TEST_F(SpellerTest, AddedWordIsKeptInTheUserDictionary)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_FALSE(Accepts("zorblax"));
    // The second and third arguments do not change the result.
    EXPECT_EQ(speller->addWord("Zorblax", "second", 2), 1);
    EXPECT_TRUE(Accepts("zorblax"));
    // Adding a word again answers 1 but writes no second line.
    EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 1);  // once in the file
    EXPECT_EQ(speller->addWord("paris", nullptr, 0), 1);    // known already: no line
    // Only the template's word and Zorblax are in the file; "paris" was accepted by the main
    // dictionary and not written.
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), "Plotvane\nZorblax\n");

    speller->release();
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_TRUE(Accepts("zorblax"));
}

TEST_F(SpellerTest, AddedWordFollowsTheFilesOwnLines)
{
    const struct
    {
        std::string before;
        std::string after;
    } cases[] = {
        {"1\r\nZorblax/S\r\n", "1\r\nZorblax/S\r\nQuindle\r\n"},
        {"Zorblax", "Zorblax\nQuindle\n"},
        {"", "Quindle\n"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.before);
        WriteWholeFile(UserDictionaryFile(), each.before);
        ASSERT_EQ(CreateForStoryFolder(), 1);
        EXPECT_EQ(speller->addWord("Quindle", nullptr, 0), 1);
        EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), each.after);
        speller->release();
    }
}

TEST_F(SpellerTest, AddRefusesWordsTheUserDictionaryCannotHold)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const std::string before = ReadWholeFile(UserDictionaryFile());
    // Refused: empty text, line breaks, spaces, tabs, a slash, control bytes, digits alone and
    // null; each answers 0 and the file stays as it was.
    for (const char *word : {"", "a\nb", "word\r", "two words", "tab\tword", "km/h", "\x01word", "1984",
                             static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(word ? word : "(null)");
        EXPECT_EQ(speller->addWord(word, nullptr, 0), 0);
    }
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), before);
    // No part of "a\nb" was added.
    EXPECT_FALSE(Accepts("a"));
}

// A word longer than the engine ever checks is no word: it is refused rather
// than written into the file, however long it is; the longest one the
// engine checks is kept and counts as spelt right.
TEST_F(SpellerTest, AddRefusesWordsLongerThanTheEngineChecks)
{
    ASSERT_EQ(CreateForStoryFolder(), 1);
    const std::string before = ReadWholeFile(UserDictionaryFile());
    // Both a 1 MiB word and one byte over kMaxWordBytes are refused.
    for (const std::size_t length : {std::size_t{1} << 20, spelling::kMaxWordBytes + 1}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(speller->addWord(std::string(length, 'q').c_str(), nullptr, 0), 0);
    }
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), before);

    const std::string longest(spelling::kMaxWordBytes, 'q');
    // A word of exactly kMaxWordBytes is added and then accepted.
    EXPECT_EQ(speller->addWord(longest.c_str(), nullptr, 0), 1);
    EXPECT_TRUE(Accepts(longest.c_str()));
}

TEST_F(SpellerTest, AddThatCannotBeSavedAnswersZero)
{
    // The story folder went away after the start.
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // The story folder is removed after create, so the save fails, the add answers 0, and the word
    // is not kept in memory either.
    fs::remove_all(StoryFolder());
    EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 0);
    EXPECT_FALSE(Accepts("zorblax"));
    speller->release();

    // Something that is not a file holds the user dictionary's name.
    fs::create_directories(UserDictionaryFile());
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 0);
    EXPECT_FALSE(Accepts("zorblax"));
    EXPECT_TRUE(fs::is_directory(UserDictionaryFile()));
}

TEST_F(SpellerTest, DictionaryInAnEightBitEncodingGetsAndGivesUtf8)
{
    // LATIN1.dct and LATIN1.aff are ISO 8859-1.
    SetMainDictionary(FixtureDictionary("LATIN1.dct"));
    ASSERT_EQ(CreateForStoryFolder(), 1);
    // The Latin-1 dictionary is read and answered in UTF-8, so "CAFÉ" folds and "cafe" is
    // suggested as the UTF-8 "café".
    EXPECT_TRUE(Accepts("café"));
    EXPECT_TRUE(Accepts("CAFÉ"));
    EXPECT_TRUE(Accepts("naïve"));
    EXPECT_FALSE(Accepts("cafe"));
    EXPECT_FALSE(Accepts("Ωmega"));
    EXPECT_EQ(Suggest("cafe", 5, 0).text, "café\r\n");

    EXPECT_EQ(speller->addWord("Zoë", nullptr, 0), 1);
    EXPECT_TRUE(Accepts("zoë"));
    // A word with no Latin-1 form is refused, and the file keeps only the template's word and
    // "Zoë".
    EXPECT_EQ(speller->addWord("Ωmega", nullptr, 0), 0); // no Latin-1 form
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), "Plotvane\nZoë\n");
}

TEST_F(SpellerTest, CreateWhileActiveStartsAFreshEngine)
{
    WriteWholeFile(UserDictionaryFile(), "Zorblax\n");
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_TRUE(Accepts("paris"));

    SetMainDictionary(FixtureDictionary("LATIN1.dct"));
    // Create without a release starts on the new dictionary and loads the user dictionary again,
    // so "paris" now fails and "zorblax" still passes.
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_FALSE(Accepts("paris"));
    EXPECT_TRUE(Accepts("café"));
    EXPECT_TRUE(Accepts("zorblax"));

    SetMainDictionary(FixtureDictionary("MISSING.dct"));
    // A failing create while active leaves the engine inactive, so every word is accepted.
    EXPECT_EQ(CreateForStoryFolder(), 0);
    EXPECT_TRUE(Accepts("teh"));
}

} // namespace
} // namespace pv::test
