#pragma once

#include "tests/support/roads/UiElement.h"

#include <optional>
#include <string>

#include <sys/types.h>

typedef struct _XDisplay Display;

// The programs' windows as the X server and the window manager place them,
// read from the server, never from the program: a window's own area, the
// decoration the window manager puts around it (_NET_FRAME_EXTENTS) and the
// part of the screen that windows may cover.
namespace pv::test {

struct FrameExtents
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct PlacedWindow
{
    ScreenBox client;       // the window's own area, in screen coordinates
    FrameExtents extents;   // none without a window manager
    ScreenBox Frame() const;
};

bool operator==(const ScreenBox &a, const ScreenBox &b);
// Whether `inner` lies wholly within `outer`.
bool Inside(const ScreenBox &inner, const ScreenBox &outer);
std::string Describe(const ScreenBox &box);

class DesktopWindows
{
public:
    DesktopWindows();
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows &) = delete;
    DesktopWindows &operator=(const DesktopWindows &) = delete;

    bool Ready() const { return m_display != nullptr; }

    // The shown window of process `pid` titled `title`; none while there is none.
    std::optional<PlacedWindow> Find(pid_t pid, const std::string &title);
    // What windows may cover: the window manager's work area, or the whole
    // screen without one.
    ScreenBox WorkArea();
    // How wide the window manager draws `title` in a title bar.
    int TitleTextWidth(const std::string &title);

private:
    Display *m_display = nullptr;
};

// The X window of process `pid` whose title is `title`, wherever it lies in the
// tree (a window manager puts each into a frame of its own); 0 when none shows.
unsigned long FindProgramWindow(Display *display, pid_t pid, const std::string &title);

} // namespace pv::test
