/*
 * Gives each road test a temporary platform root, starts the built programs in it with their
 * output logged to a file, and finds their windows and controls through the accessibility tree
 * before clicking them with real input. SetUp needs the shared test desktop and the accessibility
 * bus before it makes the root. Start and StartIn keep every RunningProgram in a std::list, so
 * references handed out stay valid while more programs start. TearDown saves the screen of a
 * failed test, drops the programs, kills any process whose environment names one of the test's
 * roots, and removes those roots.
 */
#include "tests/support/roads/RoadTest.h"

#include "tests/support/roads/TestDesktop.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/wait.h>

namespace pv::test {
namespace {

namespace fs = std::filesystem;
// Set in every started program's environment; TearDown finds leftover processes by this variable
// and the root's path.
constexpr char kPlatformRootVariable[] = "PLOTVANE_PLATFORM_ROOT";

std::string Describe(const UiQuery &query)
{
    // Gives the role alone when the query asks for no name, else the role and the quoted name,
    // e.g. push button "Save".
    return query.role + (query.name ? " \"" + *query.name + "\"" : std::string());
}

// In the sanitizer build a program still stops at the first memory fault,
// but LeakSanitizer's check at its exit stays off: its thread-stopping
// tracer crashes now and then (signal 11) in a program that ends with the
// accessibility bridge's and D-Bus's threads still running, which fails a
// road that went right. The tests that run the code in process check for
// leaks.
std::string SanitizerOptionsForPrograms()
{
    const char *given = std::getenv("ASAN_OPTIONS");
    // Keeps the caller's options ahead of the added one: "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0", while an unset or empty variable gives just
    // "detect_leaks=0".
    return (given && *given ? std::string(given) + ":" : std::string()) + "detect_leaks=0";
}

} // namespace

RunningProgram::RunningProgram(ChildProcess process, fs::path log)
    : m_process(std::move(process)), m_log(std::move(log))
{
}

UiElement RunningProgram::Application()
{
    // Only a found root is kept; while it is still empty, each call waits up to kShowLimit again.
    if (!m_application)
        m_application = WaitForApplication(Pid(), kShowLimit);
    return m_application;
}

UiElement RunningProgram::WaitFor(const UiQuery &query, std::chrono::milliseconds limit)
{
    const UiElement root = Application();
    // Without a root there is nothing to search, so the test fails with the program's output,
    // which often says why nothing showed.
    if (!root) {
        ADD_FAILURE() << "the program (pid " << Pid() << ") published no accessibility tree; its output:\n"
                      << Output();
        return {};
    }
    return WaitFor(root, query, limit);
}

UiElement RunningProgram::WaitFor(const UiElement &within, const UiQuery &query, std::chrono::milliseconds limit)
{
    // The search is repeated through pv::test::WaitFor until it gives an element or the limit
    // passes; on failure the message dumps the tree under `within` as it stands then.
    UiElement found = pv::test::WaitFor([&] { return within.Find(query); }, limit);
    if (!found)
        ADD_FAILURE() << "nothing like " << Describe(query) << " showed; there was:\n"
                      << within.Describe() << "the program's output:\n"
                      << Output();
    return found;
}

UiElement RunningProgram::WaitForWindow(const UiQuery &query, std::chrono::milliseconds limit)
{
    // Only direct children of the application that are showing count as windows; the name is
    // compared only when the query gives one.
    const auto window = [&] {
        for (UiElement &shown : ShownWindows())
            if (shown.Role() == query.role && (!query.name || shown.Name() == *query.name))
                return shown;
        return UiElement();
    };
    UiElement found = pv::test::WaitFor(window, limit);
    if (!found) {
        // The windows are listed afresh for the message, so these are the ones on screen now, not
        // at the last look.
        std::string shown;
        for (const UiElement &each : ShownWindows())
            shown += each.Role() + " \"" + each.Name() + "\"\n";
        ADD_FAILURE() << "no window like " << Describe(query) << " showed; the windows were:\n" << shown;
    }
    return found;
}

bool RunningProgram::WaitUntilWindowGone(const UiQuery &query, std::chrono::milliseconds limit)
{
    // Adds no test failure of its own; the caller checks the result.
    return pv::test::WaitFor(
        [&] {
            for (const UiElement &shown : ShownWindows())
                if (shown.Role() == query.role && (!query.name || shown.Name() == *query.name))
                    return false;
            return true;
        },
        limit);
}

std::vector<UiElement> RunningProgram::ShownWindows()
{
    std::vector<UiElement> shown;
    // Each call goes through Application(), which may first wait for the tree to appear.
    for (const UiElement &window : Application().Children())
        if (window.Showing())
            shown.push_back(window);
    return shown;
}

::testing::AssertionResult RunningProgram::EndsCleanly(std::chrono::milliseconds limit)
{
    const std::optional<int> status = m_process.WaitForExit(limit);
    // No status within the limit means the process still runs.
    if (!status) {
        // Ended here, so that it holds nothing a later start of the test needs.
        m_process.KillGroup();
        return ::testing::AssertionFailure() << "the program (pid " << Pid() << ") still runs after "
                                             << limit.count() << " ms; its output:\n"
                                             << Output();
    }
    // A program ended by a signal fails here, as does one that exited with a nonzero code.
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return ::testing::AssertionFailure() << "the program ended with " << DescribeExit(*status)
                                             << "; its output:\n"
                                             << Output();
    return ::testing::AssertionSuccess();
}

std::string RunningProgram::Output() const
{
    // A log that does not exist yet gives an empty string, since the unopened stream yields no
    // characters.
    std::ifstream file(m_log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void RoadTest::SetUp()
{
    // The desktop comes first: it sets DISPLAY and the session bus address that the accessibility
    // bus and the input connection rely on.
    const TestDesktop &desktop = TestDesktop::Get();
    ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
    ASSERT_TRUE(ConnectToAccessibilityBus()) << "the accessibility bus cannot be reached";
    m_root = AnotherRoot();
    ASSERT_FALSE(m_root.empty());
    // AnotherRoot recorded the test's own root too; emptying the list leaves it for extra roots
    // only, and TearDown adds the main root back.
    m_otherRoots.clear();
    m_input = std::make_unique<UserInput>();
    ASSERT_TRUE(m_input->Ready()) << "no connection to the test desktop's X server";
}

void RoadTest::TearDown()
{
    // What the screen showed when the test failed, for a person to look at.
    if (HasFailure() && m_input) {
        // Runs only after a failure and only once SetUp made the input connection. The screen is
        // saved before the programs are dropped, while their windows still show. A test
        // Opens.ShowsPlot gives road-failures/Opens.ShowsPlot.ppm under the working folder.
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::create_directories("road-failures");
        const std::string picture =
            "road-failures/" + std::string(test->test_suite_name()) + "." + test->name() + ".ppm";
        if (m_input->SaveScreen(picture))
            std::cerr << "the screen at the failure: " << fs::absolute(picture).string() << '\n';
    }
    // The programs are dropped first; the pass below then catches what they left running under any
    // of the test's roots.
    m_programs.clear();
    m_otherRoots.push_back(m_root);
    for (const fs::path &root : m_otherRoots) {
        // A copy a program started itself (a restart) is not a child of ours.
        for (const pid_t left : ProcessesWithEnvironment(kPlatformRootVariable, root.string()))
            kill(left, SIGKILL);
    }
    // The input connection is closed before the roots are removed.
    m_input.reset();
    for (const fs::path &root : m_otherRoots) {
        // Removal errors are ignored, so a root that cannot be fully removed does not fail the
        // test; an empty entry, which SetUp pushes when it made no root, is skipped.
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    m_otherRoots.clear();
}

fs::path RoadTest::AnotherRoot()
{
    // mkdtemp replaces the trailing XXXXXX in place with six characters of its own, giving a new
    // folder in the system's temporary folder.
    std::string pattern = (fs::temp_directory_path() / "plotvane-road-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no folder for a platform root";
        return {};
    }
    // Recorded so that TearDown kills its processes and removes it.
    m_otherRoots.emplace_back(pattern);
    return pattern;
}

RunningProgram &RoadTest::Start(const fs::path &program, const std::vector<std::string> &arguments,
                                const std::vector<std::pair<std::string, std::string>> &environment)
{
    return StartIn(m_root, program, arguments, environment);
}

RunningProgram &RoadTest::StartIn(const fs::path &root, const fs::path &program,
                                  const std::vector<std::string> &arguments,
                                  const std::vector<std::pair<std::string, std::string>> &environment)
{
    std::vector<std::string> command{program.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Numbered by the programs started in the whole test across all roots: the first is
    // output-0.txt, the third output-2.txt, so two programs in one root never share a log.
    const fs::path log = root / ("output-" + std::to_string(m_programs.size()) + ".txt");
    // Qt's own runtime files stay inside the root as well.
    const fs::path runtime = root / "xdg-runtime";
    fs::create_directories(runtime);
    // Owner-only access, as the XDG base directory rules require of a runtime folder.
    fs::permissions(runtime, fs::perms::owner_all);
    // The root, the runtime folder and the sanitizer options come first, and the caller's pairs
    // are appended after them.
    std::vector<std::pair<std::string, std::string>> variables{{kPlatformRootVariable, root.string()},
                                                               {"XDG_RUNTIME_DIR", runtime.string()},
                                                               {"ASAN_OPTIONS", SanitizerOptionsForPrograms()}};
    variables.insert(variables.end(), environment.begin(), environment.end());
    // The -1 stands where StartServer passes its pipe's write end; here no descriptor is handed
    // on, and the program's output goes to the log.
    ChildProcess process(ChildRequest{command, variables, -1, log.string()});
    // Non-fatal: a program that did not start is still recorded, so the caller gets a reference
    // and later waits fail with the log's contents.
    EXPECT_TRUE(process.Started()) << process.Problem();
    // std::list keeps earlier elements where they are, so references returned before stay valid.
    return m_programs.emplace_back(std::move(process), log);
}

void RoadTest::ClickOn(RunningProgram &program, const UiQuery &query)
{
    // Searches from the application's root, waiting for it to be published if needed.
    ClickOn(program, program.Application(), query);
}

void RoadTest::ClickOn(RunningProgram &program, const UiElement &within, const UiQuery &query)
{
    const UiElement target = program.WaitFor(within, query);
    ASSERT_TRUE(target);
    // An ASSERT here returns from this function only; a failed click means the element reported no
    // place on screen.
    ASSERT_TRUE(Input().Click(target)) << Describe(query) << " has no place on screen";
}


} // namespace pv::test
