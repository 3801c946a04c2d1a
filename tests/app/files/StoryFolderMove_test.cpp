/*
 * Tests for moving the story folder. ProposedStoryFolder suggests a folder name, and
 * CheckStoryFolderDestination sorts a typed destination into a verdict. A StoryFolderMove object
 * then works through its steps: CreateDestination, KeepAsideSuffix, CopyStoryFolder and
 * SwitchSetting. The fixture builds an old story folder under a temporary root before each test.
 * Writes are made to fail on purpose, through FailingWriteOf and platform::FailNextWrites, to
 * check that a failed step leaves both the old folder and the destination's own database as they
 * were.
 */
#include "app/files/StoryFolderMove.h"

#include "common/uPvReg.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"
#include "tests/support/TempPlatformRoot.h"

#include "tests/app/FailingWrite.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// As the table shows, "My Plotvane" is appended unless that text already stands, case for case,
// before a slash or the end: "/d/my plotvane" and "/d/My Plotvanes" still get it. A trailing slash
// is always added, so "/" becomes "/My Plotvane/".
TEST(StoryFolderProposal, AddsMyPlotvaneOnlyWhereItsExactTextIsMissing)
{
    const struct
    {
        const char *chosen;
        const char *proposal;
    } cases[] = {
        {"/d/Work", "/d/Work/My Plotvane/"},
        {"/d/Work/", "/d/Work/My Plotvane/"},
        {"/d/Work/My Plotvane", "/d/Work/My Plotvane/"},
        {"/d/my plotvane", "/d/my plotvane/My Plotvane/"},
        {"/d/Old My Plotvane", "/d/Old My Plotvane/"},
        {"/d/My Plotvane/Drafts", "/d/My Plotvane/Drafts/"},
        {"/d/My Plotvanes", "/d/My Plotvanes/My Plotvane/"},
        {"/", "/My Plotvane/"},
    };
    // Streaming the chosen path names the failing case in the message.
    for (const auto &each : cases)
        EXPECT_EQ(ProposedStoryFolder(each.chosen), each.proposal) << each.chosen;
}

class StoryFolderMoveTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        // Old ends in a slash, the same form that proposals and usable folders take.
        m_old = (Root() / "docs" / "My Plotvane").string() + "/";
        // This exact CRLF text is compared byte for byte after a failed copy, to show the old
        // database was left alone.
        WriteWholeFile(StoryDatabasePath(m_old), "<database>\r\nold\r\n</database>\r\n");
        // Archive is a real folder inside the old one; archive-link points into it, and the copy
        // carries it.
        WriteWholeFile(fs::path(m_old) / "Archive" / "first.pvs", "archived");
    }

    const std::string &Old() const { return m_old; }
    // Place makes an absolute path under the root with a trailing slash, in the same form as Old.
    std::string Place(const std::string &relative) const { return (Root() / relative).string() + "/"; }

private:
    std::string m_old;
};

// Relative, empty and "~" paths are unusable. Every other path is judged after "//", ".", ".." and
// symlinks are resolved, so a folder below the old one is refused even when it does not exist yet.
// A usable folder comes back normalised: "work//x/../My Plotvane/." gives "work/My Plotvane/",
// even though x is never made.
TEST_F(StoryFolderMoveTest, DestinationIsCheckedAgainstTheStoryFolderByAnyName)
{
    fs::create_directories(Root() / "work");
    // Through this link, docs-link/My Plotvane is the old folder itself.
    fs::create_directory_symlink(Root() / "docs", Root() / "docs-link");
    // Anything under archive-link lies inside the old folder, whatever it is called.
    fs::create_directory_symlink(fs::path(Old()) / "Archive", Root() / "archive-link");
    const std::string root = Root().string();
    const struct
    {
        std::string typed;
        DestinationVerdict verdict;
        std::string folder; // when the place is usable
    } cases[] = {
        {"", DestinationVerdict::Unusable, {}},
        {"work/My Plotvane", DestinationVerdict::Unusable, {}},
        {"./My Plotvane/", DestinationVerdict::Unusable, {}},
        {"~/My Plotvane/", DestinationVerdict::Unusable, {}},
        {Old(), DestinationVerdict::SameFolder, {}},
        {root + "/docs//./My Plotvane", DestinationVerdict::SameFolder, {}},
        {root + "/work/../docs/My Plotvane/", DestinationVerdict::SameFolder, {}},
        {root + "/docs-link/My Plotvane/", DestinationVerdict::SameFolder, {}},
        {Old() + "Archive/", DestinationVerdict::InsideOld, {}},
        {Old() + "Drafts/New/", DestinationVerdict::InsideOld, {}},
        {root + "/archive-link/My Plotvane/", DestinationVerdict::InsideOld, {}},
        {root + "/docs-link/My Plotvane/Drafts", DestinationVerdict::InsideOld, {}},
        {root + "/work/My Plotvane", DestinationVerdict::Usable, root + "/work/My Plotvane/"},
        {root + "/work//x/../My Plotvane/.", DestinationVerdict::Usable, root + "/work/My Plotvane/"},
        {root + "/docs/My Plotvane 2/", DestinationVerdict::Usable, root + "/docs/My Plotvane 2/"},
        {root + "/docs/", DestinationVerdict::Usable, root + "/docs/"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.typed);
        const DestinationCheck check = CheckStoryFolderDestination(Old(), each.typed);
        EXPECT_EQ(check.verdict, each.verdict);
        // The normalised folder is checked only for usable verdicts, since the others leave it
        // empty in the table.
        if (each.verdict == DestinationVerdict::Usable) {
            EXPECT_EQ(check.folder, each.folder);
        }
        // Every refusal must say why.
        if (each.verdict == DestinationVerdict::Unusable) {
            EXPECT_FALSE(check.reason.empty());
        }
    }
}

// A child process with a mount namespace of its own mounts the story folder a
// second time, so no mount outlives the test whatever happens.
TEST_F(StoryFolderMoveTest, DestinationThroughABindMountIsTheStoryFolder)
{
    // This exit code marks a child that could not mount, and the parent turns it into a skip
    // rather than a failure.
    constexpr int kCannotMount = 77;
    const fs::path mountPoint = Root() / "mounted";
    fs::create_directories(mountPoint);
    // The namespace and the bind mount live only in the child, so they end when it exits.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Making "/" recursively private keeps the bind mount from spreading back into the
        // parent's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(Old().c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
            _exit(kCannotMount);
        const bool same = CheckStoryFolderDestination(Old(), mountPoint.string()).verdict
                          == DestinationVerdict::SameFolder;
        const bool inside = CheckStoryFolderDestination(Old(), (mountPoint / "Drafts").string()).verdict
                            == DestinationVerdict::InsideOld;
        // Bit 1 reports a missed SameFolder and bit 2 a missed InsideOld, so status 3 means both
        // checks failed.
        _exit((same ? 0 : 1) | (inside ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "mounting is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the mounted story folder was not taken for itself";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a folder inside the mounted story folder was not refused";
}

// A plain file named work blocks work/deeper. The problem must name that file, and the file's
// bytes must stay untouched.
TEST_F(StoryFolderMoveTest, DestinationThatCannotBeMadeNamesTheFileInTheWay)
{
    WriteWholeFile(Root() / "work", "a file");
    StoryFolderMove move(Old(), Place("work/deeper/My Plotvane"));
    const MoveStep created = move.CreateDestination();
    EXPECT_FALSE(created);
    EXPECT_NE(created.problem.find((Root() / "work").string()), std::string::npos) << created.problem;
    EXPECT_EQ(ReadWholeFile(Root() / "work"), "a file");
}

// Any existing file that already ends in the suffix, a backup or the database, moves the suffix
// on: none gives the bare suffix, one gives "-2", and a "-2" file gives "-3".
TEST_F(StoryFolderMoveTest, KeptAsideNamesNeverReplaceTheLeftoversOfAnEarlierMove)
{
    const std::string destination = Place("work/My Plotvane");
    WriteWholeFile(StoryDatabasePath(destination), "theirs");
    StoryFolderMove move(Old(), destination);
    EXPECT_EQ(move.KeepAsideSuffix(), folder_move::kKeptAsideSuffix);

    const std::string first(folder_move::kKeptAsideSuffix);
    WriteWholeFile(StoryBackupPath(destination, 3).string() + first, "earlier");
    EXPECT_EQ(move.KeepAsideSuffix(), first + "-2");
    WriteWholeFile(StoryDatabasePath(destination).string() + first + "-2", "earlier still");
    EXPECT_EQ(move.KeepAsideSuffix(), first + "-3");
}

// The destination's own database and backup are kept aside before ours arrive. When the last file
// fails, they must be restored and no kept-aside name may remain.
TEST_F(StoryFolderMoveTest, FailedCopyGivesTheDestinationItsOwnDatabaseBack)
{
    const std::string destination = Place("work/My Plotvane");
    WriteWholeFile(StoryDatabasePath(destination), "their database");
    WriteWholeFile(StoryBackupPath(destination, 2), "their third backup");
    // The copy fails on its last file, after our database has arrived.
    WriteWholeFile(fs::path(Old()) / "Samples" / "z.pvs", "sample");
    const test::FailingWriteOf failing(fs::path(destination) / "Samples" / "z.pvs");

    StoryFolderMove move(Old(), destination);
    const MoveStep copied = move.CopyStoryFolder();
    // The write to z.pvs must have been made to fail exactly once, or the rest of the test proves
    // nothing.
    ASSERT_EQ(failing.failed, 1);

    EXPECT_FALSE(copied);
    EXPECT_NE(copied.problem.find("simulated failure"), std::string::npos) << copied.problem;
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(destination)), "their database");
    EXPECT_EQ(ReadWholeFile(StoryBackupPath(destination, 2)), "their third backup");
    EXPECT_FALSE(fs::exists(StoryBackupPath(destination, 0))) << "a copy of ours stayed behind";
    for (const auto &entry : fs::directory_iterator(destination))
        EXPECT_EQ(entry.path().string().find(folder_move::kKeptAsideSuffix), std::string::npos)
            << entry.path();
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(Old())), "<database>\r\nold\r\n</database>\r\n");
}

// The setting write fails, so the old setting stays and their database is put back. The same move
// then succeeds when retried, and their database ends up under the kept-aside suffix.
TEST_F(StoryFolderMoveTest, SettingThatCannotBeStoredLeavesTheOldOneAndTheirDatabaseInPlace)
{
    // The old folder must be the stored setting before the switch is tried.
    ASSERT_TRUE(SetPlotvaneFolder(Old()));
    const std::string destination = Place("work/My Plotvane");
    WriteWholeFile(StoryDatabasePath(destination), "their database");
    StoryFolderMove move(Old(), destination);
    ASSERT_TRUE(move.CopyStoryFolder());
    ASSERT_EQ(move.KeptAside().size(), 1u);

    // Only the next write fails, and that write is the setting store inside SwitchSetting.
    platform::FailNextWrites(1);
    const MoveStep switched = move.SwitchSetting();

    EXPECT_FALSE(switched);
    EXPECT_FALSE(switched.problem.empty());
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), Old());
    EXPECT_EQ(GetPlotvaneFolder(), Old());
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(destination)), "their database");
    EXPECT_FALSE(fs::exists(StoryDatabasePath(destination).string() + std::string(folder_move::kKeptAsideSuffix)));

    // The move object can be reused: the copy is made again before switching.
    ASSERT_TRUE(move.CopyStoryFolder());
    ASSERT_TRUE(move.SwitchSetting());
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), destination);
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(destination)), ReadWholeFile(StoryDatabasePath(Old())));
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(destination).string() + std::string(folder_move::kKeptAsideSuffix)),
              "their database");
}

} // namespace
} // namespace pv
