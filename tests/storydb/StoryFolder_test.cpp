/*
 * Tests how the story folder is found, created and kept as a user setting, and how
 * MakeSafeFileName turns any text into a usable file name. The folder tests run under
 * TempPlatformRoot, and every path they expect lies under its Root(). LocatePlotvaneFolder returns
 * a path together with an optional warning. GetPlotvaneFolder returns only the path.
 * SetPlotvaneFolder stores the setting only when the folder can be used. The file-name tests need
 * no fixture.
 */
#include "storydb/StoryFolder.h"

#include "common/uPvReg.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class StoryFolderTest : public test::TempPlatformRoot
{
protected:
    // Joins relative onto Root() and returns a string, so expected values compare as plain text
    // with what the lookup returns.
    std::string Under(const std::string &relative) const { return (Root() / relative).string(); }
    // The trailing slash matters: lookups return folders that end in a separator, and every
    // comparison is an exact string match.
    std::string DefaultFolder() const { return Under("home/Documents/My Plotvane/"); }
};

TEST_F(StoryFolderTest, DefaultIsMyPlotvaneInTheDocumentsFolderCreatedOnDemand)
{
    // With no setting and no user-dirs file, the lookup falls back to Documents under home and
    // makes the folder there.
    const StoryFolderLookup lookup = LocatePlotvaneFolder();
    EXPECT_EQ(lookup.path, DefaultFolder());
    EXPECT_FALSE(lookup.warning);
    EXPECT_TRUE(fs::is_directory(lookup.path));

    // The XDG entry is written after the first lookup, so the next call must read the location
    // again: $HOME/Dokumente now wins, and the folder there is also made on demand.
    test::WriteWholeFile(Root() / "home/.config/user-dirs.dirs",
                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(GetPlotvaneFolder(), Under("home/Dokumente/My Plotvane/"));
    EXPECT_TRUE(fs::is_directory(Root() / "home/Dokumente/My Plotvane"));
}

TEST_F(StoryFolderTest, ConfiguredFolderComesBackWithASeparator)
{
    fs::create_directories(Root() / "stories");
    // The folder already exists, so the lookup takes the setting as it is and only appends the
    // separator.
    ASSERT_TRUE(WriteUserSetting("my_plotvanne_folder", Under("stories")));
    const StoryFolderLookup lookup = LocatePlotvaneFolder();
    EXPECT_EQ(lookup.path, Under("stories/"));
    EXPECT_FALSE(lookup.warning);
    EXPECT_FALSE(fs::exists(DefaultFolder())) << "the default is made only when it is used";
}

TEST_F(StoryFolderTest, ConfiguredFolderThatWentAwayIsReportedAndKept)
{
    // The configured folder never exists, so the lookup must fall back to the default and create
    // that instead.
    ASSERT_TRUE(WriteUserSetting(kStoryFolderSetting, Under("usb-stick/stories")));
    const StoryFolderLookup lookup = LocatePlotvaneFolder();
    EXPECT_EQ(lookup.path, DefaultFolder());
    EXPECT_TRUE(fs::is_directory(DefaultFolder()));
    ASSERT_TRUE(lookup.warning);
    // The warning names both the missing folder and the default used in its place.
    EXPECT_NE(lookup.warning->find(Under("usb-stick/stories")), std::string::npos) << *lookup.warning;
    EXPECT_NE(lookup.warning->find(DefaultFolder()), std::string::npos) << *lookup.warning;
    // The stale setting is kept for later lookups, and the lookup never creates the missing folder
    // itself.
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), Under("usb-stick/stories"));
    EXPECT_FALSE(fs::exists(Root() / "usb-stick"));

    // A relative setting would depend on the current folder: not used either.
    ASSERT_TRUE(WriteUserSetting(kStoryFolderSetting, "stories"));
    EXPECT_EQ(GetPlotvaneFolder(), DefaultFolder());
    EXPECT_TRUE(LocatePlotvaneFolder().warning);
}

TEST_F(StoryFolderTest, DefaultFolderThatCannotBeMadeIsReported)
{
    // A plain file at home/Documents blocks the default from being made; the lookup still returns
    // the default path, but with a warning saying it could not be created.
    test::WriteWholeFile(Root() / "home/Documents", "a file where the folder should be");
    const StoryFolderLookup lookup = LocatePlotvaneFolder();
    EXPECT_EQ(lookup.path, DefaultFolder());
    ASSERT_TRUE(lookup.warning);
    EXPECT_NE(lookup.warning->find("could not be created"), std::string::npos) << *lookup.warning;
}

TEST_F(StoryFolderTest, SetPlotvaneFolderCreatesAndStoresAsGiven)
{
    // The setting keeps the path without a trailing separator; only GetPlotvaneFolder adds one.
    EXPECT_TRUE(SetPlotvaneFolder(Under("new/place")));
    EXPECT_TRUE(fs::is_directory(Root() / "new/place"));
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), Under("new/place"));
    EXPECT_EQ(GetPlotvaneFolder(), Under("new/place/"));
}

TEST_F(StoryFolderTest, SetPlotvaneFolderStoresNothingItCannotUse)
{
    // Sets a known good value, so each refused call below can be checked against it.
    ASSERT_TRUE(SetPlotvaneFolder(Under("current")));
    test::WriteWholeFile(Root() / "a-file", "x");

    const fs::path before = fs::current_path();
    // With Root() as the working folder, "current" names an existing folder, so its refusal can
    // only come from being relative; "relative" must not be created either.
    fs::current_path(Root());
    // The refused values are empty text, a path that runs through a plain file, and two relative
    // names.
    const std::vector<std::string> refused = {"", Under("a-file/stories"), "relative", "current"};
    for (const std::string &folder : refused) {
        EXPECT_FALSE(SetPlotvaneFolder(folder)) << "'" << folder << "'";
        EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), Under("current")) << "'" << folder << "'";
    }
    // Restores the working folder so that later tests are not affected.
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(Root() / "relative"));

    // The store refusing the write is a failure, not a silent success.
    platform::FailNextWrites(1);
    EXPECT_FALSE(SetPlotvaneFolder(Under("elsewhere")));
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), Under("current"));
}

TEST(MakeSafeFileName, RemovesWhatAFileNameMayNotHold)
{
    struct Case {
        const char *what;
        std::string text;
        std::string safe;
    };
    // The expected names show the rules. Each listed separator or punctuation character is
    // dropped, and so are control characters. Blanks are kept. A result that is empty, ".", or
    // ".." becomes "Untitled", while "..." counts as a name.
    const std::vector<Case> cases = {
        {"a screenplay name", "Act 1: Dawn, part 2/3?", "Act 1 Dawn part 23"},
        {"all ten characters", "a\\b/c:d*e?f\"g>h<i|j,k", "abcdefghijk"},
        {"only unsafe characters", "\\/:*?\"<>|,", "Untitled"},
        {"empty", "", "Untitled"},
        {"dot", ".", "Untitled"},
        {"dot dot", "..", "Untitled"},
        {"dots left after removal", ".:.", "Untitled"},
        {"three dots are a name", "...", "..."},
        {"control characters", std::string("Tab\there\nand\x7F" "DEL\x1B"), "TabhereandDEL"},
        {"C1 control, letters beyond ASCII kept", "Caf\xC3\xA9\xC2\x85 Noir", "Caf\xC3\xA9 Noir"},
        {"blanks stay", "  two  blanks  ", "  two  blanks  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeSafeFileName(c.text), c.safe) << c.what;
}

TEST(MakeSafeFileName, CapsLongNamesBetweenCharacters)
{
    // 300 ASCII bytes are cut to exactly 200, so the cap counts bytes.
    EXPECT_EQ(MakeSafeFileName(std::string(300, 'a')), std::string(200, 'a'));
    // "é" is two bytes; 199 + 2 would pass 200, so the last one is left out whole.
    std::string name(199, 'a');
    for (int i = 0; i < 50; ++i)
        name += "\xC3\xA9";
    EXPECT_EQ(MakeSafeFileName(name), std::string(199, 'a'));
    // Removed characters do not count towards the cap.
    EXPECT_EQ(MakeSafeFileName(std::string(150, '?') + std::string(200, 'b')), std::string(200, 'b'));
}

} // namespace
} // namespace pv
