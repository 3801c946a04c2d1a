#include "setup/InstallEngine.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"
#include "setup/PackageExtraction.h"
#include "setup/PackedNames.h"
#include "setup/Pak.h"
#include "setup/PakPacker.h"
#include "setup/RemoveEngine.h"
#include "setup/SetupIni.h"
#include "setup/SetupRunLock.h"

#include "common/Settings.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "storydb/StoryFolder.h"
#include "tests/setup/InstalledProgram.h"
#include "tests/setup/PakTestFiles.h"
#include "tests/setup/SecondUser.h"
#include "tests/support/FakePrograms.h"

#include <QProcess>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <signal.h>
#include <sstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::kUserGuideDocumentName;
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

// The content of Setup's own program. The remover check expects a byte-for-byte copy of it,
// showing that the remover installed is Setup's own file.
const std::string kSetupProgramBytes = "#!/bin/sh\nexit 0\n";

// The window's side, scripted: each question has its answer, and a question
// without one fails the test.
class ScriptedConversation : public InstallConversation
{
public:
    // Keys are question texts or their beginnings. find_if walks the map in sorted key order, so
    // when two keys are prefixes of one question, the smaller key's answer is used.
    std::map<std::string, bool, std::less<>> answers;
    // Every question, message and status, in the order the install produced them; tests compare
    // these with ElementsAre.
    std::vector<std::string> asked;
    std::vector<std::string> told;
    std::vector<std::string> statuses;

    bool Ask(std::string_view question) override
    {
        asked.emplace_back(question);
        // A question is answered by the text it is, or starts with.
        const auto answer = std::ranges::find_if(
            answers, [&](const auto &each) { return question.starts_with(each.first); });
        // Any question not in the script fails the test and gets No, the cautious answer, so the
        // install can still go on to its end.
        if (answer == answers.end()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        return answer->second;
    }
    void Tell(std::string_view message) override { told.emplace_back(message); }
    void SetStatus(std::string_view status) override { statuses.emplace_back(status); }
    // A zero maximum allows any non-negative position; otherwise the position must stay below the
    // maximum, so a report of 5 of 5 fails.
    void SetProgress(int position, int maximum) override
    {
        EXPECT_GE(position, 0);
        EXPECT_TRUE(maximum == 0 || position < maximum);
    }
};

// The remover's side, saying Yes.
class RemoverSayingYes : public RemoveConversation
{
    bool Ask(std::string_view) override { return true; }
    void Tell(std::string_view) override {}
};

// Answers only the three questions of an ordinary install. Any other question, such as the one
// about an install in another folder, fails the test unless the test adds an answer for it.
ScriptedConversation SayingYes(bool desktopShortcut = true, bool runNow = false)
{
    ScriptedConversation conversation;
    conversation.answers = {{std::string(setup_text::kConfirmInstall), true},
                            {std::string(setup_text::kOfferDesktopShortcut), desktopShortcut},
                            {std::string(setup_text::kOfferRun), runNow}};
    return conversation;
}

// Follows links and keeps the setuid, setgid and sticky bits as well as the permission bits, so a
// stray 04755 would not compare equal to 0755. A failed stat is reported, and 0 is returned.
unsigned ModeOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// lstat gives the owner of a link itself, not of what it points at.
unsigned OwnerOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_uid;
}

// The width a PNG picture's header gives, big-endian right behind "IHDR".
unsigned PngWidth(const std::string &png)
{
    // The width sits in bytes 16 to 19: the 8-byte signature, the 4-byte chunk length and "IHDR"
    // come first. For example, bytes 00 00 01 00 give 256. A shorter string yields only the bytes
    // present.
    unsigned width = 0;
    for (std::size_t i = 16; i < 20 && i < png.size(); ++i)
        width = width << 8 | static_cast<unsigned char>(png[i]);
    return width;
}

// The value of `key` in a launcher's text.
std::string LauncherValue(const std::string &launcher, const std::string &key)
{
    // Prefixing the text with "\n" lets the first line match like any other, and only a key at the
    // start of a line matches, so "Exec" never matches "TryExec". A hit at p in the padded text
    // puts the key at p in the original, so the value starts at begin + prefix.size() - 1. A
    // missing key gives an empty string.
    const std::string prefix = "\n" + key + "=";
    const std::size_t begin = ("\n" + launcher).find(prefix);
    if (begin == std::string::npos)
        return {};
    const std::string rest = launcher.substr(begin + prefix.size() - 1);
    return rest.substr(0, rest.find('\n'));
}

// The Exec value of a launcher that opens `document` with the desktop's
// opener, xdg-open, else gio.
std::string GuideExec(const fs::path &document)
{
    // Each "\\\\\"" in the source is written as \\" in the file. The string-escape pass turns that
    // into \", and the quote rules then leave a plain " for sh. The script therefore reads `exec
    // xdg-open "$1"`, with the document passed as $1 after "sh" ($0) and kept out of the script
    // text.
    return "/bin/sh -c \"if command -v xdg-open >/dev/null; then exec xdg-open \\\\\"\\\\$1\\\\\"; else exec gio "
           "open \\\\\"\\\\$1\\\\\"; fi\" sh " + document.string();
}

// The package of the program folder the build lays out, packed by the
// packer's own code once for the tests that need it.
std::optional<fs::path> &PackedDist()
{
    // A function-local static, so the packed file lives until the test program ends. It stays
    // empty until DistPackage first runs.
    static std::optional<fs::path> package;
    return package;
}

// The first call reserves a unique temporary name with mkstemp, closing the descriptor at once,
// and packs the program folder into it. Later calls return the same path without packing again,
// even after a failed pack, whose failure shows only in the first test that needed it.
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
    // Runs once after the suite's last test. Errors are ignored, since the file may never have
    // been made.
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
        // /run, where one Setup at a time holds its lock, is on every machine.
        fs::create_directories(Root() / "run");
        // A folder standing in for the installation medium. Setup's program is made executable
        // here because the install copies this file as the remover and the test expects mode 0755
        // on the copy.
        m_setupFolder = Root() / "media" / "cdrom";
        WriteWholeFile(m_setupFolder / platform::kSetupProgramName, kSetupProgramBytes);
        fs::permissions(m_setupFolder / platform::kSetupProgramName, fs::perms(0755));
    }

    const fs::path &SetupFolder() const { return m_setupFolder; }
    // RunInstall is given the setup folder and reads the package from it, so every test writes its
    // package here.
    fs::path Package() const { return m_setupFolder / kPackageFileName; }
    // For path joins. The checks below show the run-path setting holds the same folder with a
    // trailing '/'.
    fs::path InstallFolder() const { return RemoveBackslash(DefaultInstallFolder()); }
    fs::path MenuFolder() const { return GetCommonShellFolder(kShellFolderCommonPrograms); }
    // The Start-menu folder as written below the menu: without blanks, which
    // desktop-file IDs (the launchers' paths in the menu) must not hold.
    fs::path ProductMenuFolder() const { return MenuFolder() / "Brennik-Software" / "Plotvane-for-Windows"; }
    fs::path StoryFolder() const { return GetPlotvaneFolder(); }

    // Overwrites any package an earlier step of the same test wrote.
    void UseDistPackage() const { fs::copy_file(DistPackage(), Package(), fs::copy_options::overwrite_existing); }

    // A small package: the programs and the guide every install needs, and `items`.
    void UsePackage(std::vector<TestItem> items) const
    {
        // Every small package gets a main program, a remover and a guide whose bytes begin with
        // "%PDF", so an install of it can finish. A package without the main program is told as
        // kNoProgramFile, as a test below shows.
        items.push_back({std::string(platform::kMainProgramName) + ".EX_", "main program"});
        items.push_back({std::string(platform::kUninstallProgramName) + ".EX_", "remover"});
        items.push_back({fs::path(kUserGuideDocumentName).stem().string() + ".PD_", "%PDF guide"});
        WriteWholeFile(Package(), PackageBytes(items));
    }

    // The user the install is for comes from the environment through InvokingUser, as for a real
    // Setup run under sudo or pkexec.
    InstallReport Install(InstallConversation &conversation, const std::string &folder,
                          const std::string &startMenu = DefaultStartMenuFolder())
    {
        return RunInstall({folder, startMenu}, SetupFolder(), InvokingUser(), conversation);
    }

    InstallReport InstallHere(InstallConversation &conversation)
    {
        return Install(conversation, DefaultInstallFolder());
    }

    // A user who owns the platform root's home folder, as a user owns theirs.
    InstallUser HomeOwner(unsigned uid)
    {
        // Opens the root to 0755 so another uid can reach the paths below it, then gives the home
        // folder to uid for both user and group. The gid passed on is the uid as well.
        fs::permissions(Root(), fs::perms(0755));
        fs::create_directories(platform::HomeFolder());
        EXPECT_EQ(::chown(platform::HomeFolder().c_str(), uid, uid), 0);
        return {uid, uid, platform::HomeFolder(), false};
    }

    ProgramRun Validate(const fs::path &launcher) const
    {
        // When the validator was not found at configure time, this returns exit code -1 with a
        // hint, so every launcher check fails with how to get the tool. The tool's output is
        // logged below the root.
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
    // The build's real program folder, answered Yes throughout, with the run offer declined by
    // default. A finished install tells nothing and asks exactly the three ordinary questions.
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
    // PlanPackage lists the same files, with their sources, that the packer put in the package, so
    // each installed file can be compared with where it came from.
    ASSERT_TRUE(plan) << plan.error;
    const std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(manifest);
    for (const PackedFile &file : plan.files) {
        SCOPED_TRACE(file.relativePath);
        const fs::path installed = InstallFolder() / file.relativePath;
        ASSERT_TRUE(fs::is_regular_file(installed));
        EXPECT_TRUE(ReadWholeFile(installed) == ReadWholeFile(file.source)) << "the content differs";
        // A packed name can have several places; samples go both to the story folder and to the
        // install folder. The mode checked is the one of its last place.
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
    // The uninstall entry's display name and command, in the form the remover entry of the
    // settings uses: the quoted remover path followed by /REMOVE.
    EXPECT_EQ(ReadMachineRegString(kUninstallEntryKey, kUninstallDisplayNameValue), "Plotvane for Windows");
    EXPECT_EQ(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue),
              "\"" + InstallFolder().string() + "/Uninstall\" /REMOVE");
    EXPECT_EQ(ReadMachineSetting(kInstallManifestSetting), InstallManifestPath(InstallFolder()).string());

    // The remover: Setup's own program file, in the folder of the product's own.
    const fs::path remover = fs::path(GetWindowsFolder()) / platform::kUninstallCopyName;
    // A byte-for-byte copy of Setup's program, made executable, in the folder GetWindowsFolder
    // returns.
    EXPECT_EQ(ReadWholeFile(remover), kSetupProgramBytes);
    EXPECT_EQ(ModeOf(remover), 0755u);

    // The launchers, each valid, each starting what it should, named for
    // what it does, filed where desktops look for it, with the program's icon.
    const struct
    {
        // Each expected launcher: its path, its Exec value as written, its mode, its Name and its
        // Categories.
        fs::path launcher;
        std::string exec;
        unsigned mode;
        std::string name;
        std::string categories;
    } launchers[] = {
        {ProductMenuFolder() / "plotvane.desktop", (InstallFolder() / "WPlotvane").string(), 0644,
         "Plotvane for Windows", "Office;"},
        {ProductMenuFolder() / "plotvane-uninstall.desktop", (InstallFolder() / "Uninstall").string() + " /REMOVE",
         0644, "Uninstall Plotvane for Windows", "Settings;PackageManager;"},
        {ProductMenuFolder() / "plotvane-guide.desktop", GuideExec(InstallFolder() / kUserGuideDocumentName), 0644,
         "Plotvane Users Guide", "Utility;Documentation;"},
        {fs::path(GetDesktopFolder()) / "plotvane.desktop", (InstallFolder() / "WPlotvane").string(), 0755,
         "Plotvane for Windows", "Office;"},
    };
    // The menu launchers are 0644 while the desktop copy must be 0755. The validator must exit
    // with 0 and print nothing, since even hints fail the test.
    for (const auto &[launcher, exec, mode, name, categories] : launchers) {
        SCOPED_TRACE(launcher);
        ASSERT_TRUE(fs::is_regular_file(launcher));
        const ProgramRun validation = Validate(launcher);
        EXPECT_EQ(validation.exitCode, 0) << validation.output;
        EXPECT_EQ(validation.output, "") << "the validator has hints";
        const std::string text = ReadWholeFile(launcher);
        EXPECT_EQ(LauncherValue(text, "Exec"), exec);
        EXPECT_EQ(LauncherValue(text, "Name"), name);
        EXPECT_EQ(LauncherValue(text, "Categories"), categories);
        EXPECT_EQ(LauncherValue(text, "Icon"), "plotvane");
        EXPECT_EQ(ModeOf(launcher), mode);
        EXPECT_THAT(manifest->Entries(), Contains(launcher.string()));
        // The desktop-file ID comes from the path below the menu folder, and a blank in it fails.
        // The desktop copy lies outside that folder, so its relative path starts with "..", and it
        // must not hold a blank either.
        const std::string id = launcher.lexically_relative(MenuFolder()).string();
        EXPECT_EQ(id.find(' '), std::string::npos) << "a blank in the desktop-file ID " << id;
    }
    // The icon, in the theme every desktop falls back on, at each size it shows.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Theme folders are named by square size, for example "48x48".
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = fs::path(GetCommonShellFolder(kShellFolderCommonIcons)) / "hicolor" / square / "apps"
                            / "plotvane.png";
        SCOPED_TRACE(icon);
        const std::string png = ReadWholeFile(icon);
        // 24 bytes cover the signature and the header's width and height. Bytes 1 to 3 of the
        // signature read "PNG".
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(PngWidth(png), static_cast<unsigned>(size));
        EXPECT_EQ(ModeOf(icon), 0644u);
        EXPECT_THAT(manifest->Entries(), Contains(icon.string()));
    }

    // The manifest lists itself, the remover, and only what exists.
    EXPECT_THAT(manifest->Entries(), Contains(InstallManifestPath(InstallFolder()).string()));
    EXPECT_THAT(manifest->Entries(), Contains(remover.string()));
    EXPECT_THAT(manifest->Folders(), Contains(InstallFolder().string() + "/"));
    // After a finished install every listed entry exists, so the remover never meets a path that
    // was listed but never made.
    for (const std::string &entry : manifest->Entries())
        EXPECT_TRUE(fs::exists(entry)) << entry;
}

// The steps of the atomic writer an install takes, in order.
class StepLog final : public platform::FileStepObserver
{
public:
    // Registers itself as the writer's single observer for as long as it lives, so it must be made
    // before the install and outlive it. The destructor unregisters it, so a later test does not
    // reach a dead object.
    StepLog() { platform::SetFileStepObserverForTesting(this); }
    ~StepLog() override { platform::SetFileStepObserverForTesting(nullptr); }
    void Observe(const platform::FileStepRecord &record) override
    {
        // Paths are normalised lexically to compare with the install folder's paths. The bytes are
        // copied into texts, and only for WriteTemp steps, so texts[i] always belongs to steps[i].
        steps.push_back({record.step, record.path.lexically_normal(), record.target.lexically_normal(), {}});
        texts.emplace_back(record.step == platform::FileStep::WriteTemp ? std::string(record.bytes) : std::string());
    }
    std::vector<platform::FileStepRecord> steps;
    std::vector<std::string> texts; // what each write wrote
};

// "/a/b/c" against "/a/b" gives "c" (inside), "/a/x" gives "../x" (outside), and the folder itself
// gives ".", which counts as inside. An empty result, from paths that cannot be related, counts as
// outside.
bool IsWithin(const fs::path &path, const fs::path &folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// A crash leaves each installed file as it was or whole: a file takes its name
// only once its content is on the disk, and the name is flushed after. The
// contents of the package's files are flushed together, not one by one: a
// flush is a disk round-trip, and the package holds some two hundred files.
TEST_F(InstallTest, EachFileTakesItsNameOnlyWhenItsContentIsOnTheDiskAndTheContentsAreFlushedTogether)
{
    UseDistPackage();
    ScriptedConversation conversation = SayingYes();
    StepLog log;
    ASSERT_THAT(InstallHere(conversation).failures, IsEmpty());

    const fs::path folder = fs::weakly_canonical(InstallFolder());
    int contentFlushes = 0;
    int renames = 0;
    std::set<fs::path> flushedFiles;
    bool fileSystemFlushed = false;
    for (std::size_t i = 0; i < log.steps.size(); ++i) {
        const platform::FileStepRecord &step = log.steps[i];
        // The manifest's writes are the install's journal, flushed each time.
        const bool manifest = step.path == platform::SavingPathFor(InstallManifestPath(folder));
        // A file flushed by itself counts as one content flush and may then be renamed.
        if (step.step == platform::FileStep::SyncFile && IsWithin(step.path, folder)) {
            flushedFiles.insert(step.path);
            contentFlushes += manifest ? 0 : 1;
        }
        // A flush of the whole file system, issued for a path in the install folder, counts as one
        // content flush and covers every file written before it.
        if (step.step == platform::FileStep::SyncFileSystem && IsWithin(step.path / "x", folder)) {
            fileSystemFlushed = true;
            ++contentFlushes;
        }
        // Only renames that land in the install folder are checked.
        if (step.step != platform::FileStep::Rename || !IsWithin(step.target, folder))
            continue;
        SCOPED_TRACE(step.target);
        ++renames;
        // Before the rename, the content must be on disk, either through a flush of this very
        // temporary file or through an earlier flush of the whole file system.
        EXPECT_TRUE(fileSystemFlushed || flushedFiles.contains(step.path)) << "renamed before its content was flushed";
        // The search starts at this rename, so only a flush of the target's folder made after it
        // counts; only that makes the new name durable.
        const auto folderFlush = std::find_if(log.steps.begin() + static_cast<std::ptrdiff_t>(i), log.steps.end(),
                                              [&](const platform::FileStepRecord &later) {
                                                  return later.step == platform::FileStep::SyncFolder
                                                      && later.path == step.target.parent_path();
                                              });
        EXPECT_NE(folderFlush, log.steps.end()) << "its new name was never flushed";
    }
    // Over a hundred renames shows the real package was installed, and at most five content
    // flushes shows they were batched, not issued once per file.
    EXPECT_GT(renames, 100);
    EXPECT_LE(contentFlushes, 5);
}

// Every file the install makes is in the manifest on the disk before it takes
// its name, so an install cut short at any moment leaves nothing the remover
// does not know of; only the user's own files (the samples in their story
// folder, their settings) and the settings files are not listed.
TEST_F(InstallTest, EveryFileIsListedInTheManifestBeforeItTakesItsName)
{
    UseDistPackage();
    ScriptedConversation conversation = SayingYes();
    StepLog log;
    ASSERT_THAT(InstallHere(conversation).failures, IsEmpty());

    const fs::path manifestFile = InstallManifestPath(fs::weakly_canonical(InstallFolder()));
    // The bytes of the latest manifest written to its temporary file. They only count once that
    // file is renamed over the manifest.
    std::string pending;
    std::optional<InstallManifest> durable;
    std::size_t checked = 0;
    for (std::size_t i = 0; i < log.steps.size(); ++i) {
        const platform::FileStepRecord &step = log.steps[i];
        if (step.step == platform::FileStep::WriteTemp && step.path == platform::SavingPathFor(manifestFile))
            pending = log.texts[i];
        if (step.step != platform::FileStep::Rename)
            continue;
        // After this rename the pending text is what a crash would leave on disk, so it becomes
        // the manifest later renames are checked against.
        if (step.target == manifestFile) {
            durable = InstallManifest::FromText(pending);
            continue;
        }
        const std::string target = step.target.string();
        // Settings files and the user's story folder are deliberately left out of the manifest, so
        // their renames are not checked.
        if (step.target.filename() == "registry.txt" || target.starts_with(StoryFolder().string()))
            continue;
        SCOPED_TRACE(target);
        ++checked;
        // A file that takes its name before the first manifest rename could be left behind by a
        // crash with nothing listing it.
        ASSERT_TRUE(durable) << "a file took its name before any manifest was written";
        EXPECT_TRUE(durable->Lists(target)) << "not in the manifest on the disk";
    }
    EXPECT_GT(checked, 100u);
}

TEST_F(InstallTest, TheInstalledProgramStartsFromTheInstallFolderAndShowsItsWindow)
{
    UseDistPackage();
    // No desktop shortcut, but Yes to running the program: the report must then ask for the run,
    // and its program path must start a process that shows the main window.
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
    // Each packed name, where it installs ("install:" or "story:" and the path inside) and with
    // what mode. "Sample.PDF" goes only to the story folder and a ".PLOTVAN_" file to both. An
    // unknown extension or a name in a sub-folder goes nowhere, so its mode is never read.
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

    // Everything the install folder may hold: the manifest, the three files UsePackage always
    // adds, and the install-folder places of the cases.
    std::set<fs::path> expected{InstallManifestPath(InstallFolder())};
    for (const std::string name : {platform::kMainProgramName, platform::kUninstallProgramName, kUserGuideDocumentName})
        expected.insert(InstallFolder() / name);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.packedName);
        for (const std::string &place : each.installed) {
            const bool story = place.starts_with("story:");
            // "story:Samples/Sample.pdf" becomes the story folder joined with
            // "Samples/Sample.pdf".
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
    // A recursive listing, so a file dropped into any sub-folder, such as an unpacked copy, shows
    // up as a difference.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(InstallFolder()))
        if (!entry.is_directory())
            found.insert(entry.path());
    EXPECT_EQ(found, expected);
}

// ---- What is refused before anything is written ---------------------------------

TEST_F(InstallTest, FoldersOfTheSystemOrTheUserAreRefusedWithNothingWritten)
{
    UsePackage({});
    // A non-empty folder of another program, and a plain file, both stand where an install folder
    // might be asked for.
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
    // One snapshot of the whole root is taken before all cases, so a write by any case shows at
    // the end.
    const std::map<std::string, std::string> before = Snapshot(Root());
    for (const auto &[folder, because] : cases) {
        SCOPED_TRACE(folder);
        // The refusal seen before the install must be the install's only failure, word for word.
        // The conversation has no answers, so any question asked would also fail.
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
    // A path whose folders do not exist yet, an existing empty folder, and a folder outside the
    // usual places are all accepted.
    const fs::path empty = Root() / "opt" / "Empty";
    fs::create_directories(empty);
    for (const fs::path &folder : {Root() / "opt" / "New" / "Plotvane", empty, Root() / "srv-like" / "x"})
        EXPECT_EQ(InstallFolderRefusal(folder.string()), std::nullopt) << folder;
}

TEST_F(InstallTest, StartMenuFoldersThatLeaveTheMenuAreRefused)
{
    // ".." only counts as a whole component, so "a..b/c" is accepted. Backslashes and a trailing
    // separator are accepted too.
    for (const char *accepted : {"", "Brennik Software/Plotvane for Windows/", "Brennik Software\\Plotvane",
                                 "Office", "a..b/c"})
        EXPECT_EQ(StartMenuFolderRefusal(accepted), std::nullopt) << accepted;
    // Folders that climb out of the menu or are absolute are refused, as are a tab and a double
    // quote. The install must then not even confirm or make the install folder.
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
    // A package that would install, cut 10 bytes short in the first case below.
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
        {"names that differ only in letter case",
         PackageBytes({{"WPlotvane.EX_", "program"}, {"ENGLISH.DC_", "one"}, {"english.dc_", "two"}})},
        // Its bytes are the directory's own.
        {"an item overlapping the directory",
         test::HeaderBytes(93, 2) + "program" + test::EntryBytes("WPlotvane.EX_", 86, 7)
             + test::EntryBytes("i1.BM_", 93, 10)},
    };
    // Every case is confirmed first, yet the whole package is rejected before any byte is written:
    // the root is unchanged, the install is unfinished, and the window closes with failures.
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

// With no package at all, there is one message and no failure entry, so the cause is not reported
// twice. No folder is made and no run-path setting is stored.
TEST_F(InstallTest, AMissingPackageIsToldAndNothingIsInstalled)
{
    ScriptedConversation conversation = SayingYes();
    const InstallReport report = InstallHere(conversation);
    EXPECT_THAT(conversation.told, ElementsAre(setup_text::kNoDataFile));
    EXPECT_THAT(report.failures, IsEmpty()) << "one cause, one message";
    EXPECT_TRUE(report.closeWindow);
    EXPECT_FALSE(report.finished);
    EXPECT_FALSE(fs::exists(InstallFolder()));
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), "");
}

TEST_F(InstallTest, APackageWithoutTopLevelFilesIsToldAndTheProgramMissingIsToo)
{
    // Only a file in a sub-folder, which installs nowhere, gives kNoInstallationFiles.
    WriteWholeFile(Package(), PackageBytes({{"sub/WPlotvane.EX_", "program"}}));
    ScriptedConversation conversation = SayingYes();
    InstallReport report = InstallHere(conversation);
    EXPECT_THAT(conversation.told, ElementsAre(setup_text::kNoInstallationFiles));
    EXPECT_FALSE(report.finished);

    // Top-level files without the main program give kNoProgramFile, but what was installed is
    // still listed in the manifest.
    WriteWholeFile(Package(), PackageBytes({{"ENGLISH.DC_", "words"}}));
    ScriptedConversation again = SayingYes();
    report = InstallHere(again);
    EXPECT_THAT(again.told, ElementsAre(setup_text::kNoProgramFile));
    EXPECT_FALSE(report.finished);
    EXPECT_TRUE(report.closeWindow);
    EXPECT_EQ(again.statuses.back(), setup_text::kStatusIncomplete);
    EXPECT_TRUE(ReadInstallManifest(InstallFolder())) << "what was installed is listed for the remover";
}

// The status line tells what is going on while the desktop shortcut is
// asked for: everything is installed by then, nothing is being cleaned up.
TEST_F(InstallTest, WhileTheDesktopShortcutIsAskedForTheStatusSaysFinished)
{
    UsePackage({});
    // Notes the last status at the moment the shortcut question arrives; it holds an empty string
    // if no status came before it.
    class NotingTheStatus : public ScriptedConversation
    {
    public:
        bool Ask(std::string_view question) override
        {
            if (question == setup_text::kOfferDesktopShortcut)
                statusWhenAsked = statuses.empty() ? std::string() : statuses.back();
            return ScriptedConversation::Ask(question);
        }
        std::string statusWhenAsked;
    } conversation;
    // The same three answers as SayingYes.
    conversation.answers = SayingYes().answers;
    ASSERT_TRUE(InstallHere(conversation).finished);
    EXPECT_EQ(conversation.statusWhenAsked, setup_text::kStatusFinished);
}

// One Setup at a time: while another one installs or removes, Install asks
// nothing, writes nothing and says why; the window stays for another try.
TEST_F(InstallTest, WhileAnotherSetupRunsInstallOnlySaysSo)
{
    UsePackage({});
    const std::map<std::string, std::string> before = Snapshot(Root());
    {
        // A lock held in this process stands in for another Setup. Setup's lock lives under the
        // root's run folder, which SetUp makes.
        const SetupRunLock another;
        ASSERT_TRUE(another.Held()) << another.Problem();
        ScriptedConversation conversation = SayingYes();
        const InstallReport report = InstallHere(conversation);
        EXPECT_FALSE(report.confirmed);
        EXPECT_FALSE(report.closeWindow);
        EXPECT_THAT(report.failures, IsEmpty());
        EXPECT_THAT(conversation.asked, IsEmpty());
        EXPECT_THAT(conversation.told, ElementsAre(std::string(kAnotherSetupRuns)));
    }
    // Once the lock is released, the same install goes through.
    EXPECT_EQ(Snapshot(Root()), before);
    ScriptedConversation conversation = SayingYes();
    EXPECT_TRUE(InstallHere(conversation).finished);
}

// ---- Failures on the way ---------------------------------------------------------

TEST_F(InstallTest, AFileThatCannotBeInstalledIsReportedAndTheInstallIsNotFinished)
{
    UsePackage({{"Guide.HTM_", "page"}, {"ENGLISH.DC_", "words"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);

    // A file stands where the folder of the pages must be.
    fs::remove_all(InstallFolder() / "Res");
    // A file named like the pages folder makes the guide page unwritable on the second install.
    WriteWholeFile(InstallFolder() / "Res", "in the way");
    ScriptedConversation second;
    // No answer for the run offer: an unfinished install must not ask it, and asking would also
    // fail the test.
    second.answers = {{std::string(setup_text::kConfirmInstall), true},
                      {std::string(setup_text::kOfferDesktopShortcut), false}};
    const InstallReport report = InstallHere(second);
    EXPECT_FALSE(report.finished);
    EXPECT_TRUE(report.closeWindow);
    EXPECT_FALSE(report.runProgram);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    // Exactly one failure, naming the blocked path; the dictionary in another folder still
    // installs.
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
    // A user's file in the install folder's Package folder must survive a reinstall and stay out
    // of the manifest, so the remover leaves it too.
    WriteWholeFile(InstallFolder() / "Package" / "mine.txt", "the user's own");
    const std::optional<InstallManifest> earlier = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(earlier);

    UsePackage({{"FRENCH.DC_", "mots"}});
    ScriptedConversation second = SayingYes(false);
    ASSERT_TRUE(InstallHere(second).finished);
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "Package" / "mine.txt"), "the user's own");
    const std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
    ASSERT_TRUE(manifest);
    // A reinstall adds to the earlier manifest instead of replacing it, so the remover still knows
    // files only the first package had.
    for (const std::string &entry : earlier->Entries())
        EXPECT_THAT(manifest->Entries(), Contains(entry));
    EXPECT_THAT(manifest->Entries(), Contains((InstallFolder() / "DCT" / "FRENCH.dct").string()));
    EXPECT_THAT(manifest->Entries(), Not(Contains((InstallFolder() / "Package" / "mine.txt").string())));
}

TEST_F(InstallTest, AReinstallKeepsTheSamplesTheUserChanged)
{
    // Packed name "Notes.pdf" installs only to the story folder's Samples, like "Sample.PDF"
    // above.
    UsePackage({{"Edited.PLOTVAN_", "first"}, {"Untouched.PLOTVAN_", "first"}, {"Notes.pdf", "first notes"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);
    const fs::path samples = StoryFolder() / "Samples";
    WriteWholeFile(samples / "Edited.plotvane", "the writer's own");
    WriteWholeFile(samples / "Notes.pdf", "the writer's notes");

    UsePackage({{"Edited.PLOTVAN_", "second"}, {"Untouched.PLOTVAN_", "second"}, {"Notes.pdf", "second notes"}});
    ScriptedConversation second = SayingYes(false);
    ASSERT_TRUE(InstallHere(second).finished);
    EXPECT_EQ(ReadWholeFile(samples / "Edited.plotvane"), "the writer's own");
    EXPECT_EQ(ReadWholeFile(samples / "Notes.pdf"), "the writer's notes");
    EXPECT_EQ(ReadWholeFile(samples / "Untouched.plotvane"), "second") << "a sample the user left alone is updated";
    // The install folder's copy is always replaced, since only the story folder's copy belongs to
    // the writer.
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "Samples" / "Edited.plotvane"), "second");
}

// The product lives in one place: Setup asked to install it elsewhere says
// where it is and offers to update it there or to remove it from there first.
TEST_F(InstallTest, AnInstallInAnotherFolderUpdatesTheFirstOrRemovesItFirst)
{
    UsePackage({{"ENGLISH.DC_", "words"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);
    const fs::path elsewhere = Root() / "opt" / "Elsewhere" / "Plotvane";
    // Questions match by prefix, so these keys only need the beginnings of the two relocation
    // questions.
    const std::string alreadyInstalled = "Plotvane for Windows is already installed in \"" + InstallFolder().string()
                                       + "/\"";
    const std::string removeFirst = "Setup will remove Plotvane for Windows from \"" + InstallFolder().string() + "/\"";

    // Updated where it is.
    UsePackage({{"ENGLISH.DC_", "more words"}});
    ScriptedConversation update = SayingYes(false);
    // Yes to updating where it is: the other folder is never made, and the run path stays on the
    // first folder.
    update.answers[alreadyInstalled] = true;
    ASSERT_TRUE(Install(update, elsewhere.string()).finished) << ::testing::PrintToString(update.asked);
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(ReadWholeFile(InstallFolder() / "DCT" / "ENGLISH.dct"), "more words");
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), InstallFolder().string() + "/");

    // Neither: nothing changes.
    const std::map<std::string, std::string> before = Snapshot(Root());
    // No to both: nothing changes and the window stays open for another choice.
    ScriptedConversation neither = SayingYes(false);
    neither.answers[alreadyInstalled] = false;
    neither.answers[removeFirst] = false;
    const InstallReport nothing = Install(neither, elsewhere.string());
    EXPECT_FALSE(nothing.closeWindow);
    EXPECT_EQ(Snapshot(Root()), before);

    // Removed from the first folder, then installed in the other: the
    // writer's settings stay, their moved story folder's among them, and
    // they are told where their work is.
    const fs::path movedStories = Root() / "home" / "Stories";
    fs::create_directories(movedStories);
    ASSERT_TRUE(WriteUserSetting(kStoryFolderSetting, movedStories.string()));
    ASSERT_TRUE(WriteUserSetting("remembered", "yes"));
    // No to updating, Yes to removing first. The first folder goes, and the run path moves to the
    // new one.
    ScriptedConversation move = SayingYes(false);
    move.answers[alreadyInstalled] = false;
    move.answers[removeFirst] = true;
    ASSERT_TRUE(Install(move, elsewhere.string()).finished) << ::testing::PrintToString(move.asked);
    EXPECT_FALSE(fs::exists(InstallFolder()));
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), elsewhere.string() + "/");
    EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), movedStories.string());
    EXPECT_EQ(ReadUserSetting("remembered"), "yes");
    // The writer is told where their work is: the kept-folder text, a newline, and the moved
    // folder with a trailing '/'.
    EXPECT_THAT(move.told, ElementsAre(std::string(remove_text::kKeptStoryFolder) + "\n" + movedStories.string() + "/"));
    // The menu launcher is rewritten to start the program in the new folder.
    EXPECT_EQ(LauncherValue(ReadWholeFile(MenuFolder() / "Brennik-Software" / "Plotvane-for-Windows" / "plotvane.desktop"),
                            "Exec"),
              (elsewhere / platform::kMainProgramName).string());
}

// An install cut short after it made its folders and before it wrote its
// manifest there; Setup then run into another folder takes away what it left.
TEST_F(InstallTest, AnInstallCutShortBeforeItsManifestLeavesNothingWhenSetupInstallsElsewhere)
{
    const fs::path cutShort = Root() / "opt" / "First" / "Plotvane";
    // Settings as an install cut short would leave them: a run path, and the folders it made,
    // parent first, one per line, with only the inner folder actually on disk.
    ASSERT_TRUE(WriteMachineSetting(kRunPathSetting, cutShort.string() + "/"));
    ASSERT_TRUE(WriteMachineSetting(kFoldersMadeSetting, cutShort.parent_path().string() + "\n" + cutShort.string()));
    fs::create_directories(cutShort);

    UsePackage({});
    ScriptedConversation conversation = SayingYes(false);
    // Installing into the default folder first takes away both folders the cut-short install made.
    ASSERT_TRUE(InstallHere(conversation).finished) << ::testing::PrintToString(conversation.asked);
    EXPECT_FALSE(fs::exists(cutShort.parent_path()));
    RemoverSayingYes remover;
    // The remover then leaves nothing and clears the list of folders made.
    EXPECT_TRUE(RunRemove(remover, {std::chrono::milliseconds(0)}).removed);
    EXPECT_EQ(ReadMachineSetting(kFoldersMadeSetting), "");
    EXPECT_FALSE(fs::exists(InstallFolder()));
}

// A manifest that lists another folder's files (its install folder was moved)
// is not merged: the remover can still follow the new one.
TEST_F(InstallTest, TheManifestOfAMovedInstallFolderIsNotMerged)
{
    UsePackage({{"ENGLISH.DC_", "words"}});
    ScriptedConversation first = SayingYes(false);
    ASSERT_TRUE(InstallHere(first).finished);
    const fs::path moved = Root() / "opt" / "Moved";
    fs::rename(InstallFolder(), moved);
    // With the machine's settings gone, Setup no longer knows an earlier install, so it installs
    // into the moved folder without the relocation questions.
    ASSERT_TRUE(DeleteRegKey(Hive::LocalMachine, kPlotvaneSettingsKey));

    ScriptedConversation again = SayingYes(false);
    ASSERT_TRUE(Install(again, moved.string()).finished) << ::testing::PrintToString(again.asked);
    const std::optional<InstallManifest> manifest = ReadInstallManifest(moved);
    ASSERT_TRUE(manifest);
    // The old manifest lists the original folder's paths, so none of them may appear in the new
    // one.
    for (const std::string &entry : manifest->Entries())
        EXPECT_FALSE(entry.starts_with(InstallFolder().string() + "/")) << entry;

    RemoverSayingYes remover;
    const RemoveReport removed = RunRemove(remover, {std::chrono::milliseconds(0)});
    EXPECT_TRUE(removed.removed) << removed.refusal << ::testing::PrintToString(removed.stayed);
    EXPECT_FALSE(fs::exists(moved));
}

// "setup.ini" adds settings; it never moves what the installer itself wrote
// and reads back, such as the folder the desktop's launcher starts.
TEST_F(InstallTest, SetupIniCannotChangeWhereTheProductIsOrWhatTheRemoverDeletes)
{
    UsePackage({});
    // Three lines aim at settings the installer writes and reads back itself. The second spells
    // the same key in other case and without its leading backslash, and it still counts among the
    // three refusals. Only the last, an ordinary setting, is written.
    WriteWholeFile(SetupFolder() / kSetupIniFileName,
                   "REG=HKLM,\\SOFTWARE\\Brennik\\Plotvane,runpath,/elsewhere/\n"
                   "REG=HKLM,SOFTWARE\\BRENNIK\\Plotvane\\,Install_Manifest,/etc/passwd\n"
                   "REG=HKLM,\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Plotvane,UninstallString,evil\n"
                   "REG=HKLM,\\SOFTWARE\\Brennik\\Plotvane,update_url,http://updates.example/\n");
    ScriptedConversation conversation = SayingYes();
    const InstallReport report = InstallHere(conversation);
    EXPECT_EQ(report.failures.size(), 3u) << ::testing::PrintToString(report.failures);
    EXPECT_EQ(ReadMachineSetting(kRunPathSetting), InstallFolder().string() + "/");
    EXPECT_EQ(ReadMachineSetting(kInstallManifestSetting), InstallManifestPath(InstallFolder()).string());
    EXPECT_EQ(ReadMachineRegString(kUninstallEntryKey, kUninstallStringValue),
              "\"" + (InstallFolder() / platform::kUninstallProgramName).string() + "\" /REMOVE");
    EXPECT_EQ(ReadMachineSetting("update_url"), "http://updates.example/");
    EXPECT_EQ(LauncherValue(ReadWholeFile(fs::path(GetDesktopFolder()) / "plotvane.desktop"), "Exec"),
              (InstallFolder() / platform::kMainProgramName).string());
}

// Setup installs for everyone: without administrator rights, where it may
// not write the machine's places, it says so before anything runs.
TEST_F(InstallTest, WithoutAdministratorRightsSetupRefusesBeforeAnythingRuns)
{
    // Switching to another uid needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test takes another user's rights, which only root can";
    UsePackage({});
    fs::permissions(Root(), fs::perms(0755));
    const std::map<std::string, std::string> before = Snapshot(Root());
    InstallReport report;
    {
        // The effective ids are switched only for the install call and restored when the scope
        // ends, before the snapshot is compared.
        const test::ActingAs nobody(65534, 65534);
        ScriptedConversation noQuestions;
        report = RunInstall({(platform::HomeFolder() / "Plotvane").string(), DefaultStartMenuFolder()},
                            SetupFolder(), InvokingUser(), noQuestions);
    }
    EXPECT_FALSE(report.confirmed);
    ASSERT_EQ(report.failures.size(), 1u) << ::testing::PrintToString(report.failures);
    EXPECT_THAT(report.failures[0], HasSubstr("administrator rights"));
    EXPECT_EQ(Snapshot(Root()), before);
}

TEST_F(InstallTest, AnEmptyStartMenuFolderPutsTheProgramAtTheMenusTop)
{
    UsePackage({});
    ScriptedConversation conversation = SayingYes(false);
    // An empty start-menu folder puts only the program's launcher at the top of the menu. The
    // uninstall and guide launchers stay in the product's folder.
    ASSERT_TRUE(Install(conversation, DefaultInstallFolder(), "").finished);
    EXPECT_TRUE(fs::is_regular_file(MenuFolder() / "plotvane.desktop"));
    EXPECT_TRUE(fs::is_regular_file(ProductMenuFolder() / "plotvane-uninstall.desktop"));
    EXPECT_TRUE(fs::is_regular_file(ProductMenuFolder() / "plotvane-guide.desktop"));
    EXPECT_FALSE(fs::exists(ProductMenuFolder() / "plotvane.desktop"));
}

TEST_F(InstallTest, NoAtTheFirstQuestionLeavesEverythingAsItWas)
{
    UsePackage({});
    const std::map<std::string, std::string> before = Snapshot(Root());
    ScriptedConversation conversation;
    // Only the confirm question is answered, so any further question would fail the test as well.
    conversation.answers = {{std::string(setup_text::kConfirmInstall), false}};
    const InstallReport report = InstallHere(conversation);
    EXPECT_FALSE(report.confirmed);
    EXPECT_FALSE(report.closeWindow);
    EXPECT_EQ(Snapshot(Root()), before);
}

// ---- Launchers the desktop starts ------------------------------------------------

// Every launcher passes the validator and starts what it should through the
// desktop's own launcher library (gio launch), whatever the install folder is
// called; a folder whose name no launcher can carry is refused before
// anything runs.
TEST_F(InstallTest, EveryLauncherStartsThroughTheDesktopsLauncherLibraryWhateverTheFolder)
{
    const std::string gio = PV_GIO;
    ASSERT_TRUE(!gio.empty() && fs::exists(gio)) << "gio is missing: install libglib2.0-bin (scripts/install-deps)";
    // The programs and the desktop's opener note how they were started.
    const std::string noting = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$PV_MARK\"\n";
    const fs::path tools = Root() / "tools";
    test::WriteFakeProgram(tools / "xdg-open", noting);
    const fs::path mark = Root() / "started";
    Environment().Set("PV_MARK", mark.c_str());
    // The tools folder comes first in PATH, so the fake xdg-open is found before any real one.
    Environment().Set("PATH", (tools.string() + ":" + std::getenv("PATH")).c_str());
    // The main program and the remover are both the noting script, so every launch writes how it
    // was started.
    WriteWholeFile(Package(), PackageBytes({{"WPlotvane.EX_", noting}, {"Uninstall.EX_", noting},
                                            {fs::path(kUserGuideDocumentName).stem().string() + ".PD_", "%PDF"}}));

    const struct
    {
        std::string folder;
        bool refused;
    } cases[] = {
        {"Plot vane", false},          {"a $HOME `id` b", false}, {"back\\slash", false},
        {"semi;colon&and", false},     {"paren(s)#hash~tilde=x", false}, {"\xC3\xA9quipe \xC3\xBC", false},
        {"single'quote", false},       {" leading and  double blanks", false},
        {"100% sure", true},           {"quote\"d", true}, {"tab\there", true},
    };
    // The folders with '%', a double quote or a tab are refused before anything runs; every other
    // name must install and launch unchanged.
    for (const auto &[name, refused] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = Root() / "opt" / name;
        ScriptedConversation conversation = SayingYes();
        const InstallReport report = Install(conversation, folder.string());
        if (refused) {
            EXPECT_FALSE(report.confirmed);
            EXPECT_FALSE(fs::exists(folder));
            continue;
        }
        ASSERT_TRUE(report.finished) << ::testing::PrintToString(report.failures);
        const std::optional<InstallManifest> manifest = ReadInstallManifest(folder);
        ASSERT_TRUE(manifest);
        // The expected argv of each launcher, by file name. The menu copy and the desktop copy
        // share "plotvane.desktop", which is why four launchers are found in the manifest.
        const std::map<std::string, std::vector<std::string>> startedBy = {
            {"plotvane.desktop", {(folder / "WPlotvane").string()}},
            {"plotvane-uninstall.desktop", {(folder / "Uninstall").string(), "/REMOVE"}},
            {"plotvane-guide.desktop", {(tools / "xdg-open").string(), (folder / kUserGuideDocumentName).string()}},
        };
        std::size_t launchers = 0;
        for (const std::string &file : manifest->Files()) {
            const auto expected = startedBy.find(fs::path(file).filename().string());
            if (expected == startedBy.end())
                continue;
            SCOPED_TRACE(file);
            ++launchers;
            const ProgramRun validation = Validate(file);
            EXPECT_EQ(validation.exitCode, 0) << validation.output;
            // The mark is removed before each launch, so only this launch's output can satisfy the
            // wait.
            fs::remove(mark);
            const ProgramRun launched = RunProgram({gio, "launch", file}, Root() / "gio.log");
            EXPECT_EQ(launched.exitCode, 0) << launched.output;
            // gio may return before the started script has finished writing, so this waits up to
            // 10000 ms for a complete last line.
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(mark) && ReadWholeFile(mark).ends_with("\n"); },
                                        10000));
            std::vector<std::string> started;
            std::istringstream lines(ReadWholeFile(mark));
            for (std::string line; std::getline(lines, line);)
                started.push_back(line);
            EXPECT_EQ(started, expected->second);
        }
        EXPECT_EQ(launchers, 4u) << "three in the menu and one on the desktop";
        // Only for the first case: without xdg-open on a PATH holding only the tools folder, the
        // guide launcher must fall back to "gio open" with the document.
        if (name == cases[0].folder) {
            // Without xdg-open the guide opens through gio, as the program's opener does.
            fs::remove(tools / "xdg-open");
            test::WriteFakeProgram(tools / "gio", noting);
            test::ScopedEnvironment onlyTools;
            onlyTools.Set("PATH", tools.c_str());
            fs::remove(mark);
            const fs::path guide = ProductMenuFolder() / "plotvane-guide.desktop";
            const ProgramRun launched = RunProgram({gio, "launch", guide.string()}, Root() / "gio.log");
            EXPECT_EQ(launched.exitCode, 0) << launched.output;
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(mark) && ReadWholeFile(mark).ends_with("\n"); },
                                        10000));
            EXPECT_EQ(ReadWholeFile(mark),
                      (tools / "gio").string() + "\nopen\n" + (folder / kUserGuideDocumentName).string() + "\n");
            // The fake xdg-open is put back for the next case.
            fs::remove(tools / "gio");
            test::WriteFakeProgram(tools / "xdg-open", noting);
        }
        RemoverSayingYes remover;
        // Each case removes its install, so the next folder does not meet an earlier install and
        // an unscripted relocation question.
        ASSERT_TRUE(RunRemove(remover, {std::chrono::milliseconds(0)}).removed);
    }
}

// ---- The user the install is for ---------------------------------------------------

TEST_F(InstallTest, TheInvokingUsersFilesBelongToThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act for another user";
    UsePackage({{"Story.PLOTVAN_", "a sample"}});
    // An HKCU line in setup.ini must land in the invoking user's own settings, which that user
    // must own.
    WriteWholeFile(SetupFolder() / kSetupIniFileName, "REG=HKCU,\\SOFTWARE\\Brennik\\Plotvane,greeting,hello\n");
    const InstallUser user = HomeOwner(4321);
    ScriptedConversation conversation = SayingYes();
    const InstallReport report =
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, SetupFolder(), user, conversation);
    ASSERT_THAT(report.failures, IsEmpty());

    // The user's files are given to them: the story folder, its samples, the desktop launcher and
    // their settings file.
    for (const fs::path &mine : {StoryFolder() / "Samples" / "Story.plotvane", StoryFolder() / "Samples",
                                 StoryFolder(), fs::path(GetDesktopFolder()) / "plotvane.desktop",
                                 platform::UserHiveFolder() / "registry.txt"})
        EXPECT_EQ(OwnerOf(mine), 4321u) << mine;
    EXPECT_EQ(ReadUserSetting("greeting"), "hello");
    // The install folder and its copies stay owned by the process.
    for (const fs::path &machines : {InstallFolder() / "Samples" / "Story.plotvane", InstallFolder()})
        EXPECT_EQ(OwnerOf(machines), ::geteuid()) << machines;
}

TEST_F(InstallTest, AStoryFolderOutsideTheUsersHomeThatIsNotTheirsGetsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act for another user";
    UsePackage({{"Story.PLOTVAN_", "a sample"}});
    const fs::path shared = Root() / "srv" / "shared";
    fs::create_directories(shared);
    // A story folder outside the user's home that the user does not own. Writing samples into it
    // as root would give the user files in a place that is not theirs.
    ASSERT_TRUE(WriteUserSetting(settings::kStoryFolder.name, shared.string()));
    const InstallUser user = HomeOwner(4321);
    ScriptedConversation conversation = SayingYes(false);
    const InstallReport report =
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, SetupFolder(), user, conversation);

    // The install reports exactly that folder, writes nothing there and leaves its owner
    // unchanged. The install folder's copy still goes in.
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
    // A link put where the pages folder stood must be refused rather than followed, and its target
    // must stay empty.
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
    // With neither variable set, the user is the process's own.
    environment.Set("PKEXEC_UID", nullptr);
    environment.Set("SUDO_UID", nullptr);
    EXPECT_EQ(InvokingUser().uid, ::getuid());
    EXPECT_TRUE(InvokingUser().sameAsProcess);

    environment.Set("SUDO_UID", "4321");
    environment.Set("SUDO_GID", "4322");
    EXPECT_EQ(InvokingUser().uid, 4321u);
    EXPECT_FALSE(InvokingUser().sameAsProcess);

    // PKEXEC_UID wins over SUDO_UID; one that is not a number is ignored, and SUDO_UID applies
    // again.
    environment.Set("PKEXEC_UID", "4323");
    EXPECT_EQ(InvokingUser().uid, 4323u);
    environment.Set("PKEXEC_UID", "not a number");
    EXPECT_EQ(InvokingUser().uid, 4321u);
}

// ---- setup.ini --------------------------------------------------------------------------

TEST(SetupIniTest, ValueLinesAreReadAsTheInstallerAlwaysReadThem)
{
    // CRLF lines are read. A value keeps its commas, since only the first three separate fields. A
    // line with only root and key keeps empty name and value. An unknown root reads as machine.
    // The line with an empty key, the lower-case prefix, the indented line and a bare root are
    // dropped. An empty name is kept, as the default value.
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
    // The callback receives the per-user values; the release's file has none, so any call fails
    // the test.
    const SetupIniOutcome applied = ApplySetupIni(PV_SETUP_INI, [](const SetupIniValue &) {
        ADD_FAILURE() << "the release's file writes only the machine's settings";
        return false;
    });
    EXPECT_THAT(applied.failures, IsEmpty());
    // Its one line stores a build number that reads as a positive number.
    EXPECT_EQ(applied.written, 1u);
    EXPECT_EQ(ReadMachineSetting(settings::kBuild.name), ReleaseBuildNumber());
    EXPECT_GT(settings::NumberFromText(settings::kBuild, ReadMachineSetting(settings::kBuild.name)), 0);
}

TEST_F(SetupIniFileTest, AMissingFileHasNothingToApplyAndAFailedWriteIsReported)
{
    // A missing file is not a failure.
    EXPECT_THAT(ApplySetupIni(Root() / "missing.ini", {}).failures, IsEmpty());

    WriteWholeFile(Root() / "setup.ini", "REG=HKLM,Key,a,1\nREG=HKCU,Key,b,2\n");
    // The first write, the machine value "a", fails. The user value goes through the callback,
    // which reports success, so one value counts as written and the one failure names "a".
    platform::FailNextWrites(1);
    const SetupIniOutcome applied = ApplySetupIni(Root() / "setup.ini", [](const SetupIniValue &) { return true; });
    EXPECT_EQ(applied.written, 1u);
    ASSERT_EQ(applied.failures.size(), 1u);
    EXPECT_THAT(applied.failures[0], HasSubstr("\"a\""));

    // A folder under the file's name cannot be read, and that is a failure.
    fs::create_directories(Root() / "folder.ini");
    EXPECT_THAT(ApplySetupIni(Root() / "folder.ini", {}).failures, Not(IsEmpty()));
}

// ---- The manifest --------------------------------------------------------------------------

TEST(InstallManifestTest, ItReadsBackWhatItListsAndDropsLinesARemoverMustNotFollow)
{
    InstallManifest manifest;
    manifest.AddFolder("/opt/Plotvane");
    manifest.AddFile("/opt/Plotvane/WPlotvane");
    // Adding the same file twice lists it once. A folder is listed with a trailing '/'.
    manifest.AddFile("/opt/Plotvane/WPlotvane");
    const std::optional<InstallManifest> read = InstallManifest::FromText(manifest.Text());
    ASSERT_TRUE(read);
    EXPECT_THAT(read->Entries(), ElementsAre("/opt/Plotvane/", "/opt/Plotvane/WPlotvane"));
    EXPECT_THAT(read->Folders(), ElementsAre("/opt/Plotvane/"));
    EXPECT_THAT(read->Files(), ElementsAre("/opt/Plotvane/WPlotvane"));

    // Relative paths, paths with ".." or "." components, and empty lines are dropped on reading,
    // since a remover must never follow them.
    const std::optional<InstallManifest> hostile = InstallManifest::FromText(
        std::string(kInstallManifestHeader) + "\nrelative\n/opt/../etc/passwd\n/opt/./x\n\n/opt/Plotvane/Res/\n");
    ASSERT_TRUE(hostile);
    EXPECT_THAT(hostile->Entries(), ElementsAre("/opt/Plotvane/Res/"));
    // Text without the header is not a manifest at all.
    EXPECT_FALSE(InstallManifest::FromText("/etc/passwd\n"));
}

} // namespace
} // namespace pv
