#pragma once

#include <filesystem>
#include <string>

// For tests that start the built programs as a person does: an X server and a
// D-Bus session of the test program's own, on which the programs' windows
// show and their accessibility tree is published (AT-SPI), so the tests find
// controls by their accessible names and see what a person and a screen
// reader see. Nothing of the machine's own desktop is touched.
//
// The screen's size and whether a window manager (openbox) frames the windows
// come from the environment, so that ctest runs the same cases on several
// desktops: PLOTVANE_ROAD_SCREEN ("800x600"; 1280x1024 unless set) and
// PLOTVANE_ROAD_WINDOW_MANAGER ("openbox"; none unless set).
namespace pv::test {

struct DesktopKind
{
    int width = 1280;
    int height = 1024;
    bool windowManager = false;

    static DesktopKind FromEnvironment();
};

// The font the window manager draws titles in, set by the test desktop so
// that tests can tell how wide a title is drawn.
struct TitleFont
{
    const char *family;
    int points;

    std::string XftPattern() const;
};

class TestDesktop
{
public:
    static constexpr TitleFont kTitleFont{"DejaVu Sans", 8};

    // Starts Xvfb, the window manager when one is asked for, and a session
    // bus on first use and points this process's environment (DISPLAY,
    // DBUS_SESSION_BUS_ADDRESS) at them, so that every program the test
    // starts inherits them. Fails the running test when any cannot be
    // started. All end with the test program.
    static TestDesktop &Get();

    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;

    bool Ready() const { return m_ready; }
    const std::string &Problem() const { return m_problem; }
    const std::string &Display() const { return m_display; }
    // A second X server beside the first, as a second seat or a remote
    // desktop of the same login gives, started on first use and ended with
    // the test program; its display (":N"), empty when it cannot be started.
    // Nothing points at it: a program started there is given it as DISPLAY.
    const std::string &AnotherDisplay();

private:
    TestDesktop();
    ~TestDesktop();

    bool StartXServer();
    bool StartWindowManager();
    bool StartSessionBus();

    DesktopKind m_kind;
    bool m_ready = false;
    std::string m_problem;
    std::string m_display;
    std::string m_anotherDisplay;
    // The window manager's own settings, away from the machine's and the user's.
    std::filesystem::path m_managerFolder;
};

} // namespace pv::test
