// Checking words through the bound spelling library, against Hunspell called
// directly on the same dictionary, in the same run: 100,000 words of the
// shipped samples' text, each asked once per pass; the mean time per word of
// each and their ratio (held to at most 1.5). The library remembers its
// answers, so the samples' distinct words are also asked once each of a fresh
// engine, where every answer is a lookup. Then the median time of a suggestion
// for a misspelt word through the library.
#include "common/SpellExports.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "storydb/LegacyStoryFile.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The length of each timed pass; SampleWords repeats the samples' words until the text reaches it.
constexpr std::size_t kWordCount = 100000;

bool IsWordByte(unsigned char byte)
{
    // Every byte from 0x80 up counts as part of a word, so each byte of a UTF-8 multibyte letter
    // stays inside its word; the apostrophe keeps "don't" as one word.
    return std::isalpha(byte) || byte >= 0x80 || byte == '\'';
}

void AddWords(const std::string &text, std::vector<std::string> &words)
{
    std::string word;
    // The appended space makes the last word get pushed, since a word is only pushed on a non-word
    // byte: "a b" yields "a" and "b", not just "a".
    for (const char each : text + " ") {
        if (IsWordByte(static_cast<unsigned char>(each))) {
            word += each;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
}

// The words of every entry of the shipped samples, repeated up to the count.
std::vector<std::string> SampleWords()
{
    std::vector<std::string> words;
    // Every file in the Samples folder is tried; one that does not read as a story is skipped.
    for (const fs::directory_entry &file : fs::directory_iterator(fs::path(PV_DATA_DIR) / "Samples")) {
        pv::TPlotvane_Data record;
        if (pv::ReadStoryFile(file.path(), record) != pv::StoryFileRead::Read)
            continue;
        for (const std::string *text : {&record.sMainCharacter, &record.sCentralQuestion, &record.sBigYes, &record.sNo,
                                        &record.sBigNo, &record.sFinalYes})
            AddWords(*text, words);
        for (const auto *act : {&record.aActI})
            for (const std::string &text : *act)
                AddWords(text, words);
        for (const auto *act : {&record.aActIIY, &record.aActIIN})
            for (const std::string &text : *act)
                AddWords(text, words);
    }
    std::vector<std::string> text;
    // The words are repeated in turn: with a, b, c the text is a, b, c, a, b, c and so on up to
    // kWordCount. With no words found the loop never runs and the result is empty.
    while (!words.empty() && text.size() < kWordCount)
        text.push_back(words[text.size() % words.size()]);
    return text;
}

template<class Check>
double NanosecondsPerWord(const std::vector<std::string> &words, Check check, int &accepted)
{
    // Reset here, so the count holds only this pass's accepted words.
    accepted = 0;
    const auto start = Clock::now();
    for (const std::string &word : words)
        accepted += check(word) ? 1 : 0;
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(words.size());
}

} // namespace

int main()
{
    // The folder is named after the process id so two runs at once do not share it; it is removed
    // at the end.
    const fs::path root = fs::temp_directory_path() / ("plotvane-spell-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    const fs::path dictionaryFolder = fs::path(PV_DIST_DIR) / "DCT";
    const std::string dictionary = (dictionaryFolder / "ENGLISH.dct").string();
    const std::string affixes = (dictionaryFolder / "ENGLISH.aff").string();
    // Written before binding, so the library and the direct Hunspell below are given the same
    // ENGLISH.dct.
    pv::WriteUserRegString(pv::spelling::kEngineFilesKey, pv::spelling::kMainDictionaryValue, dictionary);
    pv::SetSpellLibraryPathForTesting((fs::path(PV_DIST_DIR) / "pvSpeller.so").string());
    const fs::path story = root / "story";
    fs::create_directories(story);
    // Any result other than 1 counts as failure; the bench then prints the reason and exits with
    // status 1.
    if (pv::BindSpellLibrary(story.string() + "/") != 1) {
        std::fprintf(stderr, "spell_bench: the spelling library did not start: %s\n",
                     pv::SpellLibraryBindFailure().c_str());
        return 1;
    }
    const std::vector<std::string> words = SampleWords();
    // Built on the same affix and dictionary files as the library, so the two are compared on the
    // same word list.
    Hunspell direct(affixes.c_str(), dictionary.c_str());

    std::vector<std::string> distinct = words;
    std::sort(distinct.begin(), distinct.end());
    // Sorting puts equal words next to each other, so unique leaves each word once.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    int directFirstAccepted = 0;
    int boundFirstAccepted = 0;
    // Timed before the warm-up passes, so every word here is asked of each engine for the first
    // time.
    const double directFirstTime = NanosecondsPerWord(
        distinct, [&](const std::string &word) { return direct.spell(word); }, directFirstAccepted);
    const double boundFirstTime = NanosecondsPerWord(
        distinct, [](const std::string &word) { return pv::SpellLibraryInDictionary(word) == 1; },
        boundFirstAccepted);

    // Each pass once before measuring, so both start with warm caches.
    int directAccepted = 0;
    int boundAccepted = 0;
    // Warm-up passes; their times are dropped and their counts overwritten by the measured passes
    // below.
    NanosecondsPerWord(words, [&](const std::string &word) { return direct.spell(word); }, directAccepted);
    NanosecondsPerWord(words, [](const std::string &word) { return pv::SpellLibraryInDictionary(word) == 1; },
                       boundAccepted);
    const double directTime =
        NanosecondsPerWord(words, [&](const std::string &word) { return direct.spell(word); }, directAccepted);
    const double boundTime = NanosecondsPerWord(
        words, [](const std::string &word) { return pv::SpellLibraryInDictionary(word) == 1; }, boundAccepted);
    std::printf("%zu words of the samples\n", words.size());
    std::printf("Hunspell directly     %8.0f ns a word  (%d accepted)\n", directTime, directAccepted);
    std::printf("through the library   %8.0f ns a word  (%d accepted)\n", boundTime, boundAccepted);
    // A ratio above 1 means the library is slower. The limit of 1.5 is only printed; the program
    // still returns 0.
    std::printf("ratio                 %8.2f  (held to at most 1.5)\n", boundTime / directTime);
    std::printf("%zu distinct words, each asked once\n", distinct.size());
    std::printf("Hunspell directly     %8.0f ns a word  (%d accepted)\n", directFirstTime, directFirstAccepted);
    std::printf("through the library   %8.0f ns a word  (%d accepted)\n", boundFirstTime, boundFirstAccepted);
    std::printf("ratio                 %8.2f\n", boundFirstTime / directFirstTime);

    std::vector<double> suggestions;
    // Stepping by 97 spreads the samples over the text, taking at most 50 words of four or more
    // letters.
    for (std::size_t at = 0; suggestions.size() < 50 && at < words.size(); at += 97) {
        std::string misspelt = words[at];
        if (misspelt.size() < 4)
            continue;
        // Swaps the second and third letters, so "house" becomes "huose". A word whose two letters
        // are equal, such as "soon", stays spelt right.
        std::swap(misspelt[1], misspelt[2]);
        const auto start = Clock::now();
        // Only the time is kept; the suggestions themselves are discarded.
        pv::SpellLibrarySuggest(misspelt, 10);
        suggestions.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(suggestions.begin(), suggestions.end());
    // After sorting, size/2 is the middle value, or the upper of the two middle values for an even
    // count.
    std::printf("a suggestion          %8.1f ms median of %zu\n", suggestions[suggestions.size() / 2], suggestions.size());

    // The library is unbound before its folder is removed; errors from the removal are ignored.
    pv::UnbindSpellLibrary();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
