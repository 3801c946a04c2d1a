/*
 * Starts, once per test program, a private Xvfb display, an openbox window manager when the
 * environment asks for one, and a D-Bus session daemon, and points this process's environment at
 * them so every program a test starts inherits them. Servers report readiness by writing a line to
 * a pipe whose write end they were given, which StartServer reads with a deadline. Each child is
 * held in a function-local static ChildProcess; the TestDesktop destructor kills their process
 * groups and removes the window manager's settings folder. The constructor starts the X server,
 * window manager and bus in that order and stops at the first failure, keeping its reason in
 * m_problem.
 */
#include "tests/support/roads/TestDesktop.h"

#include "tests/support/roads/ChildProcess.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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
    // A server may write its line in pieces, so the pieces gather in `line` until a newline
    // arrives.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is recomputed each pass, so the polls together never run past the limit.
        if (left.count() <= 0)
            return {};
        pollfd ready{fd, POLLIN, 0};
        // A poll that times out or is interrupted goes back to the deadline check instead of
        // reading.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Zero means every write end has closed, as when the server exited before writing; either
        // way there is no line.
        if (got <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(got));
    }
    // Only the first line counts: "1\n" from Xvfb gives "1".
    return line.substr(0, line.find('\n'));
}

// Starts a server that names where it listens on a descriptor once it is
// ready, and gives back that line (empty when it did not come).
std::string StartServer(std::vector<std::string> arguments, const std::string &descriptorArgument,
                        ChildProcess &server)
{
    int ready[2];
    // O_CLOEXEC keeps both ends out of programs started later; the server gets the write end
    // through the ChildRequest field below.
    if (pipe2(ready, O_CLOEXEC) != 0)
        return {};
    // Only an argument equal to descriptorArgument has its "FD" replaced by the pipe's number:
    // "--print-address=FD" becomes "--print-address=7" when the write end is descriptor 7.
    for (std::string &argument : arguments)
        if (argument == descriptorArgument)
            argument.replace(argument.find("FD"), 2, std::to_string(ready[1]));
    server = ChildProcess(ChildRequest{arguments, {}, ready[1]});
    // The parent's copy of the write end is closed, so when the server dies the read sees
    // end-of-file at once instead of waiting out the whole limit.
    close(ready[1]);
    std::string line = server.Started() ? ReadReadyLine(ready[0], kServerStartLimit) : std::string();
    close(ready[0]);
    return line;
}

ChildProcess &XServer()
{
    // Built on first use and alive until the program ends; TestDesktop and StartServer fill it by
    // assignment.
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

// An X server on the first free display with a screen of `width` x `height`; its number.
std::string StartXvfb(ChildProcess &server, int width, int height)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd makes Xvfb choose the first free display and write its number to the descriptor;
    // 1280 by 1024 gives the screen "1280x1024x24". -noreset keeps the server from resetting when
    // its last client leaves between tests.
    return StartServer({"Xvfb", "-displayfd", "FD", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "FD",
                       server);
}

ChildProcess &WindowManager()
{
    static ChildProcess manager;
    return manager;
}

// Openbox's own theme and title bar, with the title font the tests measure;
// no key bindings, so every key a test types reaches the program, and the
// mouse bindings a person uses on a frame: a click focuses and raises, the
// title bar moves the window, its buttons do what they show.
std::string OpenboxSettings()
{
    const TitleFont &font = TestDesktop::kTitleFont;
    std::string titleFonts;
    // The same font for focused and unfocused titles, so a title's drawn width does not depend on
    // focus.
    for (const char *place : {"ActiveWindow", "InactiveWindow"})
        titleFonts += std::string("<font place=\"") + place + "\"><name>" + font.family + "</name><size>"
                      + std::to_string(font.points) + "</size><weight>Bold</weight><slant>Normal</slant></font>\n";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
<placement><policy>Smart</policy></placement>
<theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout>
)" + titleFonts + R"(</theme>
<desktops><number>1</number></desktops>
<mouse>
<context name="Client Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
<mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
</context>
<context name="Titlebar"><mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
<context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
<context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
<context name="Maximize"><mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind></context>
</mouse>
</openbox_config>
)";
}

// Whether the window manager has taken over the screen: it names itself on the
// root window (_NET_SUPPORTING_WM_CHECK) once it manages windows.
bool ManagerAnswers(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Asks for at most one item of the property on the root window; a property not yet set gives a
    // count of 0.
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    // The reply's data is freed whatever it held.
    if (data)
        XFree(data);
    return count == 1;
}

bool WaitForManager(ChildProcess &manager, std::chrono::milliseconds limit)
{
    // Opens the display named by DISPLAY, which StartXServer has set by now.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Property changes on the root window arrive as events, so the manager setting its check
    // property wakes the poll below.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ready = false;
    // Stops early when the manager process exits; otherwise checks again after each wake or every
    // 100 ms, whichever comes first, until the limit.
    while (!(ready = ManagerAnswers(display)) && manager.Running()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd events{ConnectionNumber(display), POLLIN, 0};
        poll(&events, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        // Events are drained only to clear the connection; the property itself is read again on
        // each pass.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XCloseDisplay(display);
    return ready;
}

} // namespace

DesktopKind DesktopKind::FromEnvironment()
{
    DesktopKind kind;
    // "800x600" gives 800 and 600; a value that does not parse as two positive numbers leaves
    // 1280x1024.
    if (const char *screen = std::getenv("PLOTVANE_ROAD_SCREEN"); screen && *screen) {
        int width = 0;
        int height = 0;
        if (std::sscanf(screen, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            kind.width = width;
            kind.height = height;
        }
    }
    const char *manager = std::getenv("PLOTVANE_ROAD_WINDOW_MANAGER");
    // Only the exact value "openbox" asks for a window manager; any other value leaves none.
    kind.windowManager = manager && std::string(manager) == "openbox";
    return kind;
}

std::string TitleFont::XftPattern() const
{
    // kTitleFont gives "DejaVu Sans:bold:size=8".
    return std::string(family) + ":bold:size=" + std::to_string(points);
}

TestDesktop &TestDesktop::Get()
{
    static TestDesktop desktop;
    return desktop;
}

TestDesktop::TestDesktop() : m_kind(DesktopKind::FromEnvironment())
{
    // The && chain stops at the first server that fails, so later ones never start and m_problem
    // names the first failure; the window manager needs the DISPLAY that StartXServer sets.
    m_ready = StartXServer() && StartWindowManager() && StartSessionBus();
    // The programs publish their accessibility tree whatever the desktop's own
    // setting, and show on this X server, not offscreen.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("SESSION_MANAGER");
}

TestDesktop::~TestDesktop()
{
    // The X server goes last, after the window manager that is its client.
    SessionBus().KillGroup();
    AnotherXServer().KillGroup();
    WindowManager().KillGroup();
    XServer().KillGroup();
    std::error_code ignored;
    if (!m_managerFolder.empty())
        std::filesystem::remove_all(m_managerFolder, ignored);
}

const std::string &TestDesktop::AnotherDisplay()
{
    // Starts only when the main desktop is ready; a failed start leaves the display empty, so a
    // later call tries again.
    if (m_anotherDisplay.empty() && m_ready) {
        // The second screen gets the same size as the first.
        const std::string number = StartXvfb(AnotherXServer(), m_kind.width, m_kind.height);
        if (!number.empty())
            m_anotherDisplay = ":" + number;
    }
    return m_anotherDisplay;
}

bool TestDesktop::StartXServer()
{
    const std::string number = StartXvfb(XServer(), m_kind.width, m_kind.height);
    if (number.empty()) {
        m_problem = "the X server (Xvfb) did not start: " + XServer().Problem();
        return false;
    }
    m_display = ":" + number;
    // Set in this process so that the window manager and every program started later inherit it.
    setenv("DISPLAY", m_display.c_str(), 1);
    // Removed so that no started program turns to a Wayland display of the machine's session.
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool TestDesktop::StartWindowManager()
{
    // A desktop without a window manager has nothing to start here.
    if (!m_kind.windowManager)
        return true;
    std::string pattern = (std::filesystem::temp_directory_path() / "plotvane-openbox-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        m_problem = "no folder for the window manager's settings";
        return false;
    }
    m_managerFolder = pattern;
    const std::filesystem::path settings = m_managerFolder / "rc.xml";
    // Written before openbox starts, which reads it through --config-file.
    std::ofstream(settings) << OpenboxSettings();
    // Its own settings folder: nothing of the machine's user starts with it.
    WindowManager() = ChildProcess(ChildRequest{{"openbox", "--sm-disable", "--config-file", settings.string()},
                                                {{"XDG_CONFIG_HOME", m_managerFolder.string()}},
                                                -1,
                                                (m_managerFolder / "output.txt").string()});
    // Ready only once the manager has set its check property on the root window; a manager that
    // exits or stays silent until the limit fails the desktop.
    if (!WindowManager().Started() || !WaitForManager(WindowManager(), kServerStartLimit)) {
        m_problem = "the window manager (openbox) did not start: " + WindowManager().Problem();
        return false;
    }
    return true;
}

bool TestDesktop::StartSessionBus()
{
    // dbus-daemon writes its address to the pipe, and that line becomes DBUS_SESSION_BUS_ADDRESS
    // below.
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
