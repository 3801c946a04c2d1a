/*
 * Checks the rules behind the file dialogs: how a filter string of caption|pattern pairs becomes
 * filters and dialog text, which filter a stored index selects, how a typed name gains the chosen
 * filter's extension, and which paths the guard treats as the story database or one of its
 * backups. The guard tests work in a temporary folder that SetUp makes afresh for each test and
 * TearDown removes, so links and extra files made by one test never reach another.
 */
#include "app/files/DialogFilters.h"
#include "app/files/StoryFileGuard.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Three caption|pattern pairs; the third pair's caption already names its pattern, which shows how
// the dialog text rewrites "*.*".
constexpr std::string_view kExportFilters = "Plotvane Files|*.plotvane|XML Files|*.xml|All Files (*.*)|*.*";

TEST(DialogFilters, ReadAsCaptionAndPatternPairsAndGivenToTheDialogInItsForm)
{
    const std::vector<DialogFilter> filters = ParseDialogFilters(kExportFilters);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0], (DialogFilter{"Plotvane Files", "*.plotvane"}));
    EXPECT_EQ(filters[2], (DialogFilter{"All Files (*.*)", "*.*"}));
    // Each filter shows as "caption (pattern)", joined by ";;", except that the last one,
    // captioned "All Files (*.*)" with pattern "*.*", shows only as "All Files (*)".
    EXPECT_EQ(DialogFilterText(filters), "Plotvane Files (*.plotvane);;XML Files (*.xml);;All Files (*)");
    EXPECT_TRUE(ParseDialogFilters("").empty());
    // An empty string gives no filters, and so does a caption without a pattern after it; an
    // unpaired caption is dropped rather than given an empty pattern.
    EXPECT_TRUE(ParseDialogFilters("Lonely caption").empty());
}

TEST(DialogFilters, AStoredIndexOutsideTheFiltersShowsTheFirst)
{
    // Stored indexes count from 1. With three filters, 1 to 3 are used as stored, while 0, 4 and
    // -2 fall back to 1, the first filter.
    const struct { int stored; int used; } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {-2, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(UsableFilterIndex(c.stored, 3), c.used) << c.stored;
}

TEST(DialogFilters, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    const std::vector<DialogFilter> filters = ParseDialogFilters(kExportFilters);
    // Only the last path component is searched for an extension, and a leading dot does not begin
    // one. So ".hidden" gains the extension, "notes" under "draft.v2" gains ".xml", and "My
    // Movie.txt" keeps its own. The "*.*" filter adds nothing.
    const struct { const char *typed; std::size_t filter; const char *path; } cases[] = {
        {"/w/My Movie", 0, "/w/My Movie.plotvane"},
        {"/w/My Movie", 1, "/w/My Movie.xml"},
        {"/w/My Movie", 2, "/w/My Movie"},          // all files: as typed
        {"/w/My Movie.txt", 0, "/w/My Movie.txt"},  // an extension of the user's own stays
        {"/w/.hidden", 0, "/w/.hidden.plotvane"},
        {"/w/draft.v2/notes", 1, "/w/draft.v2/notes.xml"}, // a dot in a folder is no extension
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithFilterExtension(c.typed, filters[c.filter]), c.path) << c.typed;
    // The folder and the extension are both dropped, leaving the bare name.
    EXPECT_EQ(BaseFileName("/w/The Heist.plotvane"), "The Heist");
}

class StoryFileGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so after the call pattern holds the name of the
        // folder it made.
        char pattern[] = "/tmp/pv-guard-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_story = m_root / "My Plotvane";
        fs::create_directories(m_story);
        // The database must exist as a real file so that a hard link to it can be made later and
        // recognised by identity.
        std::ofstream(StoryDatabasePath(m_story)) << "db";
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
    fs::path m_story;
};

TEST_F(StoryFileGuardTest, TheDatabaseAndEveryBackupAreRefusedByAnyName)
{
    fs::create_symlink(m_story, m_root / "link");
    std::ofstream(m_root / "hard.xml") << "";
    // Each entry reaches the database or a backup by another spelling: through "..", through a
    // symlink, or as a backup that does not exist yet. All of them must be refused, so the check
    // cannot rest on the spelling alone or on the file existing.
    const fs::path refused[] = {
        StoryDatabasePath(m_story),
        m_root / "My Plotvane" / ".." / "My Plotvane" / "Plotvane.xml",
        m_root / "link" / "Plotvane.xml",
        m_root / "link" / "Plotvane.ba3", // a backup that does not exist yet
        StoryBackupPath(m_story, 0),
        StoryBackupPath(m_story, 5),
    };
    for (const fs::path &target : refused)
        EXPECT_TRUE(IsStoryDatabaseFile(target, m_story)) << target;
    // A hard link gives the same file a second name with nothing in common with the first, so only
    // a check of file identity refuses it.
    fs::create_hard_link(StoryDatabasePath(m_story), m_root / "second name.xml");
    EXPECT_TRUE(IsStoryDatabaseFile(m_root / "second name.xml", m_story));

    // Allowed are another file in the story folder, a name that merely contains the database's
    // name, a same-named file outside the story folder, and one in a subfolder of it.
    const fs::path allowed[] = {m_story / "Heist.plotvane", m_story / "plotvane.xml.txt",
                                m_root / "Plotvane.xml", m_story / "Archive" / "Plotvane.xml"};
    for (const fs::path &target : allowed)
        EXPECT_FALSE(IsStoryDatabaseFile(target, m_story)) << target;
}

} // namespace
} // namespace pv
