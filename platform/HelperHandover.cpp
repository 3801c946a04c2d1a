#include "platform/HelperHandover.h"

#include "platform/SpawnSettings.h"
#include "platform/Quoted.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char **environ;

namespace pv::platform {
namespace {

std::string SystemMessage(int error)
{
    return std::generic_category().message(error);
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int Get() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Returns once every holder of the pipe's write end has let go of it.
void AwaitClosing(int readEnd)
{
    char buffer[64];
    for (;;) {
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EINTR))
            return;
    }
}

// Whether the process runs a program after its descriptors were closed. An
// exec closes them once the new program is in place, an ending only after the
// process has let go of its program: so the program link is there after a
// hand-over and gone on the way out. Without /proc this says no, and the
// caller waits for the end of whatever runs.
bool RunsAnotherProgram(pid_t process)
{
    char target[16];
    const std::string link = "/proc/" + std::to_string(process) + "/exe";
    return ::readlink(link.c_str(), target, sizeof target) >= 0;
}

// The process's wait status once it has ended; nothing when it cannot be
// waited for (errno tells why).
std::optional<int> AwaitEnd(pid_t process)
{
    int status = 0;
    while (::waitpid(process, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return status;
}

LaunchResult Started(pid_t helper)
{
    return {true, static_cast<int>(helper), {}};
}

LaunchResult JudgeEnd(const std::string &helper, pid_t process, int status)
{
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0)
            return Started(process);
        if (code == 126)
            return LaunchResult::Failure(kElevationRefused);
        return LaunchResult::Failure(Quoted(helper) + " ended with exit code " + std::to_string(code)
                       + " without starting it");
    }
    const int signal = WTERMSIG(status);
    const char *name = ::strsignal(signal);
    return LaunchResult::Failure(Quoted(helper) + " was ended by signal " + std::to_string(signal)
                   + (name ? " (" + std::string(name) + ")" : std::string()));
}

} // namespace

LaunchResult StartThroughHelper(const std::vector<std::string> &argv)
{
    if (argv.empty() || argv.front().empty())
        return LaunchResult::Failure("no elevation helper was named");
    const std::string &helper = argv.front();
    for (const auto &word : argv) {
        if (word.find('\0') != std::string::npos)
            return LaunchResult::Failure(Quoted(helper) + " was not started: an argument holds a NUL byte");
    }

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return LaunchResult::Failure(Quoted(helper) + " was not started: " + SystemMessage(errno));
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);

    std::vector<char *> words;
    words.reserve(argv.size() + 1);
    for (const auto &word : argv)
        words.push_back(const_cast<char *>(word.c_str()));
    words.push_back(nullptr);

    pid_t process = 0;
    int error = 0;
    {
        const SpawnSettings settings({.ownSession = false, .handedDescriptor = writeEnd.Get()});
        error = ::posix_spawn(&process, helper.c_str(), settings.Actions(), settings.Attributes(),
                              words.data(), environ);
    }
    writeEnd.Close();
    if (error != 0)
        return LaunchResult::Failure(Quoted(helper) + " could not be started: " + SystemMessage(error));

    AwaitClosing(readEnd.Get());
    if (RunsAnotherProgram(process))
        return Started(process);
    const std::optional<int> status = AwaitEnd(process);
    if (!status)
        return LaunchResult::Failure(Quoted(helper) + " could not be followed: " + SystemMessage(errno));
    return JudgeEnd(helper, process, *status);
}

} // namespace pv::platform
