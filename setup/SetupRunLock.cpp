#include "setup/SetupRunLock.h"

#include "platform/PlatformRoot.h"
#include "platform/Quoted.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv {

namespace fs = std::filesystem;

fs::path SetupRunLockPath()
{
    return platform::SystemLocation("/run/plotvane-setup.lock");
}

SetupRunLock::SetupRunLock()
{
    const fs::path path = SetupRunLockPath();
    const auto failed = [&](const std::string &why) {
        m_problem = std::string(kSetupLockFailed) + Quoted(path.string()) + " " + why + ".";
    };
    // /run is always there; a platform root may not have it yet.
    if (platform::PlatformRoot()) {
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failed("could not be opened (" + std::generic_category().message(errno) + ")");
        return;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        failed("is not a file of this user's own");
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            m_problem = std::string(kAnotherSetupRuns);
        else
            failed("could not be locked (" + std::generic_category().message(error) + ")");
        return;
    }
    // The holder before removed the file as it let go: this lock is on a
    // file nobody else looks at any more, and another Setup may hold the new one.
    struct stat named{};
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != info.st_ino || named.st_dev != info.st_dev) {
        ::close(fd);
        m_problem = std::string(kAnotherSetupRuns);
        return;
    }
    m_fd = fd;
    m_path = path;
}

SetupRunLock::~SetupRunLock()
{
    // The file goes while it is still locked, so nothing is left of a run;
    // a Setup that opened it meanwhile finds its name gone (see above).
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
}

} // namespace pv
