/*
 * Reads window facts from the X server through Xlib. A process's window is found by searching the
 * whole window tree for a viewable window whose _NET_WM_PID and title match; its position is
 * translated to root coordinates, and its decoration comes from _NET_FRAME_EXTENTS. The work area
 * comes from _NET_WORKAREA for the current desktop, and title width is measured with Xft.
 * DesktopWindows holds one display connection for its lifetime, and each method returns an empty
 * result when that connection could not be opened.
 */
#include "tests/support/roads/DesktopWindows.h"

#include "tests/support/roads/TestDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace pv::test {
namespace {

// A property of 32-bit items, as Xlib hands them over (in longs).
std::vector<long> NumbersProperty(Display *display, Window window, const char *name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::vector<long> numbers;
    // Reads at most 1024 items; a missing property, another type or a format other than 32 gives
    // an empty vector. Xlib returns format-32 data as longs, hence long rather than int.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                           &format, &count, &after, &data) != Success || data == nullptr)
        return numbers;
    if (actualType == type && format == 32) {
        const auto *items = reinterpret_cast<const long *>(data);
        numbers.assign(items, items + count);
    }
    XFree(data);
    return numbers;
}

std::optional<std::string> TextProperty(Display *display, Window window, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // Accepts any type and takes `count` items as bytes of text; a missing property gives none,
    // while an empty one gives an empty string.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success || data == nullptr)
        return std::nullopt;
    std::string text(reinterpret_cast<char *>(data), count);
    XFree(data);
    return text;
}

// Checks, in order, that the window has exactly one _NET_WM_PID equal to `pid`, that it is
// viewable, and that its title matches. WM_NAME is consulted only when _NET_WM_NAME is absent.
bool IsProgramWindow(Display *display, Window window, pid_t pid, const std::string &title)
{
    const std::vector<long> owner = NumbersProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (owner.size() != 1 || owner.front() != pid)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const std::optional<std::string> name = TextProperty(display, window, "_NET_WM_NAME");
    return name == title || (!name && TextProperty(display, window, "WM_NAME") == title);
}

// Depth-first over the children XQueryTree reports, stopping at the first match; the children of a
// matching window are not searched.
Window FindBelow(Display *display, Window parent, pid_t pid, const std::string &title)
{
    Window root = 0;
    Window above = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count))
        return None;
    Window found = None;
    for (unsigned int index = 0; index < count && found == None; ++index) {
        const Window child = children[index];
        found = IsProgramWindow(display, child, pid, title) ? child : FindBelow(display, child, pid, title);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

ScreenBox PlacedWindow::Frame() const
{
    // With the client at 100,50 sized 800x600 and extents of 2 left, 2 right, 30 top and 2 bottom,
    // the frame is 804x632 at 98,20.
    return {client.x - extents.left, client.y - extents.top, client.width + extents.left + extents.right,
            client.height + extents.top + extents.bottom};
}

bool operator==(const ScreenBox &a, const ScreenBox &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool Inside(const ScreenBox &inner, const ScreenBox &outer)
{
    // Edges may touch, so equal boxes lie inside each other.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
           && inner.y + inner.height <= outer.y + outer.height;
}

std::string Describe(const ScreenBox &box)
{
    // For example "800x600 at 100,50".
    return std::to_string(box.width) + "x" + std::to_string(box.height) + " at " + std::to_string(box.x) + ","
           + std::to_string(box.y);
}

unsigned long FindProgramWindow(Display *display, pid_t pid, const std::string &title)
{
    return FindBelow(display, DefaultRootWindow(display), pid, title);
}

DesktopWindows::DesktopWindows() : m_display(XOpenDisplay(nullptr))
{
}

DesktopWindows::~DesktopWindows()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<PlacedWindow> DesktopWindows::Find(pid_t pid, const std::string &title)
{
    if (!m_display)
        return std::nullopt;
    const Window window = FindProgramWindow(m_display, pid, title);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = None;
    // Translating the window's origin to the root gives its screen position even when it sits
    // inside a window manager's frame.
    if (window == None || !XGetWindowAttributes(m_display, window, &attributes)
        || !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        return std::nullopt;
    PlacedWindow placed{{x, y, attributes.width, attributes.height}, {}};
    const std::vector<long> extents = NumbersProperty(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The property's order is left, right, top, bottom, the same as FrameExtents; any other length
    // leaves all extents at zero.
    if (extents.size() == 4)
        placed.extents = {static_cast<int>(extents[0]), static_cast<int>(extents[1]), static_cast<int>(extents[2]),
                          static_cast<int>(extents[3])};
    return placed;
}

ScreenBox DesktopWindows::WorkArea()
{
    if (!m_display)
        return {};
    const Window root = DefaultRootWindow(m_display);
    const std::vector<long> areas = NumbersProperty(m_display, root, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> current = NumbersProperty(m_display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    // _NET_WORKAREA holds x, y, width and height for each desktop, so desktop 1 uses items 4 to 7.
    // Without a current desktop index, desktop 0 is used, and when the list is too short the whole
    // screen is returned.
    const std::size_t desktop = current.size() == 1 ? static_cast<std::size_t>(current.front()) : 0;
    if (areas.size() >= 4 * (desktop + 1)) {
        const long *area = areas.data() + 4 * desktop;
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
    }
    const Screen *screen = DefaultScreenOfDisplay(m_display);
    return {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

int DesktopWindows::TitleTextWidth(const std::string &title)
{
    if (!m_display)
        return 0;
    // The font is opened from TestDesktop::kTitleFont's pattern on each call and closed again. The
    // width is the horizontal advance xOff of the UTF-8 text, or 0 when there is no display or the
    // font cannot be opened.
    const std::string pattern = TestDesktop::kTitleFont.XftPattern();
    XftFont *font = XftFontOpenName(m_display, DefaultScreen(m_display), pattern.c_str());
    if (!font)
        return 0;
    XGlyphInfo extents{};
    XftTextExtentsUtf8(m_display, font, reinterpret_cast<const FcChar8 *>(title.data()),
                       static_cast<int>(title.size()), &extents);
    XftFontClose(m_display, font);
    return extents.xOff;
}

} // namespace pv::test
