/*
 * Tests the packer both as a program and through its library calls. RunPvPack starts the built
 * packer binary with the given arguments and catches its combined output in a file. The round-trip
 * test opens the result with TkwoPak, extracts it with ExtractPackage and maps each packed name
 * through InstallPlacesFor to check that every file of the distribution folder comes back with the
 * same bytes. Other tests cover refusal of unpackable folders with the previous output kept, the
 * exit codes, planning errors and byte-identical repeated packing.
 */
#include "setup/PackageExtraction.h"
#include "setup/PackedNames.h"
#include "setup/PakPacker.h"

#include "tests/setup/PakTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ProgramRun;
using test::RunProgram;
using test::WriteWholeFile;
using ::testing::HasSubstr;

// Runs the packer with `arguments`, its output caught in a file of `folder`.
ProgramRun RunPvPack(const std::vector<std::string> &arguments, const fs::path &folder)
{
    // The output file is written in `folder`, and RunProgram deletes it after reading it into the
    // result.
    const fs::path outputFile = folder / "pvpack-output.txt";
    std::vector<std::string> words{PV_PVPACK};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(std::move(words), outputFile);
}

// Only the owner's execute bit is checked.
bool IsExecutable(const fs::path &file)
{
    return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

class PvPackTest : public test::TempPlatformRoot
{
protected:
    fs::path Output() const { return Root() / kPackageFileName; }
    fs::path ProgramFolder() const { return Root() / "program"; }
};

// `expected` maps each regular file's relative path, with forward slashes, to its full source
// path. The dictionary file must be present for the check to mean anything.
TEST_F(PvPackTest, EveryFileOfTheProgramFolderComesBackAtItsPlace)
{
    const fs::path dist = PV_DIST_DIR;
    std::map<std::string, std::string> expected;
    for (const auto &entry : fs::recursive_directory_iterator(dist))
        if (entry.is_regular_file())
            expected[entry.path().lexically_relative(dist).generic_string()] = entry.path().string();
    ASSERT_TRUE(expected.contains("DCT/USERDICT.DIC")) << "the program folder's data are not laid out";

    const ProgramRun run = RunPvPack({dist.string(), Output().string()}, Root());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const TkwoPak pak(Output(), PakAccess::ReadOnly);
    EXPECT_EQ(pak.Count(), expected.size());
    // Each name must be strictly greater than the one before, so the directory is both sorted and
    // free of duplicates.
    for (std::size_t i = 1; i < pak.Count(); ++i)
        EXPECT_LT(pak.Directory().GetItems(i - 1).Itemname(), pak.Directory().GetItems(i).Itemname());
    const PackageExtraction extraction = ExtractPackage(pak, Root());
    ASSERT_TRUE(extraction.Complete()) << extraction.error;

    std::set<std::string> installed;
    for (const auto &entry : fs::directory_iterator(extraction.folder)) {
        const std::string packedName = entry.path().filename().string();
        SCOPED_TRACE(packedName);
        // Only places based in the install folder are compared with the distribution folder;
        // places with other bases are skipped.
        for (const InstallPlace &place : InstallPlacesFor(packedName)) {
            if (place.base != InstallBase::Install)
                continue;
            ASSERT_TRUE(expected.contains(place.RelativePath())) << place.RelativePath();
            EXPECT_EQ(ReadWholeFile(entry.path()), ReadWholeFile(expected[place.RelativePath()]));
            if (place.executable) {
                EXPECT_TRUE(IsExecutable(expected[place.RelativePath()]));
            }
            installed.insert(place.RelativePath());
        }
    }
    // Every distribution file has to be reached from at least one packed name.
    for (const auto &[relativePath, source] : expected)
        EXPECT_TRUE(installed.contains(relativePath)) << relativePath << " does not come back";
}

// The two stray files cannot be carried, so the packer must fail, name both files and leave last
// time's package untouched.
TEST_F(PvPackTest, FolderWithAFileThePackageCannotCarryIsRefusedAndTheOutputKept)
{
    WriteWholeFile(ProgramFolder() / "Res" / "a.html", "page");
    WriteWholeFile(ProgramFolder() / "stray.txt", "stray");
    WriteWholeFile(ProgramFolder() / "Res" / "old.htm", "stray");
    WriteWholeFile(Output(), "the package of last time");

    const ProgramRun run = RunPvPack({ProgramFolder().string(), Output().string()}, Root());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("stray.txt"));
    EXPECT_THAT(run.output, HasSubstr("Res/old.htm"));
    EXPECT_EQ(ReadWholeFile(Output()), "the package of last time");
    // Half-made packages are built under names starting with a dot, so none may remain once the
    // packer has failed.
    for (const auto &entry : fs::directory_iterator(Root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "a half-made package was left behind";
}

TEST_F(PvPackTest, WrongArgumentsAndAnUnwritableOutputFail)
{
    // A call with no arguments, or with only a folder, is a usage error and ends with code 2.
    EXPECT_EQ(RunPvPack({}, Root()).exitCode, 2);
    EXPECT_EQ(RunPvPack({ProgramFolder().string()}, Root()).exitCode, 2);

    WriteWholeFile(ProgramFolder() / "i1.bmp", "picture");
    WriteWholeFile(Root() / "plain", "a file");
    // An output path below a regular file and a missing program folder are run failures and end
    // with code 1; the missing folder case must not create the output.
    const ProgramRun underAFile = RunPvPack({ProgramFolder().string(), (Root() / "plain" / "setup.pkg").string()}, Root());
    EXPECT_EQ(underAFile.exitCode, 1);
    EXPECT_THAT(underAFile.output, HasSubstr("plain/setup.pkg"));

    const ProgramRun noFolder = RunPvPack({(Root() / "missing").string(), Output().string()}, Root());
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PvPackTest, PackingIsRefusedForFilesInTheWrongShape)
{
    WriteWholeFile(ProgramFolder() / "README", "not a program"); // where programs go, not executable
    WriteWholeFile(ProgramFolder() / "Res" / "a.html", "page");
    fs::create_symlink("Res/a.html", ProgramFolder() / "link.bmp");

    // A single plan reports every problem at once, so both the non-executable program and the link
    // are named in its error.
    const PackingResult plan = PlanPackage(ProgramFolder());
    EXPECT_FALSE(plan);
    EXPECT_THAT(plan.error, HasSubstr("\"README\" lies where programs go but is not executable"));
    EXPECT_THAT(plan.error, HasSubstr("\"link.bmp\" is a link"));
}

TEST_F(PvPackTest, SameFolderAlwaysGivesTheSamePackage)
{
    // The two files both called 1.png, in different toolbar folders, get different packed names.
    // The list of packed names comes out sorted.
    for (const char *name : {"Res/b.html", "WPlotvane", "Res/a.html", "Toolbar/1.png", "Toolbar_classic/1.png", "i1.bmp"})
        WriteWholeFile(ProgramFolder() / name, std::string("content of ") + name);
    fs::permissions(ProgramFolder() / "WPlotvane", fs::perms::owner_exec, fs::perm_options::add);

    const PackingResult first = PackProgramFolder(ProgramFolder(), Output());
    ASSERT_TRUE(first) << first.error;
    const std::string bytes = ReadWholeFile(Output());
    std::vector<std::string> names;
    for (const PackedFile &file : first.files)
        names.push_back(file.packedName);
    EXPECT_EQ(names, (std::vector<std::string>{"1.PC_", "1.PN_", "WPlotvane.EX_", "a.HTM_", "b.HTM_", "i1.BM_"}));

    // Packing the same folder a second time must give identical bytes.
    ASSERT_TRUE(PackProgramFolder(ProgramFolder(), Output()));
    EXPECT_EQ(ReadWholeFile(Output()), bytes);
}

} // namespace
} // namespace pv
