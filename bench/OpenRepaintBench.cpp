// Opening a screenplay as a person sees it: the built program on the test
// desktop with the database of the store benchmark (about 13.6 MB), a real
// click on a screenplay of the list, and the time until the X server has
// drawn the last of what that click changed. Seen from outside the process,
// through the X server's damage reports of the whole screen, so it holds
// the layout, the painting and the copy to the screen, not only the work a
// timer inside the program sees.
//
// Run: build/bench/open_repaint_bench [--runs N] [--program PATH]
// (--program: another build's program, e.g. the one of an older tree, to set
// its figures beside this build's in the same minutes)
#include "GeneratedDatabase.h"
#include "storydb/StoryFolder.h"
#include "tests/support/roads/RoadTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int g_runs = 15;
const char *g_program = PV_MAIN_PROGRAM;

// After this long without a repaint the screen is taken as settled.
constexpr auto kQuiet = 400ms;
constexpr auto kLongest = 10s;

// Every change of the screen's pixels, as the X server reports it.
class ScreenDamage
{
public:
    ScreenDamage()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_eventBase, &error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        m_damage = XDamageCreate(m_display, DefaultRootWindow(m_display), XDamageReportRawRectangles);
        XSync(m_display, False);
    }
    ~ScreenDamage()
    {
        if (m_display) {
            XDamageDestroy(m_display, m_damage);
            XCloseDisplay(m_display);
        }
    }
    ScreenDamage(const ScreenDamage &) = delete;
    ScreenDamage &operator=(const ScreenDamage &) = delete;

    bool Ready() const { return m_display != nullptr; }
    // The first change the last wait saw, if any.
    std::optional<Clock::time_point> FirstChange() const { return m_firstChange; }

    // Waits until the screen has not changed for kQuiet; the moment of the
    // last change seen (or `since` when nothing changed).
    Clock::time_point WaitUntilSettled(Clock::time_point since)
    {
        m_firstChange.reset();
        Clock::time_point last = since;
        const Clock::time_point deadline = Clock::now() + kLongest;
        while (Clock::now() < deadline) {
            if (DrainEvents()) {
                last = Clock::now();
                if (!m_firstChange)
                    m_firstChange = last;
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(last + kQuiet - Clock::now());
            if (wait <= 0ms && Clock::now() - since >= kQuiet)
                break;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(std::clamp<long long>(wait.count(), 1, kQuiet.count())));
        }
        return last;
    }

    // A left click at a point: the pointer is moved there first and the
    // screen left to settle (a hover may repaint), so that only the click's
    // own repaints follow `pressed`.
    Clock::time_point ClickAt(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
        WaitUntilSettled(Clock::now());
        const Clock::time_point pressed = Clock::now();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
        return pressed;
    }

private:
    // True when a damage report arrived.
    bool DrainEvents()
    {
        bool damaged = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_eventBase + XDamageNotify)
                damaged = true;
        }
        return damaged;
    }

    Display *m_display = nullptr;
    int m_eventBase = 0;
    Damage m_damage = 0;
    std::optional<Clock::time_point> m_firstChange;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class OpenRepaint : public test::RoadTest
{
};

TEST_F(OpenRepaint, ClickToLastRepaint)
{
    setenv("PLOTVANE_PLATFORM_ROOT", Root().c_str(), 1);
    const bench::Database database = bench::GenerateDatabase(GetPlotvaneFolder(), 1);
    std::printf("program: %s\ndatabase: %.1f MB\n", g_program, static_cast<double>(database.disk.size()) / 1e6);

    test::RunningProgram &program = Start(g_program);
    const test::UiElement window = program.WaitForWindow({"frame", "Plotvane for Windows"}, test::kShowLimit);
    ASSERT_TRUE(window);
    ASSERT_TRUE(program.WaitFor(window, {"table cell", "Screenplay 1"}, test::kShowLimit));
    std::vector<test::ScreenBox> cells;
    for (const char *name : {"Screenplay 0", "Screenplay 1", "Screenplay 10"}) {
        const auto box = program.WaitFor(window, {"table cell", std::string(name)}).Extents();
        ASSERT_TRUE(box) << name << " has no place on screen";
        cells.push_back(*box);
    }

    ScreenDamage screen;
    ASSERT_TRUE(screen.Ready()) << "the X server has no damage reports";
    screen.WaitUntilSettled(Clock::now());
    std::vector<double> firsts, repaints;
    const auto milliseconds = [](Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); };
    for (int run = 0; run < g_runs + 1; ++run) {
        const test::ScreenBox &cell = cells[run % cells.size()];
        const Clock::time_point pressed = screen.ClickAt(cell.x + cell.width / 2, cell.y + cell.height / 2);
        const Clock::time_point last = screen.WaitUntilSettled(pressed);
        if (run == 0) // the first open also makes what later opens reuse
            continue;
        ASSERT_TRUE(screen.FirstChange()) << "the click changed nothing on screen";
        firsts.push_back(milliseconds(*screen.FirstChange() - pressed));
        repaints.push_back(milliseconds(last - pressed));
    }
    std::printf("click to first repaint: median %.1f ms\n", Median(firsts));
    std::printf("click to last repaint: median %.1f ms, best %.1f ms, worst %.1f ms over %d opens\n",
                Median(repaints), *std::min_element(repaints.begin(), repaints.end()),
                *std::max_element(repaints.begin(), repaints.end()), g_runs);
    std::printf("against one frame at 60 Hz (16 ms): %.2fx\n", Median(repaints) / 16.0);
}

} // namespace
} // namespace pv

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            pv::g_runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--program") == 0)
            pv::g_program = argv[i + 1];
    }
    return RUN_ALL_TESTS();
}
