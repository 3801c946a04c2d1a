#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows go on the screens there are. A window's place is
// its outer frame, title bar and borders included, as the window manager draws
// it: what a person sees, what must lie on a screen, and what the settings keep
// as a window's Top, Left, Height and Width. Qt sets a window's own area, and
// learns the frame around it only once the window manager has framed it; this
// unit turns the one into the other, so a frame restored is the frame stored.
namespace pv::platform {

// The parts of the screens that windows may cover, without the desktop's panels.
QList<QRect> AvailableAreas();

// `frame` within one of `areas`: the one it shares most with, else the nearest.
// It keeps its size where that fits, is shrunk where it is larger, but never
// below `smallest` (a window cannot be smaller than its controls need), and is
// moved the least way in. Unchanged when there are no areas.
QRect FitToAreas(QRect frame, const QList<QRect> &areas, QSize smallest);

// Puts the window's whole frame at `frame`, fitted to the screens, for the
// window's next showing, or at once when it is shown. Once the window manager
// has framed the window, its frame is put right should the frame differ from
// the one foreseen.
void PlaceFrame(QWidget &window, const QRect &frame);

// Centres the window, at the size it will show with, on the screen's available
// area that `owner` is on (the primary screen without one), fitted as above.
void CentreOnScreen(QWidget &window, const QWidget *owner);

// For a modal window about to show: centred as above over its owner, unless
// the program placed it for this showing.
void CentreUnlessPlaced(QWidget &window);

// The window's frame as it stands; before the window manager has framed it,
// its frame as foreseen.
QRect FrameOf(const QWidget &window);

// The available area of the screen the window is on, or of the primary screen.
QRect AvailableAreaOf(const QWidget &window);

} // namespace pv::platform
