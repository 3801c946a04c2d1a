/*
 * Tests the shortcut code in two layers: the pure helpers (ParseLinkSpec, FindAccessoryPath,
 * LauncherFilePath) are checked against tables of cases, and CreateShortcut is checked by writing
 * real launchers. The writing tests run inside a TempPlatformRoot whose install folder holds every
 * character a launcher must quote. Each written file must pass the external desktop-file-validate
 * program and is then read back with LauncherKeys and ExecArguments, so the checks compare what a
 * desktop would parse rather than raw text. Failures are forced through platform::FailNextWrites,
 * and the tests check that they leave neither the launcher nor its saving path behind.
 */
#include "setup/uPvcShlnk.h"

#include "tests/setup/DesktopEntryReader.h"
#include "tests/setup/PakTestFiles.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/TempPlatformRoot.h"

#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Declared here so that Validate can hand the test's own environment to the validator through
// posix_spawn.
extern char **environ;

namespace pv {
namespace {

namespace fs = std::filesystem;

// ---- Link specs and accessories ----------------------------------------------

TEST(LinkSpec, FieldsAreTakenFromTheLeftWithDefaultsFromTheWholeSpec)
{
    const struct
    {
        const char *spec;
        const char *params;
        tPvcSShellLink expected;
    } cases[] = {
        {"/opt/Brennik/WPlotvane.exe", "",
         {"/opt/Brennik/WPlotvane.exe", "/opt/Brennik/", "/opt/Brennik/WPlotvane.exe", "0", "", ""}},
        {"/opt/Brennik/WPlotvane.exe", "-default",
         {"/opt/Brennik/WPlotvane.exe", "/opt/Brennik/", "/opt/Brennik/WPlotvane.exe", "0", "",
          "-default"}},
        {"/opt/p/x*/wd/*/icons/x.png*3*A comment*-a -b", "-default",
         {"/opt/p/x", "/wd/", "/icons/x.png", "3", "A comment", "-a -b"}},
        // Target and parameters: the middle fields keep the defaults of the
        // whole spec, whose last "/" lies in the parameters here.
        {"/opt/p/Uninstall.exe*/REMOVE", "",
         {"/opt/p/Uninstall.exe", "/opt/p/Uninstall.exe*/", "/opt/p/Uninstall.exe*/REMOVE", "0", "",
          "/REMOVE"}},
        {"", "-default", {"", "", "", "0", "", "-default"}},
        {"/opt/p/a*", "-default", {"/opt/p/a", "/opt/p/", "/opt/p/a*", "0", "", "-default"}},
        {"/t*/w/*", "", {"/t", "/w/", "/t*/w/*", "0", "", ""}},
        {"t*w*i*4*c*p*more", "", {"t", "w", "i", "4", "c", "p*more"}},
        {"t*w*i*4*c*", "-default", {"t", "w", "i", "4", "c", "-default"}},
    };
    // Each field is compared on its own, with the spec streamed after it, so a failure names both
    // the field and the case.
    for (const auto &c : cases) {
        const tPvcSShellLink link = ParseLinkSpec(c.spec, c.params);
        EXPECT_EQ(link.sTarget, c.expected.sTarget) << c.spec;
        EXPECT_EQ(link.sWorking, c.expected.sWorking) << c.spec;
        EXPECT_EQ(link.sIcon, c.expected.sIcon) << c.spec;
        EXPECT_EQ(link.sIconIndex, c.expected.sIconIndex) << c.spec;
        EXPECT_EQ(link.sComment, c.expected.sComment) << c.spec;
        EXPECT_EQ(link.sParams, c.expected.sParams) << c.spec;
    }
    // The one-argument overload must behave exactly like passing empty parameters.
    EXPECT_EQ(ParseLinkSpec("/opt/p/a*x"), ParseLinkSpec("/opt/p/a*x", ""));
}

TEST(Accessories, AMatchingRowGivesItsPlaceAndTheLastMatchWins)
{
    // The ntFamily flag picks which of the two folders passed to FindAccessoryPath the result lies
    // in: "/sys/" for the NT family and "/win/" otherwise. cmd.exe and command.com swap to the
    // shell of the chosen family, and some rows resolve under /opt instead. Going by the cases, a
    // row matches where "/" and its name appear anywhere in the target, with case ignored. So
    // "mynotepad.exe" and a bare "notepad.exe" give no match, and an empty result means no
    // accessory.
    const struct
    {
        const char *target;
        bool ntFamily;
        const char *expected;
    } cases[] = {
        {"/missing/notepad.exe", true, "/sys/NOTEPAD.EXE"},
        {"/missing/NotePad.Exe", false, "/win/NOTEPAD.EXE"},
        {"/missing/cmd.exe", false, "/win/COMMAND.COM"},
        {"/missing/command.com", true, "/sys/CMD.EXE"},
        {"/missing/mplayer.exe", true, "/sys/MPLAY32.EXE"},
        {"/missing/WordPad.exe", true, "/opt/Windows NT/Accessories/WORDPAD.EXE"},
        {"/missing/wordpad.exe", false, "/opt/Accessories/WORDPAD.EXE"},
        {"/missing/spider.exe", false, "/opt/Plus!/Spider/SPIDER"},
        // The later row wins, wherever its name stands in the target.
        {"/notepad.exe/calc.exe", true, "/sys/NOTEPAD.EXE"},
        {"/calc.exe/notepad.exe", true, "/sys/NOTEPAD.EXE"},
        {"/missing/mynotepad.exe", true, ""},
        {"notepad.exe", true, ""},
        {"/opt/Brennik/WPlotvane.exe", true, ""},
        {"", true, ""},
    };
    // "/sys/" and "/win/" are passed as the system folder and the Windows folder, which the
    // expected paths are built on.
    for (const auto &c : cases)
        EXPECT_EQ(FindAccessoryPath(c.target, c.ntFamily, "/sys/", "/win/"), c.expected)
            << c.target << (c.ntFamily ? " (NT)" : "");
}

TEST(LauncherFile, DesktopSuffixIsAddedUnlessTheNameEndsWithIt)
{
    // Only a trailing ".desktop", in any case, counts as the suffix, and it is written back in
    // small letters. A ".desktop" inside a folder name or followed by ".old" still gets a new
    // suffix added.
    const struct
    {
        const char *linkPath;
        const char *expected;
    } cases[] = {
        {"/menu/Plotvane for Windows", "/menu/Plotvane for Windows.desktop"},
        {"/menu/Plotvane.desktop", "/menu/Plotvane.desktop"},
        {"/menu/Plotvane.DeskTop", "/menu/Plotvane.desktop"},
        {"/menu/x.desktop.d/Plotvane", "/menu/x.desktop.d/Plotvane.desktop"},
        {"/menu/Plotvane.desktop.old", "/menu/Plotvane.desktop.old.desktop"},
        {"/menu/Plotvane.lnk", "/menu/Plotvane.lnk.desktop"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LauncherFilePath(c.linkPath), c.expected) << c.linkPath;
}

// ---- Reading a launcher back ---------------------------------------------------

using test::ExecArguments;
using test::LauncherKeys;

TEST(ExecReader, UndoesTheStringEscapesBeforeTheQuoting)
{
    // The raw string is an Exec value as it is stored in the file. The string escapes are undone
    // first and the Exec quoting second: "c\\$d" becomes "c\$d" after the first pass and "c$d"
    // once unquoted. "%%" becomes "%", and unquoted blanks split the words.
    EXPECT_EQ(ExecArguments(R"("/a b/c\\$d\\`e\\"f\\\\g" 100%% /R)"),
              (std::vector<std::string>{"/a b/c$d`e\"f\\g", "100%", "/R"}));
}

// ---- Writing launchers ---------------------------------------------------------

struct ValidatorRun
{
    // Stays -1 when the validator is missing, fails to spawn or does not exit normally, so any of
    // these makes CheckedLauncher fail.
    int exitCode = -1;
    std::string output;
};

// Launchers are written under the menu folder, and targets live in an install folder whose name
// needs every kind of quoting and escaping.
class ShortcutTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        // Every character a launcher must quote or escape, in the install folder.
        m_installFolder = Root() / "opt" / "Brennik Software 100% $HOME `id` \"q\" back\\slash";
        // The menu folder lies two levels under the common programs shell folder, and
        // CreateShortcut is expected to make those levels itself.
        m_menuFolder = fs::path(GetCommonShellFolder(kShellFolderCommonPrograms))
                     / "Brennik Software" / "Plotvane for Windows";
    }

    // Sets the exact permission bits after writing, so that whether a target is executable is
    // decided by the test and not by the umask.
    fs::path MakeFile(const fs::path &path, fs::perms mode)
    {
        test::WriteWholeFile(path, "content");
        fs::permissions(path, mode);
        return path;
    }
    fs::path MakeProgram(const std::string &name)
    {
        // Mode 0755 makes the file an executable target. Documents made with 0644 are treated as
        // files to open instead.
        return MakeFile(m_installFolder / name, fs::perms(0755));
    }

    static tPvcSShellLink LinkTo(const fs::path &target, const std::string &params = "")
    {
        // A bare path as the spec, so the working folder, icon and icon index all take the
        // defaults of the whole spec.
        return ParseLinkSpec(target.string(), params);
    }

    static fs::perms ModeOf(const fs::path &file)
    {
        // The mask keeps only the permission bits, so the result compares directly with
        // fs::perms(0644) or fs::perms(0755).
        return fs::status(file).permissions() & fs::perms::mask;
    }

    ValidatorRun Validate(const fs::path &file)
    {
        ValidatorRun run;
        // PV_DESKTOP_FILE_VALIDATE is a macro holding the validator's path. When it is empty or
        // names no file, exitCode stays -1 and the output says how to get the tool, so the test
        // fails with a hint instead of passing untested.
        const std::string validator = PV_DESKTOP_FILE_VALIDATE;
        if (validator.empty() || !fs::exists(validator)) {
            run.output = "desktop-file-validate is missing: install desktop-file-utils "
                         "(scripts/install-deps) and configure again";
            return run;
        }
        const fs::path log = Root() / "validator.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output is opened on the log with O_TRUNC, so the log holds only this run's
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error is duplicated onto descriptor 1 after the open, so both streams land in
        // the same log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn takes non-const char pointers, so the strings are copied into local buffers
        // whose data() can be passed.
        std::string fileText = file.string();
        std::string validatorText = validator;
        char *arguments[] = {validatorText.data(), fileText.data(), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, validator.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The exit code is recorded only when the child was reaped and exited normally. A child
        // ended by a signal keeps -1.
        if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        run.output = test::ReadWholeFile(log);
        return run;
    }

    // The launcher passes the validator; its keys for further checks.
    std::map<std::string, std::string> CheckedLauncher(const ShortcutResult &result)
    {
        // EXPECT rather than ASSERT: a failed result still goes on to validation, and the file's
        // text is printed when the validator rejects it.
        EXPECT_TRUE(result) << result.error;
        const ValidatorRun run = Validate(result.file);
        EXPECT_EQ(run.exitCode, 0) << run.output << "\n" << test::ReadWholeFile(result.file);
        return LauncherKeys(test::ReadWholeFile(result.file));
    }

    fs::path m_installFolder;
    fs::path m_menuFolder;
};

TEST_F(ShortcutTest, AProgramLauncherHasExactlyTheApplicationKeys)
{
    // A plain install folder, so Exec can be compared as literal text without any quoting.
    m_installFolder = Root() / "opt" / "Plotvane";
    const fs::path program = MakeProgram("WPlotvane.exe");

    const ShortcutResult result = CreateShortcut((m_menuFolder / "Plotvane for Windows").string(),
                                                 LinkTo(program));

    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.file, (m_menuFolder / "Plotvane for Windows.desktop").string());
    EXPECT_EQ(test::ReadWholeFile(result.file), "[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Version=1.4\n"
                                                "Name=Plotvane for Windows\n"
                                                "Exec=" + program.string() + "\n"
                                                "Categories=Office;\n");
    // A menu launcher is not executable, while a desktop shortcut gets 0755; see the Desktop test
    // below.
    EXPECT_EQ(ModeOf(result.file), fs::perms(0644));
    CheckedLauncher(result);
}

TEST_F(ShortcutTest, ExecQuotesAndEscapesAnAwkwardInstallFolder)
{
    const fs::path program = MakeProgram("WPlotvane.exe");
    const fs::path uninstaller = MakeProgram("Uninstall.exe");
    const struct
    {
        const char *name;
        tPvcSShellLink link;
        std::vector<std::string> arguments;
    } cases[] = {
        {"Plotvane for Windows", LinkTo(program), {program.string()}},
        {"Uninstall", LinkTo(uninstaller, "/REMOVE"), {uninstaller.string(), "/REMOVE"}},
        {"Two words", LinkTo(uninstaller, " /REMOVE  100% $x "),
         {uninstaller.string(), "/REMOVE", "100%", "$x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> keys =
            CheckedLauncher(CreateShortcut((m_menuFolder / c.name).string(), c.link));
        EXPECT_EQ(keys["Name"], c.name);
        EXPECT_EQ(ExecArguments(keys["Exec"]), c.arguments) << keys["Exec"];
        EXPECT_EQ(keys.count("Path"), 0u) << "no working folder";
        EXPECT_EQ(keys.count("Comment"), 0u) << "no description";
        EXPECT_EQ(keys.count("Icon"), 0u) << "the target is no icon";
    }
}

// Documents and folders open with the desktop's opener, xdg-open, else "gio
// open" (as the program's own opener does), whichever is installed, with the
// path alone, however odd its characters.
TEST_F(ShortcutTest, DocumentsAndFoldersOpenWithTheDesktopsOpenerWithoutParameters)
{
    const fs::path guide = MakeFile(m_installFolder / "Plotvane_User_Guide.pdf", fs::perms(0644));
    const fs::path samples = m_installFolder / "Samples";
    fs::create_directories(samples);
    const fs::path tools = Root() / "tools";
    const fs::path mark = Root() / "opened";
    // The script writes its own path and then each argument, one per line, to mark. The file
    // therefore shows which opener ran and with what.
    const std::string noting = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + mark.string() + "\"\n";
    for (const fs::path &target : {guide, samples}) {
        SCOPED_TRACE(target.string());
        std::map<std::string, std::string> keys = CheckedLauncher(
            CreateShortcut((m_menuFolder / "Plotvane Users Guide").string(), LinkTo(target, "/REMOVE")));
        const std::vector<std::string> words = ExecArguments(keys["Exec"]);
        ASSERT_FALSE(words.empty());
        // Each Exec is run twice, once with xdg-open on PATH and once with gio alone, to show
        // which opener is preferred.
        for (const bool xdgOpenInstalled : {true, false}) {
            SCOPED_TRACE(xdgOpenInstalled ? "with xdg-open" : "with gio alone");
            // Clearing the tools folder removes the xdg-open left by the previous pass.
            fs::remove_all(tools);
            test::WriteFakeProgram(tools / "gio", noting);
            if (xdgOpenInstalled)
                test::WriteFakeProgram(tools / "xdg-open", noting);
            // PATH holds only the tools folder, so no opener installed on the machine can answer.
            Environment().Set("PATH", tools.c_str());
            // Removing the mark first means a record left by the previous pass cannot satisfy the
            // check.
            fs::remove(mark);
            const test::ProgramRun opened = test::RunProgram(words, Root() / "opener.log");
            EXPECT_EQ(opened.exitCode, 0) << opened.output;
            const std::string expected = xdgOpenInstalled
                                             ? (tools / "xdg-open").string() + "\n" + target.string() + "\n"
                                             : (tools / "gio").string() + "\nopen\n" + target.string() + "\n";
            EXPECT_EQ(test::ReadWholeFile(mark), expected);
        }
    }
}

TEST_F(ShortcutTest, DescriptionAndAnIconFileAreWrittenWhenGiven)
{
    const fs::path program = MakeProgram("WPlotvane.exe");
    const fs::path icon = MakeFile(m_installFolder / "Plotvane.png", fs::perms(0644));
    tPvcSShellLink link = LinkTo(program);
    // The leading blank and the backslash are there to test escaping.
    link.sComment = " Write stories \\ plots";
    link.sIcon = icon.string();

    std::map<std::string, std::string> keys =
        CheckedLauncher(CreateShortcut((m_menuFolder / " Plotvane").string(), link));

    // LauncherKeys returns values still escaped. A leading blank must be written as "\s" and a
    // backslash as "\\".
    EXPECT_EQ(keys["Name"], "\\sPlotvane") << "a leading blank would be dropped";
    EXPECT_EQ(keys["Comment"], "\\sWrite stories \\\\ plots");
    // The icon path keeps its leading character as it is, and only its backslashes are doubled.
    EXPECT_EQ(keys["Icon"], ReplaceAll(icon.string(), "\\", "\\\\"));
}

TEST_F(ShortcutTest, DesktopShortcutsAreExecutableAndAReplacedLauncherGetsItsMode)
{
    const fs::path program = MakeProgram("WPlotvane.exe");
    const std::string linkPath = (Root() / "home" / "Desktop" / "Plotvane for Windows").string();

    // A desktop shortcut must be executable, or desktops would not launch it.
    const ShortcutResult desktop = CreateShortcut(linkPath, LinkTo(program), ShortcutPlace::Desktop);
    CheckedLauncher(desktop);
    EXPECT_EQ(ModeOf(desktop.file), fs::perms(0755));

    const fs::path moved = MakeProgram("Moved.exe");
    // The same link path is written again for the menu, so the launcher is replaced in place. The
    // new file takes the menu's mode 0644 and points at the new target.
    const ShortcutResult menu = CreateShortcut(linkPath, LinkTo(moved), ShortcutPlace::Menu);
    std::map<std::string, std::string> keys = CheckedLauncher(menu);
    EXPECT_EQ(menu.file, desktop.file);
    EXPECT_EQ(ExecArguments(keys["Exec"]), std::vector<std::string>{moved.string()});
    EXPECT_EQ(ModeOf(menu.file), fs::perms(0644));
}

TEST_F(ShortcutTest, SuffixIsAddedOnceAndWrittenInSmallLetters)
{
    const fs::path program = MakeProgram("WPlotvane.exe");
    const fs::path suffixFolder = Root() / "menu" / "x.desktop.d";
    // The folder name contains ".desktop" to show that only the file name's ending is looked at.
    const struct
    {
        fs::path linkPath;
        fs::path expected;
    } cases[] = {
        {suffixFolder / "Plotvane.DESKTOP", suffixFolder / "Plotvane.desktop"},
        {suffixFolder / "Guide", suffixFolder / "Guide.desktop"},
    };
    for (const auto &c : cases) {
        const ShortcutResult result = CreateShortcut(c.linkPath.string(), LinkTo(program));
        EXPECT_EQ(result.file, c.expected.string());
        CheckedLauncher(result);
    }
    // Listing the folder proves that "Plotvane.DESKTOP" was not kept next to the lower-case file.
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(suffixFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Guide.desktop", "Plotvane.desktop"}));
    // The Name key leaves the suffix out.
    EXPECT_EQ(LauncherKeys(test::ReadWholeFile(suffixFolder / "Plotvane.desktop"))["Name"], "Plotvane");
}

TEST_F(ShortcutTest, AMissingTargetMakesNoFileUnlessItNamesAnAccessory)
{
    const fs::path link = m_menuFolder / "Plotvane for Windows";
    // A missing absolute target, a relative name and an empty target must all be refused before
    // anything is written.
    for (const std::string &target : {(m_installFolder / "WPlotvane.exe").string(),
                                     std::string("WPlotvane.exe"), std::string()}) {
        const ShortcutResult result = CreateShortcut(link.string(), LinkTo(target));
        EXPECT_EQ(result.status, ShortcutStatus::TargetMissing) << target;
        EXPECT_NE(result.error.find("does not exist"), std::string::npos) << result.error;
    }
    // Refusal happens before the menu folder would be made.
    EXPECT_FALSE(fs::exists(m_menuFolder)) << "not even the folder is made";

    // Once NOTEPAD.EXE exists in the system folder, a missing target whose name is an accessory's
    // resolves to it, even though its folder does not exist.
    const fs::path notepad = MakeFile(fs::path(GetSystemFolder()) / "NOTEPAD.EXE", fs::perms(0755));
    std::map<std::string, std::string> keys = CheckedLauncher(
        CreateShortcut(link.string(), LinkTo(m_installFolder / "Tools" / "Notepad.exe")));
    EXPECT_EQ(ExecArguments(keys["Exec"]), std::vector<std::string>{notepad.string()});
}

TEST_F(ShortcutTest, FailuresAreReportedAndLeaveNoLauncher)
{
    const fs::path program = MakeProgram("WPlotvane.exe");
    // The file really exists, so it is the line break in the name that causes the refusal.
    const fs::path broken = MakeProgram("WPlot\nvane.exe");
    const fs::path blocked = Root() / "menu" / "blocked";
    // A plain file at "menu/blocked" makes it impossible to create the launcher's folder.
    test::WriteWholeFile(blocked, "a file where the folder must be");
    tPvcSShellLink withNewlineParameter = LinkTo(program, "/REMOVE\n[Desktop Action x]");
    tPvcSShellLink notUtf8Comment = LinkTo(program);
    // The case label gives the reason: this byte leaves the comment text not valid UTF-8.
    notUtf8Comment.sComment = "caf\xE9";

    const struct
    {
        const char *what;
        fs::path linkPath;
        tPvcSShellLink link;
        int failingWrites;
        ShortcutStatus status;
    } cases[] = {
        {"a control character in the target", m_menuFolder / "A", LinkTo(broken), 0,
         ShortcutStatus::RefusedText},
        {"a line break in the parameters", m_menuFolder / "B", withNewlineParameter, 0,
         ShortcutStatus::RefusedText},
        {"a description that is not UTF-8", m_menuFolder / "C", notUtf8Comment, 0,
         ShortcutStatus::RefusedText},
        {"a control character in the name", m_menuFolder / "D\tE", LinkTo(program), 0,
         ShortcutStatus::RefusedText},
        {"no name", m_menuFolder / ".desktop", LinkTo(program), 0, ShortcutStatus::RefusedText},
        {"a relative place", "menu/Plotvane", LinkTo(program), 0, ShortcutStatus::RefusedText},
        {"a file standing where the folder must be", blocked / "Plotvane", LinkTo(program), 0,
         ShortcutStatus::FolderNotMade},
        {"a write that fails", m_menuFolder / "F", LinkTo(program), 1, ShortcutStatus::WriteFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes only the next given number of writes fail, 0 for every case but the last. The
        // failures are reset right after the call so that later cases and tests write normally.
        platform::FailNextWrites(c.failingWrites);
        const ShortcutResult result = CreateShortcut(c.linkPath.string(), c.link);
        platform::ResetWriteFailures();
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        // The error must stay on a single line.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        // Neither the launcher nor the file at the saving path that platform::SavingPathFor gives
        // for it may remain after a failure.
        EXPECT_FALSE(fs::exists(result.file));
        EXPECT_FALSE(fs::exists(platform::SavingPathFor(result.file)));
    }
}

} // namespace
} // namespace pv
