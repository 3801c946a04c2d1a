#pragma once

#include <string>

// For tests that start the built programs as a person does: an X server and a
// D-Bus session of the test program's own, on which the programs' windows
// show and their accessibility tree is published (AT-SPI), so the tests find
// controls by their accessible names and see what a person and a screen
// reader see. Nothing of the machine's own desktop is touched.
namespace pv::test {

class TestDesktop
{
public:
    // Starts Xvfb and a session bus on first use and points this process's
    // environment (DISPLAY, DBUS_SESSION_BUS_ADDRESS) at them, so that every
    // program the test starts inherits them. Fails the running test when
    // either cannot be started. Both end with the test program.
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
    bool StartSessionBus();

    bool m_ready = false;
    std::string m_problem;
    std::string m_display;
    std::string m_anotherDisplay;
};

} // namespace pv::test
