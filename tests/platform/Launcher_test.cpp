/*
 * Tests the launcher functions StartProgram, SpawnDetached, FindProgram, OpenWithDesktop and
 * SetDesktopFallback, using real /bin/sh children and fake programs placed on a private PATH. A
 * real child reports back through a FIFO, which the test reads against a deadline, and /proc shows
 * whether the child was reaped. Desktop-opening cases run while a RecordingLauncher is alive. Its
 * recorded calls must name exactly the expected program and arguments, and a refused target must
 * leave them empty. Each fixture test works inside the temporary root from TempPlatformRoot, and
 * UseFakePrograms replaces PATH so that only the named fakes can be found.
 */
#include "platform/Launcher.h"

#include "tests/support/FakePrograms.h"
#include "tests/support/RecordingLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pv::platform {

using test::RecordingLauncher;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Call = RecordingLauncher::Call;

// Everything a child writes into the FIFO until it closes it; a started child
// is waited for without sleeping, and a child that never writes fails the test
// after `limit` instead of hanging it.
std::string ReadFifoUntilClosed(const fs::path &fifo, std::chrono::milliseconds limit)
{
    // O_NONBLOCK lets the open return before any writer has opened the FIFO; a blocking read-only
    // open would wait for the child there with no deadline. Waiting is left to poll below.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "<fifo could not be opened>";
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The time left is worked out again on each pass, so several polls together stay within
        // `limit`. For example, with 10s given and data arriving after 3s, the next poll waits at
        // most about 7s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        // Both a poll timeout (0) and a poll error (-1) append the marker, so the caller's
        // comparison with the expected text fails with a visible reason.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            text += "<timed out>";
            break;
        }
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (waiting.revents & POLLHUP))
            break;  // the writer has closed its end
    }
    close(fd);
    return text;
}

// A zombie keeps its /proc entry until its parent reaps it.
bool ReapedWithin(int processId, std::chrono::milliseconds limit)
{
    // The entry lasts while the process runs or is a zombie, so its disappearance means the child
    // was reaped.
    const fs::path entry = "/proc/" + std::to_string(processId);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (fs::exists(entry)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Fixture giving each test a fresh temporary Root() and the Environment() it sets variables
// through.
class LauncherTest : public test::TempPlatformRoot
{
protected:
    fs::path MakeFifo(const std::string &name) const
    {
        const fs::path fifo = Root() / name;
        // The rights are for the owner only. A failure is only recorded because the helper must
        // still return a path.
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        return fifo;
    }

    // A PATH holding only the given stand-ins for desktop programs.
    fs::path UseFakePrograms(const std::vector<std::string> &names)
    {
        // The counter gives every call its own folder (bin1, bin2, ...), so fakes made by an
        // earlier call drop off PATH once a later call replaces it.
        const fs::path bin = Root() / ("bin" + std::to_string(++m_pathsMade));
        fs::create_directories(bin);
        for (const auto &name : names)
            test::WriteFakeProgram(bin / name);
        // PATH is replaced, not extended, so the system's own xdg-open or gio can never be picked
        // up.
        Environment().Set("PATH", bin.c_str());
        return bin;
    }

private:
    int m_pathsMade = 0;
};

TEST_F(LauncherTest, RealChildGetsEveryArgumentWholeAndIsReaped)
{
    const fs::path fifo = MakeFifo("out");
    const std::vector<std::string> given{
        (Root() / "folder with blanks \"and quotes\"" / "it's a file.txt").string(),
        "",
        "-x",
        "$HOME *;|&`id` \\",
        "naïve\tword",
    };
    // "sh" becomes $0 and the FIFO becomes $1. The script shifts the FIFO off, then writes the
    // argument count and each argument in brackets. The brackets show the empty argument and where
    // each argument ends. Blanks, quotes, `$`, `*` and backticks come back literally only if every
    // argument reached the child as a separate argv entry.
    std::vector<std::string> arguments{
        "-c", "out=$1; shift; { printf '%s\\n' \"$#\"; printf '[%s]' \"$@\"; } > \"$out\"", "sh",
        fifo.string()};
    arguments.insert(arguments.end(), given.begin(), given.end());

    const LaunchResult result = StartProgram("/bin/sh", arguments);
    ASSERT_TRUE(result) << result.error;

    // With the five given arguments, the expected text starts "5\n[" followed by the file path.
    std::string expected = std::to_string(given.size()) + "\n";
    for (const auto &argument : given)
        expected += "[" + argument + "]";
    EXPECT_EQ(ReadFifoUntilClosed(fifo, 10s), expected);
    // The test never waits for the child itself, so a vanished /proc entry means the launcher
    // reaped it.
    EXPECT_TRUE(ReapedWithin(result.processId, 10s)) << "the child was left a zombie";
}

TEST_F(LauncherTest, ChildInheritsNeitherOpenFilesNorIgnoredSignals)
{
    // Kept open without close-on-exec, as a lock file might be.
    const int heldOpen = open((Root() / "held").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(heldOpen, 0);
    // SIGPIPE is ignored only while the child is started and is restored right after. An ignored
    // disposition survives exec, so the child sees it unless the launcher resets it.
    const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);

    const fs::path fifo = MakeFifo("out");
    // $1 is the FIFO and $2 is the parent's descriptor number. The test builtin checks
    // /proc/self/fd in the shell itself, and SigIgn is the shell's ignored-signal mask in hex.
    const LaunchResult result = StartProgram(
        "/bin/sh",
        {"-c",
         "if [ -e /proc/self/fd/$2 ]; then f=open; else f=closed; fi;"
         " ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status);"
         " printf '%s %s' \"$f\" \"$ignored\" > \"$1\"",
         "sh", fifo.string(), std::to_string(heldOpen)});
    std::signal(SIGPIPE, previousPipeHandler);
    close(heldOpen);
    ASSERT_TRUE(result) << result.error;

    const std::string report = ReadFifoUntilClosed(fifo, 10s);
    ASSERT_EQ(report.substr(0, 7), "closed ") << report;
    // "closed " is 7 characters, and the rest of the report is the hex mask, in which signal n is
    // bit n-1.
    const unsigned long long ignored = std::stoull(report.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE still ignored: " << report;
}

TEST_F(LauncherTest, ProgramsThatCannotStartAreReportedNotStarted)
{
    const fs::path notExecutable = Root() / "notes.txt";
    test::WriteWholeFile(notExecutable, "just text\n");
    // An empty fake folder as the whole PATH ensures that "no-such-program" cannot be found
    // anywhere.
    UseFakePrograms({});

    const struct
    {
        std::string program;
        std::vector<std::string> arguments;
        std::string inError;
    } cases[] = {
        {"", {}, "no program"},
        {(Root() / "missing").string(), {}, "missing"},
        {notExecutable.string(), {}, "notes.txt"},
        {"no-such-program", {}, "was not found on PATH"},
        {"/bin/true", {std::string("cut\0off", 7)}, "NUL"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.program);
        // Each case needs only a substring of its error. The NUL case builds a 7-byte string so
        // that the NUL stays inside the argument.
        const LaunchResult result = SpawnDetached(each.program, each.arguments);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(each.inError), std::string::npos) << result.error;
    }
}

TEST_F(LauncherTest, ProgramSearchSkipsWhatCannotRunAndEmptyEntries)
{
    const fs::path first = Root() / "first";
    const fs::path second = Root() / "second";
    test::WriteWholeFile(first / "tool", "not a program");
    fs::create_directories(first / "folder-tool");
    test::WriteFakeProgram(second / "tool");
    test::WriteFakeProgram(second / "folder-tool");
    // PATH starts with an empty entry and has another in the middle. In `first`, "tool" is a plain
    // file that is not executable and "folder-tool" is a directory, so both lookups must go on to
    // `second`.
    Environment().Set("PATH", (":" + first.string() + "::" + second.string()).c_str());

    EXPECT_EQ(FindProgram("tool"), (second / "tool").string());
    EXPECT_EQ(FindProgram("folder-tool"), (second / "folder-tool").string());
    EXPECT_EQ(FindProgram("absent"), std::nullopt);
    // A name holding a slash comes back unchanged, without any search and without checking that it
    // exists.
    EXPECT_EQ(FindProgram("./relative/tool"), "./relative/tool");
}

TEST_F(LauncherTest, DesktopOpensOnlyWebAndMailAddressesAndDocuments)
{
    const fs::path bin = UseFakePrograms({"xdg-open", "gio"});
    const fs::path document = Root() / "my \"draft\" folder" / "act one.pdf";
    test::WriteWholeFile(document, "%PDF");
    const fs::path launcher = Root() / "run.desktop";
    // The Exec line shows what a launcher file could run if it were handed to the opener.
    test::WriteWholeFile(launcher, "[Desktop Entry]\nExec=rm -rf ~\n");
    const fs::path script = Root() / "script.sh";
    test::WriteFakeProgram(script);

    const struct
    {
        std::string target;
        std::string argument;  // what xdg-open gets; empty when refused
        std::string inRefusal;
    } cases[] = {
        {"https://example.org/find?q=two words", "https://example.org/find?q=two words", ""},
        {"HTTP://Example.org", "HTTP://Example.org", ""},
        {"mailto:writer@example.org?subject=Act one", "mailto:writer@example.org?subject=Act one", ""},
        {document.string(), document.string(), ""},
        {document.parent_path().string(), document.parent_path().string(), ""},
        {"", "", "nothing"},
        {"-x", "", "does not exist"},
        {"javascript:alert(1)", "", "\"javascript:\""},
        {"file:///etc/passwd", "", "\"file:\""},
        {"ftp://example.org/", "", "\"ftp:\""},
        {"http:", "", "no host"},
        {"https:///etc/passwd", "", "no host"},
        {"https://example.org/\nrm -rf ~", "", "control characters"},
        {(Root() / "missing.pdf").string(), "", "does not exist"},
        {script.string(), "", "is a program"},
        {launcher.string(), "", "desktop launcher"},
        {"/dev/null", "", "not a document"},
    };
    // Only http, https and mailto addresses with the needed parts pass, whatever the scheme's
    // case. Anything else is treated as a path that must exist and be a document, which is why
    // "-x" fails as "does not exist". An accepted target reaches xdg-open as its single argument,
    // unchanged, blanks included.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.target);
        RecordingLauncher recorder;
        const LaunchResult result = OpenWithDesktop(each.target);
        if (each.argument.empty()) {
            EXPECT_FALSE(result);
            EXPECT_NE(result.error.find(each.inRefusal), std::string::npos) << result.error;
            EXPECT_TRUE(recorder.calls.empty());
        } else {
            EXPECT_TRUE(result) << result.error;
            EXPECT_EQ(recorder.calls,
                      (std::vector<Call>{{(bin / "xdg-open").string(), {each.argument}}}));
        }
    }
}

// Set from the fallback below; the hook is a plain function pointer.
std::vector<std::string> &FallbackTargets()
{
    // A static list, because the hook is a plain function pointer and cannot carry a context.
    static std::vector<std::string> targets;
    return targets;
}

bool RecordingFallback(const std::string &target)
{
    FallbackTargets().push_back(target);
    // Reports success, so OpenWithDesktop counts the target as opened.
    return true;
}

TEST_F(LauncherTest, DesktopOpenerFallsBackFromXdgOpenToGioToTheInstalledFallback)
{
    const std::string address = "https://example.org/a b";
    {
        // With only gio on PATH, the target goes to "gio open" instead of xdg-open.
        const fs::path bin = UseFakePrograms({"gio"});
        RecordingLauncher recorder;
        EXPECT_TRUE(OpenWithDesktop(address));
        EXPECT_EQ(recorder.calls, (std::vector<Call>{{(bin / "gio").string(), {"open", address}}}));
    }

    // A fresh, empty folder drops gio from PATH, leaving no opener and no fallback.
    UseFakePrograms({});
    RecordingLauncher recorder;
    const LaunchResult without = OpenWithDesktop(address);
    EXPECT_FALSE(without);
    EXPECT_NE(without.error.find("no desktop opener"), std::string::npos) << without.error;

    FallbackTargets().clear();
    SetDesktopFallback(&RecordingFallback);
    EXPECT_TRUE(OpenWithDesktop(address));
    // The javascript address is refused before the fallback is reached, so the fallback sees only
    // the web address.
    EXPECT_FALSE(OpenWithDesktop("javascript:alert(1)"));
    // Cleared again so that later tests do not run through this test's hook.
    SetDesktopFallback(nullptr);
    EXPECT_EQ(FallbackTargets(), std::vector<std::string>{address});
    // The fallback ran without going through the launcher, so nothing was recorded.
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
} // namespace pv::platform
