/*
 * Starts test processes with fork and execvpe, without a shell. Each child leads a process group
 * of its own, receives SIGKILL if this process dies, reads standard input from /dev/null and
 * writes its output to a chosen file. An exec failure comes back to the parent through a
 * close-on-exec pipe, so the constructor knows whether the program really started. WaitForExit
 * polls waitpid and keeps the status; KillGroup and the destructor kill the whole group and reap
 * the leader. Separate helpers inspect /proc for processes that are not children of ours.
 */
#include "tests/support/roads/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The current environment, copied by EnvironmentWith as the base for the child's.
extern char **environ;

namespace pv::test {
namespace {

using namespace std::chrono_literals;

// Copies each NAME=value entry except those whose name a change replaces, then appends the
// changes: with HOME=/h and PATH=/p and the change PATH=/q, the result is HOME=/h, PATH=/q.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto &change : changes)
            replaced = replaced || change.first == name;
        if (!replaced)
            entries.push_back(text);
    }
    for (const auto &change : changes)
        entries.push_back(change.first + "=" + change.second);
    return entries;
}

// Points into the strings' own buffers and ends with nullptr, as execvpe expects, so `texts` must
// stay alive and unchanged until the exec.
std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const ChildRequest &request)
{
    if (request.arguments.empty()) {
        m_problem = "nothing to start";
        return;
    }
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls may run.
    std::vector<std::string> arguments = request.arguments;
    std::vector<std::string> environment = EnvironmentWith(request.environment);
    std::vector<char *> argv = Pointers(arguments);
    std::vector<char *> envp = Pointers(environment);
    const std::string output = request.outputFile.empty() ? std::string("/dev/null") : request.outputFile;
    // O_APPEND lets several children share one output file without overwriting each other;
    // O_CLOEXEC keeps these descriptors from leaking, since dup2 gives the standard descriptors
    // copies without the flag.
    const int outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The write end closes by itself on a successful exec, so the parent's read returns 0; on
    // failure the child writes errno into it instead.
    int errorPipe[2];
    if (outputFd < 0 || nullFd < 0 || pipe2(errorPipe, O_CLOEXEC) != 0) {
        m_problem = std::string("cannot prepare the child: ") + std::strerror(errno);
        if (outputFd >= 0)
            close(outputFd);
        if (nullFd >= 0)
            close(nullFd);
        return;
    }
    // Taken before fork: the death signal set below covers only later parent deaths, so the child
    // checks whether its parent already changed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(nullFd, STDIN_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        // Clearing FD_CLOEXEC lets this one descriptor survive the exec at its own number.
        if (request.inheritedDescriptor >= 0)
            fcntl(request.inheritedDescriptor, F_SETFD, 0);
        execvpe(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(errorPipe[1], &error, sizeof error);
        // _exit skips atexit handlers and stdio buffers copied from the parent, which must not run
        // twice.
        _exit(127);
    }
    close(outputFd);
    close(nullFd);
    close(errorPipe[1]);
    if (pid < 0) {
        m_problem = std::string("fork failed: ") + std::strerror(errno);
        close(errorPipe[0]);
        return;
    }
    setpgid(pid, pid);  // also from here, so the group stands whichever runs first
    int execError = 0;
    // Blocks until the exec succeeds (0 bytes, the pipe closes) or fails (the errno arrives); a
    // child that quits early without writing also reads as 0 bytes.
    const ssize_t got = read(errorPipe[0], &execError, sizeof execError);
    close(errorPipe[0]);
    m_pid = pid;
    // After a failed exec the child is reaped so no zombie remains, and m_pid goes back to -1 so
    // Started() is false and the destructor kills nothing.
    if (got == sizeof execError) {
        m_problem = request.arguments.front() + ": " + std::strerror(execError);
        WaitForExit(5s);
        m_pid = -1;
    }
}

// The moved-from object is left with -1, so its destructor does not kill the process it handed
// over.
ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_exit(std::move(other.m_exit)), m_problem(std::move(other.m_problem))
{
}

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept
{
    if (this != &other) {
        // The group this object held so far is killed before it takes over the other one.
        KillGroup();
        m_pid = std::exchange(other.m_pid, -1);
        m_exit = std::move(other.m_exit);
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    KillGroup();
}

// A stored exit is returned again, since the pid can be waited on only once. Otherwise it polls
// with WNOHANG every 10 ms until the deadline; a 0 ms limit makes exactly one check, and EINTR
// simply retries.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit)
{
    if (m_exit || m_pid <= 0)
        return m_exit;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t got = waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid) {
            m_exit = status;
            return m_exit;
        }
        if (got < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

bool ChildProcess::Running()
{
    // True only for a started child whose exit has not been collected.
    return m_pid > 0 && !WaitForExit(0ms);
}

void ChildProcess::Signal(int signalNumber)
{
    // Only the leader gets the signal, and only while it is unreaped, so a pid that has been
    // reaped is never signalled.
    if (Running())
        kill(m_pid, signalNumber);
}

void ChildProcess::KillGroup()
{
    if (m_pid <= 0)
        return;
    // The group may outlive its leader (a splash picture the program started).
    kill(-m_pid, SIGKILL);
    // Reaps the leader unless its exit is already known, so no zombie stays behind.
    if (!m_exit)
        WaitForExit(5s);
}

// For a child that called exit(3) this gives "exit 3"; a status neither exited nor signalled is
// shown as a raw number.
std::string DescribeExit(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Reads /proc/<pid>/stat, where the state letter stands two characters after the last ')'; rfind
// is used because the command name may itself contain ')'. For "123 (app) Z ..." the letter is Z.
// A missing file counts as ended.
bool ProcessEnds(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // A zombie has ended too: its parent just has not reaped it yet.
        std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(status, line);
        const std::size_t close = line.rfind(')');
        if (!status || (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z'))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// Scans the numeric entries of /proc, skipping this process, and reads each environ file as
// NUL-separated entries; a file that cannot be read yields nothing and matches nothing.
std::vector<pid_t> ProcessesWithEnvironment(const std::string &name, const std::string &value)
{
    const std::string wanted = name + "=" + value;
    std::vector<pid_t> found;
    DIR *processes = opendir("/proc");
    if (processes == nullptr)
        return found;
    while (const dirent *entry = readdir(processes)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == getpid())
            continue;
        std::ifstream file("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(file)), {});
        std::size_t start = 0;
        while (start < environment.size()) {
            const std::size_t stop = environment.find('\0', start);
            // Compares the whole entry, so "X=12" does not match when "X=1" is wanted.
            if (environment.compare(start, (stop == std::string::npos ? environment.size() : stop) - start, wanted) == 0) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
            if (stop == std::string::npos)
                break;
            start = stop + 1;
        }
    }
    closedir(processes);
    return found;
}

} // namespace pv::test
