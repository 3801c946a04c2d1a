/*
 * Checks the story samples shipped under PV_DATA_DIR/Samples. The first test requires each sample
 * to read without error and to fill every information field and every act entry. The second test
 * copies the samples into a fresh folder and requires a first open to take in all of them as
 * screenplays. Both tests get their file list from SampleFiles, so a sample that fails its name
 * check is skipped by both.
 */
#include "tests/support/StoryFixtures.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDbObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Lists only the top level of the samples folder and keeps names that pass the legacy story-name
// check. The order is whatever directory_iterator gives, which is why the tests below compare
// counts and never positions.
std::vector<fs::path> SampleFiles()
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(fs::path(PV_DATA_DIR) / "Samples"))
        if (IsLegacyStoryFileName(entry.path()))
            files.push_back(entry.path());
    return files;
}

// What a writer sees first must be whole: every entry and every information field.
TEST(Samples, EverySampleIsReadableAndCompletelyFilled)
{
    test::UsUserOnFixedDay user;
    const std::vector<fs::path> files = SampleFiles();
    // Requiring at least three samples keeps an empty or misplaced samples folder from letting the
    // loop pass without checking anything.
    ASSERT_GE(files.size(), 3u);
    for (const fs::path &file : files) {
        TPlotvane_Data record;
        std::string problem;
        ASSERT_EQ(ReadStoryFile(file, record, &problem), StoryFileRead::Read) << problem;
        std::vector<const std::string *> texts = {
            &record.sName,     &record.sAuthor,    &record.sStatus,    &record.sGenre,
            &record.sSource,   &record.sOverview,  &record.sNotes,     &record.sMainCharacter,
            &record.sAccomplish, &record.sStopHim, &record.sFails,     &record.sOrphan,
            &record.sWanderer, &record.sWarrior,   &record.sMartyr,    &record.sFormula,
            &record.sCentralQuestion, &record.sBigYes, &record.sNo,    &record.sBigNo,
            &record.sFinalYes};
        for (const std::string &text : record.aActI)
            texts.push_back(&text);
        for (const std::string &text : record.aActIIY)
            texts.push_back(&text);
        for (const std::string &text : record.aActIIN)
            texts.push_back(&text);
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_FALSE(texts[i]->empty()) << file.filename() << ", text " << i;
        // Start dates are read with a midnight time attached, in the 12-hour form the US-user
        // fixture gives.
        EXPECT_NE(record.sStartDate.find("12:00 AM"), std::string::npos) << file.filename();
    }
}

TEST(Samples, AFirstRunTakesInEverySample)
{
    test::UsUserOnFixedDay user;
    test::TempFolder folder;
    fs::copy(fs::path(PV_DATA_DIR) / "Samples", folder.Path() / "Samples");
    const StoryDatabaseOpening opened = OpenStoryDatabase(folder.Path());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.messages.empty());
    std::string ids = ListScreenplayIDs(opened.text);
    // The ID list ends every id with a comma (as "112,113," elsewhere), so the comma count is the
    // number of screenplays, which must equal the number of sample files.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), static_cast<long>(SampleFiles().size()));
}

} // namespace
} // namespace pv
