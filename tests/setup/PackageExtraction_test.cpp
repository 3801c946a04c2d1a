/*
 * Tests how a setup package file is unpacked into a fresh staging folder. ItemNameProblem checks
 * each item name first and refuses any name that could reach outside that folder. The tests build
 * package bytes by hand from a header, directory entries and item data, and Snapshot records the
 * whole tree so it can be compared before and after. A damaged package or an unusable parent is
 * refused with nothing written and no progress reported. An item that fails on its own is
 * recorded, and the items after it still unpack.
 */
#include "setup/PackageExtraction.h"

#include "tests/setup/PakTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::EntryBytes;
using test::HeaderBytes;
using test::PackageBytes;
using test::ReadWholeFile;
using test::Snapshot;
using test::WriteWholeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

TEST(ItemNames, RelativeNamesOfPlainPartsAreAccepted)
{
    // Both separators are accepted, multi-byte UTF-8 is accepted, and dots are accepted as long as
    // no part is exactly "." or "..".
    for (const char *name : {"a", "a.BM_", "sub/dir/b.EX_", "sub\\b.EX_", "\xC3\x9C" "ber/\xE6\x97\xA5.PD_", "a..b", "..."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ItemNameProblem(name), "");
    }
    // ItemNameParts splits on '/' and '\' alike.
    EXPECT_THAT(ItemNameParts("sub/dir\\b.EX_"), ElementsAre("sub", "dir", "b.EX_"));
}

// Each reason is matched as a substring. Both separators count, so backslash forms of absolute,
// UNC and parent-folder names are refused too. A letter followed by a colon is a drive whether or
// not a separator comes after it.
TEST(ItemNames, NamesThatCouldLeaveTheFolderAreRefused)
{
    const std::vector<std::pair<std::string, const char *>> cases{
        {"", "empty"},
        {"/etc/x", "absolute"},
        {"\\x", "absolute"},
        {"\\\\server\\share\\x", "absolute"},
        {"C:\\x", "drive"},
        {"c:x", "drive"},
        {"../x", "\"..\""},
        {"a/../../x", "\"..\""},
        {"a\\..\\..\\x", "\"..\""},
        {"..", "\"..\""},
        {"a/./b", "\".\""},
        {"a//b", "empty part"},
        {"a/", "empty part"},
        {"a\nb", "control character"},
        {std::string("a\x01") + "b", "control character"},
        {"a\x7F", "control character"},
        {"\xFF\xFE", "not UTF-8"},
    };
    for (const auto &[name, reason] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THAT(ItemNameProblem(name), HasSubstr(reason));
    }
}

// Staging goes into Root()/install. SetUp creates that folder only after the base fixture has set
// up the root.
class ExtractionTest : public test::TempPlatformRoot
{
protected:
    fs::path PakPath() const { return Root() / "setup.pkg"; }
    fs::path Parent() const { return Root() / "install"; }

    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        fs::create_directories(Parent());
    }
};

struct DamagedCase
{
    const char *what;
    std::string bytes;
};

TEST_F(ExtractionTest, DamagedPackageIsRefusedWithNothingWritten)
{
    const auto withSecondItemNamed = [](const std::string &field) {
        // The name goes in raw, so that bytes behind a zero reach the field.
        std::string bytes = PackageBytes({{"good.BM_", "good"}, {"placeholder", "bad"}});
        // The replaced range is the 256 bytes that end 10 bytes before the end of the file, which
        // this helper relies on being the second item's name field.
        bytes.replace(bytes.size() - 266, 256, test::Field(field, 256));
        return bytes;
    };
    const std::string abc = "abc";
    // The cases cover unsafe names, names that collide only by separator or letter case (including
    // case folding beyond ASCII), and directories or items that lie outside the file or inside the
    // header.
    const std::vector<DamagedCase> cases{
        {"parent folder", withSecondItemNamed("../x")},
        {"deep parent folder", withSecondItemNamed("a/../../x")},
        {"absolute name", withSecondItemNamed("/etc/x")},
        {"drive", withSecondItemNamed("C:\\x")},
        {"current folder part", withSecondItemNamed("a/./b")},
        {"zero byte inside the name", withSecondItemNamed(std::string("safe.BM_\0../../x", 16))},
        {"empty name", withSecondItemNamed("")},
        {"the same name twice", withSecondItemNamed("good.BM_")},
        {"the same name through the other separator", PackageBytes({{"a/b", "1"}, {"a\\b", "2"}})},
        {"the same name in other letter case", PackageBytes({{"Good.BM_", "1"}, {"gOOD.bm_", "2"}})},
        {"the same name in other letter case beyond ASCII",
         PackageBytes({{"\xC3\x84rger.DC_", "1"}, {"\xC3\xA4rger.DC_", "2"}})},
        {"the same name written with sharp s", PackageBytes({{"Stra\xC3\x9F" "e.DC_", "1"}, {"STRASSE.DC_", "2"}})},
        {"short file", HeaderBytes(86, 0).substr(0, 60)},
        {"directory past the end", HeaderBytes(89, 1) + abc},
        {"item past the end", HeaderBytes(89, 1) + abc + EntryBytes("a", 86, 300)},
        {"item overlapping the header", HeaderBytes(89, 1) + abc + EntryBytes("a", 60, 3)},
        {"count over the file", HeaderBytes(89, 7) + abc + EntryBytes("a", 86, 3)},
    };
    // A file of the user's already sits in Parent()/Package, and the snapshot comparison shows
    // that no refusal touches it.
    WriteWholeFile(Parent() / "Package" / "draft.txt", "the user's own");
    for (const DamagedCase &damaged : cases) {
        SCOPED_TRACE(damaged.what);
        WriteWholeFile(PakPath(), damaged.bytes);
        // The snapshot is taken after the package is rewritten, so only changes made by the
        // extraction count.
        const auto before = Snapshot(Root());
        std::size_t progressCalls = 0;
        const PackageExtraction extraction =
            ExtractPackageFile(PakPath(), Parent(), [&](std::size_t, std::size_t) { ++progressCalls; });
        EXPECT_TRUE(extraction.Refused());
        EXPECT_THAT(extraction.error, HasSubstr("setup.pkg"));
        EXPECT_TRUE(extraction.folder.empty());
        // No progress call happens, because refusal comes before any item is reported.
        EXPECT_EQ(progressCalls, 0u);
        EXPECT_EQ(Snapshot(Root()), before);
    }
}

// Items go into a new folder directly under the parent whose name starts with
// kStagingFolderPrefix, not into the existing Package folder. Sub-folders are made for either
// separator, an empty item becomes an empty file, and progress gives each index from 0 with the
// total of 3.
TEST_F(ExtractionTest, ItemsAreUnpackedIntoAFreshFolderOfTheirOwn)
{
    WriteWholeFile(PakPath(), PackageBytes({{"a.BM_", "first"}, {"sub/dir/b.EX_", "second"}, {"sub\\c.PN_", ""}}));
    WriteWholeFile(Parent() / "Package" / "draft.txt", "the user's own");

    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const PackageExtraction first = ExtractPackageFile(PakPath(), Parent(), [&](std::size_t index, std::size_t count) {
        progress.emplace_back(index, count);
    });
    ASSERT_TRUE(first.Complete()) << first.error;
    EXPECT_EQ(first.extracted, 3u);
    EXPECT_THAT(progress, ElementsAre(Pair(0, 3), Pair(1, 3), Pair(2, 3)));
    EXPECT_EQ(first.folder.parent_path(), Parent());
    EXPECT_TRUE(first.folder.filename().string().starts_with(kStagingFolderPrefix));
    EXPECT_EQ(Snapshot(first.folder), (std::map<std::string, std::string>{{"a.BM_", "first"},
                                                                           {"sub", "<folder>"},
                                                                           {"sub/c.PN_", ""},
                                                                           {"sub/dir", "<folder>"},
                                                                           {"sub/dir/b.EX_", "second"}}));

    // A second run gets a folder of its own with the same contents, while the user's Package
    // folder stays as it was.
    const PackageExtraction second = ExtractPackageFile(PakPath(), Parent());
    ASSERT_TRUE(second.Complete()) << second.error;
    EXPECT_NE(second.folder, first.folder);
    EXPECT_EQ(Snapshot(second.folder), Snapshot(first.folder));
    EXPECT_EQ(Snapshot(Parent() / "Package"), (std::map<std::string, std::string>{{"draft.txt", "the user's own"}}));
}

// A header that lists no items is accepted and gives an existing, empty staging folder.
TEST_F(ExtractionTest, EmptyPackageGivesAnEmptyFolder)
{
    WriteWholeFile(PakPath(), HeaderBytes(86, 0));
    const PackageExtraction extraction = ExtractPackageFile(PakPath(), Parent());
    ASSERT_TRUE(extraction.Complete()) << extraction.error;
    EXPECT_TRUE(fs::is_empty(extraction.folder));
}

TEST_F(ExtractionTest, ItemThatCannotBeUnpackedIsReportedAndTheNextFollows)
{
    // "a" is unpacked as a file, so "a/b" finds no folder "a".
    WriteWholeFile(PakPath(), PackageBytes({{"a", "file"}, {"a/b", "lost"}, {"c", "kept"}}));
    const PackageExtraction extraction = ExtractPackageFile(PakPath(), Parent());
    // The extraction is neither refused nor complete. The failure keeps the item's index, its name
    // and a reason that names the blocking "a", and the other two items still land.
    EXPECT_FALSE(extraction.Refused());
    EXPECT_FALSE(extraction.Complete());
    EXPECT_EQ(extraction.extracted, 2u);
    ASSERT_EQ(extraction.failures.size(), 1u);
    EXPECT_EQ(extraction.failures[0].index, 1u);
    EXPECT_EQ(extraction.failures[0].name, "a/b");
    EXPECT_THAT(extraction.failures[0].reason, HasSubstr("\"a\""));
    EXPECT_EQ(Snapshot(extraction.folder), (std::map<std::string, std::string>{{"a", "file"}, {"c", "kept"}}));
}

// The parent must already exist as a folder. A missing path, a plain file and a path below a file
// are each refused, with the parent in the error and the tree unchanged.
TEST_F(ExtractionTest, StagingParentMustBeAnExistingFolder)
{
    WriteWholeFile(PakPath(), PackageBytes({{"a.BM_", "data"}}));
    WriteWholeFile(Root() / "plain", "a file");
    for (const fs::path &parent : {Root() / "missing", Root() / "plain", Root() / "plain" / "below"}) {
        SCOPED_TRACE(parent);
        const auto before = Snapshot(Root());
        const PackageExtraction extraction = ExtractPackageFile(PakPath(), parent);
        EXPECT_TRUE(extraction.Refused());
        EXPECT_THAT(extraction.error, HasSubstr(parent.string()));
        EXPECT_EQ(Snapshot(Root()), before);
    }
}

} // namespace
} // namespace pv
