/*
 * Exercises the settings helpers that sit over the registry hives, each test run inside a fresh
 * temporary platform root. Reads fall back to the caller's default when a value is absent, empty
 * or of another kind. The first user write creates the settings key, and key paths match in any
 * case, with or without leading and trailing backslashes. The machine hive is kept apart from the
 * user's, and injected write failures come back as false while the stored file stays as it was.
 */
#include "tests/support/TempPlatformRoot.h"

#include "common/uPvReg.h"
#include "common/upvcReg.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

using RegistryHelpersTest = test::TempPlatformRoot;
using test::ReadWholeFile;

TEST_F(RegistryHelpersTest, AbsentOrEmptySettingsGiveTheCallersDefault)
{
    // An empty value that was written reads the same as one never written, so DefaultIfEmpty
    // cannot tell the two apart and gives its fallback for both.
    ASSERT_TRUE(WriteUserSetting("url_search", ""));

    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"never_written", "fallback"},
        {"url_search", "fallback"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReadUserSetting(c.name), "") << c.name;
        EXPECT_EQ(DefaultIfEmpty(ReadUserSetting(c.name), "fallback"), c.expected) << c.name;
    }
    EXPECT_EQ(DefaultIfEmpty("set", "fallback"), "set");
}

TEST_F(RegistryHelpersTest, ASettingWrittenAtFirstCreatesTheKeyAndReadsBackUnderAnySpelling)
{
    // Each test starts with no settings key, so the write below is what creates it along with its
    // parent keys.
    ASSERT_FALSE(platform::DefaultUserHive().KeyExists(kPlotvaneSettingsKey));

    ASSERT_TRUE(WriteUserSetting("my_plotvanne_folder", "/stories/"));

    EXPECT_TRUE(platform::DefaultUserHive().KeyExists("\\SOFTWARE\\Brennik"));
    EXPECT_EQ(ReadUserSetting("MY_PLOTVANNE_FOLDER"), "/stories/");
    EXPECT_EQ(ReadUserSettingValue("my_plotvanne_folder"), "/stories/");
    EXPECT_EQ(ReadUserRegString("Software\\brennik\\PLOTVANE", "my_plotvanne_folder"), "/stories/");
    EXPECT_EQ(ReadUserRegString("\\SOFTWARE\\Brennik\\Plotvane\\", "my_plotvanne_folder"),
              "/stories/");
    EXPECT_EQ(ReadMachineSetting("my_plotvanne_folder"), "") << "the user's hive only";
}

TEST_F(RegistryHelpersTest, ValuesOfAnotherKindReadAsEmptyTextWithoutThrowing)
{
    platform::RegistryHive &user = platform::DefaultUserHive();
    // These values are stored as a number, a multi-text list and a machine-hive integer; the text
    // readers below give empty text for them instead of converting them.
    ASSERT_TRUE(user.WriteNumber(kPlotvaneSettingsKey, "autosave", 1));
    ASSERT_TRUE(user.WriteMultiText(kPlotvaneSettingsKey, "columns", {"230", "185"}));
    ASSERT_TRUE(WriteRegInteger(Hive::LocalMachine, kPlotvaneSettingsKey, "build", 4711));

    EXPECT_EQ(ReadUserSetting("autosave"), "");
    EXPECT_EQ(ReadUserSetting("columns"), "");
    EXPECT_EQ(ReadMachineSetting("build"), "");
    EXPECT_EQ(DefaultIfEmpty(ReadUserSetting("autosave"), "0"), "0");
    // The number still reads through its own typed reader, so the empty text above comes from a
    // kind mismatch and no value was lost.
    EXPECT_EQ(platform::DefaultMachineHive().ReadNumber(kPlotvaneSettingsKey, "build").value, 4711u);
}

TEST_F(RegistryHelpersTest, AMachineHiveThatCannotBeWrittenReportsFailureAndStaysAsItWas)
{
    ASSERT_TRUE(WriteRegString(Hive::LocalMachine, kPlotvaneSettingsKey, "runpath", "/opt/Plotvane/"));
    const std::string before = ReadWholeFile(platform::DefaultMachineHive().StoreFile());
    // Two failures are queued, one for each of the two writes that follow.
    platform::FailNextWrites(2, "read-only file system (test)");

    EXPECT_FALSE(WriteRegString(Hive::LocalMachine, kPlotvaneSettingsKey, "runpath", "/elsewhere/"));
    EXPECT_FALSE(WriteRegInteger(Hive::LocalMachine, kPlotvaneSettingsKey, "all_spelling", 1));

    // A byte-for-byte compare shows that neither failed write left a partial or changed file.
    EXPECT_EQ(ReadWholeFile(platform::DefaultMachineHive().StoreFile()), before);
    EXPECT_EQ(ReadMachineSetting("runpath"), "/opt/Plotvane/");
    EXPECT_EQ(ReadMachineRegString(kPlotvaneSettingsKey, "runpath"), "/opt/Plotvane/");
}

TEST_F(RegistryHelpersTest, AFailedSettingWriteIsReportedNotClaimedAsSaved)
{
    platform::FailNextWrites(1);
    EXPECT_FALSE(WriteUserSetting("my_plotvanne_folder", "/new/"));
    EXPECT_EQ(ReadUserSetting("my_plotvanne_folder"), "");

    // The single queued failure was used up above, so the same value written through the
    // lower-level helper succeeds and ReadUserSetting, which reads that key, sees it.
    EXPECT_TRUE(WriteUserRegString(kPlotvaneSettingsKey, "my_plotvanne_folder", "/new/"));
    EXPECT_EQ(ReadUserSetting("my_plotvanne_folder"), "/new/");
}

} // namespace
} // namespace pv
