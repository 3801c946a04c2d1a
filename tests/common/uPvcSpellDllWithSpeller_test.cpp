#include "common/uPvcSpellDll.h"

#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

// The binding with the built spelling library. The library looks for its
// dictionaries in the program folder, which is this test program's: the
// build lays out DCT/ beside it.
namespace pv {
namespace {

namespace fs = std::filesystem;

class SpellLibraryWithSpellerTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        SetSpellLibraryPathForTesting(PV_SPELLER_LIBRARY);
    }

    void TearDown() override
    {
        UnbindSpellLibrary();
        SetSpellLibraryPathForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }
};

TEST_F(SpellLibraryWithSpellerTest, ChecksEnglishWordsForTheStoryFolder)
{
    const fs::path storyFolder = Root() / "home/Documents/My Plotvane/";
    fs::create_directories(storyFolder);

    ASSERT_EQ(BindSpellLibrary(storyFolder.string()), 1) << SpellLibraryBindFailure();
    EXPECT_EQ(SpellLibraryInDictionary("house"), 1);
    EXPECT_EQ(SpellLibraryInDictionary("hosue"), 0);

    const SpellSuggestions suggestions = SpellLibrarySuggest("hosue", 10);
    EXPECT_FALSE(suggestions.nothingToSuggest);
    EXPECT_NE(std::find(suggestions.words.begin(), suggestions.words.end(), "house"),
              suggestions.words.end());
    EXPECT_TRUE(SpellLibrarySuggest("house", 10).nothingToSuggest);

    UnbindSpellLibrary();
    EXPECT_EQ(SpellLibraryInDictionary("hosue"), 1);
}

} // namespace
} // namespace pv
