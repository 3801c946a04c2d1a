/*
 * Tests the package reader and writer against bytes built independently by the test helpers. A
 * test either builds package bytes on disk and opens them through TkwoPak, or lets TkwoPak write a
 * package and compares the file with the expected layout: an 86-byte header, the item data back to
 * back, then a directory of 266-byte entries. Damaged files must be refused at open with a
 * PakError and left byte for byte as they were. The tests also check that a package is written
 * back only when it changed, and they cover file locking, the 32-bit size and offset limits and
 * the item count limit.
 */
#include "setup/Pak.h"
#include "setup/PackageExtraction.h"

#include "tests/setup/PakTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::EntryBytes;
using test::HeaderBytes;
using test::PackageBytes;
using test::ReadWholeFile;
using test::WriteWholeFile;
using ::testing::HasSubstr;

// Each path lies below Root(), the folder the base fixture provides, so tests cannot touch each
// other's packages.
class PakTest : public test::TempPlatformRoot
{
protected:
    fs::path PakPath() const { return Root() / "setup.pkg"; }

    // Writes `bytes` to sources/<name> below the root and returns the path; a second call with the
    // same name overwrites the file that is already there.
    fs::path Source(const std::string &name, const std::string &bytes) const
    {
        const fs::path path = Root() / "sources" / name;
        WriteWholeFile(path, bytes);
        return path;
    }

    void WritePackage(const std::string &bytes) const { WriteWholeFile(PakPath(), bytes); }

    // A file of `size` bytes that takes no room on disk.
    fs::path SparseFile(const std::string &name, std::uint64_t size) const
    {
        const fs::path path = Root() / name;
        // ftruncate grows the empty file to `size` without writing any data. EXPECT rather than
        // ASSERT is used because the helper returns a value, so a failure is recorded but the path
        // is still returned.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        return path;
    }
};

// With no items the directory starts right after the header, at offset 86, with a count of 0, so
// the file is the 86 header bytes alone.
TEST_F(PakTest, NewPackageClosedAtOnceIsTheHeaderAlone)
{
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), HeaderBytes(86, 0));
}

TEST_F(PakTest, OneItemGivesHeaderDataAndOneEntry)
{
    // Size 0 puts the directory right at 86; size 1000 gives 86 + 1000 + 266 = 1352 bytes, with
    // the single entry pointing at offset 86.
    for (const std::size_t size : {0u, 1u, 1000u}) {
        SCOPED_TRACE(size);
        // Removing the file first makes each round a new package rather than a reopened one that
        // already holds the previous round's item.
        fs::remove(PakPath());
        const std::string data = test::PatternBytes(size);
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        ASSERT_TRUE(pak.AddItem(Source("item", data), "Guide.HTM_", 7));
        ASSERT_TRUE(pak.Close());

        const std::string bytes = ReadWholeFile(PakPath());
        EXPECT_EQ(bytes.size(), 86 + size + 266);
        EXPECT_EQ(bytes, HeaderBytes(static_cast<std::uint32_t>(86 + size), 1) + data
                             + EntryBytes("Guide.HTM_", 86, static_cast<std::uint32_t>(size), 7));
    }
}

// The first package is "first" at offset 86 with its directory at 91. After reopening, "second" is
// written at 91, over the old directory, and the directory moves to 97; PackageBytes computes the
// same offsets.
TEST_F(PakTest, ReopenedPackageTakesANewItemWhereItsDirectoryWas)
{
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        ASSERT_TRUE(pak.AddItem(Source("a", "first"), "a.EX_", 0));
        ASSERT_TRUE(pak.Close());
    }
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_TRUE(pak.AddItem(Source("b", "second"), "b.EX_", 0));
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"a.EX_", "first"}, {"b.EX_", "second"}}));
}

// The scope ends without Close, so only the destructor can have written the header and directory
// that the check below expects.
TEST_F(PakTest, PackageLeftWithoutCloseIsStillWrittenBack)
{
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        ASSERT_TRUE(pak.AddItem(Source("a", "data"), "a.BM_", 0));
    }
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"a.BM_", "data"}}));
}

TEST_F(PakTest, NamesUpToTheFieldSizeComeBackWholeAndLongerOnesAreRefused)
{
    // 255 bytes leave room for one NUL in the 256-byte field, so the stored field is the name
    // followed by a single zero.
    const std::string name255(255, 'n');
    // 128 two-byte sequences make exactly 256 bytes, which fills the field with no terminating
    // NUL.
    std::string name256;
    for (int i = 0; i < 128; ++i)
        name256 += "\xC3\xA9"; // "é": the field is counted in bytes, not characters
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        for (const std::string &name : {name255, name256, std::string()})
            ASSERT_TRUE(pak.AddItem(Source("x", "x"), name, 0));
        // 257 bytes are one more than the field holds. The refusal must leave the count at the
        // three names already added.
        const PakResult tooLong = pak.AddItem(Source("x", "x"), std::string(257, 'n'), 0);
        EXPECT_FALSE(tooLong);
        EXPECT_THAT(tooLong.error, HasSubstr("at most 256 bytes"));
        EXPECT_EQ(pak.Count(), 3u);
        ASSERT_TRUE(pak.Close());
    }

    const std::string bytes = ReadWholeFile(PakPath());
    // Each of the three items is the one byte "x", so the directory starts at 86 + 3 = 89, and its
    // entries start at 89, 355 and 621.
    const std::size_t directory = 86 + 3;
    EXPECT_EQ(bytes.substr(directory, 256), name255 + '\0');
    EXPECT_EQ(bytes.substr(directory + 266, 256), name256);
    EXPECT_EQ(bytes.substr(directory + 2 * 266, 256), std::string(256, '\0'));

    // Reading the package back must give the unterminated 256-byte name in full and the all-zero
    // field as an empty name.
    const TkwoPak pak(PakPath(), PakAccess::ReadOnly);
    EXPECT_EQ(pak.Directory().GetItems(0).Itemname(), name255);
    EXPECT_EQ(pak.Directory().GetItems(1).Itemname(), name256);
    EXPECT_EQ(pak.Directory().GetItems(2).Itemname(), "");
}

TEST_F(PakTest, FilesOfAnySizeComeBackByteForByte)
{
    // The data sizes are 0 bytes, 1 byte and 5 MiB + 3 bytes. The names hold multi-byte UTF-8 and,
    // in the last one, a slash.
    const std::vector<test::TestItem> items{
        {"leer.AU_", ""},
        {"ein Byte \xC3\xBC.BM_", "\x7F"},
        {"\xE6\x97\xA5\xE6\x9C\xAC/\xE5\x8F\xB0\xE6\x9C\xAC.PD_", test::PatternBytes(5 * 1024 * 1024 + 3)},
    };
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        for (std::size_t i = 0; i < items.size(); ++i)
            ASSERT_TRUE(pak.AddItem(Source(std::to_string(i), items[i].data), items[i].name, 0));
        ASSERT_TRUE(pak.Close());
    }
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes(items));

    const TkwoPak pak(PakPath(), PakAccess::ReadOnly);
    ASSERT_EQ(pak.Count(), items.size());
    // Each item is read back twice, once into a file and once into a stream, and both copies must
    // equal the source bytes.
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_EQ(pak.Directory().GetItems(i).Itemname(), items[i].name);
        const fs::path file = Root() / ("out" + std::to_string(i));
        ASSERT_TRUE(pak.ItemToFile(i, file));
        EXPECT_EQ(ReadWholeFile(file), items[i].data);
        std::ostringstream stream;
        ASSERT_TRUE(pak.ItemToStream(i, stream));
        EXPECT_EQ(stream.str(), items[i].data);
    }
}

TEST_F(PakTest, ItemToFileReportsAWriteThatFails)
{
    WritePackage(PackageBytes({{"a.BM_", "data"}}));
    const TkwoPak pak(PakPath(), PakAccess::ReadOnly);

    // Making the parent of the target a regular file makes creating the target fail, and the error
    // must name the target file.
    WriteWholeFile(Root() / "plain", "a file, not a folder");
    const PakResult underAFile = pak.ItemToFile(0, Root() / "plain" / "a.bmp");
    EXPECT_FALSE(underAFile);
    EXPECT_THAT(underAFile.error, HasSubstr("a.bmp"));

    // The injected write failure must come back as the error text, and no partial output file may
    // stay behind.
    platform::FailNextWrites(1, "the disk is full");
    const PakResult refused = pak.ItemToFile(0, Root() / "a.bmp");
    EXPECT_FALSE(refused);
    EXPECT_THAT(refused.error, HasSubstr("the disk is full"));
    EXPECT_FALSE(fs::exists(Root() / "a.bmp"));
}

TEST_F(PakTest, AddItemRefusesWhatThePackageCannotHold)
{
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);

    // Each refusal below must leave the count at 0, so closing afterwards writes only the empty
    // header.
    const PakResult missing = pak.AddItem(Root() / "no such file", "x.EX_", 0);
    EXPECT_FALSE(missing);
    EXPECT_THAT(missing.error, HasSubstr("does not exist"));

    fs::create_directory(Root() / "folder");
    EXPECT_FALSE(pak.AddItem(Root() / "folder", "x.EX_", 0));

    // 1 << 32 is 4294967296 bytes, one byte more than a 32-bit size field can hold.
    const PakResult huge = pak.AddItem(SparseFile("huge", std::uint64_t{1} << 32), "huge.PD_", 0);
    EXPECT_FALSE(huge);
    EXPECT_THAT(huge.error, HasSubstr("4 GiB"));

    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this name must be refused.
    EXPECT_FALSE(pak.AddItem(Source("x", "x"), "\xFF\xFE.EX_", 0)) << "a name that is not UTF-8";

    EXPECT_EQ(pak.Count(), 0u);
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), HeaderBytes(86, 0));
}

TEST_F(PakTest, AddItemRefusesAPackageThatWouldGrowPast4GiB)
{
    // One item that almost fills what 32-bit offsets reach, its data a hole.
    const std::uint32_t itemSize = 0xFFFF0000u;
    // 86 + 0xFFFF0000 is 4294901846. A further 70000-byte item would end at 4294971846, which is
    // past 2^32 = 4294967296, so the add must fail.
    const std::uint32_t dirOffset = 86 + itemSize;
    // The file is sparse up to the directory offset. Only the header at 0 and the single entry at
    // dirOffset are real bytes, so the file ends at dirOffset + 266.
    const fs::path package = SparseFile("setup.pkg", dirOffset);
    {
        const int fd = ::open(package.c_str(), O_WRONLY);
        const std::string header = HeaderBytes(dirOffset, 1);
        const std::string entry = EntryBytes("big.PD_", 86, itemSize);
        ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), 86);
        ASSERT_EQ(::pwrite(fd, entry.data(), entry.size(), dirOffset), 266);
        ::close(fd);
    }
    // Opening must accept this nearly full package, since its one item ends exactly where its
    // directory begins.
    TkwoPak pak(package, PakAccess::ReadWrite);
    const PakResult refused = pak.AddItem(Source("more", test::PatternBytes(70000)), "more.PD_", 0);
    EXPECT_FALSE(refused);
    EXPECT_THAT(refused.error, HasSubstr("past 4 GiB"));
    EXPECT_EQ(pak.Count(), 1u);
}

TEST_F(PakTest, AddItemRefusesThe65536thItem)
{
    // Every entry is an empty item at offset 86, so the file is only the header plus kPakMaxItems
    // × 266 directory bytes, with no item data.
    std::string directory;
    for (std::size_t i = 0; i < kPakMaxItems; ++i)
        directory += EntryBytes("i" + std::to_string(i) + ".BM_", 86, 0);
    WritePackage(HeaderBytes(86, kPakMaxItems) + directory);

    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_EQ(pak.Count(), kPakMaxItems);
    const PakResult refused = pak.AddItem(Source("x", "x"), "last.BM_", 0);
    EXPECT_FALSE(refused);
    EXPECT_THAT(refused.error, HasSubstr("65535 items"));
}

// A damaged-file case: `what` labels the trace, `bytes` is the whole file, and `reason` is the
// text the PakError message must contain.
struct DamagedPackage
{
    const char *what;
    std::string bytes;
    const char *reason;
};

// Every case is refused both for reading and for writing, and nothing is written.
TEST_F(PakTest, DamagedPackagesAreRefusedWhenOpenedAndLeftAsTheyAre)
{
    // In most cases the header says the directory starts at 89 = 86 + 3, just after the three
    // bytes "abc". An item at offset 86 of size 270 would end at 356, past the 355-byte file.
    // 0xFFFFFF00 + 0x200 wraps to 0x100 in 32 bits and must still count as past the end. A count
    // of 1000 would need 266000 directory bytes, and 0x10001 does not fit in 16 bits.
    const std::string abc = "abc";
    const std::vector<DamagedPackage> cases{
        {"shorter than a header", HeaderBytes(86, 0).substr(0, 50), "shorter than a package's header"},
        {"one byte short of a header", HeaderBytes(86, 0).substr(0, 85), "shorter than a package's header"},
        {"directory past the end", HeaderBytes(89, 1) + abc, "runs past the end"},
        {"directory inside the header", HeaderBytes(40, 1) + EntryBytes("a", 86, 0), "starts inside the header"},
        {"item past the end", HeaderBytes(89, 1) + abc + EntryBytes("a", 86, 270), "runs past the end of the file"},
        {"item overlapping the header", HeaderBytes(89, 1) + abc + EntryBytes("a", 80, 3), "starts inside the header"},
        {"item at offset 0", HeaderBytes(89, 1) + abc + EntryBytes("a", 0, 0), "starts inside the header"},
        {"item wrapping 32 bits", HeaderBytes(89, 1) + abc + EntryBytes("a", 0xFFFFFF00u, 0x200), "runs past the end"},
        {"count over the file", HeaderBytes(89, 1000) + abc + EntryBytes("a", 86, 3), "runs past the end"},
        {"count over 16 bits", HeaderBytes(89, 0x10001) + abc + EntryBytes("a", 86, 3), "more than a package holds"},
    };
    for (const DamagedPackage &damaged : cases) {
        SCOPED_TRACE(damaged.what);
        WritePackage(damaged.bytes);
        // Each case is opened in both modes, and after each attempt the file must still hold
        // exactly the damaged bytes.
        for (const PakAccess access : {PakAccess::ReadOnly, PakAccess::ReadWrite}) {
            try {
                TkwoPak pak(PakPath(), access);
                ADD_FAILURE() << "opened";
            } catch (const PakError &error) {
                EXPECT_THAT(error.what(), HasSubstr(damaged.reason));
            }
            EXPECT_EQ(ReadWholeFile(PakPath()), damaged.bytes);
        }
    }
}

// The directory sits at 86 and its one entry points at 352 = 86 + 266, where the data "abc"
// follows it.
TEST_F(PakTest, ItemBehindTheDirectoryIsReadButNotWrittenTo)
{
    // Directory first, then the data: a reader does not mind, but a writer
    // would put new items over the data.
    const std::string bytes = HeaderBytes(86, 1) + EntryBytes("a.BM_", 86 + 266, 3) + "abc";
    WritePackage(bytes);
    {
        const TkwoPak pak(PakPath(), PakAccess::ReadOnly);
        std::ostringstream data;
        ASSERT_TRUE(pak.ItemToStream(0, data));
        EXPECT_EQ(data.str(), "abc");
    }
    // Writing needs the directory to lie after all item data, since new items are written where
    // the directory starts.
    EXPECT_THROW(TkwoPak(PakPath(), PakAccess::ReadWrite), PakError);
    EXPECT_EQ(ReadWholeFile(PakPath()), bytes);
}

// An empty file has no header, so a reader refuses it. A writer treats it as a new package and
// closes it as the bare header.
TEST_F(PakTest, EmptyFileIsANewPackageForWritingButNoPackageForReading)
{
    WritePackage("");
    EXPECT_THROW(TkwoPak(PakPath(), PakAccess::ReadOnly), PakError);
    EXPECT_EQ(ReadWholeFile(PakPath()), "");
    // A read-only open of a missing file must fail without creating that file.
    EXPECT_THROW(TkwoPak(Root() / "missing.pkg", PakAccess::ReadOnly), PakError);
    EXPECT_FALSE(fs::exists(Root() / "missing.pkg"));

    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), HeaderBytes(86, 0));
}

// With a count of 0, the header's directory offset of 5000 is ignored and the directory is placed
// at 86. The new item's data overwrites the ten '?' bytes, and the closed file is exactly the
// one-item layout.
TEST_F(PakTest, EmptyDirectoryLiesBehindTheHeaderWhateverTheHeaderSays)
{
    WritePackage(HeaderBytes(5000, 0) + std::string(10, '?'));
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    EXPECT_EQ(pak.Header().DirOffset(), 86u);
    ASSERT_TRUE(pak.AddItem(Source("a", "data"), "a.BM_", 0));
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"a.BM_", "data"}}));
}

// The access mode of the descriptor this process holds on `file`, from /proc.
int OpenAccessModeOf(const fs::path &file)
{
    // Walks the process's open descriptors and picks those whose link target equals `file`, so
    // callers pass a canonical path. The access bits come from the octal "flags:" field of the
    // matching fdinfo file. The result is -1 when no descriptor matches; when several match, the
    // last one read wins.
    int mode = -1;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) != file)
            continue;
        std::istringstream info(ReadWholeFile(fs::path("/proc/self/fdinfo") / entry.path().filename()));
        std::string key;
        while (info >> key)
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                mode = std::stoi(octal, nullptr, 8) & O_ACCMODE;
            }
    }
    return mode;
}

// Mode 0444 means the operating system itself refuses writes. The unchanged modification time
// shows the file was never written, not merely rewritten with the same bytes.
TEST_F(PakTest, ReadOnlyPackageIsOpenedForReadingAndNeverWritten)
{
    const std::string bytes = PackageBytes({{"a.BM_", "data"}, {"Res/b.HTM_", "page"}});
    WritePackage(bytes);
    ASSERT_EQ(::chmod(PakPath().c_str(), 0444), 0);
    struct stat before{};
    ASSERT_EQ(::stat(PakPath().c_str(), &before), 0);
    {
        TkwoPak pak(PakPath(), PakAccess::ReadOnly);
        // The descriptor must have been opened with O_RDONLY, not opened for writing and then left
        // unused.
        EXPECT_EQ(OpenAccessModeOf(fs::canonical(PakPath())), O_RDONLY);

        const PackageExtraction extraction = ExtractPackage(pak, Root());
        ASSERT_TRUE(extraction.Complete()) << extraction.error;
        EXPECT_EQ(ReadWholeFile(extraction.folder / "Res" / "b.HTM_"), "page");

        // Every changing call throws on a read-only package, while Close still reports success.
        EXPECT_THROW(pak.AddItem(Source("c", "c"), "c.BM_", 0), PakError);
        EXPECT_THROW(pak.DeleteItem(0), PakError);
        EXPECT_THROW(pak.UpdatePak(), PakError);
        EXPECT_THROW(pak.PakPak(), PakError);
        EXPECT_TRUE(pak.Close());
    }
    struct stat after{};
    ASSERT_EQ(::stat(PakPath().c_str(), &after), 0);
    EXPECT_EQ(ReadWholeFile(PakPath()), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Any write-back would cut the trailing "stale entry" bytes, so their survival shows that Close
// did not write at all.
TEST_F(PakTest, UnchangedPackageIsNotWrittenBack)
{
    // Bytes behind the directory would be cut by any write-back.
    const std::string bytes = PackageBytes({{"a.BM_", "data"}}) + "stale entry";
    WritePackage(bytes);
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), bytes);
}

// After DeleteItem and UpdatePak, the deleted item's data stay in the file, because only the
// directory changed.
TEST_F(PakTest, DeletedItemsDataStayUntilPakPakLeavesHeaderDataAndDirectory)
{
    const std::string middle = test::PatternBytes(5000, 2);
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        ASSERT_TRUE(pak.AddItem(Source("a", "first"), "a.BM_", 0));
        ASSERT_TRUE(pak.AddItem(Source("b", middle), "b.BM_", 0));
        ASSERT_TRUE(pak.AddItem(Source("c", "third"), "c.BM_", 0));
        ASSERT_TRUE(pak.Close());
    }
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    pak.DeleteItem(1);
    ASSERT_TRUE(pak.UpdatePak());
    EXPECT_THAT(ReadWholeFile(PakPath()), HasSubstr(middle));

    // PakPak rewrites the file with only the two remaining items, using exactly the offsets
    // PackageBytes computes.
    ASSERT_TRUE(pak.PakPak());
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"a.BM_", "first"}, {"c.BM_", "third"}}));

    // The compacted package is the open one: it takes further items.
    ASSERT_TRUE(pak.AddItem(Source("d", "fourth"), "d.BM_", 0));
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"a.BM_", "first"}, {"c.BM_", "third"}, {"d.BM_", "fourth"}}));
    // The compacting copy starts with ".setup.pkg", so no file with that start may remain in the
    // root.
    for (const auto &entry : fs::directory_iterator(Root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".setup.pkg")) << "a compacting copy was left behind";
}

// Compacting keeps the directory's order and drops the filler: `second` moves to 86 and `first`
// follows it at 2086.
TEST_F(PakTest, PakPakKeepsEveryItemWhateverTheOrderOfTheirData)
{
    // The directory names the later data first.
    const std::string first = test::PatternBytes(3000, 3);
    const std::string second = test::PatternBytes(2000, 4);
    // The 100 filler bytes and the 3000 bytes of `first` put `second` at 86 + 100 + 3000 = 3186,
    // and the directory at 3186 + 2000 = 5186.
    const auto secondAt = static_cast<std::uint32_t>(86 + 100 + first.size());
    const auto dirOffset = static_cast<std::uint32_t>(secondAt + second.size());
    WritePackage(HeaderBytes(dirOffset, 2) + std::string(100, '-') + first + second
                 + EntryBytes("second.BM_", secondAt, 2000) + EntryBytes("first.BM_", 86 + 100, 3000));

    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    ASSERT_TRUE(pak.PakPak());
    ASSERT_TRUE(pak.Close());
    EXPECT_EQ(ReadWholeFile(PakPath()), PackageBytes({{"second.BM_", second}, {"first.BM_", first}}));
}

// While a writer holds the package, both a second writer and a reader are refused with a PakError.
TEST_F(PakTest, OpenPackageIsLockedAgainstASecondWriter)
{
    TkwoPak writer(PakPath(), PakAccess::ReadWrite);
    try {
        TkwoPak second(PakPath(), PakAccess::ReadWrite);
        ADD_FAILURE() << "opened twice for writing";
    } catch (const PakError &error) {
        EXPECT_THAT(error.what(), HasSubstr("in use"));
    }
    EXPECT_THROW(TkwoPak(PakPath(), PakAccess::ReadOnly), PakError);
    ASSERT_TRUE(writer.Close());

    // Readers share the package with each other, but any reader shuts a writer out.
    const TkwoPak reader(PakPath(), PakAccess::ReadOnly);
    const TkwoPak secondReader(PakPath(), PakAccess::ReadOnly);
    EXPECT_THROW(TkwoPak(PakPath(), PakAccess::ReadWrite), PakError);
}

// With one item, index 1 is outside the directory. After Close even index 0 throws, while a second
// Close still returns true.
TEST_F(PakTest, IndexOutsideTheDirectoryAndAClosedPackageThrow)
{
    WritePackage(PackageBytes({{"a.BM_", "data"}}));
    TkwoPak pak(PakPath(), PakAccess::ReadWrite);
    EXPECT_THROW(pak.ItemToFile(1, Root() / "x"), PakError);
    EXPECT_THROW(pak.DeleteItem(1), PakError);
    ASSERT_TRUE(pak.Close());
    EXPECT_THROW(pak.ItemToFile(0, Root() / "x"), PakError);
    EXPECT_TRUE(pak.Close()) << "closing twice is harmless";
}

TEST_F(PakTest, AuthorTextFillsItsFieldAndNoMore)
{
    {
        TkwoPak pak(PakPath(), PakAccess::ReadWrite);
        // The author field is 50 bytes, so 51 characters are refused; a shorter text is padded
        // with NUL bytes in the header.
        EXPECT_FALSE(pak.SetAuthorID(std::string(51, 'a')));
        ASSERT_TRUE(pak.SetAuthorID("Brennik Software"));
        ASSERT_TRUE(pak.Close());
    }
    EXPECT_EQ(ReadWholeFile(PakPath()), HeaderBytes(86, 0, "Brennik Software"));
    const TkwoPak pak(PakPath(), PakAccess::ReadOnly);
    EXPECT_EQ(pak.Header().AuthorID(), "Brennik Software");
}

} // namespace
} // namespace pv
