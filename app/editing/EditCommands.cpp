/*
 * Carries out the Edit menu's commands on a QTextEdit or QLineEdit, given directly or found as the
 * window's focus widget. RunEditCommand refuses other widgets and refuses text-changing commands
 * on read-only fields. It then casts to the concrete editor and calls the matching Run overload.
 */
#include "app/editing/EditCommands.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace pv {
namespace {

bool Changes(EditCommand command)
{
    // Only Copy and SelectAll leave the text as it is; Undo and Redo count as changes, so they are
    // refused on a read-only field.
    return command != EditCommand::Copy && command != EditCommand::SelectAll;
}

void Run(EditCommand command, QTextEdit &editor)
{
    switch (command) {
    case EditCommand::Undo: editor.undo(); break;
    case EditCommand::Redo: editor.redo(); break;
    case EditCommand::Cut: editor.cut(); break;
    case EditCommand::Copy: editor.copy(); break;
    case EditCommand::Paste: editor.paste(); break;
    case EditCommand::Delete: {
        QTextCursor cursor = editor.textCursor();
        cursor.removeSelectedText();
        // The cursor is a copy, so it must be set back for the editor to show the edited position.
        editor.setTextCursor(cursor);
        break;
    }
    case EditCommand::SelectAll: editor.selectAll(); break;
    }
}

void Run(EditCommand command, QLineEdit &line)
{
    switch (command) {
    case EditCommand::Undo: line.undo(); break;
    case EditCommand::Redo: line.redo(); break;
    case EditCommand::Cut: line.cut(); break;
    case EditCommand::Copy: line.copy(); break;
    case EditCommand::Paste: line.paste(); break;
    case EditCommand::Delete:
        // Without this check del() would remove the character after the cursor; the guard keeps
        // Delete to the selection, as in the QTextEdit overload.
        if (line.hasSelectedText())
            line.del();
        break;
    case EditCommand::SelectAll: line.selectAll(); break;
    }
}

} // namespace

bool IsTextField(const QWidget *widget)
{
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

bool IsWritableTextField(const QWidget *widget)
{
    if (const auto *editor = qobject_cast<const QTextEdit *>(widget))
        return !editor->isReadOnly();
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    return false;
}

bool RunEditCommand(EditCommand command, QWidget *field)
{
    if (!IsTextField(field) || (Changes(command) && !IsWritableTextField(field)))
        return false;
    if (auto *editor = qobject_cast<QTextEdit *>(field))
        Run(command, *editor);
    else
        Run(command, *qobject_cast<QLineEdit *>(field));
    return true;
}

bool RunEditCommandInWindow(EditCommand command, const QWidget &window)
{
    // focusWidget() is null when nothing in the window has focus; qobject_cast of null gives null,
    // so that case returns false.
    return RunEditCommand(command, window.focusWidget());
}

} // namespace pv
