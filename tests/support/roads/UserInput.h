#pragma once

#include "tests/support/roads/UiElement.h"

#include <string>

#include <sys/types.h>

typedef struct _XDisplay Display;

// What a person does with the mouse and the keyboard, sent to the test
// desktop's X server (or another one named) as real input events (XTEST), and
// the window manager's part of closing a window. The target is always found by name first; no
// position is ever written into a test.
namespace pv::test {

class UserInput
{
public:
    // On the display DISPLAY names, or on `display` (":N").
    explicit UserInput(const std::string &display = {});
    ~UserInput();
    UserInput(const UserInput &) = delete;
    UserInput &operator=(const UserInput &) = delete;

    bool Ready() const { return m_display != nullptr; }

    // A left click in the middle of the element; false when it has no place on screen.
    bool Click(const UiElement &element);
    bool DoubleClick(const UiElement &element);
    // A key by its X name ("Escape", "Return", "End", "a"), with modifiers
    // held: "ctrl", "alt", "shift" joined by '+' before the key ("ctrl+End").
    bool Key(const std::string &combination);
    // Types printable ASCII text, key by key.
    bool Type(const std::string &text);

    // The window's close box: the request a window manager sends when the
    // person clicks it (WM_DELETE_WINDOW), to the window of process `pid`
    // with the title `title`.
    bool CloseWindow(pid_t pid, const std::string &title);
    // The window manager's part of a click on a window that others cover: the
    // window of process `pid` titled `title` raised above them, with the focus.
    bool BringToFront(pid_t pid, const std::string &title);
    // The colours of the element's place on screen as the X server shows
    // them, one 0xRRGGBB value a pixel, row by row.
    std::vector<unsigned long> Pixels(const ScreenBox &box);
    // The whole screen as a picture (PPM), for a person to look at after a failure.
    bool SaveScreen(const std::string &path);

private:
    bool PressKeysym(unsigned long keysym, bool press);
    void Flush();

    Display *m_display = nullptr;
};

} // namespace pv::test
