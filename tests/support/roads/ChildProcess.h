#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// Starting and ending the processes a road test needs (the X server, the
// session bus, the programs under test), without a shell.
namespace pv::test {

struct ChildRequest
{
    std::vector<std::string> arguments;  // the program first, found on PATH when it has no '/'
    // Added to (or replacing in) this process's environment.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // A descriptor the child keeps at the same number (all others it gets
    // are those without close-on-exec, as usual).
    int inheritedDescriptor = -1;
    // Where the child's standard output and error go; empty: /dev/null.
    std::string outputFile = {};
};

// A started process: the leader of a process group of its own, killed with
// its group should this process end first.
class ChildProcess
{
public:
    ChildProcess() = default;
    // Starts the process; Started() tells whether it ran, Problem() why not.
    explicit ChildProcess(const ChildRequest &request);
    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // Kills the process group when it has not ended.
    ~ChildProcess();

    bool Started() const { return m_pid > 0; }
    const std::string &Problem() const { return m_problem; }
    pid_t Pid() const { return m_pid; }

    // Waits up to `limit` for the process to end; its exit as waitpid gives
    // it, or none while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    bool Running();
    void Signal(int signalNumber);
    // SIGKILL to the whole group, then reaps the leader.
    void KillGroup();

private:
    pid_t m_pid = -1;
    std::optional<int> m_exit;
    std::string m_problem;
};

// A readable account of a wait status: "exit 0", "signal 9".
std::string DescribeExit(int status);

// Waits up to `limit` for a process that is not a child of ours to end.
bool ProcessEnds(pid_t pid, std::chrono::milliseconds limit);

// Every process whose environment holds `name=value` (the programs a test
// started and whatever they started in turn, a restarted copy included).
std::vector<pid_t> ProcessesWithEnvironment(const std::string &name, const std::string &value);

} // namespace pv::test
