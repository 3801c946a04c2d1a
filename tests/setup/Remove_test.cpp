/*
 * Tests the folder removal helpers and the remover. The FolderRemovalTest cases call
 * DeleteFolderTree, ClearFolder, RemoveListedFile and RemoveEmptyFolder on prepared trees and
 * check that protected, odd, outside and linked paths are refused or left alone while the intended
 * entries go. RemoveTest's SetUp packs the distribution folder, installs it with RunInstall into
 * the default folders under the temporary root, and keeps the install manifest. Each remove test
 * then runs RunRemove with a scripted conversation and no waiting, and compares TreeOf snapshots,
 * settings and the messages told against what the install made.
 */
#include "common/qt/QtText.h"
#include "setup/FolderRemoval.h"
#include "setup/InstallEngine.h"
#include "setup/InstallManifest.h"
#include "setup/PakPacker.h"
#include "setup/RemoveEngine.h"
#include "setup/SetupIni.h"
#include "setup/SetupRunLock.h"
#include "setup/window/RemoveMode.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/Launcher.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/RegistryStore.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"
#include "tests/setup/InstalledProgram.h"
#include "tests/setup/PakTestFiles.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/ScriptedDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::Snapshot;
using test::WriteWholeFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Returns the permission bits together with the setuid, setgid and sticky bits. The stat buffer is
// zeroed first, so a failed stat is recorded and yields 0.
unsigned ModeOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Everything below `folder`, links shown as their targets' texts, so a link
// that went or a target that changed both show.
std::map<std::string, std::string> TreeOf(const fs::path &folder)
{
    // The iterator does not follow directory links, so a link appears once as its target text and
    // is never descended into. Folder modes and file modes are included, so a changed permission
    // also shows as a difference.
    std::map<std::string, std::string> tree;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            tree[relative] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            tree[relative] = "<folder " + std::to_string(ModeOf(entry.path())) + ">";
        else
            tree[relative] = ReadWholeFile(entry.path()) + " mode " + std::to_string(ModeOf(entry.path()));
    }
    return tree;
}

// A folder outside the platform root, for the files no deletion may reach.
class OutsideFolder
{
public:
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string buffer. The
    // folder lies under the system temporary folder, outside the platform root, and the destructor
    // removes it and ignores any errors.
    OutsideFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "plotvane-outside-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
    }
    ~OutsideFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path &Path() const { return m_path; }

private:
    fs::path m_path;
};

using FolderRemovalTest = test::TempPlatformRoot;

TEST_F(FolderRemovalTest, ProtectedOddOrOutsideFoldersAreRefusedWithNothingDeleted)
{
    const OutsideFolder outside;
    WriteWholeFile(outside.Path() / "precious", "outside");
    const fs::path work = Root() / "work";
    const fs::path windows = RemoveBackslash(GetWindowsFolder());
    const fs::path system = GetSystemFolder();
    const fs::path programFiles = GetProgramFilesFolder();
    for (const fs::path &folder : {windows, system, programFiles, Root() / "usr", Root() / "etc" / "x" / "y"})
        WriteWholeFile(folder / "file", "system's");
    // The protection marker file makes work/keep refused even though it lies inside the work area.
    WriteWholeFile(work / "keep" / kProtectionMarkerFileName, "");
    WriteWholeFile(work / "keep" / "file", "kept");
    WriteWholeFile(work / "x" / "file", "work");
    fs::create_directory_symlink(Root() / "usr", work / "link-to-usr");
    fs::create_directory_symlink("/", work / "link-to-top");
    // This upper-case spelling of the Windows folder must be refused like the exact spelling.
    std::string upperWindows = windows.string();
    for (char &c : upperWindows)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // The list covers empty and relative paths, the root, other spellings of one protected folder
    // (trailing slash, "/.", "//./", upper case), marked and system folders, links to system
    // folders, a ".." path that climbs out of the work folder, the outside folder and the home
    // folder.
    const std::vector<std::string> refused = {
        "",
        "relative/folder",
        "/",
        "//",
        "/usr",
        "/tmp",
        windows.string() + "/",
        windows.string() + "/.",
        windows.parent_path().string() + "//./" + windows.filename().string(),
        upperWindows,
        system.string(),
        programFiles.string(),
        RemoveBackslash(programFiles.string()),
        (Root() / "etc" / "x").string(),
        (work / "keep").string(),
        (work / "link-to-usr").string(),
        (work / "link-to-top").string(),
        (work / "x" / ".." / ".." / "usr").string(),
        outside.Path().string(),
        platform::HomeFolder().string(),
    };
    const auto before = TreeOf(Root());
    for (const std::string &folder : refused) {
        SCOPED_TRACE("\"" + folder + "\"");
        // Each path goes through both deleting functions, and each must refuse, list nothing left
        // over and report the run as incomplete.
        for (const auto remove : {&DeleteFolderTree, &ClearFolder}) {
            const RemovalOutcome outcome = remove(folder);
            EXPECT_TRUE(outcome.refusal);
            EXPECT_THAT(outcome.left, IsEmpty());
            EXPECT_FALSE(outcome.Complete());
        }
        EXPECT_TRUE(FolderRemovalRefusal(folder));
    }
    EXPECT_EQ(TreeOf(Root()), before);
    EXPECT_EQ(ReadWholeFile(outside.Path() / "precious"), "outside");
}

// The tree holds a read-only file, a 0555 folder whose entries cannot be removed without changing
// its mode, names holding '*' and a newline, and a name that spells the path of a real file beside
// the tree.
TEST_F(FolderRemovalTest, ATreeGoesWholeWithoutFollowingItsLinks)
{
    const fs::path tree = Root() / "work" / "tree";
    WriteWholeFile(tree / "read-only", "r");
    fs::permissions(tree / "read-only", fs::perms::owner_read);
    WriteWholeFile(tree / "a" / "b" / "c" / "deep", "d");
    fs::permissions(tree / "a" / "b", fs::perms(0555));
    WriteWholeFile(tree / "star*name", "*");
    WriteWholeFile(tree / "line\nbreak" / "x", "newline");
    WriteWholeFile(tree / "x\n" / Root().relative_path() / "work" / "outside-file", "a name that looks like a path");

    const OutsideFolder outside;
    WriteWholeFile(outside.Path() / "target-file", "target");
    fs::permissions(outside.Path() / "target-file", fs::perms(0600));
    WriteWholeFile(outside.Path() / "target-folder" / "inner", "inner");
    WriteWholeFile(Root() / "work" / "outside-file", "beside the tree");
    fs::create_symlink(outside.Path() / "target-file", tree / "link-to-file");
    fs::create_directory_symlink(outside.Path() / "target-folder", tree / "a" / "link-to-folder");
    // The links to the outside file, the outside folder and a missing target must be removed
    // themselves, while their targets and the target file's 0600 mode stay unchanged.
    fs::create_symlink(tree / "missing", tree / "dangling");
    const auto outsideBefore = TreeOf(outside.Path());

    const RemovalOutcome outcome = DeleteFolderTree(tree);
    EXPECT_TRUE(outcome.Complete()) << (outcome.refusal ? *outcome.refusal : "") << ::testing::PrintToString(outcome.left);
    // symlink_status makes a leftover dangling link or folder link count as still existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(TreeOf(outside.Path()), outsideBefore);
    EXPECT_EQ(ModeOf(outside.Path() / "target-file"), 0600u);
    EXPECT_EQ(ReadWholeFile(Root() / "work" / "outside-file"), "beside the tree");

    // Gone is gone: a second time finds nothing and is content.
    EXPECT_TRUE(DeleteFolderTree(tree).Complete());
}

TEST_F(FolderRemovalTest, ClearingAFolderDeletesOnlyTheEntriesDirectlyInIt)
{
    const fs::path folder = Root() / "work" / "folder";
    const OutsideFolder outside;
    WriteWholeFile(outside.Path() / "target", "target");
    WriteWholeFile(folder / "one", "1");
    WriteWholeFile(folder / "read-only", "r");
    fs::permissions(folder / "read-only", fs::perms::owner_read);
    WriteWholeFile(folder / "sub" / "inner", "stays");
    fs::create_symlink(outside.Path() / "target", folder / "link");
    fs::create_directory_symlink(outside.Path(), folder / "folder-link");

    // Files and links directly in the folder go. The subfolder stays with its content, and so does
    // the target reached through the folder link.
    const RemovalOutcome outcome = ClearFolder(folder);
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(Snapshot(folder), (std::map<std::string, std::string>{{"sub", "<folder>"}, {"sub/inner", "stays"}}));
    EXPECT_EQ(ReadWholeFile(outside.Path() / "target"), "target");
    // Clearing a folder that does not exist counts as complete.
    EXPECT_TRUE(ClearFolder(Root() / "work" / "missing").Complete());
}

TEST_F(FolderRemovalTest, ListedPathsAreRemovedWithoutFollowingLinksOnTheWay)
{
    const OutsideFolder outside;
    WriteWholeFile(outside.Path() / "file", "outside");
    const fs::path work = Root() / "work";
    fs::create_directories(work / "empty");
    WriteWholeFile(work / "full" / "file", "f");
    fs::create_directory_symlink(outside.Path(), work / "through");

    // A path that passes through a link, or that lies outside the root, fails and leaves its file
    // in place.
    EXPECT_EQ(RemoveListedFile(work / "through" / "file").result, RemovalResult::Failed);
    EXPECT_EQ(RemoveListedFile(outside.Path() / "file").result, RemovalResult::Failed);
    EXPECT_EQ(ReadWholeFile(outside.Path() / "file"), "outside");
    // A folder given as a listed file fails. A folder link given as an empty folder also fails,
    // and the link stays.
    EXPECT_EQ(RemoveListedFile(work / "full").result, RemovalResult::Failed);
    EXPECT_EQ(RemoveEmptyFolder(work / "through").result, RemovalResult::Failed);
    // A folder that still holds entries reports NotEmpty. An empty folder reports Removed on the
    // first call and Missing on the second.
    EXPECT_EQ(RemoveEmptyFolder(work / "full").result, RemovalResult::NotEmpty);
    EXPECT_EQ(RemoveEmptyFolder(work / "empty").result, RemovalResult::Removed);
    EXPECT_EQ(RemoveEmptyFolder(work / "empty").result, RemovalResult::Missing);
    EXPECT_EQ(RemoveListedFile(work / "full" / "file").result, RemovalResult::Removed);
    EXPECT_EQ(RemoveListedFile(work / "gone" / "file").result, RemovalResult::Missing);
    EXPECT_TRUE(fs::is_symlink(work / "through"));
}

// The remover's side of the window, scripted.
class ScriptedRemoveConversation : public RemoveConversation
{
public:
    // Records every question and every message and gives the same answer to every question.
    explicit ScriptedRemoveConversation(bool answer = true) : m_answer(answer) {}
    std::vector<std::string> asked;
    std::vector<std::string> told;

    bool Ask(std::string_view question) override
    {
        asked.emplace_back(question);
        return m_answer;
    }
    void Tell(std::string_view message) override { told.emplace_back(message); }

private:
    bool m_answer;
};

class InstallConversationSayingYes : public InstallConversation
{
public:
    // Says yes to everything except the offer to run the program, so the install never starts it.
    // Any message told fails the test, since a successful install tells nothing.
    bool Ask(std::string_view question) override { return question != setup_text::kOfferRun; }
    void Tell(std::string_view message) override { ADD_FAILURE() << "the install told: " << message; }
    void SetStatus(std::string_view) override {}
    void SetProgress(int, int) override {}
};

// A wait of zero milliseconds, so the remover never waits for anything during the tests.
constexpr RemoveOptions kNoWait{std::chrono::milliseconds(0)};

class RemoveTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        // /run, where one Setup at a time holds its lock, is on every machine.
        fs::create_directories(Root() / "run");
        // A setup folder holding a fake setup program and a freshly built package is what
        // RunInstall installs from.
        const fs::path setupFolder = Root() / "media" / "cdrom";
        test::WriteFakeProgram(setupFolder / platform::kSetupProgramName);
        const PackingResult packed = PackProgramFolder(PV_DIST_DIR, setupFolder / kPackageFileName);
        ASSERT_TRUE(packed) << packed.error;
        InstallConversationSayingYes conversation;
        const InstallReport installed =
            RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, setupFolder, InvokingUser(), conversation);
        ASSERT_TRUE(installed.finished) << ::testing::PrintToString(installed.failures);
        // The setup folder is deleted after the install, so only what the install made remains for
        // the remover.
        fs::remove_all(setupFolder);
        // The manifest is kept because the remover deletes it, and the tests check the files it
        // lists after removal.
        std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
        ASSERT_TRUE(manifest);
        m_manifest = std::move(*manifest);
    }

    fs::path InstallFolder() const { return RemoveBackslash(DefaultInstallFolder()); }
    fs::path RemoverCopy() const { return fs::path(GetWindowsFolder()) / platform::kUninstallCopyName; }
    const InstallManifest &Manifest() const { return m_manifest; }

private:
    InstallManifest m_manifest;
};

TEST_F(RemoveTest, RemovingDeletesWhatTheInstallPutThereAndKeepsTheRest)
{
    // This file is not in the manifest, so the remover must keep it and name it as kept.
    const fs::path userFile = InstallFolder() / "Samples" / "my own story.plotvane";
    WriteWholeFile(userFile, "mine");
    const fs::path storyFolder = GetPlotvaneFolder();
    const auto storyBefore = TreeOf(storyFolder);
    ASSERT_FALSE(storyBefore.empty());
    ASSERT_TRUE(WriteUserSetting("remembered", "yes"));
    ASSERT_FALSE(ReadMachineSetting(kRunPathSetting).empty());
    ASSERT_FALSE(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue).empty());

    ScriptedRemoveConversation conversation;
    const RemoveReport report = RunRemove(conversation, kNoWait);

    EXPECT_TRUE(report.confirmed);
    EXPECT_TRUE(report.removed) << ::testing::PrintToString(report.stayed);
    EXPECT_THAT(report.refusal, IsEmpty());
    // Exactly one question is asked, the confirmation, and exactly one message is told after
    // removing.
    EXPECT_THAT(conversation.asked, ElementsAre(remove_text::kConfirmRemove));
    ASSERT_EQ(conversation.told.size(), 1u);
    EXPECT_TRUE(conversation.told[0].starts_with(remove_text::kRemoved)) << conversation.told[0];
    // The kept files follow the kept-files heading, one per line, so the user's file comes right
    // after the heading and a newline.
    EXPECT_THAT(conversation.told[0], HasSubstr(std::string(remove_text::kKeptFiles) + "\n" + userFile.string()));
    EXPECT_THAT(conversation.told[0], HasSubstr(storyFolder.string())) << "the story folder kept is named";
    EXPECT_THAT(report.keptFiles, ElementsAre(userFile.string()));

    // Every file the install listed is gone, the launchers in the menu and on
    // the desktop, the icons and the remover among them.
    std::size_t launchers = 0;
    // Four of the listed files are .desktop launchers; symlink_status also catches a leftover
    // link.
    for (const std::string &file : Manifest().Files()) {
        launchers += file.ends_with(".desktop");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
    }
    EXPECT_EQ(launchers, 4u);
    EXPECT_THAT(Manifest().Files(), Contains(RemoverCopy().string()));
    // The install folder stays only for the user's file.
    EXPECT_EQ(Snapshot(InstallFolder()), (std::map<std::string, std::string>{
                                             {"Samples", "<folder>"}, {"Samples/my own story.plotvane", "mine"}}));

    // The settings of the machine, the uninstall entry and the user's settings.
    EXPECT_THAT(ReadMachineSetting(kRunPathSetting), IsEmpty());
    EXPECT_THAT(ReadMachineSetting(kInstallManifestSetting), IsEmpty());
    EXPECT_THAT(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue), IsEmpty());
    EXPECT_THAT(ReadUserSetting("remembered"), IsEmpty());

    // The story folder, byte for byte.
    EXPECT_EQ(TreeOf(storyFolder), storyBefore);

    // Nothing else Setup made is left: neither the remover, nor the settings
    // files it emptied with their lock files, nor the folders it made for its
    // menu, its icons and its remover; only the machine's own folders, the
    // user's, and the install folder holding the user's file.
    const std::set<std::string> expected = {
        "etc", "opt", "usr", "usr/local", "usr/local/share", "opt/BrennikSoftware",
        "opt/BrennikSoftware/Plotvane", "opt/BrennikSoftware/Plotvane/Samples",
        "opt/BrennikSoftware/Plotvane/Samples/my own story.plotvane", "home", "home/Desktop", "home/Documents",
        "home/.config",
        "media", "run"};
    // Everything below the story folder's parent is left out here, because the story folder was
    // already compared byte for byte.
    std::set<std::string> left;
    for (const auto &[path, content] : TreeOf(Root()))
        if (!path.starts_with(fs::path(storyFolder).lexically_relative(Root()).parent_path().string()))
            left.insert(path);
    EXPECT_EQ(left, expected);

    // A second run finds no install, says so and changes nothing.
    const auto before = TreeOf(Root());
    // Once the manifest and the run path setting are gone, a second run is still confirmed but
    // reports that nothing is installed and changes no file.
    ScriptedRemoveConversation again;
    const RemoveReport second = RunRemove(again, kNoWait);
    EXPECT_TRUE(second.confirmed);
    EXPECT_FALSE(second.removed);
    EXPECT_TRUE(second.notInstalled);
    EXPECT_THAT(again.told, ElementsAre(std::string(remove_text::kNotInstalled)));
    EXPECT_EQ(TreeOf(Root()), before);
}

// The road a user takes: the installed program started (its first run makes
// the story folder), a screenplay written, then "Uninstall" from the menu: the
// launcher hands the remover to the elevation helper, and the remover's remove
// mode takes away what the install put there and nothing of the writer's.
TEST_F(RemoveTest, FromTheInstalledProgramThroughUninstallNothingIsLeftButTheWritersFiles)
{
    // The program is started, and the test waits up to 15000 ms for its first run to create the
    // story database, then ends it before the database is loaded and a screenplay is stored.
    QProcess program;
    ASSERT_TRUE(test::StartAndSeeMainWindow(program, (InstallFolder() / platform::kMainProgramName).string(), Root()))
        << "the installed program showed no window";
    // Its first run writes the story database soon after the window shows.
    const fs::path storyFolder = GetPlotvaneFolder();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(StoryDatabasePath(storyFolder)); }, 15000));
    ASSERT_TRUE(test::EndProgram(program));
    const LoadedStoryDatabase loaded = LoadStoryDatabase(storyFolder);
    ASSERT_TRUE(loaded) << loaded.error;
    TPlotvane_Data screenplay;
    screenplay.sName = "Written Before The Uninstall";
    screenplay.sMainCharacter = "A writer who keeps her work";
    ASSERT_TRUE(StoreScreenplay(storyFolder, loaded.text, screenplay));
    const auto storyBefore = TreeOf(storyFolder);
    const fs::path userFile = InstallFolder() / "notes of mine.txt";
    WriteWholeFile(userFile, "mine");

    // "Uninstall": the installed launcher, with a stand-in for pkexec that
    // records what it was asked to start with administrator rights.
    const fs::path helper = Root() / "elevate";
    // The fake helper writes each of its arguments on its own line into a file named after itself
    // with ".args" added, so the test can see exactly what it was asked to start.
    test::WriteFakeProgram(helper, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    // The variable is set only around the launcher's run and unset at once, so later runs do not
    // use the fake helper.
    ASSERT_EQ(::setenv(platform::kElevateVariable, helper.c_str(), 1), 0);
    const test::ProgramRun launched =
        test::RunProgram({(InstallFolder() / platform::kUninstallProgramName).string()}, Root() / "uninstall.log");
    ::unsetenv(platform::kElevateVariable);
    EXPECT_EQ(launched.exitCode, 0) << launched.output;
    // The launcher must ask for the copied remover, followed by the remove-mode argument and
    // nothing else.
    EXPECT_EQ(ReadWholeFile(helper.string() + ".args"),
              RemoverCopy().string() + "\n" + std::string(kRemoveModeArgument) + "\n");

    // What the remover then runs.
    ScriptedRemoveConversation conversation;
    const RemoveReport report = RunRemove(conversation, kNoWait);
    EXPECT_TRUE(report.removed) << ::testing::PrintToString(report.stayed);
    EXPECT_THAT(report.keptFiles, ElementsAre(userFile.string()));
    for (const std::string &file : Manifest().Files()) {
        if (file != RemoverCopy().string()) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
        }
    }
    EXPECT_THAT(ReadMachineSetting(kRunPathSetting), IsEmpty());
    EXPECT_THAT(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue), IsEmpty());
    EXPECT_EQ(TreeOf(storyFolder), storyBefore) << "the story folder, byte for byte";
    EXPECT_EQ(ReadWholeFile(userFile), "mine");
}

// The user renamed their desktop folder (a change of language does): the
// launcher the manifest names no longer lies on their desktop. That line is
// left and named; everything else Setup made goes.
TEST_F(RemoveTest, ALauncherNoLongerOnItsUsersDesktopIsNamedAndTheRestIsRemoved)
{
    // The desktop launcher the manifest lists lies under the old desktop folder, which is renamed
    // here. The user-dirs file then names the new folder as the desktop.
    const std::string launcher = GetDesktopFolder() + "plotvane.desktop";
    ASSERT_TRUE(Manifest().Lists(launcher));
    const fs::path renamed = platform::HomeFolder() / "Schreibtisch";
    fs::rename(RemoveBackslash(GetDesktopFolder()), renamed);
    WriteWholeFile(platform::UserHiveFolder().parent_path() / "user-dirs.dirs",
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");

    ScriptedRemoveConversation conversation;
    const RemoveReport report = RunRemove(conversation, kNoWait);
    EXPECT_TRUE(report.removed) << report.refusal << ::testing::PrintToString(report.stayed);
    // The launcher is skipped and reported, yet the removal counts as done, and the install folder
    // and the remover copy still go.
    EXPECT_THAT(report.skippedLaunchers, ElementsAre(launcher));
    EXPECT_FALSE(fs::exists(InstallFolder()));
    EXPECT_FALSE(fs::exists(RemoverCopy()));
    ASSERT_EQ(conversation.told.size(), 1u);
    EXPECT_THAT(conversation.told[0], HasSubstr(std::string(remove_text::kSkippedLaunchers) + "\n" + launcher));
    EXPECT_TRUE(conversation.told[0].starts_with(remove_text::kRemoved)) << conversation.told[0];
}

// One Setup at a time: while another one installs or removes, the remover
// asks nothing, touches nothing and says why.
TEST_F(RemoveTest, WhileAnotherSetupRunsTheRemoverOnlySaysSo)
{
    // The lock held by the test stands for another running Setup. The remover must ask nothing,
    // tell only kAnotherSetupRuns and leave the tree unchanged.
    const SetupRunLock another;
    ASSERT_TRUE(another.Held()) << another.Problem();
    const auto before = TreeOf(Root());
    ScriptedRemoveConversation conversation;
    const RemoveReport report = RunRemove(conversation, kNoWait);
    EXPECT_FALSE(report.confirmed);
    EXPECT_FALSE(report.removed);
    EXPECT_THAT(conversation.asked, IsEmpty());
    EXPECT_THAT(conversation.told, ElementsAre(std::string(kAnotherSetupRuns)));
    EXPECT_EQ(TreeOf(Root()), before);
}

TEST_F(RemoveTest, NoToTheQuestionChangesNothing)
{
    const auto before = TreeOf(Root());
    // With the answer no, the run is not confirmed, nothing is told and the tree stays the same.
    ScriptedRemoveConversation conversation(false);
    const RemoveReport report = RunRemove(conversation, kNoWait);
    EXPECT_FALSE(report.confirmed);
    EXPECT_THAT(conversation.told, IsEmpty());
    EXPECT_EQ(TreeOf(Root()), before);
}

TEST_F(RemoveTest, WhatCannotBeRemovedIsListedAndNotCalledSuccess)
{
    // A folder standing where a listed file was cannot be deleted as that file.
    const std::string listed = (InstallFolder() / platform::kMainProgramName).string();
    ASSERT_THAT(Manifest().Files(), Contains(listed));
    // A folder with content now stands where the main program was listed, and listed files are not
    // removed as folders.
    fs::remove(listed);
    WriteWholeFile(fs::path(listed) / "inside", "x");

    ScriptedRemoveConversation conversation;
    const RemoveReport report = RunRemove(conversation, kNoWait);
    EXPECT_FALSE(report.removed);
    ASSERT_EQ(conversation.told.size(), 1u);
    // The message must begin with the incomplete heading and name the path. The folder's content
    // stays, and the manifest stays too.
    EXPECT_TRUE(conversation.told[0].starts_with(remove_text::kNotRemovedCompletely)) << conversation.told[0];
    EXPECT_THAT(conversation.told[0], HasSubstr(listed));
    EXPECT_EQ(ReadWholeFile(fs::path(listed) / "inside"), "x");
    // The manifest stays for another try.
    EXPECT_TRUE(ReadInstallManifest(InstallFolder()));
}

TEST_F(RemoveTest, InstallFoldersThatAreNotAnInstallOfOursAreRefusedWithNothingDeleted)
{
    const fs::path opt = RemoveBackslash(GetProgramFilesFolder());
    fs::create_directory_symlink("/", opt / "link-to-top");
    WriteWholeFile(opt / "plain" / "file", "not ours");
    WriteWholeFile(fs::path(GetCommonShellFolder(kShellFolderCommonPrograms)) / "other-product.desktop", "theirs");
    WriteWholeFile(RemoverCopy().parent_path() / "other-program", "theirs");
    // Builds a folder holding a file and a manifest made of the header, the given suspicious line
    // and the folder's own file. It returns the folder path, which is then stored as the run path.
    const auto manifestWith = [&](const std::string &name, const std::string &line) {
        const fs::path folder = opt / name;
        WriteWholeFile(folder / "file", "not ours");
        WriteWholeFile(InstallManifestPath(folder), std::string(kInstallManifestHeader) + "\n" + line + "\n"
                                                        + (folder / "file").string() + "\n");
        return folder.string();
    };
    // Refused cases are root-like paths, a link to the root, the home folder, and manifests that
    // list relative, "..", system or other-folder paths. Outside the install folder only the exact
    // files Setup makes may be listed, so a foreign menu launcher or a neighbour of the remover is
    // refused too.
    const std::vector<std::string> refused = {
        "/",
        "/usr/",
        platform::HomeFolder().string(),
        (opt / "link-to-top").string(),
        manifestWith("relative", "../x"),
        manifestWith("dotdot", (opt / "dotdot" / ".." / "plain" / "file").string()),
        manifestWith("system", "/etc/passwd"),
        manifestWith("elsewhere", (opt / "plain" / "file").string()),
        // Outside the install folder only the exact files Setup makes.
        manifestWith("menu", (fs::path(GetCommonShellFolder(kShellFolderCommonPrograms)) / "other-product.desktop").string()),
        manifestWith("remover's folder", (RemoverCopy().parent_path() / "other-program").string()),
    };
    for (const std::string &folder : refused) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(WriteMachineSetting(kRunPathSetting, folder));
        const auto before = TreeOf(Root());
        ScriptedRemoveConversation conversation;
        const RemoveReport report = RunRemove(conversation, kNoWait);
        EXPECT_FALSE(report.removed);
        EXPECT_THAT(report.refusal, Not(IsEmpty()));
        ASSERT_EQ(conversation.told.size(), 1u);
        // The single message is the nothing-removed text followed directly by the refusal reason,
        // and the root tree is unchanged.
        EXPECT_EQ(conversation.told[0], std::string(remove_text::kNothingRemoved) + report.refusal);
        EXPECT_EQ(TreeOf(Root()), before);
    }

    // A folder without a manifest, or none at all, holds no install: that is
    // what the user is told, and nothing in the folder is touched.
    for (const fs::path &folder : {opt / "plain", Root() / "nowhere"}) {
        SCOPED_TRACE(folder);
        // A folder without a manifest, or a missing folder, is reported as not installed, and the
        // program files folder stays as it was.
        ASSERT_TRUE(WriteMachineSetting(kRunPathSetting, folder.string()));
        const auto before = TreeOf(opt);
        ScriptedRemoveConversation conversation;
        const RemoveReport report = RunRemove(conversation, kNoWait);
        EXPECT_FALSE(report.removed);
        EXPECT_TRUE(report.notInstalled);
        EXPECT_THAT(conversation.told, ElementsAre(std::string(remove_text::kNotInstalled)));
        EXPECT_EQ(TreeOf(opt), before);
    }
}

// What "setup.ini" stored goes with the product, the user's with the user's
// settings, and so do the keys it leaves empty; other settings stay.
TEST_F(RemoveTest, TheSettingsSetupIniStoredGoWithTheProduct)
{
    // setup.ini adds a machine value and a user value below the product's own key, plus a machine
    // value below a shared key that already holds another program's value.
    const fs::path setupFolder = Root() / "media" / "cdrom";
    test::WriteFakeProgram(setupFolder / platform::kSetupProgramName);
    ASSERT_TRUE(PackProgramFolder(PV_DIST_DIR, setupFolder / kPackageFileName));
    WriteWholeFile(setupFolder / kSetupIniFileName, "REG=HKLM,\\SOFTWARE\\Brennik\\Extras,colour,blue\n"
                                                    "REG=HKLM,\\SOFTWARE\\Shared,added,yes\n"
                                                    "REG=HKCU,\\SOFTWARE\\Brennik\\Extras,size,large\n");
    ASSERT_TRUE(WriteMachineRegString("\\SOFTWARE\\Shared", "theirs", "kept"));
    InstallConversationSayingYes yes;
    ASSERT_TRUE(
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, setupFolder, InvokingUser(), yes).finished);
    ASSERT_EQ(ReadMachineRegString("\\SOFTWARE\\Brennik\\Extras", "colour"), "blue");
    ASSERT_EQ(ReadUserRegString("\\SOFTWARE\\Brennik\\Extras", "size"), "large");

    ScriptedRemoveConversation conversation;
    EXPECT_TRUE(RunRemove(conversation, kNoWait).removed);
    // The product's own key goes in both hives. In the shared key only the value Setup added goes,
    // and the other program's value stays.
    EXPECT_FALSE(platform::DefaultMachineHive().KeyExists("\\SOFTWARE\\Brennik"));
    EXPECT_FALSE(platform::DefaultUserHive().KeyExists("\\SOFTWARE\\Brennik"));
    EXPECT_THAT(ReadMachineRegString("\\SOFTWARE\\Shared", "added"), IsEmpty());
    EXPECT_EQ(ReadMachineRegString("\\SOFTWARE\\Shared", "theirs"), "kept");
}

TEST_F(RemoveTest, WithoutAStoredFolderTheDefaultInstallFolderIsRemoved)
{
    // Without the stored settings key the remover has no recorded folder and falls back to the
    // default install folder.
    ASSERT_TRUE(DeleteRegKey(Hive::LocalMachine, kPlotvaneSettingsKey));
    ScriptedRemoveConversation conversation;
    EXPECT_TRUE(RunRemove(conversation, kNoWait).removed);
    EXPECT_FALSE(fs::exists(InstallFolder()));
}

TEST_F(RemoveTest, TheRemoveModeAsksAndTellsThroughTheDialogService)
{
    // Any dialog that was not expected fails the test. The first run answers yes and must show an
    // information message containing the removed text; the second run answers no and expects only
    // the question.
    test::ScriptedDialogs dialogs([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    dialogs.ExpectQuestion(QtText(setup_text::kQuestionCaption), QtText(remove_text::kConfirmRemove),
                           platform::ModalResult::Yes);
    dialogs.ExpectMessage(platform::DialogKind::Information, QtText(remove_text::kFinalCaption),
                          QtText(remove_text::kRemoved), test::TextMatch::Contains);
    RunRemoveMode(kNoWait);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_FALSE(fs::exists(InstallFolder()));

    dialogs.ExpectQuestion(QtText(setup_text::kQuestionCaption), QtText(remove_text::kConfirmRemove),
                           platform::ModalResult::No);
    RunRemoveMode(kNoWait);
    EXPECT_TRUE(dialogs.AllAnswered());
}

} // namespace
} // namespace pv
