/*
 * Tests file writing in the platform layer. WriteFileAtomically writes to a temp file at
 * SavingPathFor(target) and then puts it in the target's place, so a failure leaves the old bytes
 * and no temp file behind. Content is either a whole string or a callback that hands over pieces
 * until it returns an empty view. PendingFile separates preparing from committing, FilePlacement
 * places several written files, LinkInPlaceDurably makes the target name stand for another file,
 * and the read helpers differ in whether they follow links.
 */
#include "tests/support/TempPlatformRoot.h"

#include "platform/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::ReadWholeFile;
using test::WriteWholeFile;

class AtomicFileTest : public test::TempPlatformRoot
{
protected:
    // Every test writes to the same file directly in the temp root.
    fs::path Target() const { return Root() / "story.xml"; }
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTempBehind)
{
    WriteWholeFile(Target(), "old");
    // The string is built with an explicit length of 20, so the zero byte in the middle checks
    // that content is written by length rather than as a C string.
    const std::string bytes("new\0with a zero byte", 20);

    const WriteResult result = WriteFileAtomically(Target(), bytes);

    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(ReadWholeFile(Target()), bytes);
    EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
    EXPECT_EQ(ReadFileBytes(Target()), bytes);
}

// A content handed over in pieces is the pieces one after the other; a piece
// may be reused by its giver once the next is asked for.
TEST_F(AtomicFileTest, AContentGivenInPiecesIsWrittenWhole)
{
    // The empty list makes the callback's first answer empty, which must still replace "old" with
    // an empty file; the 70000-byte piece adds a large piece between small ones.
    const std::vector<std::vector<std::string>> contents = {
        {}, {"one piece"}, {"first ", "second\r\n", std::string(70000, 'x'), "last"}};
    for (const std::vector<std::string> &pieces : contents) {
        WriteWholeFile(Target(), "old");
        std::string reused;
        std::size_t next = 0;
        const WriteResult result = WriteFileAtomically(Target(), [&]() -> std::string_view {
            // One string is reused for every piece, so each piece must be written before the next
            // is requested. Past the end the callback returns an empty view, which ends the
            // content.
            reused = next < pieces.size() ? pieces[next++] : std::string();
            return reused;
        });
        ASSERT_TRUE(result) << result.error;
        std::string whole;
        for (const std::string &piece : pieces)
            whole += piece;
        EXPECT_EQ(ReadWholeFile(Target()), whole);
        EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
    }
}

TEST_F(AtomicFileTest, InjectedFailuresKeepTheOldFileByteForByte)
{
    const std::string old = "a year of work\n";
    WriteWholeFile(Target(), old);
    // The next two writes fail with this message, so both attempts fail and the third succeeds.
    FailNextWrites(2, "disk full (test)");

    for (int attempt = 0; attempt < 2; ++attempt) {
        const WriteResult result = WriteFileAtomically(Target(), "replacement");
        EXPECT_FALSE(result);
        // A failure message names the target and carries the injected reason.
        EXPECT_THAT(result.error, HasSubstr(Target().string()));
        EXPECT_THAT(result.error, HasSubstr("disk full (test)"));
        EXPECT_EQ(ReadWholeFile(Target()), old);
        EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
    }
    EXPECT_TRUE(WriteFileAtomically(Target(), "replacement")) << "only two writes were to fail";
    EXPECT_EQ(ReadWholeFile(Target()), "replacement");
}

// A missing folder fails with the system's message. A target that is a non-empty folder fails only
// when the temp file is renamed, and that temp file is still removed.
TEST_F(AtomicFileTest, ReportsRealFailuresWithTheSystemReason)
{
    const fs::path missingFolder = Root() / "no such folder" / "file.txt";
    const WriteResult intoMissingFolder = WriteFileAtomically(missingFolder, "x");
    EXPECT_FALSE(intoMissingFolder);
    EXPECT_THAT(intoMissingFolder.error, HasSubstr("No such file or directory"));

    // Renaming a file over a non-empty folder fails after the temp file is written.
    const fs::path folder = Root() / "taken";
    WriteWholeFile(folder / "inside.txt", "kept");
    const WriteResult overFolder = WriteFileAtomically(folder, "x");
    EXPECT_FALSE(overFolder);
    EXPECT_THAT(overFolder.error, HasSubstr(folder.string()));
    EXPECT_FALSE(fs::exists(SavingPathFor(folder)));
    EXPECT_EQ(ReadWholeFile(folder / "inside.txt"), "kept");
}

// A file that cannot take its place is told by its target; the others are
// placed all the same, and the one left over is untouched.
TEST_F(AtomicFileTest, APlacementPutsEachFileInPlaceAndTellsTheOnesThatCouldNot)
{
    WriteWholeFile(Root() / "new-a", "a, new");
    WriteWholeFile(Root() / "new-b", "b");
    WriteWholeFile(Target(), "a, old");
    const fs::path unreachable = Root() / "no such folder" / "b";

    // Each Add pairs a written file with its target. Commit places every pair it can, listing the
    // placed targets and giving one failure text, naming the target, for each pair it could not
    // place.
    FilePlacement placement;
    placement.Add(Root() / "new-a", Target());
    placement.Add(Root() / "new-b", unreachable);
    const FilePlacement::Outcome outcome = placement.Commit();

    EXPECT_THAT(outcome.placed, ::testing::ElementsAre(Target()));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_THAT(outcome.failures[0], HasSubstr(unreachable.string()));
    EXPECT_EQ(ReadWholeFile(Target()), "a, new");
    // A placed file leaves its old name, while the one that failed stays where it was.
    EXPECT_FALSE(fs::exists(Root() / "new-a"));
    EXPECT_EQ(ReadWholeFile(Root() / "new-b"), "b");
}

// A longer temp file left from an earlier run must leave no stale tail in the target.
TEST_F(AtomicFileTest, OverwritesALeftoverTempFileFromACrash)
{
    WriteWholeFile(SavingPathFor(Target()), "half-written leftover that is longer");
    ASSERT_TRUE(WriteFileAtomically(Target(), "whole"));
    EXPECT_EQ(ReadWholeFile(Target()), "whole");
    EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
}

// Writing through a symbolic link replaces the file it points to, keeps the link itself, and gives
// the new file the old file's 0600 mode.
TEST_F(AtomicFileTest, KeepsPermissionsAndWritesThroughALink)
{
    const fs::path real = Root() / "dotfiles" / "registry.txt";
    WriteWholeFile(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = Root() / "registry.txt";
    fs::create_symlink(real, link);

    ASSERT_TRUE(WriteFileAtomically(link, "new"));

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), "new");
    struct stat status{};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// The temp file is created with the permissions the file is to have, before
// its first byte: the umask neither opens it to others meanwhile nor closes it.
TEST_F(AtomicFileTest, ANewFileHasItsPermissionsBeforeItsFirstByte)
{
    // Each case sets the umask and, optionally, an existing target mode and a given mode. A given
    // mode wins, otherwise the existing target's mode is kept, otherwise the mode is 0644; in no
    // case does the umask change the result.
    const struct
    {
        mode_t umask;
        std::optional<mode_t> existing; // the target's, when there is one
        FileMode given;
        mode_t expected;
    } cases[] = {
        {022, 0600, std::nullopt, 0600},
        {077, 0644, std::nullopt, 0644},
        {022, std::nullopt, 0600, 0600},
        {077, 0600, 0640, 0640},
        {022, std::nullopt, std::nullopt, 0644},
    };
    // The umask is process-wide, so it is reset to 022 after each write and restored to its
    // earlier value at the end.
    const mode_t umaskBefore = ::umask(022);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask << ", expected 0" << c.expected);
        fs::remove(Target());
        if (c.existing) {
            WriteWholeFile(Target(), "old");
            ::chmod(Target().c_str(), *c.existing);
        }
        ::umask(c.umask);
        const auto modeOf = [](const fs::path &path) -> std::optional<mode_t> {
            struct stat status{};
            // lstat is used rather than stat, so a link at the temp name would report its own mode
            // and not that of its target.
            return ::lstat(path.c_str(), &status) == 0 ? std::optional<mode_t>(status.st_mode & 07777) : std::nullopt;
        };
        std::optional<mode_t> atFirstByte;
        bool given = false;
        const WriteResult written = WriteFileAtomically(
            Target(),
            [&]() -> std::string_view {
                // std::exchange returns the old flag. On the first call the callback records the
                // temp file's mode and hands over the content; on the second it returns empty,
                // which ends the content.
                if (std::exchange(given, true))
                    return {};
                atFirstByte = modeOf(SavingPathFor(Target()));
                return "new";
            },
            c.given);
        ::umask(022);
        ASSERT_TRUE(written) << written.error;
        EXPECT_EQ(atFirstByte, c.expected);
        EXPECT_EQ(modeOf(Target()), c.expected);
    }
    ::umask(umaskBefore);
}

// What stands under the temp name when the new content is to take its place
// must be the file written: a link put there would make the target a link.
TEST_F(AtomicFileTest, ATempFileReplacedByALinkIsNeverPutInPlace)
{
    WriteWholeFile(Target(), "old");
    const fs::path elsewhere = Root() / "elsewhere.txt";
    WriteWholeFile(elsewhere, "someone else's");
    // PendingFile writes the temp file when it is constructed; Prepared reports that step, and
    // Commit later puts the file in place.
    PendingFile pending(Target(), "new");
    ASSERT_TRUE(pending.Prepared()) << pending.Prepared().error;
    // The temp file is replaced by a link between prepare and commit. Commit must refuse it, name
    // the temp path, and leave both the target and the link's destination unchanged.
    fs::remove(SavingPathFor(Target()));
    fs::create_symlink(elsewhere, SavingPathFor(Target()));

    const WriteResult committed = pending.Commit();
    EXPECT_FALSE(committed);
    EXPECT_THAT(committed.error, HasSubstr(SavingPathFor(Target()).string()));
    EXPECT_FALSE(fs::is_symlink(Target()));
    EXPECT_EQ(ReadWholeFile(Target()), "old");
    EXPECT_EQ(ReadWholeFile(elsewhere), "someone else's");
}

// ReadRegularFileBytes refuses anything that is not itself a regular file, links included, and
// puts "not a regular file" in the error; ReadFileBytes follows links.
TEST_F(AtomicFileTest, ARegularFileIsReadAndALinkOrAPipeIsNot)
{
    const fs::path regular = Root() / "regular.txt";
    WriteWholeFile(regular, "bytes");
    const fs::path link = Root() / "link.txt";
    fs::create_symlink(regular, link);
    const fs::path pipe = Root() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(ReadRegularFileBytes(regular), "bytes");
    for (const fs::path &other : {link, pipe, Root()}) {
        std::string error;
        EXPECT_EQ(ReadRegularFileBytes(other, &error), std::nullopt) << other;
        EXPECT_THAT(error, HasSubstr("not a regular file")) << other;
    }
    EXPECT_EQ(ReadFileBytes(link), "bytes") << "the usual read follows a link";
}

// A name linked in place stands for the other file afterwards, and nothing is
// left beside it, also when it stood for that file already.
TEST_F(AtomicFileTest, ALinkInPlaceReplacesTheName)
{
    const fs::path newer = Root() / "newer";
    WriteWholeFile(newer, "newer");
    WriteWholeFile(Target(), "older");
    // The second round links a name that already stands for the same file, which must still
    // succeed and leave nothing at the temp name.
    for (int round = 0; round < 2; ++round) {
        const WriteResult linked = LinkInPlaceDurably(newer, Target());
        ASSERT_TRUE(linked) << linked.error;
        EXPECT_TRUE(fs::equivalent(newer, Target()));
        // symlink_status is used so that even a dangling link left at the temp name would be seen.
        EXPECT_FALSE(fs::exists(fs::symlink_status(SavingPathFor(Target()))));
    }
    // A missing source fails and leaves the target as the earlier rounds made it.
    EXPECT_FALSE(LinkInPlaceDurably(Root() / "absent", Target()));
    EXPECT_EQ(ReadWholeFile(Target()), "newer");
}

TEST_F(AtomicFileTest, ReadingAMissingFileSaysWhy)
{
    std::string error;
    // The error names the file and carries the system's reason.
    EXPECT_EQ(ReadFileBytes(Root() / "absent.txt", &error), std::nullopt);
    EXPECT_THAT(error, HasSubstr("absent.txt"));
    EXPECT_THAT(error, HasSubstr("No such file or directory"));
}

} // namespace
} // namespace pv::platform
