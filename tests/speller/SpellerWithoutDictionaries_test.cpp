// The library in a program folder without DCT/: no default dictionary and no
// template of the user dictionary.

#include "SpellerLibrary.h"

#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

TEST_F(SpellerTest, MissingDefaultDictionaryLeavesTheEngineInactive)
{
    ASSERT_FALSE(fs::exists(ProgramFolder() + spelling::kDictionaryFolder));
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateForStoryFolder(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const platform::Lookup<std::string> mainDictionary =
        platform::DefaultUserHive().ReadText(spelling::kEngineFilesKey, spelling::kMainDictionaryValue);
    EXPECT_EQ(mainDictionary.value, ProgramFolder() + "DCT/ENGLISH.dct");
    EXPECT_TRUE(Accepts("teh"));
    EXPECT_FALSE(fs::exists(UserDictionaryFile()));
}

TEST_F(SpellerTest, MissingTemplateStillStartsTheEngine)
{
    SetMainDictionary(std::string(PV_TEST_FIXTURES) + "/DCT/ENGLISH.dct");
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_FALSE(fs::exists(UserDictionaryFile()));
    EXPECT_FALSE(Accepts("teh"));

    // The first added word starts the file.
    EXPECT_EQ(speller->addWord("Zorblax", nullptr, 0), 1);
    EXPECT_EQ(ReadWholeFile(UserDictionaryFile()), "Zorblax\n");
    speller->release();
    ASSERT_EQ(CreateForStoryFolder(), 1);
    EXPECT_TRUE(Accepts("zorblax"));
}

} // namespace
} // namespace pv::test
