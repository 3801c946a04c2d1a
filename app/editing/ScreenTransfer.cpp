#include "app/editing/ScreenTransfer.h"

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
    // One replacement of the whole text rather than setPlainText's clearing
    // and then inserting: emptied for a moment, a shown editor gives its
    // scroll bar up and takes it back, resizing and laying the text out again
    // each time, in every entry at every open.
    QTextDocument &document = *editor.document();
    // Switched off, the history is emptied: nothing to undo back into the text before.
    document.setUndoRedoEnabled(false);
    QTextCursor whole(&document);
    whole.select(QTextCursor::Document);
    whole.insertText(QtText(text), QTextCharFormat());
    document.setUndoRedoEnabled(true);
    document.setModified(false);
    editor.setTextCursor(QTextCursor(&document));
}

} // namespace pv
