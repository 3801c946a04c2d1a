#pragma once

#include <QRect>

// How much of the screen the desktop's panels leave to windows.
namespace pv {

// The part of the primary screen that windows may cover, without the desktop's
// panels; an empty rectangle when there is no screen. Size a window from this:
// a panel at the left or right edge leaves the full height.
QRect GetWorkArea();

// The height the desktop's panels take from the primary screen at its top and
// bottom edges; 16 when there is no screen.
int GetTaskbarHeight();

} // namespace pv
