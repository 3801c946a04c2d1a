#include "setup/InstallEngine.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"
#include "setup/PackageExtraction.h"
#include "setup/PackedNames.h"
#include "setup/Pak.h"
#include "setup/PakPacker.h"
#include "setup/SetupIni.h"

#include "app/files/HelpDocuments.h"
#include "common/Settings.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "storydb/StoryFolder.h"
#include "tests/setup/InstalledProgram.h"
#include "tests/setup/PakTestFiles.h"

#include <QProcess>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::PackageBytes;
using test::ProgramRun;
using test::RunProgram;
using test::ReadWholeFile;
using test::Snapshot;
using test::TestItem;
using test::WriteWholeFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kSetupProgramBytes = "#!/bin/sh\nexit 0\n";

// The window's side, scripted: each question has its answer, and a question
// without one fails the test.
class ScriptedConversation : public InstallConversation
{
public:
    std::map<std::string, bool, std::less<>> answers;
    std::vector<std::string> asked;
    std::vector<std::string> told;
    std::vector<std::string> statuses;

    bool Ask(std::string_view question) override
    {
        asked.emplace_back(question);
        const auto answer = answers.find(question);
        if (answer == answers.end()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        return answer->second;
    }
    void Tell(std::string_view message) override { told.emplace_back(message); }
    void SetStatus(std::string_view status) override { statuses.emplace_back(status); }
    void SetProgress(int position, int maximum) override
    {
        EXPECT_GE(position, 0);
        EXPECT_TRUE(maximum == 0 || position < maximum);
    }
};

ScriptedConversation SayingYes(bool desktopShortcut = true, bool runNow = false)
{
    ScriptedConversation conversation;
    conversation.answers = {{std::string(setup_text::kConfirmInstall), true},
                            {std::string(setup_text::kOfferDesktopShortcut), desktopShortcut},
                            {std::string(setup_text::kOfferRun), runNow}};
    return conversation;
}

unsigned ModeOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

unsigned OwnerOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_uid;
}

// The value of `key` in a launcher's text.
std::string LauncherValue(const std::string &launcher, const std::string &key)
{
    const std::string prefix = "\n" + key + "=";
    const std::size_t begin = ("\n" + launcher).find(prefix);
    if (begin == std::string::npos)
        return {};
    const std::string rest = launcher.substr(begin + prefix.size() - 1);
    return rest.substr(0, rest.find('\n'));
}

// The package of the program folder the build lays out, packed by the
// packer's own code once for the tests that need it.
std::optional<fs::path> &PackedDist()
{
    static std::optional<fs::path> package;
    return package;
}

const fs::path &DistPackage()
{
    std::optional<fs::path> &package = PackedDist();
    if (package)
        return *package;
    std::string pattern = (fs::temp_directory_path() / "plotvane-dist-package-XXXXXX").string();
    ::close(::mkstemp(pattern.data()));
    package = pattern;
    const PackingResult packed = PackProgramFolder(PV_DIST_DIR, *package);
    EXPECT_TRUE(packed) << packed.error;
    return *package;
}

class InstallTest : public test::TempPlatformRoot
{
protected:
    static void TearDownTestSuite()
    {
        if (PackedDist()) {
            std::error_code ignored;
            fs::remove(*PackedDist(), ignored);
        }
    }

    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        m_setupFolder = Root() / "media" / "cdrom";
        WriteWholeFile(m_setupFolder / platform::kSetupProgramName, kSetupProgramBytes);
        fs::permissions(m_setupFolder / platform::kSetupProgramName, fs::perms(0755));
    }

    const fs::path &SetupFolder() const { return m_setupFolder; }
    fs::path Package() const { return m_setupFolder / kPackageFileName; }
    fs::path InstallFolder() const { return RemoveBackslash(DefaultInstallFolder()); }
    fs::path MenuFolder() const { return GetCommonShellFolder(kShellFolderCommonPrograms); }
    fs::path ProductMenuFolder() const { return MenuFolder() / DefaultStartMenuFolder(); }
    fs::path StoryFolder() const { return GetPlotvaneFolder(); }

    void UseDistPackage() const { fs::copy_file(DistPackage(), Package(), fs::copy_options::overwrite_existing); }

    // A small package: the programs and the guide every install needs, and `items`.
    void UsePackage(std::vector<TestItem> items) const
    {
        items.push_back({std::string(platform::kMainProgramName) + ".EX_", "main program"});
        items.push_back({std::string(platform::kUninstallProgramName) + ".EX_", "remover"});
        items.push_back({fs::path(kUserGuideDocumentName).stem().string() + ".PD_", "%PDF guide"});
        WriteWholeFile(Package(), PackageBytes(items));
    }

    InstallReport Install(InstallConversation &conversation, const std::string &folder,
                          const std::string &startMenu = DefaultStartMenuFolder())
    {
        return RunInstall({folder, startMenu}, SetupFolder(), InvokingUser(), conversation);
    }

    InstallReport InstallHere(InstallConversation &conversation)
    {
        return Install(conversation, DefaultInstallFolder());
    }

    ProgramRun Validate(const fs::path &launcher) const
    {
        const std::string validator = PV_DESKTOP_FILE_VALIDATE;
        if (validator.empty() || !fs::exists(validator))
            return {-1, "desktop-file-validate is missing: install desktop-file-utils (scripts/install-deps)"};
        return RunProgram({validator, launcher.string()}, Root() / "validator.log");
    }

private:
    fs::path m_setupFolder;
};

// ---- A whole install of the program folder ----------------------------------

TEST_F(InstallTest, TheProgramFolderIsInstalledWithItsModesSettingsShortcutsAndManifest)
{
    UseDistPackage();
    ScriptedConversation conversation = SayingYes();
    const InstallReport report = InstallHere(conversation);

    ASSERT_THAT(report.failures, IsEmpty());
    EXPECT_TRUE(report.confirmed);
    EXPECT_TRUE(report.finished);
    EXPECT_TRUE(report.closeWindow);
    EXPECT_FALSE(report.runProgram);
    EXPECT_EQ(report.programPath, (InstallFolder() / platform::kMainProgramName).string());
    EXPECT_THAT(conversation.told, IsEmpty());
    EXPECT_EQ(conversation.statuses.back(), setup_text::kStatusFinished);
    EXPECT_THAT(conversation.asked,
                ElementsAre(setup_text::kConfirmInstall, setup_text::kOfferDesktopShortcut, setup_text::kOfferRun));

    // Every file of the program folder, byte for byte, with the mode it needs.
    const PackingResult plan = PlanPackage(PV_DIST_DIR);
    ASSERT_TRUE(plan) << plan.error;
    const std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(manifest);
    for (const PackedFile &file : plan.files) {
        SCOPED_TRACE(file.relativePath);
        const fs::path installed = InstallFolder() / file.relativePath;
        ASSERT_TRUE(fs::is_regular_file(installed));
        EXPECT_TRUE(ReadWholeFile(installed) == ReadWholeFile(file.source)) << "the content differs";
        const std::vector<InstallPlace> places = InstallPlacesFor(file.packedName);
        ASSERT_FALSE(places.empty());
        EXPECT_EQ(ModeOf(installed), places.back().Mode());
        EXPECT_THAT(manifest->Entries(), Contains(installed.string()));
    }
    // The samples also go to the user's story folder, which the manifest leaves alone.
    for (const PackedFile &file : plan.files) {
        if (!file.relativePath.starts_with(kSamplesFolderName))
            continue;
        const fs::path copy = StoryFolder() / file.relativePath;
        EXPECT_TRUE(ReadWholeFile(copy) == ReadWholeFile(file.source)) << copy;
        EXPECT_THAT(manifest->Entries(), Not(Contains(copy.string())));
    }
    // Nothing of the unpacking stays.
    for (const fs::directory_entry &entry : fs::directory_iterator(InstallFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(kStagingFolderPrefix)) << entry.path();

    // The machine's settings.
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), InstallFolder().string() + "/");
    EXPECT_EQ(ReadMachineRegString(kUninstallEntryKey, kUninstallDisplayNameValue), "Plotvane for Windows");
    EXPECT_EQ(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue),
              "\"" + InstallFolder().string() + "/Uninstall\" /REMOVE");
    EXPECT_EQ(ReadMachineSetting(kInstallManifestSetting), InstallManifestPath(InstallFolder()).string());

    // The remover: Setup's own program file, in the folder of the product's own.
    const fs::path remover = fs::path(GetWindowsFolder()) / platform::kUninstallCopyName;
    EXPECT_EQ(ReadWholeFile(remover), kSetupProgramBytes);
    EXPECT_EQ(ModeOf(remover), 0755u);

    // The launchers, each valid, each starting what it should.
    const struct
    {
        fs::path launcher;
        std::string exec;
        unsigned mode;
    } launchers[] = {
        {ProductMenuFolder() / "Plotvane for Windows.desktop", (InstallFolder() / "WPlotvane").string(), 0644},
        {ProductMenuFolder() / "Uninstall.desktop", (InstallFolder() / "Uninstall").string() + " /REMOVE", 0644},
        {ProductMenuFolder() / "Plotvane Users Guide.desktop",
         "xdg-open " + (InstallFolder() / kUserGuideDocumentName).string(), 0644},
        {fs::path(GetDesktopFolder()) / "Plotvane for Windows.desktop", (InstallFolder() / "WPlotvane").string(),
         0755},
    };
    for (const auto &[launcher, exec, mode] : launchers) {
        SCOPED_TRACE(launcher);
        ASSERT_TRUE(fs::is_regular_file(launcher));
        const ProgramRun validation = Validate(launcher);
        EXPECT_EQ(validation.exitCode, 0) << validation.output;
        EXPECT_EQ(LauncherValue(ReadWholeFile(launcher), "Exec"), exec);
        EXPECT_EQ(ModeOf(launcher), mode);
        EXPECT_THAT(manifest->Entries(), Contains(launcher.string()));
    }

    // The manifest lists itself, the remover, and only what exists.
    EXPECT_THAT(manifest->Entries(), Contains(InstallManifestPath(InstallFolder()).string()));
    EXPECT_THAT(manifest->Entries(), Contains(remover.string()));
    EXPECT_THAT(manifest->Folders(), Contains(InstallFolder().string() + "/"));
    for (const std::string &entry : manifest->Entries())
        EXPECT_TRUE(fs::exists(entry)) << entry;
}

TEST_F(InstallTest, TheInstalledProgramStartsFromTheInstallFolderAndShowsItsWindow)
{
    UseDistPackage();
    ScriptedConversation conversation = SayingYes(false, true);
    const InstallReport report = InstallHere(conversation);
    ASSERT_TRUE(report.finished) << ::testing::PrintToString(report.failures);
    EXPECT_TRUE(report.runProgram);

    QProcess program;
    EXPECT_TRUE(test::StartAndSeeMainWindow(program, report.programPath, Root()))
        << "the installed program showed no window";
    EXPECT_TRUE(test::EndProgram(program));
}

// ---- Where each packed file goes ----------------------------------------------

TEST_F(InstallTest, EachPackedExtensionInstallsToItsPlace)
{
    const struct
    {
        std::string packedName;
        std::vector<std::string> installed; // "install:" or "story:" and the path inside
        unsigned mode;
    } cases[] = {
        {"ENGLISH.DC_", {"install:DCT/ENGLISH.dct"}, 0644},
        {"ENGLISH.AF_", {"install:DCT/ENGLISH.aff"}, 0644},
        {"Guide.HTM_", {"install:Res/Guide.html"}, 0644},
        {"tool.ex_", {"install:tool"}, 0755},
        {"Sample.PDF", {"story:Samples/Sample.pdf"}, 0644},
        {"Story.PLOTVAN_", {"story:Samples/Story.plotvane", "install:Samples/Story.plotvane"}, 0644},
        {"open.PN_", {"install:Toolbar/open.png"}, 0644},
        {"i1.BM_", {"install:i1.bmp"}, 0644},
        {"notes.xyz", {}, 0},
        {"sub/inner.EX_", {}, 0},
    };
    std::vector<TestItem> items;
    for (const auto &each : cases)
        items.push_back({each.packedName, "bytes of " + each.packedName});
    UsePackage(items);

    ScriptedConversation conversation = SayingYes(false);
    const InstallReport report = InstallHere(conversation);
    ASSERT_THAT(report.failures, IsEmpty());
    ASSERT_TRUE(report.finished);

    std::set<fs::path> expected{InstallManifestPath(InstallFolder())};
    for (const std::string name : {platform::kMainProgramName, platform::kUninstallProgramName, kUserGuideDocumentName})
        expected.insert(InstallFolder() / name);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.packedName);
        for (const std::string &place : each.installed) {
            const bool story = place.starts_with("story:");
            const fs::path file = (story ? StoryFolder() : InstallFolder()) / place.substr(place.find(':') + 1);
            EXPECT_EQ(ReadWholeFile(file), "bytes of " + each.packedName) << file;
            EXPECT_EQ(ModeOf(file), each.mode);
            if (!story)
                expected.insert(file);
        }
    }
    // Nothing else reaches the install folder: not the unknown extension, not
    // the item in a sub-folder, not the unpacked copies.
    std::set<fs::path> found;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(InstallFolder()))
        if (!entry.is_directory())
            found.insert(entry.path());
    EXPECT_EQ(found, expected);
}

// ---- What is refused before anything is written ---------------------------------

TEST_F(InstallTest, FoldersOfTheSystemOrTheUserAreRefusedWithNothingWritten)
{
    UsePackage({});
    const fs::path foreign = Root() / "opt" / "Other";
    WriteWholeFile(foreign / "their-file.txt", "theirs");
    WriteWholeFile(Root() / "opt" / "a-file", "a file");
    const struct
    {
        std::string folder;
        std::string because;
    } cases[] = {
        {"", "enter the folder"},
        {"opt/Plotvane", "not a full path"},
        {"/", "belongs to the system"},
        {(Root() / "usr" / "bin").string(), "belongs to the system"},
        {(Root() / "etc" / "Plotvane").string(), "lies in the system's folder"},
        {platform::HomeFolder().string(), "belongs to the system or to your own files"},
        {RemoveBackslash(GetDocumentsFolder()), "your own files"},
        {RemoveBackslash(GetDesktopFolder()) + "/", "your own files"},
        {(platform::HomeFolder() / "Downloads").string(), "your own files"},
        {RemoveBackslash(GetProgramFilesFolder()), "belongs to the system"},
        {foreign.string(), "already holds other files"},
        {(Root() / "opt" / "a-file").string(), "is a file"},
        {(Root() / "opt" / "new\nline").string(), "cannot be used"},
        {(Root() / "opt" / "quote\"d").string(), "cannot be used"},
        {(Root() / "opt" / "x" / ".." / ".." / "usr" / "bin").string(), "belongs to the system"},
    };
    const std::map<std::string, std::string> before = Snapshot(Root());
    for (const auto &[folder, because] : cases) {
        SCOPED_TRACE(folder);
        const std::optional<std::string> refusal = InstallFolderRefusal(folder);
        ASSERT_TRUE(refusal);
        EXPECT_THAT(*refusal, HasSubstr(because));

        ScriptedConversation noQuestions;
        const InstallReport report = Install(noQuestions, folder);
        EXPECT_FALSE(report.confirmed);
        EXPECT_FALSE(report.closeWindow);
        EXPECT_THAT(report.failures, ElementsAre(*refusal));
        EXPECT_THAT(noQuestions.asked, IsEmpty());
    }
    EXPECT_EQ(Snapshot(Root()), before);
}

TEST_F(InstallTest, ANewOrEmptyFolderOrAnEarlierInstallIsAccepted)
{
    const fs::path empty = Root() / "opt" / "Empty";
    fs::create_directories(empty);
    for (const fs::path &folder : {Root() / "opt" / "New" / "Plotvane", empty, Root() / "srv-like" / "x"})
        EXPECT_EQ(InstallFolderRefusal(folder.string()), std::nullopt) << folder;
}

TEST_F(InstallTest, StartMenuFoldersThatLeaveTheMenuAreRefused)
{
    for (const char *accepted : {"", "Brennik Software/Plotvane for Windows/", "Brennik Software\\Plotvane",
                                 "Office", "a..b/c"})
        EXPECT_EQ(StartMenuFolderRefusal(accepted), std::nullopt) << accepted;
    for (const char *refused : {"../../x", "a/../../b", "..\\..\\etc", "/usr/share/applications", "tab\there",
                                "quote\"d"}) {
        EXPECT_NE(StartMenuFolderRefusal(refused), std::nullopt) << refused;
        UsePackage({});
        ScriptedConversation noQuestions;
        const InstallReport report = Install(noQuestions, DefaultInstallFolder(), refused);
        EXPECT_FALSE(report.confirmed) << refused;
        EXPECT_FALSE(fs::exists(InstallFolder())) << refused;
    }
}

TEST_F(InstallTest, ADamagedOrHostilePackageIsRefusedBeforeAnythingIsWritten)
{
    const std::string sound = PackageBytes({{"WPlotvane.EX_", "program"}});
    const struct
    {
        std::string label;
        std::string bytes;
    } cases[] = {
        {"cut short", sound.substr(0, sound.size() - 10)},
        {"not a package", std::string(200, 'x')},
        {"a name leaving its folder", PackageBytes({{"WPlotvane.EX_", "program"}, {"../../evil.EX_", "evil"}})},
        {"an absolute name", PackageBytes({{"/etc/evil.EX_", "evil"}})},
        {"the same name twice", PackageBytes({{"a.EX_", "one"}, {"a.EX_", "two"}})},
    };
    for (const auto &[label, bytes] : cases) {
        SCOPED_TRACE(label);
        WriteWholeFile(Package(), bytes);
        const std::map<std::string, std::string> before = Snapshot(Root());
        ScriptedConversation conversation = SayingYes();
        const InstallReport report = InstallHere(conversation);
        EXPECT_TRUE(report.confirmed);
        EXPECT_FALSE(report.finished);
        EXPECT_TRUE(report.closeWindow);
        EXPECT_THAT(report.failures, Not(IsEmpty()));
        EXPECT_EQ(Snapshot(Root()), before);
    }
}

TEST_F(InstallTest, AMissingPackageIsToldAndNothingIsInstalled)
{
    ScriptedConversation conversation = SayingYes();
    const InstallReport report = InstallHere(conversation);
    EXPECT_THAT(conversation.told, ElementsAre(setup_text::kNoDataFile));
    EXPECT_TRUE(report.closeWindow);
    EXPECT_FALSE(report.finished);
    EXPECT_FALSE(fs::exists(InstallFolder()));
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), "");
}

TEST_F(InstallTest, APackageWithoutTopLevelFilesIsToldAndTheProgramMissingIsToo)
{
    WriteWholeFile(Package(), PackageBytes({{"sub/WPlotvane.EX_", "program"}}));
    ScriptedConversation conversation = SayingYes();
    InstallReport report = InstallHere(conversation);
    EXPECT_THAT(conversation.told, ElementsAre(setup_text::kNoInstallationFiles));
    EXPECT_FALSE(report.finished);

    WriteWholeFile(Package(), PackageBytes({{"ENGLISH.DC_", "words"}}));
    ScriptedConversation again = SayingYes();
    report = InstallHere(again);
    EXPECT_THAT(again.told, ElementsAre(setup_text::kNoProgramFile));
    EXPECT_FALSE(report.finished);
    EXPECT_TRUE(report.closeWindow);
    EXPECT_EQ(again.statuses.back(), setup_text::kStatusIncomplete);
    EXPECT_TRUE(ReadInstallManifest(InstallFolder())) << "what was installed is listed for the remover";
}

// ---- Failures on the way ---------------------------------------------------------

TEST_F(InstallTest, AFileThatCannotBeInstalledIsReportedAndTheInstallIsNotFinished)
{
    UsePackage({{"Guide.HTM_", "page"}, {"ENGLISH.DC_", "words"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);

    // A file stands where the folder of the pages must be.
    fs::remove_all(InstallFolder() / "Res");
    WriteWholeFile(InstallFolder() / "Res", "in the way");
    ScriptedConversation second;
    second.answers = {{std::string(setup_text::kConfirmInstall), true},
                      {std::string(setup_text::kOfferDesktopShortcut), false}};
    const InstallReport report = InstallHere(second);
    EXPECT_FALSE(report.finished);
    EXPECT_TRUE(report.closeWindow);
    EXPECT_FALSE(report.runProgram);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    EXPECT_THAT(report.failures[0], HasSubstr((InstallFolder() / "Res").string()));
    EXPECT_EQ(second.statuses.back(), setup_text::kStatusIncomplete);
    EXPECT_THAT(second.asked, Not(Contains(setup_text::kOfferRun)));
    // The rest was installed.
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "DCT" / "ENGLISH.dct"), "words");
}

TEST_F(InstallTest, ASettingThatCannotBeStoredIsReported)
{
    UsePackage({});
    // The first write of the install is the install folder's setting.
    platform::FailNextWrites(1);
    ScriptedConversation conversation = SayingYes(false);
    const InstallReport report = InstallHere(conversation);
    EXPECT_FALSE(report.finished);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    EXPECT_THAT(report.failures[0], HasSubstr(kRunPathSetting));
}

TEST_F(InstallTest, ReinstallingKeepsTheEarlierManifestAndTheUsersOwnPackageFolder)
{
    UsePackage({{"ENGLISH.DC_", "words"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);
    WriteWholeFile(InstallFolder() / "Package" / "mine.txt", "the user's own");
    const std::optional<InstallManifest> earlier = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(earlier);

    UsePackage({{"FRENCH.DC_", "mots"}});
    ScriptedConversation second = SayingYes(false);
    ASSERT_TRUE(InstallHere(second).finished);
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "Package" / "mine.txt"), "the user's own");
    const std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(manifest);
    for (const std::string &entry : earlier->Entries())
        EXPECT_THAT(manifest->Entries(), Contains(entry));
    EXPECT_THAT(manifest->Entries(), Contains((InstallFolder() / "DCT" / "FRENCH.dct").string()));
    EXPECT_THAT(manifest->Entries(), Not(Contains((InstallFolder() / "Package" / "mine.txt").string())));
}

TEST_F(InstallTest, AnEmptyStartMenuFolderPutsTheProgramAtTheMenusTop)
{
    UsePackage({});
    ScriptedConversation conversation = SayingYes(false);
    ASSERT_TRUE(Install(conversation, DefaultInstallFolder(), "").finished);
    EXPECT_TRUE(fs::is_regular_file(MenuFolder() / "Plotvane for Windows.desktop"));
    EXPECT_TRUE(fs::is_regular_file(ProductMenuFolder() / "Uninstall.desktop"));
    EXPECT_TRUE(fs::is_regular_file(ProductMenuFolder() / "Plotvane Users Guide.desktop"));
    EXPECT_FALSE(fs::exists(ProductMenuFolder() / "Plotvane for Windows.desktop"));
}

TEST_F(InstallTest, NoAtTheFirstQuestionLeavesEverythingAsItWas)
{
    UsePackage({});
    const std::map<std::string, std::string> before = Snapshot(Root());
    ScriptedConversation conversation;
    conversation.answers = {{std::string(setup_text::kConfirmInstall), false}};
    const InstallReport report = InstallHere(conversation);
    EXPECT_FALSE(report.confirmed);
    EXPECT_FALSE(report.closeWindow);
    EXPECT_EQ(Snapshot(Root()), before);
}

// ---- The user the install is for ---------------------------------------------------

TEST_F(InstallTest, TheInvokingUsersFilesBelongToThem)
{
    UsePackage({{"Story.PLOTVAN_", "a sample"}});
    WriteWholeFile(SetupFolder() / kSetupIniFileName, "REG=HKCU,\\SOFTWARE\\Brennik\\Plotvane,greeting,hello\n");
    InstallUser user;
    user.uid = 4321;
    user.gid = 4321;
    user.home = platform::HomeFolder();
    user.sameAsProcess = false;
    ScriptedConversation conversation = SayingYes();
    const InstallReport report =
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, SetupFolder(), user, conversation);
    ASSERT_THAT(report.failures, IsEmpty());

    for (const fs::path &mine : {StoryFolder() / "Samples" / "Story.plotvane", StoryFolder() / "Samples",
                                 StoryFolder(), fs::path(GetDesktopFolder()) / "Plotvane for Windows.desktop",
                                 platform::UserHiveFolder() / "registry.txt"})
        EXPECT_EQ(OwnerOf(mine), 4321u) << mine;
    EXPECT_EQ(ReadUserSetting("greeting"), "hello");
    for (const fs::path &machines : {InstallFolder() / "Samples" / "Story.plotvane", InstallFolder()})
        EXPECT_EQ(OwnerOf(machines), ::geteuid()) << machines;
}

TEST_F(InstallTest, AStoryFolderOutsideTheUsersHomeThatIsNotTheirsGetsNothing)
{
    UsePackage({{"Story.PLOTVAN_", "a sample"}});
    const fs::path shared = Root() / "srv" / "shared";
    fs::create_directories(shared);
    ASSERT_TRUE(WriteUserSetting(settings::kStoryFolder.name, shared.string()));
    InstallUser user{4321, 4321, platform::HomeFolder(), false};
    ScriptedConversation conversation = SayingYes(false);
    const InstallReport report =
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, SetupFolder(), user, conversation);

    EXPECT_FALSE(report.finished);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    EXPECT_THAT(report.failures[0], HasSubstr(shared.string()));
    EXPECT_FALSE(fs::exists(shared / "Samples"));
    EXPECT_EQ(OwnerOf(shared), ::geteuid());
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "Samples" / "Story.plotvane"), "a sample");
}

TEST_F(InstallTest, ALinkInsideTheInstallFolderIsNotFollowed)
{
    UsePackage({{"Guide.HTM_", "page"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);

    const fs::path elsewhere = Root() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(InstallFolder() / "Res");
    fs::create_directory_symlink(elsewhere, InstallFolder() / "Res");
    ScriptedConversation second = SayingYes(false);
    const InstallReport report = InstallHere(second);
    EXPECT_FALSE(report.finished);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    EXPECT_THAT(report.failures[0], HasSubstr("a link stands in its place"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(InvokingUserTest, TheUserWhoAskedForRootsRightsIsTheOneInstalledFor)
{
    test::ScopedEnvironment environment;
    environment.Set("PKEXEC_UID", nullptr);
    environment.Set("SUDO_UID", nullptr);
    EXPECT_EQ(InvokingUser().uid, ::getuid());
    EXPECT_TRUE(InvokingUser().sameAsProcess);

    environment.Set("SUDO_UID", "4321");
    environment.Set("SUDO_GID", "4322");
    EXPECT_EQ(InvokingUser().uid, 4321u);
    EXPECT_FALSE(InvokingUser().sameAsProcess);

    environment.Set("PKEXEC_UID", "4323");
    EXPECT_EQ(InvokingUser().uid, 4323u);
    environment.Set("PKEXEC_UID", "not a number");
    EXPECT_EQ(InvokingUser().uid, 4321u);
}

// ---- setup.ini --------------------------------------------------------------------------

TEST(SetupIniTest, ValueLinesAreReadAsTheInstallerAlwaysReadThem)
{
    const std::string text = "; a comment\r\n"
                             "REG=HKCU,\\SOFTWARE\\Brennik\\Plotvane,speller_lang,ENGLISH\r\n"
                             "REG=HKLM,\\SOFTWARE\\Brennik\\Plotvane,update_url,http://x.example/a,b,c\n"
                             "REG=HKLM,\\SOFTWARE\\Brennik\\Plotvane\n"
                             "REG=ABCD,Key,name,any other root\n"
                             "REG=HKLM,,name,an empty key\n"
                             "reg=HKLM,Key,name,lower case prefix\n"
                             " REG=HKLM,Key,name,indented\n"
                             "REG=HKCU\n"
                             "REG=HKLM,Key,,default value\n";
    using V = SetupIniValue;
    EXPECT_THAT(ParseSetupIni(text),
                ElementsAre(V{Hive::CurrentUser, "\\SOFTWARE\\Brennik\\Plotvane", "speller_lang", "ENGLISH"},
                            V{Hive::LocalMachine, "\\SOFTWARE\\Brennik\\Plotvane", "update_url",
                              "http://x.example/a,b,c"},
                            V{Hive::LocalMachine, "\\SOFTWARE\\Brennik\\Plotvane", "", ""},
                            V{Hive::LocalMachine, "Key", "name", "any other root"},
                            V{Hive::LocalMachine, "Key", "", "default value"}));
}

using SetupIniFileTest = test::TempPlatformRoot;

TEST_F(SetupIniFileTest, TheReleasesFileStoresItsBuildNumberForTheUpdateCheck)
{
    const SetupIniOutcome applied = ApplySetupIni(PV_SETUP_INI, [](const SetupIniValue &) {
        ADD_FAILURE() << "the release's file writes only the machine's settings";
        return false;
    });
    EXPECT_THAT(applied.failures, IsEmpty());
    EXPECT_EQ(applied.written, 1u);
    EXPECT_EQ(ReadMachineSetting(settings::kBuild.name), ReleaseBuildNumber());
    EXPECT_GT(settings::NumberFromText(settings::kBuild, ReadMachineSetting(settings::kBuild.name)), 0);
}

TEST_F(SetupIniFileTest, AMissingFileHasNothingToApplyAndAFailedWriteIsReported)
{
    EXPECT_THAT(ApplySetupIni(Root() / "missing.ini", {}).failures, IsEmpty());

    WriteWholeFile(Root() / "setup.ini", "REG=HKLM,Key,a,1\nREG=HKCU,Key,b,2\n");
    platform::FailNextWrites(1);
    const SetupIniOutcome applied = ApplySetupIni(Root() / "setup.ini", [](const SetupIniValue &) { return true; });
    EXPECT_EQ(applied.written, 1u);
    ASSERT_EQ(applied.failures.size(), 1u);
    EXPECT_THAT(applied.failures[0], HasSubstr("\"a\""));

    fs::create_directories(Root() / "folder.ini");
    EXPECT_THAT(ApplySetupIni(Root() / "folder.ini", {}).failures, Not(IsEmpty()));
}

// ---- The manifest --------------------------------------------------------------------------

TEST(InstallManifestTest, ItReadsBackWhatItListsAndDropsLinesARemoverMustNotFollow)
{
    InstallManifest manifest;
    manifest.AddFolder("/opt/Plotvane");
    manifest.AddFile("/opt/Plotvane/WPlotvane");
    manifest.AddFile("/opt/Plotvane/WPlotvane");
    const std::optional<InstallManifest> read = InstallManifest::FromText(manifest.Text());
    ASSERT_TRUE(read);
    EXPECT_THAT(read->Entries(), ElementsAre("/opt/Plotvane/", "/opt/Plotvane/WPlotvane"));
    EXPECT_THAT(read->Folders(), ElementsAre("/opt/Plotvane/"));
    EXPECT_THAT(read->Files(), ElementsAre("/opt/Plotvane/WPlotvane"));

    const std::optional<InstallManifest> hostile = InstallManifest::FromText(
        std::string(kInstallManifestHeader) + "\nrelative\n/opt/../etc/passwd\n/opt/./x\n\n/opt/Plotvane/Res/\n");
    ASSERT_TRUE(hostile);
    EXPECT_THAT(hostile->Entries(), ElementsAre("/opt/Plotvane/Res/"));
    EXPECT_FALSE(InstallManifest::FromText("/etc/passwd\n"));
}

} // namespace
} // namespace pv
