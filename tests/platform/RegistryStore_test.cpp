/*
 * Tests RegistryHive, a store of keys and typed values kept as a text file in a folder, each test
 * on a fresh hive under a temporary platform root. The tests cover typed writes and reads, the
 * Missing and WrongKind lookup statuses, names that match in any case but keep their first
 * spelling, and escaping of awkward text through the file. They also cover deletes, injected and
 * real write failures, refusal of control characters, changes made by other writers and by
 * concurrent processes, and a damaged file, which is moved aside under a name stamped from a fixed
 * clock. Failure injection and the clock override are process-wide, so each is set just before the
 * calls it targets, and the clock is cleared in TearDown.
 */
#include "tests/support/TempPlatformRoot.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/PlatformRoot.h"
#include "platform/RegistryStore.h"
#include "tests/support/FixedClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using test::ReadWholeFile;
using test::WriteWholeFile;
using Texts = std::vector<std::string>;

// One spelling among several that reach the same key, since lookups ignore case and extra
// backslashes.
constexpr std::string_view kSettings = "\\SOFTWARE\\Brennik\\Plotvane";

class RegistryStoreTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        // The hive is built only after the base SetUp has made the temporary root, because its
        // folder lies under Root(); the optional lets construction wait until then.
        m_hive.emplace(Root() / "hive");
    }

    RegistryHive &Hive() { return *m_hive; }
    fs::path HiveFile() const { return m_hive->StoreFile(); }

private:
    std::optional<RegistryHive> m_hive;
};

TEST_F(RegistryStoreTest, WritesCreateTheKeyAndItsParentsAndReadBackByType)
{
    ASSERT_FALSE(Hive().KeyExists(kSettings));

    ASSERT_TRUE(Hive().WriteText(kSettings, "pos", "0,0,1040,1920,"));
    ASSERT_TRUE(Hive().WriteNumber(kSettings, "DCTs", 1));
    ASSERT_TRUE(Hive().WriteMultiText(kSettings, "langs", {"en_US", "en_GB"}));
    // An empty name is a value name of its own, listed as its own entry by ValueNames below.
    ASSERT_TRUE(Hive().WriteText(kSettings, "", "unnamed value"));

    EXPECT_TRUE(Hive().KeyExists("\\SOFTWARE"));
    EXPECT_TRUE(Hive().KeyExists("\\SOFTWARE\\Brennik"));
    EXPECT_EQ(Hive().ReadText(kSettings, "pos").value, "0,0,1040,1920,");
    EXPECT_EQ(Hive().ReadNumber(kSettings, "DCTs").value, 1u);
    EXPECT_EQ(Hive().ReadMultiText(kSettings, "langs").value, (Texts{"en_US", "en_GB"}));
    EXPECT_EQ(Hive().ReadText(kSettings, "").value, "unnamed value");
    // Names are listed in the order they were first written, not sorted.
    EXPECT_THAT(Hive().ValueNames(kSettings), ElementsAre("pos", "DCTs", "langs", ""));
    // The file is plain text: a bracketed key header, then each value as a quoted name followed by
    // a kind tag and the quoted value.
    EXPECT_THAT(ReadWholeFile(HiveFile()), HasSubstr("[\\SOFTWARE\\Brennik\\Plotvane]\n"
                                                     "\"pos\"=sz:\"0,0,1040,1920,\"\n"));
}

TEST_F(RegistryStoreTest, TellsAMissingValueFromOneOfAnotherKind)
{
    ASSERT_TRUE(Hive().WriteNumber(kSettings, "n", 7));

    const struct
    {
        const char *key;
        const char *name;
        LookupStatus status;
    } cases[] = {
        {"\\SOFTWARE\\Brennik\\Plotvane", "n", LookupStatus::WrongKind},
        {"\\SOFTWARE\\Brennik\\Plotvane", "absent", LookupStatus::Missing},
        {"\\SOFTWARE\\Nobody", "n", LookupStatus::Missing},
    };
    for (const auto &c : cases) {
        // Every status leaves the value empty, so a caller that ignores the status still gets an
        // empty string.
        const Lookup<std::string> text = Hive().ReadText(c.key, c.name);
        EXPECT_EQ(text.status, c.status) << c.key << " " << c.name;
        EXPECT_EQ(text.value, "");
    }
    EXPECT_EQ(Hive().ReadNumber(kSettings, "n").status, LookupStatus::Found);
}

TEST_F(RegistryStoreTest, NamesAreFoundInAnyCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(Hive().WriteText("\\SOFTWARE\\Brennik\\Plotvane", "Visual_Style", "Carbon"));

    // Leading, trailing and doubled backslashes and any letter case all name the same key.
    for (const char *key : {"Software\\brennik\\PLOTVANE", "\\SOFTWARE\\Brennik\\Plotvane\\",
                            "\\\\software\\\\Brennik\\\\plotvane\\\\", "SOFTWARE\\Brennik\\Plotvane"}) {
        for (const char *name : {"visual_style", "VISUAL_STYLE", "Visual_Style"})
            EXPECT_EQ(Hive().ReadText(key, name).value, "Carbon") << key << " " << name;
    }

    // Writing through another spelling updates the existing key and value instead of adding new
    // ones, and listings keep the spelling each had when first created.
    ASSERT_TRUE(Hive().WriteText("software\\BRENNIK\\plotvane", "VISUAL_STYLE", "Glow"));
    EXPECT_EQ(Hive().ReadText(kSettings, "visual_style").value, "Glow");
    EXPECT_THAT(Hive().SubKeyNames("\\"), ElementsAre("SOFTWARE"));
    EXPECT_THAT(Hive().SubKeyNames("\\software"), ElementsAre("Brennik"));
    EXPECT_THAT(Hive().ValueNames(kSettings), ElementsAre("Visual_Style"));
}

TEST_F(RegistryStoreTest, AwkwardValuesRoundTripThroughTheFile)
{
    // Each entry holds something the file format must escape or keep: line breaks, equals signs,
    // quotes, brackets, backslashes, non-ASCII text, an empty string, edge spaces and a leading
    // semicolon.
    const Texts values = {
        "two\nlines",  "carriage\r\nreturn", "a=b=c",        "\"quoted\"",      "]",
        "[\\K]",       "back\\slash\\",      "Café, naïve, 漢字, 🎬", "",           " padded ",
        "; not a comment",
    };
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(Hive().WriteText(kSettings, "v" + std::to_string(i), values[i]));
    // The first value contains a line break and is used here as a value name, so names must be
    // escaped as well as values.
    ASSERT_TRUE(Hive().WriteText(kSettings, values[0], "named awkwardly"));
    ASSERT_TRUE(Hive().WriteMultiText(kSettings, "list", values));

    // A second hive on the same folder holds nothing in memory, so these reads go through the
    // file; TakeProblems is empty only if the file parsed cleanly.
    RegistryHive freshReader(Hive().Folder());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(freshReader.ReadText(kSettings, "v" + std::to_string(i)).value, values[i]) << i;
    EXPECT_EQ(freshReader.ReadText(kSettings, values[0]).value, "named awkwardly");
    EXPECT_EQ(freshReader.ReadMultiText(kSettings, "list").value, values);
    EXPECT_THAT(freshReader.TakeProblems(), IsEmpty());
}

TEST_F(RegistryStoreTest, DeletesValuesAndWholeKeyTrees)
{
    ASSERT_TRUE(Hive().WriteText("\\A\\B\\C", "deep", "1"));
    ASSERT_TRUE(Hive().WriteText("\\A\\B", "keep", "1"));
    ASSERT_TRUE(Hive().WriteText("\\A\\B", "drop", "1"));
    ASSERT_TRUE(Hive().WriteText("\\A\\Sibling", "x", "1"));

    ASSERT_TRUE(Hive().DeleteValue("a\\b", "DROP"));
    EXPECT_THAT(Hive().ValueNames("\\A\\B"), ElementsAre("keep"));

    ASSERT_TRUE(Hive().DeleteKeyTree("\\a\\b\\"));
    EXPECT_FALSE(Hive().KeyExists("\\A\\B"));
    EXPECT_FALSE(Hive().KeyExists("\\A\\B\\C"));
    EXPECT_THAT(Hive().SubKeyNames("\\A"), ElementsAre("Sibling"));

    // A failure is queued, so any write attempted by the two deletes of things that do not exist
    // would fail; both succeed and the file is unchanged, so neither wrote.
    const std::string before = ReadWholeFile(HiveFile());
    FailNextWrites(1);
    EXPECT_TRUE(Hive().DeleteValue("\\A\\B", "absent")) << "nothing to delete, nothing written";
    EXPECT_TRUE(Hive().DeleteKeyTree("\\No\\Such\\Key"));
    EXPECT_EQ(ReadWholeFile(HiveFile()), before);

    // Deleting the root key is refused with an error that names it, and the keys under it remain.
    const WriteResult root = Hive().DeleteKeyTree("\\");
    EXPECT_FALSE(root);
    EXPECT_THAT(root.error, HasSubstr("root"));
    EXPECT_TRUE(Hive().KeyExists("\\A\\Sibling"));
}

TEST_F(RegistryStoreTest, KeysCreatedWithoutValuesSurviveARewrite)
{
    // A key with no values must still be in the file after an unrelated write rewrites it.
    ASSERT_TRUE(Hive().CreateKey("\\Software\\WPCubed\\WPSpell\\SpellCheck"));
    ASSERT_TRUE(Hive().WriteText("\\Other", "x", "1"));
    RegistryHive freshReader(Hive().Folder());
    EXPECT_TRUE(freshReader.KeyExists("software\\wpcubed\\wpspell\\spellcheck"));
}

TEST_F(RegistryStoreTest, AFailedWriteReportsWhyAndLeavesTheFileByteIdentical)
{
    ASSERT_TRUE(Hive().WriteText(kSettings, "autosave", "1"));
    const std::string before = ReadWholeFile(HiveFile());
    // The error must carry the injected message together with the hive file's path.
    FailNextWrites(1, "no space left (test)");

    const WriteResult result = Hive().WriteText(kSettings, "autosave", "0");

    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr(HiveFile().string()));
    EXPECT_THAT(result.error, HasSubstr("no space left (test)"));
    EXPECT_EQ(ReadWholeFile(HiveFile()), before);
    EXPECT_EQ(Hive().ReadText(kSettings, "autosave").value, "1");
    // No temporary saving file is left beside the hive after the failed write.
    EXPECT_FALSE(fs::exists(SavingPathFor(HiveFile())));
}

TEST_F(RegistryStoreTest, AControlCharacterInAKeyNameIsRefusedNotStored)
{
    // A line break in a key name would break the file's line-based format, so the write is refused
    // before any file is created.
    const WriteResult result = Hive().WriteText("\\Bad\nKey", "v", "x");
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr("control character"));
    EXPECT_FALSE(fs::exists(HiveFile()));
}

TEST_F(RegistryStoreTest, SeesWritesOfAnotherHiveObjectAndHandEdits)
{
    // Two hive objects on one folder share no memory, so each read has to notice that the file
    // changed on disk.
    RegistryHive other(Hive().Folder());
    ASSERT_TRUE(Hive().WriteText(kSettings, "build", "100"));
    EXPECT_EQ(other.ReadText(kSettings, "build").value, "100");

    ASSERT_TRUE(Hive().WriteText(kSettings, "build", "101"));
    EXPECT_EQ(other.ReadText(kSettings, "build").value, "101");

    // An editor that rewrites the file in place, keeping its size.
    WriteWholeFile(HiveFile(), "[\\SOFTWARE\\Brennik\\Plotvane]\n\"build\"=sz:\"102\"\n");
    EXPECT_EQ(other.ReadText(kSettings, "build").value, "102");
    // The object that made the last write must also pick up the hand edit instead of trusting what
    // it last wrote.
    EXPECT_EQ(Hive().ReadText(kSettings, "build").value, "102");
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNoValue)
{
    constexpr int kPerProcess = 200;
    // Each child builds its own hive object and reports the first failed write through its exit
    // code.
    const auto writeMany = [&](const std::string &prefix) {
        RegistryHive hive(Hive().Folder());
        for (int i = 0; i < kPerProcess; ++i) {
            if (!hive.WriteText(kSettings, prefix + std::to_string(i), std::to_string(i)))
                return 1;
        }
        return 0;
    };

    pid_t children[2] = {};
    const char *prefixes[2] = {"first_", "second_"};
    for (int c = 0; c < 2; ++c) {
        // Both forked children write at the same time; a write that rewrote the file from an
        // out-of-date copy would drop the other child's values.
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0)
            _exit(writeMany(prefixes[c]));
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }

    // 2 × 200 = 400 names must be present, 200 from each child.
    EXPECT_THAT(Hive().ValueNames(kSettings), SizeIs(2 * kPerProcess));
    for (const char *prefix : prefixes) {
        for (int i = 0; i < kPerProcess; ++i)
            EXPECT_EQ(Hive().ReadText(kSettings, prefix + std::to_string(i)).value,
                      std::to_string(i));
    }
}

// Each test here starts with a hive file whose last line has an unclosed quote, and with the
// store's clock fixed so the name of the set-aside copy is known in advance.
class DamagedHiveTest : public RegistryStoreTest
{
protected:
    void SetUp() override
    {
        RegistryStoreTest::SetUp();
        SetClockForTesting(&m_clock);
        WriteWholeFile(HiveFile(), kDamaged);
    }
    void TearDown() override
    {
        // The clock override is global and would leak into later tests if it were left set.
        SetClockForTesting(nullptr);
        RegistryStoreTest::TearDown();
    }

    fs::path KeptAs(const char *suffix = "") const
    {
        fs::path kept = HiveFile();
        // The suffix is built from the fixed clock's time; "-2" is appended when that name is
        // already taken.
        kept += std::string(".damaged-20260314-093005") + suffix;
        return kept;
    }

    static constexpr const char *kDamaged =
        "[\\SOFTWARE\\Brennik\\Plotvane]\n\"pos\"=sz:\"0,0,1040,1920,\"\n\"font\"=sz:\"Courier\n";

private:
    test::FixedClock m_clock{{2026, 3, 14, 9, 30, 5, 0}};
};

TEST_F(DamagedHiveTest, AReadKeepsTheFileAsideReportsItOnceAndGoesOnEmpty)
{
    // Reading twice shows the damage is handled once: the second read finds an empty hive, not the
    // damaged file again.
    EXPECT_EQ(Hive().ReadText(kSettings, "pos").status, LookupStatus::Missing);
    EXPECT_EQ(Hive().ReadText(kSettings, "pos").status, LookupStatus::Missing);

    EXPECT_EQ(ReadWholeFile(KeptAs()), kDamaged);
    EXPECT_FALSE(fs::exists(HiveFile()));
    // TakeProblems hands over the queued reports and clears them, so a second call returns none.
    const std::vector<std::string> problems = Hive().TakeProblems();
    ASSERT_THAT(problems, SizeIs(1));
    EXPECT_THAT(problems[0], HasSubstr(HiveFile().string()));
    EXPECT_THAT(problems[0], HasSubstr("line 3: a quoted text has no closing quote"));
    EXPECT_THAT(problems[0], HasSubstr(KeptAs().string()));
    EXPECT_THAT(Hive().TakeProblems(), IsEmpty());

    // After recovery the hive takes new writes, and those leave the set-aside copy untouched.
    ASSERT_TRUE(Hive().WriteText(kSettings, "pos", "1,1,1,1,"));
    EXPECT_EQ(Hive().ReadText(kSettings, "pos").value, "1,1,1,1,");
    EXPECT_EQ(ReadWholeFile(KeptAs()), kDamaged);
}

TEST_F(DamagedHiveTest, AWriteKeepsTheFileAsideBeforeStartingAfresh)
{
    // An earlier copy already holds the stamped name, so the new copy must not overwrite it.
    WriteWholeFile(KeptAs(), "an earlier damaged file");

    ASSERT_TRUE(Hive().WriteText(kSettings, "autosave", "1"));

    EXPECT_EQ(ReadWholeFile(KeptAs()), "an earlier damaged file");
    EXPECT_EQ(ReadWholeFile(KeptAs("-2")), kDamaged);
    EXPECT_EQ(Hive().ReadText(kSettings, "autosave").value, "1");
    // Nothing is salvaged from the damaged file; the new file holds only what was written after
    // it.
    EXPECT_EQ(Hive().ReadText(kSettings, "pos").status, LookupStatus::Missing);
    EXPECT_THAT(Hive().TakeProblems(), SizeIs(1));
}

TEST_F(RegistryStoreTest, AnUnreadableFileIsReportedAndNeverOverwritten)
{
    fs::create_directories(HiveFile()); // a folder where the file should be

    EXPECT_EQ(Hive().ReadText(kSettings, "pos").status, LookupStatus::Missing);
    // Unlike a damaged file, an unreadable path is not moved aside: the write fails with the path
    // in its error, and the folder stays where it is.
    const WriteResult result = Hive().WriteText(kSettings, "pos", "x");

    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr(HiveFile().string()));
    EXPECT_TRUE(fs::is_directory(HiveFile()));
    EXPECT_THAT(Hive().TakeProblems(), SizeIs(1));
}

TEST_F(RegistryStoreTest, DefaultHivesFollowThePlatformRoot)
{
    EXPECT_EQ(DefaultUserHive().Folder(), UserHiveFolder());
    EXPECT_EQ(DefaultMachineHive().Folder(), MachineHiveFolder());
    EXPECT_EQ(DefaultUserHive().StoreFile(), Root() / "home/.config/Plotvane/registry.txt");
    // The default user hive is one object, the same on every call.
    EXPECT_EQ(&DefaultUserHive(), &DefaultUserHive());

    ASSERT_TRUE(DefaultUserHive().WriteText(kSettings, "where", "user"));
    // The user and machine hives are separate, so a user write is not seen through the machine
    // hive.
    EXPECT_EQ(DefaultMachineHive().ReadText(kSettings, "where").status, LookupStatus::Missing);
}

} // namespace
} // namespace pv::platform
