// The dictionaries the build puts into the program folder's DCT/, through the
// library as the main program uses them.

#include "SpellerLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

// Joins PV_DIST_DIR, "/", the dictionary folder, the name and the dictionary extension, so
// "ENGLISH" names the file the build put beside the main program rather than a test fixture.
std::string ShippedDictionary(const std::string &name)
{
    return std::string(PV_DIST_DIR) + "/" + spelling::kDictionaryFolder + name
        + spelling::kDictionaryExtension;
}

TEST_F(SpellerTest, ShippedEnglishDictionaryKnowsNamesAndContractions)
{
    SetMainDictionary(ShippedDictionary("ENGLISH"));
    ASSERT_EQ(CreateForStoryFolder(), 1);
    for (const char *word : {"the", "paris", "nasa", "don't", "screenplay", "it's"})
        EXPECT_TRUE(Accepts(word)) << word;
    // "colour" must be refused here, while the BRITISH case of the next test must accept it, so
    // the two shipped dictionaries are shown to differ.
    for (const char *word : {"teh", "screenplya", "colour"})
        EXPECT_FALSE(Accepts(word)) << word;
    EXPECT_THAT(Suggest("teh", 5, 0).text, testing::HasSubstr("the\r\n"));
}

TEST_F(SpellerTest, ShippedDictionariesOfOtherLanguagesKnowTheirLetters)
{
    const struct
    {
        const char *name;
        const char *known;
        const char *misspelt;
    } cases[] = {
        {"BRITISH", "colour", "colr"},
        {"GERMAN", "straße", "strase"},
        {"FRENCH", "café", "cafféé"},
        {"SPANISH", "mañana", "mannana"},
    };
    int checked = 0;
    for (const auto &each : cases) {
        // A language whose file was not built is passed over rather than failed, and only
        // dictionaries really tried are counted in checked.
        if (!fs::exists(ShippedDictionary(each.name)))
            continue; // its hunspell package was not installed at build time
        SCOPED_TRACE(each.name);
        SetMainDictionary(ShippedDictionary(each.name));
        ASSERT_EQ(CreateForStoryFolder(), 1);
        EXPECT_TRUE(Accepts(each.known));
        EXPECT_FALSE(Accepts(each.misspelt));
        // Releasing leaves the engine inactive before the next case names another dictionary.
        speller->release();
        ++checked;
    }
    // With no other language built, the test reports itself skipped instead of passing without
    // checking anything.
    if (checked == 0)
        GTEST_SKIP() << "only the English dictionary was built";
}

} // namespace
} // namespace pv::test
