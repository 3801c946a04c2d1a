#include "tests/support/roads/TestDesktop.h"

#include "tests/support/roads/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kServerStartLimit = 20s;

// Reads one line that a server writes to `fd` once it is ready.
std::string ReadReadyLine(int fd, std::chrono::milliseconds limit)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line.substr(0, line.find('\n'));
}

// Starts a server that names where it listens on a descriptor once it is
// ready, and gives back that line (empty when it did not come).
std::string StartServer(std::vector<std::string> arguments, const std::string &descriptorArgument,
                        ChildProcess &server)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return {};
    for (std::string &argument : arguments)
        if (argument == descriptorArgument)
            argument.replace(argument.find("FD"), 2, std::to_string(ready[1]));
    server = ChildProcess(ChildRequest{arguments, {}, ready[1]});
    close(ready[1]);
    std::string line = server.Started() ? ReadReadyLine(ready[0], kServerStartLimit) : std::string();
    close(ready[0]);
    return line;
}

ChildProcess &XServer()
{
    static ChildProcess server;
    return server;
}

ChildProcess &SessionBus()
{
    static ChildProcess bus;
    return bus;
}

ChildProcess &AnotherXServer()
{
    static ChildProcess server;
    return server;
}

// An X server on the first free display, as the test desktop's; its number.
std::string StartXvfb(ChildProcess &server)
{
    return StartServer({"Xvfb", "-displayfd", "FD", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                       "FD", server);
}

} // namespace

TestDesktop &TestDesktop::Get()
{
    static TestDesktop desktop;
    return desktop;
}

TestDesktop::TestDesktop()
{
    m_ready = StartXServer() && StartSessionBus();
    // The programs publish their accessibility tree whatever the desktop's own
    // setting, and show on this X server, not offscreen.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("SESSION_MANAGER");
}

TestDesktop::~TestDesktop()
{
    SessionBus().KillGroup();
    AnotherXServer().KillGroup();
    XServer().KillGroup();
}

const std::string &TestDesktop::AnotherDisplay()
{
    if (m_anotherDisplay.empty() && m_ready) {
        const std::string number = StartXvfb(AnotherXServer());
        if (!number.empty())
            m_anotherDisplay = ":" + number;
    }
    return m_anotherDisplay;
}

bool TestDesktop::StartXServer()
{
    const std::string number = StartXvfb(XServer());
    if (number.empty()) {
        m_problem = "the X server (Xvfb) did not start: " + XServer().Problem();
        return false;
    }
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool TestDesktop::StartSessionBus()
{
    const std::string address = StartServer({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                             "--print-address=FD"},
                                            "--print-address=FD", SessionBus());
    if (address.empty()) {
        m_problem = "the session bus (dbus-daemon) did not start: " + SessionBus().Problem();
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

} // namespace pv::test
