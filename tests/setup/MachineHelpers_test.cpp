/*
 * Tests the machine-wide registry helpers and the machine folder lookups, run against a temporary
 * platform root. The registry tests write through the machine and user helpers. They then look at
 * the keys, and at the hive's store file, to see what a delete or a failed write left behind. The
 * folder tests compare each lookup with a path under Root() and check stored shell-folder values
 * against their defaults. They also check RemoveBackslash and ExpandFolderVariables case by case.
 * One test clears the root variable so that the lookups use the system's own folders.
 */
#include "tests/support/TempPlatformRoot.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformRoot.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pv {
namespace {

namespace fs = std::filesystem;

using MachineRegistryTest = test::TempPlatformRoot;
using MachineFoldersTest = test::TempPlatformRoot;

// The parent of the product's uninstall key; its sibling "Other" under it must survive the delete
// of the product key.
constexpr const char *kUninstallKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char *kProductUninstallKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Plotvane";

// Folder lookups return paths that end in a separator ("/usr/bin/" in the test without a root), so
// expected values pass through the same AppendBackslash.
std::string Folder(const fs::path &path)
{
    return AppendBackslash(path.string());
}

// A delete removes the key and every key nested below it, here Files\Deeper. It leaves alone a
// sibling under the same parent and the same path in the current-user hive.
TEST_F(MachineRegistryTest, DeleteRegKeyRemovesTheWholeBranchAndLeavesSiblingsAndTheOtherHive)
{
    platform::RegistryHive &machine = platform::DefaultMachineHive();
    const std::string deeper = std::string(kProductUninstallKey) + "\\Files\\Deeper";
    ASSERT_TRUE(WriteMachineRegString(kProductUninstallKey, "DisplayName", "Plotvane for Windows"));
    ASSERT_TRUE(WriteMachineRegString(deeper, "", "default value"));
    ASSERT_TRUE(WriteMachineRegString(std::string(kUninstallKey) + "\\Other", "DisplayName", "Other"));
    ASSERT_TRUE(WriteRegString(Hive::CurrentUser, kProductUninstallKey, "DisplayName", "user's"));

    // This path differs from kProductUninstallKey in letter case, lacks the leading backslash and
    // has a trailing one, yet it must still name the same key.
    EXPECT_TRUE(DeleteRegKey(Hive::LocalMachine,
                             "software\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall\\plotvane\\"));

    EXPECT_FALSE(machine.KeyExists(kProductUninstallKey));
    EXPECT_FALSE(machine.KeyExists(deeper));
    EXPECT_EQ(ReadMachineRegString(std::string(kUninstallKey) + "\\Other", "DisplayName"), "Other");
    EXPECT_EQ(ReadUserRegString(kProductUninstallKey, "DisplayName"), "user's");
}

// A delete of an absent key reports success. With no hive yet, no hive folder gets created. With a
// hive present, the store file stays byte for byte the same, so nothing is rewritten.
TEST_F(MachineRegistryTest, DeletingAMissingKeySucceedsWithoutTouchingTheHive)
{
    EXPECT_TRUE(DeleteRegKey(Hive::LocalMachine, kProductUninstallKey));
    EXPECT_FALSE(fs::exists(platform::MachineHiveFolder())) << "nothing to delete, nothing written";

    // The setting write creates a store file, which gives the second delete something to leave
    // unchanged.
    ASSERT_TRUE(WriteMachineSetting("runpath", "/opt/BrennikSoftware/Plotvane/"));
    const std::string before = test::ReadWholeFile(platform::DefaultMachineHive().StoreFile());
    EXPECT_TRUE(DeleteRegKey(Hive::LocalMachine, kProductUninstallKey));
    EXPECT_EQ(test::ReadWholeFile(platform::DefaultMachineHive().StoreFile()), before);
}

// With one write set to fail, the delete returns false and the key stays, and the failed setting
// write leaves the setting reading as "". The hive's root path is refused even without a forced
// failure.
TEST_F(MachineRegistryTest, AFailedWriteIsReportedAndChangesNothing)
{
    ASSERT_TRUE(WriteMachineRegString(kProductUninstallKey, "DisplayName", "Plotvane for Windows"));

    platform::FailNextWrites(1);
    EXPECT_FALSE(DeleteRegKey(Hive::LocalMachine, kProductUninstallKey));
    EXPECT_TRUE(platform::DefaultMachineHive().KeyExists(kProductUninstallKey));

    platform::FailNextWrites(1);
    EXPECT_FALSE(WriteMachineSetting("runpath", "/opt/x/"));
    EXPECT_EQ(ReadMachineSetting("runpath"), "");

    EXPECT_FALSE(DeleteRegKey(Hive::LocalMachine, "\\")) << "the hive's root is not a key to delete";
}

// The machine hive starts without \SOFTWARE, and a single setting write creates the product key
// beneath it. Setting names read back without regard to case (RUNPATH finds runpath), and the user
// side stays empty.
TEST_F(MachineRegistryTest, WriteMachineSettingCreatesTheProductKeyInTheMachineHiveOnly)
{
    ASSERT_FALSE(platform::DefaultMachineHive().KeyExists("\\SOFTWARE"));

    EXPECT_TRUE(WriteMachineSetting("runpath", "/opt/BrennikSoftware/Plotvane/"));

    EXPECT_TRUE(platform::DefaultMachineHive().KeyExists("\\SOFTWARE\\Brennik"));
    EXPECT_EQ(ReadMachineSetting("RUNPATH"), "/opt/BrennikSoftware/Plotvane/");
    EXPECT_EQ(ReadUserSetting("runpath"), "");
}

// Each machine folder maps to a fixed path under Root(). Shell folder names match without regard
// to case. A name with no mapping, including the empty name, gives "". The folder variables come
// from the same root, and systemRoot is the Windows folder without its trailing separator.
TEST_F(MachineFoldersTest, MachineFoldersLieUnderThePlatformRoot)
{
    EXPECT_EQ(GetSystemFolder(), Folder(Root() / "usr/bin"));
    EXPECT_EQ(GetProfilesFolder(), Folder(Root() / "home"));
    EXPECT_EQ(GetProgramFilesFolder(), Folder(Root() / "opt"));
    for (const char *name : {"Common Programs", "common PROGRAMS"})
        EXPECT_EQ(GetCommonShellFolder(name), Folder(Root() / "usr/local/share/applications")) << name;
    for (const char *name : {"Common Desktop", "Programs", ""})
        EXPECT_EQ(GetCommonShellFolder(name), "") << "unknown and unset: " << name;

    const FolderVariables variables = CurrentFolderVariables();
    EXPECT_EQ(variables.allUsersProfile, (Root() / "home").string());
    EXPECT_EQ(variables.systemDrive, Root().string());
    EXPECT_EQ(variables.systemRoot, RemoveBackslash(GetWindowsFolder()));
}

// The scoped environment clears the root for this test only. The lookups then give real system
// paths, and systemDrive is empty so that "%SYSTEMDRIVE%/usr" expands to "/usr".
TEST(MachineFoldersWithoutRoot, AreTheSystemsOwn)
{
    test::ScopedEnvironment environment;
    environment.Set("PLOTVANE_PLATFORM_ROOT", nullptr);

    EXPECT_EQ(GetSystemFolder(), "/usr/bin/");
    EXPECT_EQ(GetProfilesFolder(), "/home/");
    EXPECT_EQ(CurrentFolderVariables().systemDrive, "") << "\"%SYSTEMDRIVE%/usr\" gives \"/usr\"";
}

// A stored Shell Folders value replaces the default only when it expands to an absolute path
// inside the root, and it comes back with a trailing separator. Relative values, paths outside the
// root and placeholders left unexpanded fall back to the default. A folder with no default stays
// "".
TEST_F(MachineFoldersTest, StoredShellFolderValuesWinWhenTheyAreUsable)
{
    const std::string windows = RemoveBackslash(GetWindowsFolder());
    const struct
    {
        const char *name;
        std::string stored;
        std::string expected;
    } cases[] = {
        {"Common Programs", (Root() / "menus").string(), Folder(Root() / "menus")},
        {"Common Programs", "%SystemRoot%/Start Menu", windows + "/Start Menu/"},
        {"Common Programs", "%SYSTEMDRIVE%/menus/", Folder(Root() / "menus")},
        {"Common Desktop", (Root() / "Desktop").string(), Folder(Root() / "Desktop")},
        // Not usable: relative, outside the root, or a placeholder not expanded.
        {"Common Programs", "menus", Folder(Root() / "usr/local/share/applications")},
        {"Common Programs", "/usr/share/applications", Folder(Root() / "usr/local/share/applications")},
        {"Common Programs", "%allusersprofile%/menus", Folder(Root() / "usr/local/share/applications")},
        {"Common Desktop", "", ""},
    };
    for (const auto &c : cases) {
        // Each case overwrites the value of its own name under the shared key, so a case sees only
        // its own stored text.
        ASSERT_TRUE(WriteMachineRegString(kShellFoldersKey, c.name, c.stored));
        EXPECT_EQ(GetCommonShellFolder(c.name), c.expected) << c.name << " = " << c.stored;
    }
    // The machine wrote Common Desktop, but the user lookup must not find it, which shows the two
    // hives are kept apart.
    EXPECT_EQ(GetUserShellFolder("Common Desktop"), "") << "the machine's values are not the user's";

    // An integer written under the same name replaces the text, and the lookup then falls back to
    // the default.
    ASSERT_TRUE(WriteRegInteger(Hive::LocalMachine, kShellFoldersKey, "Common Programs", 7));
    EXPECT_EQ(GetCommonShellFolder("Common Programs"), Folder(Root() / "usr/local/share/applications"))
        << "a value that is not text counts as missing";
}

// Only one trailing separator is dropped: "a//" keeps one, and "/" becomes "".
TEST(FolderText, RemoveBackslash)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"", ""}, {"/", ""}, {"/opt/", "/opt"}, {"/opt", "/opt"}, {"a//", "a/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoveBackslash(c.text), c.expected) << '"' << c.text << '"';
}

TEST(FolderText, ExpandFolderVariablesReplacesALeadingPlaceholderStepByStep)
{
    // The fields are in the order allUsersProfile, systemDrive, systemRoot, as the expected
    // results below show.
    const FolderVariables folders{"/home", "/drive", "/var/lib/Plotvane"};
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"%SYSTEMROOT%/Start Menu", "/var/lib/Plotvane/Start Menu"},
        {"%systemroot%", "/var/lib/Plotvane"},
        {"%SystemDrive%/Program Files", "/drive/Program Files"},
        {"%ALLUSERSPROFILE%/Start Menu", "/home/Start Menu"},
        // Only the first placeholder is compared with its case.
        {"%allusersprofile%/Start Menu", "%allusersprofile%/Start Menu"},
        // Only at the start.
        {"/menus/%SYSTEMROOT%", "/menus/%SYSTEMROOT%"},
        {" %SYSTEMROOT%", " %SYSTEMROOT%"},
        // Each step works on what the step before left.
        {"%SYSTEMDRIVE%%SYSTEMROOT%", "/drive%SYSTEMROOT%"},
        {"%ALLUSERSPROFILE%", "/home"},
        {"%SYSTEMROOT", "%SYSTEMROOT"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandFolderVariables(c.text, folders), c.expected) << c.text;

    // "%ALLUSERSPROFILE%/Menu" first becomes "%SYSTEMDRIVE%/Users/Menu", and a later step expands
    // that to "/drive/Users/Menu". So the profile step runs before the drive step.
    const FolderVariables chained{"%SYSTEMDRIVE%/Users", "/drive", "/windows"};
    EXPECT_EQ(ExpandFolderVariables("%ALLUSERSPROFILE%/Menu", chained), "/drive/Users/Menu");
}

} // namespace
} // namespace pv
