#include "app/editing/ScreenTransfer.h"

#include "app/editing/EntryLayout.h"

#include "common/qt/QtText.h"
#include "common/uPvcStr.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace pv {

std::string EntryTextForStorage(std::string_view text)
{
    return ReplaceAll(ReplaceAll(Trim(text), "\n", ""), "\r", "\r\n");
}

std::string EditorText(const QTextEdit &editor)
{
    QString text = editor.document()->toRawText();
    for (QChar separator : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\n')})
        text.replace(separator, QChar(u'\r'));
    return text.toStdString();
}

void SetEditorText(QTextEdit &editor, std::string_view text)
{
    // A document keeps every text it was given in one buffer and drops the
    // ones it no longer shows only once they pass tens of kilobytes and the
    // buffer happens to be full: with every entry replaced at each open, the
    // texts of screenplays long closed held megabytes. Cleared, the buffer
    // starts afresh. Paused meanwhile, a shown editor does not lay out the
    // emptied text, give its scroll bar up and take it back; it lays the new
    // text out once, at the end.
    QTextDocument &document = *editor.document();
    {
        const LayoutPausedWhile paused(editor);
        // Switched off, the history is emptied: nothing to undo back into the text before.
        document.setUndoRedoEnabled(false);
        document.clear();
        QTextCursor(&document).insertText(QtText(text), QTextCharFormat());
        document.setUndoRedoEnabled(true);
    }
    document.setModified(false);
    editor.setTextCursor(QTextCursor(&document));
}

} // namespace pv
