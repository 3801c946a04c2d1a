#pragma once

#include "tests/support/roads/ChildProcess.h"
#include "tests/support/roads/UiElement.h"
#include "tests/support/roads/UserInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A road test starts the built programs as a person starts them, under a
// fresh platform root of its own on the test desktop, drives them by role and
// accessible name with real input, and checks what shows and what lands on
// disk. Every process it started (and whatever those started, found by the
// platform root in their environment) is ended when the test ends, and a
// program that should have ended and did not fails the test.
namespace pv::test {

using namespace std::chrono_literals;

// Generous: the sanitizer build starts the program several times slower.
constexpr std::chrono::milliseconds kShowLimit = 60s;
constexpr std::chrono::milliseconds kReactLimit = 20s;
constexpr std::chrono::milliseconds kEndLimit = 20s;

// One started program, seen from outside.
class RunningProgram
{
public:
    RunningProgram(ChildProcess process, std::filesystem::path log);

    pid_t Pid() const { return m_process.Pid(); }
    // The program's accessibility root, once it has published one.
    UiElement Application();
    // The first element of the query in the program's windows (or within
    // `within`), once it shows; empty, and a test failure that says what
    // showed instead, after the limit.
    UiElement WaitFor(const UiQuery &query, std::chrono::milliseconds limit = kReactLimit);
    UiElement WaitFor(const UiElement &within, const UiQuery &query, std::chrono::milliseconds limit = kReactLimit);
    // A window of the program (a frame, dialog or alert) once it shows.
    UiElement WaitForWindow(const UiQuery &query, std::chrono::milliseconds limit = kReactLimit);
    // True once no window of the query shows any more.
    bool WaitUntilWindowGone(const UiQuery &query, std::chrono::milliseconds limit = kReactLimit);
    // The program's windows on screen.
    std::vector<UiElement> ShownWindows();

    // The process ended within the limit, by itself, with exit code 0; one
    // that did not is killed.
    ::testing::AssertionResult EndsCleanly(std::chrono::milliseconds limit = kEndLimit);
    bool Running() { return m_process.Running(); }
    void Signal(int signalNumber) { m_process.Signal(signalNumber); }
    // What the program wrote to its standard output and error.
    std::string Output() const;

private:
    ChildProcess m_process;
    std::filesystem::path m_log;
    UiElement m_application;
};

class RoadTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a program with the test's platform root, and `environment` over
    // this process's (e.g. DISPLAY for another display).
    RunningProgram &Start(const std::filesystem::path &program, const std::vector<std::string> &arguments = {},
                          const std::vector<std::pair<std::string, std::string>> &environment = {});
    // The same with another platform root of the test's.
    RunningProgram &StartIn(const std::filesystem::path &root, const std::filesystem::path &program,
                            const std::vector<std::string> &arguments = {},
                            const std::vector<std::pair<std::string, std::string>> &environment = {});

    const std::filesystem::path &Root() const { return m_root; }
    // A platform root of its own beside the test's, as a second login on the
    // machine has (its settings, home and runtime folder); ended and removed
    // with the test's.
    std::filesystem::path AnotherRoot();
    UserInput &Input() { return *m_input; }

    // Clicks the named element once it shows; fails the test when it does not.
    void ClickOn(RunningProgram &program, const UiQuery &query);
    void ClickOn(RunningProgram &program, const UiElement &within, const UiQuery &query);

private:
    std::filesystem::path m_root;
    std::vector<std::filesystem::path> m_otherRoots;
    std::unique_ptr<UserInput> m_input;
    std::list<RunningProgram> m_programs;
};

} // namespace pv::test
