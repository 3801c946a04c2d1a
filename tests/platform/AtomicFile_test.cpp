#include "tests/support/TempPlatformRoot.h"

#include "platform/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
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
    fs::path Target() const { return Root() / "story.xml"; }
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTempBehind)
{
    WriteWholeFile(Target(), "old");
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
    const std::vector<std::vector<std::string>> contents = {
        {}, {"one piece"}, {"first ", "second\r\n", std::string(70000, 'x'), "last"}};
    for (const std::vector<std::string> &pieces : contents) {
        WriteWholeFile(Target(), "old");
        std::string reused;
        std::size_t next = 0;
        const WriteResult result = WriteFileAtomically(Target(), [&]() -> std::string_view {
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
    FailNextWrites(2, "disk full (test)");

    for (int attempt = 0; attempt < 2; ++attempt) {
        const WriteResult result = WriteFileAtomically(Target(), "replacement");
        EXPECT_FALSE(result);
        EXPECT_THAT(result.error, HasSubstr(Target().string()));
        EXPECT_THAT(result.error, HasSubstr("disk full (test)"));
        EXPECT_EQ(ReadWholeFile(Target()), old);
        EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
    }
    EXPECT_TRUE(WriteFileAtomically(Target(), "replacement")) << "only two writes were to fail";
    EXPECT_EQ(ReadWholeFile(Target()), "replacement");
}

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

    FilePlacement placement;
    placement.Add(Root() / "new-a", Target());
    placement.Add(Root() / "new-b", unreachable);
    const FilePlacement::Outcome outcome = placement.Commit();

    EXPECT_THAT(outcome.placed, ::testing::ElementsAre(Target()));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_THAT(outcome.failures[0], HasSubstr(unreachable.string()));
    EXPECT_EQ(ReadWholeFile(Target()), "a, new");
    EXPECT_FALSE(fs::exists(Root() / "new-a"));
    EXPECT_EQ(ReadWholeFile(Root() / "new-b"), "b");
}

TEST_F(AtomicFileTest, OverwritesALeftoverTempFileFromACrash)
{
    WriteWholeFile(SavingPathFor(Target()), "half-written leftover that is longer");
    ASSERT_TRUE(WriteFileAtomically(Target(), "whole"));
    EXPECT_EQ(ReadWholeFile(Target()), "whole");
    EXPECT_FALSE(fs::exists(SavingPathFor(Target())));
}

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

TEST_F(AtomicFileTest, ReadingAMissingFileSaysWhy)
{
    std::string error;
    EXPECT_EQ(ReadFileBytes(Root() / "absent.txt", &error), std::nullopt);
    EXPECT_THAT(error, HasSubstr("absent.txt"));
    EXPECT_THAT(error, HasSubstr("No such file or directory"));
}

} // namespace
} // namespace pv::platform
