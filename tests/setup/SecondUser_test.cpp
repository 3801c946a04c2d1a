#include "setup/InstallEngine.h"
#include "setup/InstallManifest.h"
#include "setup/PakPacker.h"
#include "setup/RemoveEngine.h"
#include "setup/SetupIni.h"
#include "setup/SetupRunLock.h"
#include "setup/window/SetupProgram.h"

#include "common/SpellExports.h"
#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/ElevatedStart.h"
#include "platform/PlatformRoot.h"
#include "platform/RootTrust.h"
#include "platform/ProgramNames.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"
#include "tests/setup/DesktopEntryReader.h"
#include "tests/setup/InstalledProgram.h"
#include "tests/setup/SecondUser.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/ScriptedDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

// The roads between root and a user, played with a real second user of the
// machine: Setup runs as root for that user (as pkexec starts it for them),
// the user starts the program from the menu's launcher and Uninstall from the
// install folder, and the remover runs as root for them (as pkexec would); on
// the way the user tries to turn root's rights to their own ends. Most of it
// in a platform root of the test's own; once on the machine's own folders,
// where the test can tell that it runs in a container made for the run.
namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class SayingYes : public InstallConversation
{
public:
    bool Ask(std::string_view question) override { return question != setup_text::kOfferRun; }
    void Tell(std::string_view message) override { told.emplace_back(message); }
    void SetStatus(std::string_view) override {}
    void SetProgress(int, int) override {}
    std::vector<std::string> told;
};

class RemoverSayingYes : public RemoveConversation
{
public:
    explicit RemoverSayingYes(bool answer = true) : m_answer(answer) {}
    bool Ask(std::string_view) override { return m_answer; }
    void Tell(std::string_view message) override { told.emplace_back(message); }
    std::vector<std::string> told;

private:
    bool m_answer;
};

constexpr RemoveOptions kNoWait{std::chrono::milliseconds(0)};

struct FileFacts
{
    unsigned owner = 0;
    unsigned mode = 0;
};

FileFacts FactsOf(const fs::path &path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return {static_cast<unsigned>(info.st_uid), static_cast<unsigned>(info.st_mode & 07777)};
}

std::int64_t Nanoseconds(const timespec &time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

bool NamesTheProduct(std::string path)
{
    std::ranges::transform(path, path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path.find("plotvane") != std::string::npos || path.find("brennik") != std::string::npos;
}

// Every path below each of `folders` that exists, links not followed, with
// the time it last changed, in nanoseconds.
std::map<fs::path, std::int64_t> Listing(const std::vector<fs::path> &folders)
{
    std::map<fs::path, std::int64_t> paths;
    for (const fs::path &folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && entry != end; entry.increment(error)) {
            struct stat info{};
            if (::lstat(entry->path().c_str(), &info) == 0)
                paths[entry->path()] = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
        }
    }
    return paths;
}

// The remover as root for the user: everything goes but the desktop launcher
// `launcher`, which no longer lies on its user's desktop; that is named.
void RemoveAllButAStaleLauncher(const fs::path &launcher)
{
    RemoverSayingYes remover;
    const RemoveReport removed = RunRemove(remover, kNoWait);
    EXPECT_TRUE(removed.removed) << removed.refusal << ::testing::PrintToString(removed.stayed);
    EXPECT_THAT(removed.skippedLaunchers, ElementsAre(launcher.string()));
    ASSERT_EQ(remover.told.size(), 1u);
    EXPECT_THAT(remover.told.front(), HasSubstr(launcher.string()));
}

// One install's road for a user: the medium Setup lies on, and the steps.
class InstallRoad
{
public:
    InstallRoad(const test::ThrowawayUser &user, const fs::path &medium) : m_user(user), m_medium(medium)
    {
        test::WriteFakeProgram(m_medium / platform::kSetupProgramName);
        const PackingResult packed = PackProgramFolder(PV_DIST_DIR, m_medium / kPackageFileName);
        EXPECT_TRUE(packed) << packed.error;
        // pkexec's stand-in, which the user's Uninstall asks: it notes what it
        // was asked to start with administrator rights, for the test to do as pkexec.
        test::WriteFakeProgram(Elevate(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/elevate.args\"\n");
        fs::permissions(m_medium, fs::perms(0755));
    }

    fs::path Elevate() const { return m_medium / "elevate"; }
    static fs::path InstallFolder() { return RemoveBackslash(DefaultInstallFolder()); }
    static fs::path RootsRemover() { return fs::path(GetWindowsFolder()) / platform::kUninstallCopyName; }
    fs::path StoryFolder() const { return m_user.Home() / "Documents" / "My Plotvane"; }

    // Setup as root for the user, as pkexec starts it for them.
    InstallReport Install(const std::string &folder = DefaultInstallFolder()) const
    {
        SayingYes conversation;
        return RunInstall({folder, DefaultStartMenuFolder()}, m_medium, InvokingUser(), conversation);
    }

    // Root's files are root's alone; the user's are made as the user.
    void CheckOwners() const
    {
        for (const fs::path &roots : {InstallFolder(), InstallFolder() / platform::kMainProgramName, RootsRemover(),
                                      ProgramLauncher(), InstallManifestPath(InstallFolder()),
                                      platform::MachineHiveFolder() / "registry.txt"}) {
            EXPECT_EQ(FactsOf(roots).owner, 0u) << roots;
            EXPECT_EQ(FactsOf(roots).mode & 022, 0u) << roots;
        }
        EXPECT_EQ(FactsOf(RootsRemover()).mode, 0755u);
        EXPECT_EQ(FactsOf(ProgramLauncher()).mode, 0644u);
        for (const fs::path &users :
             {StoryFolder(), StoryFolder() / "Samples", m_user.Home() / "Desktop" / "plotvane.desktop"})
            EXPECT_EQ(FactsOf(users).owner, m_user.Uid()) << users;
    }

    // The menu's launcher of the program, found by its name in the manifest.
    static fs::path ProgramLauncher()
    {
        const std::optional<InstallManifest> manifest = ReadInstallManifest(InstallFolder());
        EXPECT_TRUE(manifest);
        const std::string menu = GetCommonShellFolder(kShellFolderCommonPrograms);
        for (const std::string &file : manifest ? manifest->Files() : std::vector<std::string>{})
            if (fs::path(file).filename() == "plotvane.desktop" && file.starts_with(menu))
                return file;
        ADD_FAILURE() << "no program launcher in the menu";
        return {};
    }

    // The program, started as the user from the menu's launcher as the
    // Desktop Entry rules read its Exec line; its window is looked for in the
    // window registry of `runtime`, the user's runtime folder.
    ::testing::AssertionResult StartProgramFromTheMenu(QProcess &program, const fs::path &runtime) const
    {
        const std::vector<std::string> words = MenuCommand();
        if (words.empty())
            return ::testing::AssertionFailure() << "the launcher starts nothing";
        // The window registry is the user's, and shows itself to the user only.
        test::ScopedEnvironment ours;
        ours.Set("XDG_RUNTIME_DIR", runtime.c_str());
        const test::ActingAs asTheUser(m_user.Uid(), m_user.Gid());
        if (!test::StartAndSeeMainWindow(program, words.front(), m_user.Home(), Arguments(words),
                                         ProgramEnvironment(program, runtime)))
            return ::testing::AssertionFailure() << "the program started from the menu showed no window";
        return ::testing::AssertionSuccess();
    }

    // The program started once more from the menu while it runs: this copy
    // brings the running one's window to the front and ends, showing none.
    ::testing::AssertionResult StartAgainWhileItRuns(const QProcess &running, const fs::path &runtime) const
    {
        const std::vector<std::string> words = MenuCommand();
        QProcess again;
        QProcessEnvironment environment = ProgramEnvironment(again, runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        again.setProcessEnvironment(environment);
        again.setWorkingDirectory(QString::fromStdString(m_user.Home().string()));
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.setStandardOutputFile(QProcess::nullDevice());
        again.start(QString::fromStdString(words.front()), Arguments(words));
        if (!again.waitForFinished(30000)) {
            again.kill();
            again.waitForFinished();
            return ::testing::AssertionFailure() << "a second copy kept running beside the first";
        }
        if (again.exitStatus() != QProcess::NormalExit || again.exitCode() != 0)
            return ::testing::AssertionFailure() << "the second copy ended with " << again.exitCode();
        test::ScopedEnvironment ours;
        ours.Set("XDG_RUNTIME_DIR", runtime.c_str());
        const test::ActingAs asTheUser(m_user.Uid(), m_user.Gid());
        const std::optional<platform::WindowRecord> shown = platform::FindWindow(
            QLatin1String(platform::kMainWindowClass), QLatin1String(platform::kMainWindowCaption));
        if (running.state() != QProcess::Running || !shown || shown->processId != running.processId())
            return ::testing::AssertionFailure() << "the first copy's window is not the one shown";
        return ::testing::AssertionSuccess();
    }

    // The words of the menu launcher's Exec line, as the Desktop Entry rules read them.
    static std::vector<std::string> MenuCommand()
    {
        return test::ExecArguments(test::LauncherKeys(ReadWholeFile(ProgramLauncher())).at("Exec"));
    }

    static QStringList Arguments(const std::vector<std::string> &words)
    {
        QStringList arguments;
        for (std::size_t i = 1; i < words.size(); ++i)
            arguments << QString::fromStdString(words[i]);
        return arguments;
    }

    // `program` runs as the user, in their environment with their runtime folder.
    QProcessEnvironment ProgramEnvironment(QProcess &program, const fs::path &runtime) const
    {
        m_user.RunsAsThisUser(program);
        QProcessEnvironment environment = m_user.Environment({{"XDG_RUNTIME_DIR", runtime.string()}});
        environment.remove(QStringLiteral("PKEXEC_UID"));
        return environment;
    }

    // The user's Uninstall, from the install folder, with pkexec's stand-in.
    test::ProgramRun UninstallAsTheUser(test::Variables variables = {}) const
    {
        fs::remove(m_user.Home() / "elevate.args");
        variables.emplace_back("PLOTVANE_ELEVATE", Elevate().string());
        return m_user.Run({(InstallFolder() / platform::kUninstallProgramName).string()}, variables);
    }

    // What the user's Uninstall asked pkexec's stand-in to start; none when it asked nothing.
    std::vector<std::string> AskedToElevate() const
    {
        const fs::path record = m_user.Home() / "elevate.args";
        if (!fs::exists(record))
            return {};
        std::vector<std::string> lines;
        std::istringstream text(ReadWholeFile(record));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        fs::remove(record);
        return lines;
    }

    // The whole road: install, the program from the menu, a setting of the
    // user's own added by hand to their settings file, Uninstall as the user,
    // and the remover as root for them. What the remover told.
    std::string Play(const fs::path &runtime) const
    {
        const InstallReport installed = Install();
        EXPECT_TRUE(installed.finished) << ::testing::PrintToString(installed.failures);
        CheckOwners();

        QProcess program;
        EXPECT_TRUE(StartProgramFromTheMenu(program, runtime));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(StoryDatabasePath(StoryFolder())); }, 15000));
        EXPECT_TRUE(test::EndProgram(program));
        EXPECT_EQ(FactsOf(StoryDatabasePath(StoryFolder())).owner, m_user.Uid());
        const fs::path settings = UsersSettingsFile();
        EXPECT_EQ(FactsOf(settings).owner, m_user.Uid());
        const test::ProgramRun wrote = m_user.Run(
            {"/bin/sh", "-c", "printf '%s\\n' '[\\Software\\Elsewhere]' '\"kept\"=sz:\"yes\"' >> \"$1\"", "sh",
             settings.string()});
        EXPECT_EQ(wrote.exitCode, 0) << wrote.output;

        const test::ProgramRun uninstall = UninstallAsTheUser();
        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
        EXPECT_THAT(AskedToElevate(), ElementsAre(RootsRemover().string(), std::string(kRemoveModeArgument)));

        RemoverSayingYes remover;
        const RemoveReport removed = RunRemove(remover, kNoWait);
        EXPECT_TRUE(removed.removed) << ::testing::PrintToString(removed.stayed) << removed.refusal;
        EXPECT_EQ(remover.told.size(), 1u);
        return remover.told.empty() ? std::string() : remover.told.front();
    }

    // After the road: the user's own files stay, and stay theirs.
    void CheckUsersFilesKept(const std::string &told) const
    {
        EXPECT_THAT(told, HasSubstr(StoryFolder().string())) << "the final message names what was kept";
        EXPECT_TRUE(fs::exists(StoryDatabasePath(StoryFolder())));
        EXPECT_EQ(FactsOf(StoryDatabasePath(StoryFolder())).owner, m_user.Uid());
        EXPECT_EQ(FactsOf(UsersSettingsFile()).owner, m_user.Uid()) << "the user's settings were rewritten as root";
        const InstallUserChecks checks(m_user);
        EXPECT_EQ(checks.Setting("\\Software\\Elsewhere", "kept"), "yes");
        EXPECT_THAT(checks.Setting(spelling::kEngineFilesKey, spelling::kMainDictionaryValue), IsEmpty())
            << "the program's settings stayed";
    }

    fs::path UsersSettingsFile() const
    {
        const InstallUserChecks checks(m_user);
        return platform::UserHiveFolder() / "registry.txt";
    }

private:
    // Reads what the user's own settings say, with their home in place.
    class InstallUserChecks
    {
    public:
        explicit InstallUserChecks(const test::ThrowawayUser &user)
        {
            if (!platform::PlatformRoot())
                m_environment.Set("HOME", user.Home().c_str());
            m_environment.Set("XDG_CONFIG_HOME", nullptr);
        }
        std::string Setting(std::string_view key, std::string_view name) const { return ReadUserRegString(key, name); }

    private:
        test::ScopedEnvironment m_environment;
    };

    const test::ThrowawayUser &m_user;
    fs::path m_medium;
};

class SecondUserInstallTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "a second user of the machine can only be made by root";
        // The machine's folders are root's, as on a real machine; the user may pass through.
        fs::permissions(Root(), fs::perms(0755));
        fs::create_directories(Home());
        m_user = std::make_unique<test::ThrowawayUser>(Home());
        ASSERT_TRUE(m_user->Made()) << m_user->Problem();
        User().Own(Home());
        for (const fs::path &runtime : {Root() / "run" / "plotvane", Runtime()}) {
            fs::create_directories(runtime);
            User().Own(runtime);
            fs::permissions(runtime, fs::perms::owner_all);
        }
        // Setup runs as root through pkexec for the user who asked.
        Environment().Set("PKEXEC_UID", std::to_string(User().Uid()).c_str());
        for (const char *name : {"SUDO_UID", "PLOTVANE_ELEVATE", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            Environment().Set(name, nullptr);
        // The folders every machine has; /tmp for everyone, as always.
        for (const char *folder : {"etc", "opt", "usr/local/share", "var/lib", "tmp"})
            fs::create_directories(Root() / folder);
        fs::permissions(Root() / "tmp", fs::perms::all | fs::perms::sticky_bit);
        m_road = std::make_unique<InstallRoad>(User(), Root() / "media" / "cdrom");
        m_before = PathsBelow();
    }

    void TearDown() override
    {
        m_road.reset();
        m_user.reset();
        TempPlatformRoot::TearDown();
    }

    const test::ThrowawayUser &User() const { return *m_user; }
    const InstallRoad &Road() const { return *m_road; }
    fs::path Home() const { return Root() / "home"; }
    fs::path Runtime() const { return Root() / "run" / "user"; }

    std::set<std::string> PathsBelow() const
    {
        std::set<std::string> paths;
        for (const auto &[path, changed] : Listing({Root()}))
            paths.insert(path.lexically_relative(Root()).generic_string());
        return paths;
    }
    const std::set<std::string> &Before() const { return m_before; }

    // What is left of the product: every path that was not there before the
    // test and is neither the user's own (their story folder, settings and
    // runtime folder) nor the user's home that things were made in.
    std::vector<std::string> ProductLeft() const
    {
        std::vector<std::string> left;
        for (const std::string &path : PathsBelow()) {
            // The test's own media and logs are no product's either.
            const bool usersOwn = path.starts_with("home/Documents") || path.starts_with("run/") || path.starts_with("media/")
                               || path.starts_with("tmp/") || path == "home/.config" || path == "home/.config/Plotvane"
                               || path.starts_with("home/.config/Plotvane/registry.txt");
            // A temp file a write cut short left is nobody's own.
            const bool leftByAWrite = path.ends_with(".saving");
            if (!Before().contains(path) && (!usersOwn || leftByAWrite)
                && (NamesTheProduct(path) || !path.starts_with("home/") || leftByAWrite))
                left.push_back(path);
        }
        return left;
    }

private:
    std::unique_ptr<test::ThrowawayUser> m_user;
    std::unique_ptr<InstallRoad> m_road;
    std::set<std::string> m_before;
};

// Root installs for the user; the user starts the program from the menu and
// asks for the uninstall; the remover leaves nothing of the product but the
// user's own files, and those stay the user's.
TEST_F(SecondUserInstallTest, RootInstallsTheUserRunsTheProgramAndUninstallsAndNothingOfTheProductIsLeft)
{
    const std::string told = Road().Play(Runtime());
    Road().CheckUsersFilesKept(told);

    EXPECT_THAT(ProductLeft(), IsEmpty());
}

// The remover, run as root for the user, changes the user's settings file
// with the user's rights: it stays theirs, with their own settings in it.
TEST_F(SecondUserInstallTest, TheUsersSettingsFileStaysTheirsThroughTheRemoval)
{
    ASSERT_TRUE(Road().Install().finished);
    const fs::path settings = Road().UsersSettingsFile();
    const test::ProgramRun wrote = User().Run(
        {"/bin/sh", "-c",
         "mkdir -p \"$(dirname \"$1\")\" && printf '%s\\n' '[\\SOFTWARE\\Brennik\\Plotvane]' "
         "'\"remembered\"=sz:\"yes\"' '[\\Software\\Elsewhere]' '\"kept\"=sz:\"yes\"' > \"$1\"",
         "sh", settings.string()});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output;
    ASSERT_EQ(ReadUserSetting("remembered"), "yes");

    RemoverSayingYes remover;
    EXPECT_TRUE(RunRemove(remover, kNoWait).removed);
    EXPECT_THAT(ReadUserSetting("remembered"), IsEmpty());
    EXPECT_EQ(ReadUserRegString("\\Software\\Elsewhere", "kept"), "yes");
    EXPECT_EQ(FactsOf(settings).owner, User().Uid()) << "the user's settings were rewritten as root";
    for (const fs::path &beside : {settings.parent_path(), fs::path(settings.string() + ".lock")}) {
        if (fs::exists(beside)) {
            EXPECT_EQ(FactsOf(beside).owner, User().Uid()) << beside;
        }
    }
}

// The user's story folder is a link to a folder of root's: Setup, working for
// the user with the user's rights, puts nothing there.
TEST_F(SecondUserInstallTest, AStoryFolderLinkedIntoRootsFoldersGetsNothing)
{
    const fs::path roots = Root() / "opt" / "roots-own";
    fs::create_directories(roots);
    const test::ProgramRun linked = User().Run(
        {"/bin/sh", "-c", "mkdir -p \"$HOME/Documents\" && ln -s \"$1\" \"$HOME/Documents/My Plotvane\"", "sh",
         roots.string()});
    ASSERT_EQ(linked.exitCode, 0) << linked.output;

    const InstallReport installed = Road().Install();
    EXPECT_FALSE(installed.finished);
    EXPECT_THAT(installed.failures, Not(IsEmpty()));
    EXPECT_TRUE(fs::is_empty(roots)) << "files were made in root's folder";
    EXPECT_TRUE(fs::exists(InstallRoad::InstallFolder() / platform::kMainProgramName)) << "the program was installed";
}

// Root never installs into a folder the user can change, and never removes
// along a manifest the user could have written.
TEST_F(SecondUserInstallTest, AnInstallFolderOrManifestOfTheUsersIsRefusedByRoot)
{
    const std::string usersFolder = (Home() / "Plotvane").string();
    const InstallReport refused = Road().Install(usersFolder);
    EXPECT_FALSE(refused.confirmed);
    ASSERT_THAT(refused.failures, Not(IsEmpty()));
    EXPECT_THAT(refused.failures[0], HasSubstr("administrator"));
    EXPECT_FALSE(fs::exists(usersFolder));
    EXPECT_FALSE(fs::exists(InstallRoad::RootsRemover()));

    // Installed where it belongs; then the machine's setting names a folder of
    // the user's, holding a manifest the user wrote that lists root's files.
    ASSERT_TRUE(Road().Install().finished);
    const std::optional<InstallManifest> roots = ReadInstallManifest(InstallRoad::InstallFolder());
    ASSERT_TRUE(roots);
    std::string listed = std::string(kInstallManifestHeader) + "\n";
    for (const std::string &file : roots->Files())
        if (!file.starts_with(InstallRoad::InstallFolder().string()))
            listed += file + "\n";
    const test::ProgramRun planted = User().Run(
        {"/bin/sh", "-c", "mkdir -p \"$1\" && printf '%s' \"$2\" > \"$1/$3\"", "sh", usersFolder, listed,
         kInstallManifestFileName});
    ASSERT_EQ(planted.exitCode, 0) << planted.output;
    ASSERT_TRUE(WriteMachineSetting(kRunPathSetting, usersFolder + "/"));
    const std::set<std::string> installed = PathsBelow();

    RemoverSayingYes remover;
    const RemoveReport report = RunRemove(remover, kNoWait);
    EXPECT_FALSE(report.removed);
    EXPECT_THAT(report.refusal, Not(IsEmpty()));
    EXPECT_EQ(PathsBelow(), installed) << "the remover deleted along the user's manifest";
}

// The user's Uninstall hands pkexec root's remover, never one the user could
// have placed or changed.
TEST_F(SecondUserInstallTest, OnlyRootsOwnRemoverIsEverHandedToPkexec)
{
    ASSERT_TRUE(Road().Install().finished);
    const fs::path remover = InstallRoad::RootsRemover();
    const auto plant = [&](const fs::path &folder) {
        const test::ProgramRun planted = User().Run(
            {"/bin/sh", "-c", "mkdir -p \"$1\" && printf '#!/bin/sh\\necho planted\\n' > \"$1/$2\" && chmod 755 \"$1/$2\"",
             "sh", folder.string(), platform::kUninstallCopyName});
        ASSERT_EQ(planted.exitCode, 0) << planted.output;
    };
    // Where the user's own helper programs would be looked for.
    plant(Home() / ".local" / "share" / "Plotvane" / "system");
    test::ProgramRun uninstall = Road().UninstallAsTheUser();
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
    EXPECT_THAT(Road().AskedToElevate(), ElementsAre(remover.string(), std::string(kRemoveModeArgument)));

    // A remover someone else could have changed is refused, and the user is told why.
    const struct
    {
        std::string what;
        std::function<void()> spoil;
    } spoiled[] = {
        {"owned by the user", [&] { User().Own(remover); }},
        {"writable by its group", [&] { fs::permissions(remover, fs::perms(0775)); }},
        {"in a folder everyone may write",
         [&] {
             fs::permissions(remover.parent_path(), fs::perms(0777));
             fs::remove(remover);
             plant(remover.parent_path());
         }},
    };
    const std::string removerBytes = ReadWholeFile(remover);
    for (const auto &[what, spoil] : spoiled) {
        SCOPED_TRACE(what);
        WriteWholeFile(remover, removerBytes);
        ASSERT_EQ(::lchown(remover.c_str(), 0, 0), 0);
        fs::permissions(remover, fs::perms(0755));
        fs::permissions(remover.parent_path(), fs::perms(0755));
        spoil();
        uninstall = Road().UninstallAsTheUser();
        EXPECT_NE(uninstall.exitCode, 0);
        EXPECT_THAT(uninstall.output, HasSubstr("could not be started"));
        EXPECT_THAT(uninstall.output, HasSubstr("administrator"));
        EXPECT_THAT(Road().AskedToElevate(), IsEmpty()) << "pkexec was asked all the same";
    }
}

// What asks for root's rights, and what pkexec runs as root, are root's own
// programs: an env and a pkexec the user put first on their PATH
// (~/.local/bin is, on Debian, once it exists) are never run.
TEST_F(SecondUserInstallTest, AnEnvAndAPkexecOnTheUsersPathAreNeverRun)
{
    ASSERT_TRUE(Road().Install().finished);
    const fs::path usersPrograms = Home() / ".local" / "bin";
    const test::ProgramRun planted = User().Shell(
        "mkdir -p \"$HOME/.local/bin\" && for p in env pkexec; do printf '#!/bin/sh\\ntouch \"$0.ran\"\\n' > "
        "\"$HOME/.local/bin/$p\" && chmod 755 \"$HOME/.local/bin/$p\"; done");
    ASSERT_EQ(planted.exitCode, 0) << planted.output;
    const std::pair<std::string, std::string> usersPath{"PATH", usersPrograms.string() + ":/usr/bin:/bin"};

    // Through pkexec's stand-in, the display goes to the remover through root's own env.
    const std::optional<std::string> env = platform::TrustedSystemProgram("env");
    ASSERT_TRUE(env) << "env is missing from the system's folders";
    test::ProgramRun uninstall = Road().UninstallAsTheUser({usersPath, {"DISPLAY", ":99"}});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
    EXPECT_THAT(Road().AskedToElevate(), ElementsAre(*env, "DISPLAY=:99", InstallRoad::RootsRemover().string(),
                                                     std::string(kRemoveModeArgument)));

    // Without it, pkexec is root's own or none at all.
    uninstall = User().Run({(InstallRoad::InstallFolder() / platform::kUninstallProgramName).string()}, {usersPath});
    if (!platform::TrustedSystemProgram("pkexec")) {
        EXPECT_NE(uninstall.exitCode, 0);
        EXPECT_THAT(uninstall.output, HasSubstr(platform::kNoPkexec));
    }
    for (const char *name : {"env", "pkexec"})
        EXPECT_FALSE(fs::exists(usersPrograms / (std::string(name) + ".ran"))) << "the user's " << name << " ran";
}

// Setup ended by a crash or a power cut at any moment, run by root for the
// user: Setup run again finishes the install (or puts it in place anew), and
// the remover takes all of it away; so does the remover run right after the
// crash. Nothing is ever left that neither knows of: no unpacked files, no
// temp files, no folders, no settings.
TEST_F(SecondUserInstallTest, SetupEndedAtAnyMomentIsFinishedBySetupAgainOrRemovedWithNothingLeft)
{
    // A medium with a package of one file of every kind, so that every moment can be tried.
    const fs::path medium = Root() / "media" / "usb";
    test::WriteFakeProgram(medium / platform::kSetupProgramName);
    WriteWholeFile(medium / kPackageFileName,
                   test::PackageBytes({{"WPlotvane.EX_", "#!/bin/sh\n"},
                                       {"Uninstall.EX_", "#!/bin/sh\n"},
                                       {"Plotvane_User_Guide.PD_", "%PDF"},
                                       {"ENGLISH.DC_", "words"},
                                       {"Example.PLOTVAN_", "<plist/>"},
                                       {"plotvane-16.IC_", "\x89PNG"}}));
    WriteWholeFile(medium / kSetupIniFileName, "REG=HKLM,\\SOFTWARE\\Brennik\\Extras,colour,blue\n"
                                               "REG=HKCU,\\SOFTWARE\\Brennik\\Extras,size,large\n");
    const auto setupEndedAt = [&](long moment) {
        // Each install writes the sample into the story folder anew.
        fs::remove_all(Road().StoryFolder() / "Samples");
        return test::RunProgram({PV_INSTALL_PROBE, medium.string(), DefaultInstallFolder(), std::to_string(moment),
                                 "KILL"},
                                medium / "probe.log");
    };
    const auto removeAll = [&] {
        RemoverSayingYes remover;
        const RemoveReport removed = RunRemove(remover, kNoWait);
        EXPECT_TRUE(removed.removed || removed.notInstalled) << removed.refusal << ::testing::PrintToString(removed.stayed);
        EXPECT_THAT(ProductLeft(), IsEmpty());
    };

    const test::ProgramRun whole = setupEndedAt(0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const long moments = std::stol(whole.output.substr(whole.output.find_last_of('\n', whole.output.size() - 2) + 1));
    ASSERT_GT(moments, 40);
    removeAll();

    // Every other moment of the first steps (each write's temp file and its
    // rename), where the settings, the manifest, the unpacking and the user's
    // samples come into being, then every seventh; each followed by Setup run
    // again or by the remover, in turns. (Every moment, each followed by
    // both, passes as well; it takes a minute.)
    int tried = 0;
    for (long moment = 1; moment <= moments && !HasFailure(); moment += moment < 48 ? 2 : 7, ++tried) {
        SCOPED_TRACE("Setup ended at moment " + std::to_string(moment) + " of " + std::to_string(moments));
        const test::ProgramRun ended = setupEndedAt(moment);
        ASSERT_EQ(ended.exitCode, -1) << ended.output;
        if (tried % 2 == 0) {
            SayingYes again;
            const InstallReport finished =
                RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, medium, InvokingUser(), again);
            EXPECT_TRUE(finished.finished) << ::testing::PrintToString(finished.failures)
                                           << ::testing::PrintToString(again.told);
            EXPECT_TRUE(fs::exists(InstallRoad::InstallFolder() / platform::kMainProgramName));
        }
        removeAll();
    }
}

// The user renamed their desktop folder (a change of language does): the
// launcher the manifest names no longer lies on their desktop. That line is
// left and named; everything else Setup made goes.
TEST_F(SecondUserInstallTest, ALauncherOnADesktopTheUserRenamedIsNamedAndEverythingElseGoes)
{
    ASSERT_TRUE(Road().Install().finished);
    const fs::path launcher = Home() / "Desktop" / "plotvane.desktop";
    ASSERT_TRUE(fs::exists(launcher));
    const test::ProgramRun renamed = User().Shell(
        "mv \"$HOME/Desktop\" \"$HOME/Schreibtisch\" && mkdir -p \"$HOME/.config\" && "
        "printf '%s\\n' 'XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"' > \"$HOME/.config/user-dirs.dirs\"");
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output;

    RemoveAllButAStaleLauncher(launcher);
    EXPECT_THAT(ProductLeft(), ElementsAre("home/Schreibtisch/plotvane.desktop")) << "the launcher moved with the folder";
}

// One Setup at a time: while root's Setup is at work for the user, a second
// Setup and the remover ask nothing, touch nothing and say why; the first
// then finishes, and its install is removed whole.
TEST_F(SecondUserInstallTest, WhileSetupRunsASecondSetupAndTheRemoverAreRefused)
{
    const fs::path medium = Root() / "media" / "cdrom";
    const fs::path log = medium / "first.log";
    const pid_t first = test::SpawnLogged({PV_INSTALL_PROBE, medium.string(), DefaultInstallFolder(), "40", "STOP"}, log);
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status)) << ReadWholeFile(log);

    SayingYes second;
    const InstallReport refused =
        RunInstall({DefaultInstallFolder(), DefaultStartMenuFolder()}, medium, InvokingUser(), second);
    EXPECT_FALSE(refused.confirmed);
    EXPECT_THAT(second.told, ElementsAre(std::string(kAnotherSetupRuns)));
    RemoverSayingYes remover;
    EXPECT_FALSE(RunRemove(remover, kNoWait).confirmed);
    EXPECT_THAT(remover.told, ElementsAre(std::string(kAnotherSetupRuns)));

    ASSERT_EQ(::kill(first, SIGCONT), 0);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(log);
    Road().CheckOwners();
    RemoverSayingYes afterwards;
    EXPECT_TRUE(RunRemove(afterwards, kNoWait).removed);
    EXPECT_THAT(ProductLeft(), IsEmpty());
}

// The remover, run as root for the user, looks for the user's running program
// before it asks anything. Looking leaves nothing in the user's runtime folder,
// so the user's next starts keep their single-copy lock: a second start brings
// the first copy to the front and ends. A runtime folder an earlier remover
// left as root's does not take the lock away either. And Setup with root's
// rights sees the user's open program, as the user would.
TEST_F(SecondUserInstallTest, AfterTheElevatedRemoverTheUsersProgramStillRunsOnlyOnce)
{
    ASSERT_TRUE(Road().Install().finished);
    // The user has not started the program yet; their runtime folder is
    // theirs to make, as the system's session folder for them would be.
    const fs::path runtime = Root() / "run" / "plotvane";
    fs::remove_all(runtime);
    fs::permissions(runtime.parent_path(), fs::perms::all | fs::perms::sticky_bit);
    EXPECT_FALSE(RefuseWhileMainProgramRuns());
    RemoverSayingYes userSaysNo(false);
    EXPECT_FALSE(RunRemove(userSaysNo, kNoWait).confirmed);
    for (const fs::path &place : {Root() / "run", Root() / "tmp"})
        for (const auto &[path, changed] : Listing({place}))
            EXPECT_EQ(FactsOf(path).owner, User().Uid()) << path << " was made as root";

    // Started twice, in the folder the first start makes, then beside one an
    // earlier remover made as root's in its place.

    for (const bool rootsFolder : {false, true}) {
        SCOPED_TRACE(rootsFolder ? "beside a runtime folder of root's" : "in the user's own runtime folder");
        if (rootsFolder) {
            fs::remove_all(runtime);
            fs::create_directories(runtime / "windows");
            fs::permissions(runtime, fs::perms::owner_all);
        }
        QProcess program;
        ASSERT_TRUE(Road().StartProgramFromTheMenu(program, Runtime()));
        EXPECT_TRUE(Road().StartAgainWhileItRuns(program, Runtime()));
        // Setup with root's rights, looking as the user, sees their open program.
        test::ScriptedDialogs dialogs([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
        dialogs.ExpectMessage(platform::DialogKind::Information, QString::fromLatin1(kInfoMessageCaption),
                              QtText(setup_text::kExitMainProgram));
        EXPECT_TRUE(RefuseWhileMainProgramRuns());
        EXPECT_TRUE(test::EndProgram(program));
    }
}

// ---- The machine's own folders ------------------------------------------------

// Where the install could put anything: the machine's places and the user's home.
std::vector<fs::path> PlacesAnInstallTouches(const fs::path &home)
{
    return {"/opt", "/etc", "/usr/local", "/var/lib", home};
}

// The test may use the machine's own folders only as root, in a container
// made for the run (Docker's or Podman's mark), on a machine with no
// Plotvane of its own.
std::optional<std::string> WhyNotOnThisMachine()
{
    if (::geteuid() != 0)
        return "the machine's own folders need root";
    std::error_code error;
    if (!fs::exists("/.dockerenv", error) && !fs::exists("/run/.containerenv", error))
        return "this is not a container made for the run, so the machine's folders are left alone";
    for (const char *product : {"/opt/BrennikSoftware", "/etc/Plotvane", "/usr/local/libexec/Plotvane"})
        if (fs::exists(product, error))
            return std::string(product) + " is there already";
    return std::nullopt;
}

class MachineInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = WhyNotOnThisMachine())
            GTEST_SKIP() << *why;
        m_environment.Set("PLOTVANE_PLATFORM_ROOT", nullptr);
        for (const char *name : {"SUDO_UID", "PLOTVANE_ELEVATE", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_environment.Set(name, nullptr);
        m_user = std::make_unique<test::ThrowawayUser>();
        ASSERT_TRUE(m_user->Made()) << m_user->Problem();
        m_environment.Set("PKEXEC_UID", std::to_string(m_user->Uid()).c_str());
        std::string pattern = (fs::temp_directory_path() / "plotvane-machine-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_scratch = pattern;
        fs::permissions(m_scratch, fs::perms(0755));
        fs::create_directories(Runtime());
        m_user->Own(Runtime());
        fs::permissions(Runtime(), fs::perms::owner_all);
        m_before = Listing(PlacesAnInstallTouches(m_user->Home()));
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        m_stamp = Nanoseconds(now);
        m_road = std::make_unique<InstallRoad>(*m_user, m_scratch / "medium");
    }

    // Whatever the test left of the product in the machine's folders goes, so
    // that the machine is as it was.
    void TearDown() override
    {
        m_road.reset();
        if (m_user) {
            std::vector<fs::path> made;
            for (const auto &[path, changed] : Listing(PlacesAnInstallTouches("/nonexistent")))
                if (!m_before.contains(path))
                    made.push_back(path);
            std::ranges::sort(made, std::greater<>());
            for (const fs::path &path : made) {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        }
        m_user.reset();
        std::error_code ignored;
        if (!m_scratch.empty())
            fs::remove_all(m_scratch, ignored);
    }

    fs::path Runtime() const { return m_scratch / "runtime"; }

    std::unique_ptr<test::ThrowawayUser> m_user;
    std::unique_ptr<InstallRoad> m_road;
    test::ScopedEnvironment m_environment;
    fs::path m_scratch;
    std::map<fs::path, std::int64_t> m_before;
    std::int64_t m_stamp = 0;
};

// The whole road on the machine's own folders, with ownership and modes as
// root gives them; then every path the install could touch that changed after
// the stamp is listed: nothing of the product is left but the user's own files.
TEST_F(MachineInstallTest, RootInstallsForAUserOnTheMachineAndTheRemovalLeavesNothingOfTheProduct)
{
    EXPECT_EQ(InstallRoad::InstallFolder(), fs::path("/opt/BrennikSoftware/Plotvane"));
    EXPECT_EQ(InstallRoad::RootsRemover(), fs::path("/usr/local/libexec/Plotvane/Plotvane_Uninstall"));
    const std::string told = m_road->Play(Runtime());
    m_road->CheckUsersFilesKept(told);

    std::vector<std::string> left;
    std::string changed;
    const fs::path storyFolder = m_road->StoryFolder();
    for (const auto &[path, time] : Listing(PlacesAnInstallTouches(m_user->Home()))) {
        if (time < m_stamp)
            continue;
        const bool existed = m_before.contains(path);
        changed += (existed ? "changed " : "new     ") + path.string() + "\n";
        const bool usersOwn = path.string().starts_with(m_user->Home().string() + "/")
                           && (path.string().starts_with(storyFolder.string()) || !NamesTheProduct(path.string())
                               || path == m_road->UsersSettingsFile() || path == m_road->UsersSettingsFile().parent_path()
                               || path.string().starts_with(m_road->UsersSettingsFile().string()));
        if ((!existed || !fs::is_directory(fs::symlink_status(path))) && !usersOwn)
            left.push_back(path.string());
    }
    EXPECT_THAT(left, IsEmpty()) << "every path changed after the stamp:\n" << changed;
}

// The user was deleted with their home ("userdel -r") before the product was
// removed: the launcher on their desktop went with the home, and its line in
// the manifest names a desktop no user has any more. That line is named, and
// everything else of the product goes from the machine's folders.
TEST_F(MachineInstallTest, AfterItsUserWasDeletedWithTheirHomeTheRemovalStillTakesEverything)
{
    const InstallReport installed = m_road->Install();
    ASSERT_TRUE(installed.finished) << ::testing::PrintToString(installed.failures);
    const fs::path launcher = m_user->Home() / "Desktop" / "plotvane.desktop";
    ASSERT_TRUE(fs::exists(launcher));
    m_user->Delete();
    ASSERT_FALSE(fs::exists(m_user->Home()));

    RemoveAllButAStaleLauncher(launcher);
    std::vector<std::string> left;
    for (const auto &[path, time] : Listing(PlacesAnInstallTouches(m_user->Home())))
        if (time >= m_stamp && !fs::is_directory(fs::symlink_status(path)) && NamesTheProduct(path.string()))
            left.push_back(path.string());
    EXPECT_THAT(left, IsEmpty());
}

} // namespace
} // namespace pv
