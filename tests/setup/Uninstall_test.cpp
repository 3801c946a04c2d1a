/*
 * Tests how Uninstall finds Setup's copy that does the removing, how it plans that copy's start,
 * and how the built Uninstall program reports the results. The plan is made from a StartSituation
 * by PlanRemoverStart. As root the remover starts directly. Otherwise it starts through pkexec, or
 * through the program PLOTVANE_ELEVATE names, with the window variables passed through env when
 * there are any. The fixture tests replace the remover and the helper with shell scripts that
 * record their arguments in "<path>.args". They then run PV_UNINSTALL_PROGRAM and compare its exit
 * code and its one-line error output. SetUp clears the window variables and PLOTVANE_ELEVATE, so
 * only what a test sets can reach the started programs.
 */
#include "platform/HelperHandover.h"
#include "setup/uninstall/UninstallLauncher.h"
#include "setup/uninstall/UninstallMessage.h"

#include "common/qt/QtText.h"
#include "common/uPvcDir.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/RootTrust.h"
#include "setup/InstallEngine.h"
#include "tests/setup/PakTestFiles.h"
#include "tests/setup/SecondUser.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/RecordingLauncher.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempPlatformRoot.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pv::uninstall {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Kept as a std::string so it compares equal inside the string vectors and the ElementsAre
// matchers.
const std::string kRemoveMode(kRemoveModeArgument);

// How long a test waits for a started program to do its job.
constexpr int kPatienceMs = 10000;

// Splits text on '\n' without adding an empty last line. For "x\ny\n", "x" is taken, begin moves
// to 2, "y" is taken, begin reaches 4, which is the size, and the loop stops. Empty lines in the
// middle are kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        lines.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return lines;
}

// A shell script that writes its arguments, one a line, to its own path +
// ".args" and then runs `rest`.
void WriteRecordingScript(const fs::path &path, const std::string &rest)
{
    // ">" overwrites the .args file, so it holds only the arguments of the latest run.
    test::WriteFakeProgram(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" + rest);
}

std::vector<std::string> RecordedArguments(const fs::path &script)
{
    return Lines(ReadWholeFile(script.string() + ".args"));
}

// The plan's cases: who runs, what is installed, what the display is.
struct PlanCase
{
    // Initialised here so that each case names only what it changes.
    std::string name = {};
    bool root = false;
    std::string substitute = {};
    bool pkexecInstalled = true;
    bool envInstalled = true;
    std::vector<std::string> window = {};
    // The remover path every case uses unless it names another one.
    std::string remover = "/var/lib/Plotvane/Plotvane_Uninstall";
    std::vector<std::string> argv = {};  // expected; empty when refused
    // Whether the plan starts the remover through a helper; only root without a substitute starts
    // it directly.
    bool throughHelper = true;
    std::string refusal = {};            // what the refusal must hold
};

TEST(UninstallPlan, StartsTheRemoverInRemoveModeDirectlyOrThroughTheHelper)
{
    const std::string remover = "/var/lib/Plotvane/Plotvane_Uninstall";
    // As a user with a display, argv is pkexec, env, the window variables, the remover and the
    // remove mode. A remover path holding "=" is refused only when env must be used. Without a
    // display, pkexec starts it directly and the same path is accepted.
    const std::vector<PlanCase> cases = {
        {.name = "root starts the remover itself",
         .root = true, .window = {"DISPLAY=:0"}, .argv = {remover, kRemoveMode}, .throughHelper = false},
        {.name = "root with a substitute asks it, keeping the environment",
         .root = true, .substitute = "fake-pkexec", .window = {"DISPLAY=:0"},
         .argv = {"fake-pkexec", remover, kRemoveMode}},
        {.name = "a user without a display asks pkexec",
         .argv = {"/usr/bin/pkexec", remover, kRemoveMode}},
        {.name = "a user's display is handed through env",
         .window = {"DISPLAY=:0", "XAUTHORITY=/home/u/.Xauthority"},
         .argv = {"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:0", "XAUTHORITY=/home/u/.Xauthority", remover,
                  kRemoveMode}},
        {.name = "a user's substitute gets the display as pkexec would",
         .substitute = "fake-pkexec", .pkexecInstalled = false, .window = {"WAYLAND_DISPLAY=wayland-0"},
         .argv = {"fake-pkexec", "/usr/bin/env", "WAYLAND_DISPLAY=wayland-0", remover, kRemoveMode}},
        {.name = "a user without pkexec", .pkexecInstalled = false, .refusal = std::string(platform::kNoPkexec)},
        {.name = "a user with a display but without env",
         .envInstalled = false, .window = {"DISPLAY=:0"}, .refusal = std::string(platform::kNoEnv)},
        {.name = "a remover path that env would take for a variable",
         .window = {"DISPLAY=:0"}, .remover = "/home/a=b/Plotvane_Uninstall",
         .refusal = std::string(platform::kPathHoldsEquals)},
        {.name = "the same path without a display to hand over",
         .remover = "/home/a=b/Plotvane_Uninstall",
         .argv = {"/usr/bin/pkexec", "/home/a=b/Plotvane_Uninstall", kRemoveMode}},
    };
    for (const PlanCase &each : cases) {
        SCOPED_TRACE(each.name);
        StartSituation situation;
        situation.remover = each.remover;
        situation.runningAsRoot = each.root;
        situation.elevationSubstitute = each.substitute;
        // A program left unset here counts as not found on the machine.
        if (each.pkexecInstalled)
            situation.pkexec = "/usr/bin/pkexec";
        if (each.envInstalled)
            situation.env = "/usr/bin/env";
        situation.windowVariables = each.window;

        const platform::ElevatedStartPlan plan = PlanRemoverStart(situation);
        // A refusal must carry the expected text and an empty argv, so nothing can be started by
        // mistake.
        if (!each.refusal.empty()) {
            EXPECT_THAT(plan.refusal, HasSubstr(each.refusal));
            EXPECT_THAT(plan.argv, IsEmpty());
            continue;
        }
        EXPECT_EQ(plan.refusal, "");
        EXPECT_EQ(plan.argv, each.argv);
        EXPECT_EQ(plan.throughHelper, each.throughHelper);
    }
}

class UninstallTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        // The failure message goes to the error stream only, and nothing of
        // the developer's screen reaches a started program.
        for (const std::string_view name : platform::kWindowVariables)
            Environment().Set(std::string(name), nullptr);
        // Unset so that a helper is used only when a test calls UseHelper.
        Environment().Set("PLOTVANE_ELEVATE", nullptr);
    }

    // The same path the program itself computes, so the scripts are placed where Uninstall looks
    // for the remover.
    fs::path Remover() const { return RemoverPath(); }
    fs::path Helper() const { return Root() / "helper"; }

    // The remover as a script that records its arguments, then runs `rest`.
    void InstallRemover(const std::string &rest = "exit 0\n") const
    {
        WriteRecordingScript(Remover(), rest);
    }

    // An elevation helper that records its arguments, then runs `rest`, and
    // takes pkexec's place.
    void UseHelper(const std::string &rest)
    {
        WriteRecordingScript(Helper(), rest);
        // Naming the helper in PLOTVANE_ELEVATE makes the start use it in place of pkexec.
        Environment().Set("PLOTVANE_ELEVATE", Helper().c_str());
    }

    // Runs the built Uninstall with `arguments` and waits for it.
    test::ProgramRun RunUninstallProgram(const std::vector<std::string> &arguments = {}) const
    {
        // PV_UNINSTALL_PROGRAM is the built program. Its output is collected through
        // uninstall.log.
        std::vector<std::string> words{PV_UNINSTALL_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return test::RunProgram(words, Root() / "uninstall.log");
    }

    static std::string FailureLine(const std::string &reason)
    {
        // The whole output expected from a failed start: kStartFailed, the reason and one newline.
        return std::string(kStartFailed) + reason + "\n";
    }
    // Wraps the path in double quotes with no escaping, which matches how the messages quote
    // paths.
    static std::string Quoted(const fs::path &path) { return "\"" + path.string() + "\""; }
};

// Where the installer puts its copy of Setup: the machine's own place for
// the helpers of programs under /opt, the same whoever starts Uninstall.
TEST_F(UninstallTest, TheRemoverIsSetupsCopyInTheMachinesOwnPlaceWhoeverAsks)
{
    // The expected path lies under the test's platform root.
    const fs::path machines = Root() / "usr" / "local" / "libexec" / "Plotvane" / platform::kUninstallCopyName;
    EXPECT_EQ(fs::path(RemoverPath()), machines);
    EXPECT_EQ(fs::path(GetWindowsFolder()) / platform::kUninstallCopyName, machines);
    // Only root can act as user 65534. The path must not depend on who runs the program.
    if (::geteuid() == 0) {
        const test::ActingAs user(65534, 65534);
        EXPECT_EQ(fs::path(RemoverPath()), machines) << "another user's Uninstall looks elsewhere";
    }
}

TEST_F(UninstallTest, WindowVariablesAreTheSetOnesInOrderWithTheUsersXAuthority)
{
    Environment().Set("XDG_RUNTIME_DIR", "/run/user/1000");
    // An empty WAYLAND_DISPLAY counts as unset, and XDG_RUNTIME_DIR is never listed.
    Environment().Set("WAYLAND_DISPLAY", "");
    Environment().Set("DISPLAY", ":1");
    // Without XAUTHORITY and without the home's key file nothing is made up.
    EXPECT_THAT(platform::WindowVariables(), ElementsAre("DISPLAY=:1"));

    const fs::path authority = platform::HomeFolder() / ".Xauthority";
    WriteWholeFile(authority, "key");
    // The home's .Xauthority is added only once the file exists.
    EXPECT_THAT(platform::WindowVariables(), ElementsAre("DISPLAY=:1", "XAUTHORITY=" + authority.string()));

    // A set XAUTHORITY takes precedence over the file in the home folder.
    Environment().Set("XAUTHORITY", "/run/user/1000/xauth-key");
    EXPECT_THAT(platform::WindowVariables(), ElementsAre("DISPLAY=:1", "XAUTHORITY=/run/user/1000/xauth-key"));
}

// The remover runs as root: were it handed the user's runtime folder, it
// would make its own folders there, which the user's program could then not
// use. A Wayland display named within that folder is handed by its full path.
TEST_F(UninstallTest, TheUsersRuntimeFolderIsNeverHandedToWhatRunsAsRoot)
{
    Environment().Set("XDG_RUNTIME_DIR", "/run/user/1000");
    Environment().Set("WAYLAND_DISPLAY", "wayland-0");
    // A relative display name is joined to the runtime folder. An absolute one is kept as it is.
    EXPECT_THAT(platform::WindowVariables(), ElementsAre("WAYLAND_DISPLAY=/run/user/1000/wayland-0"));
    Environment().Set("WAYLAND_DISPLAY", "/tmp/elsewhere/wayland-1");
    EXPECT_THAT(platform::WindowVariables(), ElementsAre("WAYLAND_DISPLAY=/tmp/elsewhere/wayland-1"));
}

// pkexec and env come from the system's own folders, root's alone: a user's
// program of that name first on PATH (~/.local/bin is, on Debian, once it
// exists) is never run, least of all as root.
TEST_F(UninstallTest, PkexecAndEnvAreRootsOwnProgramsNeverOnesFoundOnThePath)
{
    const fs::path usersPrograms = Root() / "home" / ".local" / "bin";
    for (const char *name : {"env", "pkexec"})
        test::WriteFakeProgram(usersPrograms / name, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // The user's folder comes first on PATH, so a lookup by PATH would find the scripts.
    Environment().Set("PATH", (usersPrograms.string() + ":/usr/bin:/bin").c_str());

    const platform::ElevationSituation situation = platform::CurrentElevationSituation();
    ASSERT_TRUE(situation.env) << "env is missing from the system's folders";
    EXPECT_EQ(situation.env, platform::TrustedSystemProgram("env"));
    // The env that was found must not come from the test's platform root, where the user's scripts
    // are.
    EXPECT_FALSE(situation.env->starts_with(Root().string())) << *situation.env;
    EXPECT_EQ(situation.pkexec, platform::TrustedSystemProgram("pkexec"));
    // pkexec may be absent on the test machine, so it is checked only when it was found.
    if (situation.pkexec) {
        EXPECT_FALSE(situation.pkexec->starts_with(Root().string())) << *situation.pkexec;
    }
}

// A helper is taken only from a folder that is root's alone, as the file is.
TEST_F(UninstallTest, ASystemProgramIsTakenOnlyWhenItAndItsFoldersAreRootsAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make files of root's and of others";
    // Creates Root/<folder>/helper with its folder at 0755, lets spoil change one thing, and
    // returns the folder to search.
    const auto folderWith = [&](const std::string &folder, const std::function<void(const fs::path &)> &spoil) {
        const fs::path program = Root() / folder / "helper";
        test::WriteFakeProgram(program);
        fs::permissions(program.parent_path(), fs::perms(0755));
        spoil(program);
        return program.parent_path();
    };
    // A folder left as made, which must be accepted.
    const fs::path sound = folderWith("sound", [](const fs::path &) {});
    const struct
    {
        std::string what;
        std::function<void(const fs::path &)> spoil;
    } spoiled[] = {
        {"a user's program", [](const fs::path &p) { ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0); }},
        {"a program its group may change", [](const fs::path &p) { fs::permissions(p, fs::perms(0775)); }},
        {"a folder everyone may change", [](const fs::path &p) { fs::permissions(p.parent_path(), fs::perms(0777)); }},
        {"a user's folder", [](const fs::path &p) { ASSERT_EQ(::chown(p.parent_path().c_str(), 65534, 65534), 0); }},
        {"a file that is no program", [](const fs::path &p) { fs::permissions(p, fs::perms(0644)); }},
    };
    for (const auto &[what, spoil] : spoiled) {
        SCOPED_TRACE(what);
        const fs::path bad = folderWith(what, spoil);
        EXPECT_EQ(platform::TrustedSystemProgram("helper", {bad}), std::nullopt);
        // Folders are searched in order, so a rejected folder is passed over and the next one
        // supplies the program.
        EXPECT_EQ(platform::TrustedSystemProgram("helper", {bad, sound}), (sound / "helper").string());
    }
    EXPECT_EQ(platform::TrustedSystemProgram("missing", {sound}), std::nullopt);
    // A name containing a path part is refused, even though "sound/../sound/helper" is an
    // acceptable file.
    EXPECT_EQ(platform::TrustedSystemProgram("../sound/helper", {sound}), std::nullopt);
}

TEST_F(UninstallTest, CheckRemoverAcceptsOnlyAnExecutableFile)
{
    const fs::path file = Root() / "plain";
    WriteWholeFile(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms(0644));
    const fs::path program = Root() / "program";
    test::WriteFakeProgram(program, "#!/bin/sh\n");

    struct Case
    {
        fs::path path;
        std::string_view problem;  // empty: accepted
    };
    // A path under a plain file counts as missing, while a folder and a non-executable file each
    // count as no program. The message is the quoted path, a blank, then the problem.
    const std::vector<Case> cases = {
        {Root() / "missing", kRemoverMissing},
        {file / "under a file", kRemoverMissing},
        {Root(), kRemoverNotProgram},
        {file, kRemoverNotProgram},
        {program, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.path);
        const std::string problem = CheckRemover(each.path);
        if (each.problem.empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem, Quoted(each.path) + " " + std::string(each.problem));
    }
}

TEST_F(UninstallTest, AsRootTheRemoverIsStartedThroughTheLauncher)
{
    InstallRemover();
    StartSituation situation = CurrentSituation();
    situation.runningAsRoot = true;
    test::RecordingLauncher launcher;
    // The launcher's record shows one start of the remover with only the remove mode, and no
    // helper in between.
    EXPECT_TRUE(StartRemover(situation));
    EXPECT_THAT(launcher.calls,
                ElementsAre(test::RecordingLauncher::Call{Remover().string(), {kRemoveMode}}));
}

TEST_F(UninstallTest, AsAUserTheDisplayReachesTheRemoverThroughEnv)
{
    // The remover writes the DISPLAY it sees to "$0.display".
    InstallRemover("printf '%s' \"$DISPLAY\" > \"$0.display\"\n");
    // The helper execs its own arguments, so env really runs and sets DISPLAY before starting the
    // remover.
    UseHelper("exec \"$@\"\n");
    StartSituation situation = CurrentSituation();
    situation.runningAsRoot = false;
    situation.windowVariables = {"DISPLAY=:7"};
    // env must exist on the machine for the plan to hand over a display.
    ASSERT_TRUE(situation.env);

    // The helper passes the pipe on, so the start returns once the remover ended.
    const platform::LaunchResult started = StartRemover(situation);
    EXPECT_TRUE(started) << started.error;
    EXPECT_THAT(RecordedArguments(Helper()),
                ElementsAre(*situation.env, "DISPLAY=:7", Remover().string(), kRemoveMode));
    EXPECT_THAT(RecordedArguments(Remover()), ElementsAre(kRemoveMode));
    EXPECT_EQ(ReadWholeFile(Remover().string() + ".display"), ":7");
}

TEST_F(UninstallTest, AMissingOrUnusableRemoverIsToldAndFails)
{
    UseHelper("exit 0\n");
    struct Case
    {
        std::string name;
        std::function<void()> arrange;
        std::string_view problem;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, kRemoverMissing},
        {"not executable", [this] { WriteWholeFile(Remover(), "#!/bin/sh\n"); }, kRemoverNotProgram},
        {"a folder", [this] { fs::create_directories(Remover()); }, kRemoverNotProgram},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case starts from no remover, so the previous case's file or folder cannot affect
        // it.
        fs::remove_all(Remover());
        each.arrange();
        const test::ProgramRun run = RunUninstallProgram();
        EXPECT_EQ(run.exitCode, kStartFailedExitCode);
        EXPECT_EQ(run.output, FailureLine(Quoted(Remover()) + " " + std::string(each.problem)));
        // Nothing was asked for.
        EXPECT_FALSE(fs::exists(Helper().string() + ".args"));
    }
}

TEST_F(UninstallTest, ArgumentsGivenToUninstallChangeNothing)
{
    InstallRemover();
    UseHelper("exit 0\n");
    const std::vector<std::vector<std::string>> argumentLists = {
        {}, {kRemoveMode}, {"/remove"}, {"--help", "/INSTALL", "some file"}};
    for (const auto &arguments : argumentLists) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        // Removing the record first makes the check below see only this run's arguments.
        fs::remove(Helper().string() + ".args");
        const test::ProgramRun run = RunUninstallProgram(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_THAT(RecordedArguments(Helper()), ElementsAre(Remover().string(), kRemoveMode));
    }
}

TEST_F(UninstallTest, HowTheHelperEndsDecidesSuccess)
{
    InstallRemover();
    struct Case
    {
        std::string name;
        std::string helperRest;
        int exitCode;
        std::string reason;  // empty: no message
    };
    // Quoted, as the helper's path appears quoted in the messages.
    const std::string helper = Quoted(Helper());
    const std::vector<Case> cases = {
        {"ends with 0", "exit 0\n", 0, ""},
        {"refused (pkexec's dismissed request)", "exit 126\n", kStartFailedExitCode, platform::kElevationRefused},
        {"not authorised", "exit 127\n", kStartFailedExitCode,
         helper + " ended with exit code 127 without starting it"},
        {"killed", "kill -KILL $$\n", kStartFailedExitCode, helper + " was ended by signal 9 (Killed)"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        UseHelper(each.helperRest);
        fs::remove(Helper().string() + ".args");
        const test::ProgramRun run = RunUninstallProgram({kRemoveMode});
        EXPECT_EQ(run.exitCode, each.exitCode);
        EXPECT_EQ(run.output, each.reason.empty() ? "" : FailureLine(each.reason));
        EXPECT_THAT(RecordedArguments(Helper()), ElementsAre(Remover().string(), kRemoveMode));
    }
}

TEST_F(UninstallTest, AHelperThatCannotBeStartedIsTold)
{
    InstallRemover();
    const fs::path missing = Root() / "no such helper";
    // The named helper does not exist, so starting it fails, and the message carries the system's
    // error text.
    Environment().Set("PLOTVANE_ELEVATE", missing.c_str());
    const test::ProgramRun run = RunUninstallProgram();
    EXPECT_EQ(run.exitCode, kStartFailedExitCode);
    EXPECT_EQ(run.output, FailureLine(Quoted(missing) + " could not be started: No such file or directory"));
}

TEST_F(UninstallTest, ARemoverPathWithBlanksAndQuotesReachesTheHelperAsOneArgument)
{
    const fs::path oddRoot = Root() / "a b \"quoted\" 'single' $HOME; *";
    fs::create_directories(oddRoot);
    Environment().Set("PLOTVANE_PLATFORM_ROOT", oddRoot.c_str());
    // rfind(..., 0) checks that the remover path begins with the odd root.
    ASSERT_EQ(Remover().string().rfind(oddRoot.string(), 0), 0u);
    InstallRemover();
    // The helper only records its arguments and exits 126, so the test checks that the path
    // arrives as one argument, not that the remover runs.
    UseHelper("exit 126\n");

    const test::ProgramRun run = RunUninstallProgram();
    EXPECT_EQ(run.exitCode, kStartFailedExitCode);
    EXPECT_EQ(run.output, FailureLine(platform::kElevationRefused));
    EXPECT_THAT(RecordedArguments(Helper()), ElementsAre(Remover().string(), kRemoveMode));
}

// Like pkexec once the user agreed: every descriptor above 2 is marked to
// close when the program takes the helper's place.
constexpr char kHandingOverHelper[] = R"(#!/usr/bin/perl
use Fcntl;
open(my $pipe, '>&=3') or exit 127;
fcntl($pipe, F_SETFD, FD_CLOEXEC) or exit 127;
exec { $ARGV[0] } @ARGV or exit 127;
)";

TEST_F(UninstallTest, UninstallEndsOnceTheHelperHandsOverWithoutWaitingForTheRemover)
{
    if (access("/usr/bin/perl", X_OK) != 0)
        GTEST_SKIP() << "the helper stand-in needs perl";
    // The remover waits until the test lets it go.
    const fs::path release = Remover().string() + ".release";
    // The remover blocks reading the FIFO until the test writes to it, so it is still running when
    // Uninstall should end.
    InstallRemover("read line < \"$0.release\"\n");
    ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
    test::WriteFakeProgram(Helper(), kHandingOverHelper);
    Environment().Set("PLOTVANE_ELEVATE", Helper().c_str());

    const pid_t uninstall = test::SpawnLogged({PV_UNINSTALL_PROGRAM}, Root() / "uninstall.log");
    ASSERT_GT(uninstall, 0);
    int status = -1;
    // Polls with WNOHANG, so a hanging Uninstall fails the test instead of blocking it.
    const bool ended = QTest::qWaitFor([&] { return waitpid(uninstall, &status, WNOHANG) == uninstall; },
                                       kPatienceMs);

    // Let the remover go in any case; it has the pipe open for reading once it runs.
    int writeEnd = -1;
    // Opening a FIFO for writing with O_NONBLOCK fails until a reader has opened it. Success
    // therefore shows that the remover is running and waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (writeEnd = open(release.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
                                kPatienceMs))
        << "the remover never ran";
    if (writeEnd >= 0) {
        EXPECT_EQ(write(writeEnd, "\n", 1), 1);
        close(writeEnd);
    }
    // Reaps Uninstall if it did not end in time, so that status is filled and no child is left
    // over.
    if (!ended)
        waitpid(uninstall, &status, 0);

    EXPECT_TRUE(ended) << "Uninstall waited for the remover";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWholeFile(Root() / "uninstall.log");
    EXPECT_THAT(RecordedArguments(Remover()), ElementsAre(kRemoveMode));
}

TEST_F(UninstallTest, AsRootWithoutAHelperTheRemoverStartsDirectly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "starting without a helper needs root";
    // No PLOTVANE_ELEVATE is set, so as root the plan starts the remover with no helper.
    InstallRemover();
    const test::ProgramRun run = RunUninstallProgram({kRemoveMode});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    // Uninstall does not wait for the remover, so its record comes later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return RecordedArguments(Remover()) == std::vector{kRemoveMode}; },
                                kPatienceMs))
        << ::testing::PrintToString(RecordedArguments(Remover()));
}

TEST(UninstallMessage, TheFailureIsShownAsAnErrorOfTheProduct)
{
    // Any dialog the script does not expect is reported as a test failure.
    test::ScriptedDialogs dialogs([](const QString &problem) { ADD_FAILURE() << problem.toStdString(); });
    const std::string message = std::string(kStartFailed) + "\"/x/Plotvane_Uninstall\" does not exist";
    dialogs.ExpectMessage(platform::DialogKind::Error, QtText(setup_text::kDisplayName),
                          QString::fromStdString(message));
    // Must show exactly one error dialog, titled with the product's display name and holding the
    // message text. AllAnswered confirms that it was shown.
    ShowStartFailure(message);
    EXPECT_TRUE(dialogs.AllAnswered());
}

} // namespace
} // namespace pv::uninstall
