/*
 * Turns a test's actions into X input on one display connection opened at construction. Clicks,
 * key combinations and typed text are faked through XTEST, window-manager requests are sent as
 * client messages, and screen pixels are read back. Each public action first checks the connection
 * and ends with Flush. Keys go through PressKeysym, which adds Shift for symbols on a key's second
 * level, and windows are found by process and title through FindProgramWindow.
 */
#include "tests/support/roads/UserInput.h"

#include "tests/support/roads/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pv::test {
namespace {

// Modifier words mapped to left-hand keysym names; any other part goes to XStringToKeysym as it
// stands.
const std::map<std::string, std::string> kModifierKeys{
    {"ctrl", "Control_L"},
    {"alt", "Alt_L"},
    {"shift", "Shift_L"},
};

// Cuts at each '+': "ctrl+End" gives {"ctrl", "End"}; in "ctrl++" the first '+' gives "ctrl", and
// the second, being last, stays as the key "+".
std::vector<std::string> Split(const std::string &combination)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = combination.find('+', start);
        // A lone "+" is the key itself.
        if (plus == std::string::npos || plus + 1 == combination.size()) {
            parts.push_back(combination.substr(start));
            return parts;
        }
        parts.push_back(combination.substr(start, plus - start));
        start = plus + 1;
    }
}

// Windows come and go under the test's feet (a program ending while its
// windows are looked at): an error about one that vanished is no reason to
// end the test program, which is what Xlib's own handler does.
int IgnoreGoneWindows(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

// An empty name passes null, so XOpenDisplay uses DISPLAY; a failed open leaves m_display null,
// which every action checks. The error handler is set for the whole process.
UserInput::UserInput(const std::string &display)
    : m_display(XOpenDisplay(display.empty() ? nullptr : display.c_str()))
{
    XSetErrorHandler(IgnoreGoneWindows);
}

UserInput::~UserInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

// XSync waits until the server has handled every request sent so far, so the faked input has
// arrived before the test looks again.
void UserInput::Flush()
{
    XSync(m_display, False);
}

// The pointer goes to the box's centre, e.g. (60, 40) for a box at (10, 20) sized 100 by 40;
// screen -1 is the pointer's current one.
bool UserInput::Click(const UiElement &element)
{
    const std::optional<ScreenBox> box = element.Extents();
    if (!m_display || !box)
        return false;
    XTestFakeMotionEvent(m_display, -1, box->x + box->width / 2, box->y + box->height / 2, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    Flush();
    return true;
}

// Click has already moved the pointer, so the second press and release land on the same spot.
bool UserInput::DoubleClick(const UiElement &element)
{
    if (!Click(element))
        return false;
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    Flush();
    return true;
}

// False, with no event sent, when no key yields the symbol. For 'A' the key found has 'a' on level
// 0, so Shift is held from the press to the release; calls must come in press/release pairs.
bool UserInput::PressKeysym(unsigned long keysym, bool press)
{
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0)
        return false;
    // A key whose first level is not this symbol (an upper-case letter, "!")
    // is reached with Shift, as on the keyboard.
    const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    if (press && shifted)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, press ? True : False, CurrentTime);
    if (!press && shifted)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    return true;
}

// Every name is resolved before anything is pressed, so an unknown one sends nothing. Keys go down
// left to right and up in reverse. PressKeysym stands before the &&, so a failed press never skips
// the others.
bool UserInput::Key(const std::string &combination)
{
    if (!m_display)
        return false;
    std::vector<unsigned long> keys;
    for (const std::string &part : Split(combination)) {
        const auto modifier = kModifierKeys.find(part);
        const std::string name = modifier != kModifierKeys.end() ? modifier->second : part;
        const KeySym keysym = XStringToKeysym(name.c_str());
        if (keysym == NoSymbol)
            return false;
        keys.push_back(keysym);
    }
    bool known = true;
    for (const unsigned long keysym : keys)
        known = PressKeysym(keysym, true) && known;
    for (auto keysym = keys.rbegin(); keysym != keys.rend(); ++keysym)
        PressKeysym(*keysym, false);
    Flush();
    return known;
}

// Stops at the first byte outside space to tilde, such as a newline or UTF-8, leaving what came
// before typed.
bool UserInput::Type(const std::string &text)
{
    if (!m_display)
        return false;
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || code > 0x7E)
            return false;
        // Latin-1 characters are their own key symbols.
        if (!PressKeysym(code, true) || !PressKeysym(code, false))
            return false;
        Flush();
    }
    return true;
}

namespace {

// A window manager's message about `window`, with its first word, sent to `to`.
void SendWindowMessage(Display *display, Window window, Window to, const char *type, long first, long eventMask)
{
    // Format 32 makes data.l a list of 32-bit words; the second one is the timestamp.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, type, False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = first;
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, to, False, eventMask, &request);
}

} // namespace

bool UserInput::CloseWindow(pid_t pid, const std::string &title)
{
    if (!m_display)
        return false;
    const Window window = FindProgramWindow(m_display, pid, title);
    if (window == None)
        return false;
    // With no event mask the message goes to the client that created the window.
    SendWindowMessage(m_display, window, window, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False)), NoEventMask);
    Flush();
    return true;
}

bool UserInput::BringToFront(pid_t pid, const std::string &title)
{
    if (!m_display)
        return false;
    const Window window = FindProgramWindow(m_display, pid, title);
    if (window == None)
        return false;
    // A window manager is asked to activate the window, as a click on its
    // frame would (2: the person's own choice); without one, the window is
    // raised and given the focus here.
    SendWindowMessage(m_display, window, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", 2,
                      SubstructureRedirectMask | SubstructureNotifyMask);
    // Raising and focusing are requested whether or not a window manager answered.
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    Flush();
    return true;
}

std::vector<unsigned long> UserInput::Pixels(const ScreenBox &box)
{
    std::vector<unsigned long> pixels;
    if (!m_display)
        return pixels;
    // Read from the root window; nothing when XGetImage fails.
    XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), box.x, box.y,
                              static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return pixels;
    // Row by row, so pixel (x, y) is at index y * width + x; the mask keeps the low 24 bits.
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool UserInput::SaveScreen(const std::string &path)
{
    if (!m_display)
        return false;
    const Screen *screen = DefaultScreenOfDisplay(m_display);
    const ScreenBox whole{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    const std::vector<unsigned long> pixels = Pixels(whole);
    std::ofstream file(path, std::ios::binary);
    // A binary PPM: a text header with width, height and the maximum 255, then three bytes a
    // pixel, red, green and blue, each cast down to its low 8 bits.
    file << "P6\n" << whole.width << ' ' << whole.height << "\n255\n";
    for (const unsigned long pixel : pixels) {
        const char rgb[] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        file.write(rgb, sizeof rgb);
    }
    // The stream's state after the last write.
    return static_cast<bool>(file);
}

} // namespace pv::test
