#pragma once

class QWidget;

// The Edit commands on the text field in use: an entry, a hidden editor or a
// line such as the search box. Other widgets have no text to work on. A
// read-only field is not changed: Qt's editors undo and delete when asked from
// code even while the writer cannot type in them.
namespace pv {

enum class EditCommand { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// The field's kind of text: whether `widget` is a text field, one the writer
// may change.
bool IsTextField(const QWidget *widget);
bool IsWritableTextField(const QWidget *widget);

// Runs the command on `field`; false when it is no text field, or the command
// would change a read-only one.
bool RunEditCommand(EditCommand command, QWidget *field);
// The same on the widget that has the window's focus.
bool RunEditCommandInWindow(EditCommand command, const QWidget &window);

} // namespace pv
