#pragma once

class QWidget;

// Copies of a designed control made at run time (the main window's status
// boxes are copies of one designed box).
namespace pv {

// A new, nameless control of the same class and parent with the source's
// stored properties, dynamic properties (a tag, say), geometry, text and
// hidden or shown state; no signal connections, so the caller connects its own
// handlers. What the source inherits from its parent (palette, font) the copy
// inherits too, so it follows a change of theme. The source is left as it was. nullptr for nullptr, and for a class that can be made neither
// through a Q_INVOKABLE constructor taking the parent nor as one of the plain
// Qt classes QWidget, QFrame and QLabel.
QWidget *CloneControl(const QWidget *control);

} // namespace pv
