#pragma once

class QEvent;
class QKeyEvent;
class QTextEdit;

// Line commands of the entry editors.
namespace pv {

// Ctrl+Y, the line-deletion key of the entries (and not Redo there).
bool IsDeleteLineKey(const QKeyEvent &event);

// Deletes the caret's own visual line, from its start to the start of the
// next line; the last line goes with the line break before it. One step that
// Undo reverses. A read-only editor is left alone. True when text was deleted.
bool DeleteCaretLine(QTextEdit &editor);

// For an event filter on the editor: takes Ctrl+Y from the editor, which
// would read it as Redo, and deletes the caret's line on its press. True when
// the event was Ctrl+Y and is taken.
bool TakeDeleteLineKey(QTextEdit &editor, QEvent &event);

} // namespace pv
