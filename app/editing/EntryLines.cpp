#include "app/editing/EntryLines.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace pv {
namespace {

struct LineSpan
{
    int start = 0;
    int end = 0;
};

// The visual line holding the position, up to the start of the line after it.
// Without a laid-out line (an editor never shown) the paragraph stands for it.
LineSpan VisualLineAt(QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    // Lays the paragraph out when nothing has asked for it yet.
    document.documentLayout()->blockBoundingRect(block);
    const int base = block.position();
    LineSpan span{base, base + block.length() - 1};
    const QTextLayout *layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(position - base);
        if (line.isValid()) {
            span.start = base + line.textStart();
            if (line.lineNumber() + 1 < layout->lineCount()) {
                span.end = base + layout->lineAt(line.lineNumber() + 1).textStart();
                return span;
            }
        }
    }
    if (block.next().isValid())
        span.end = block.next().position(); // the line break goes with the line
    else if (span.start == base && block.previous().isValid())
        span.start = base - 1; // the last line takes the line break before it
    return span;
}

} // namespace

bool IsDeleteLineKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Y && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool DeleteCaretLine(QTextEdit &editor)
{
    if (editor.isReadOnly())
        return false;
    QTextCursor cursor = editor.textCursor();
    const LineSpan line = VisualLineAt(*editor.document(), cursor.position());
    if (line.start == line.end)
        return false;
    cursor.beginEditBlock();
    cursor.setPosition(line.start);
    cursor.setPosition(line.end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    editor.setTextCursor(cursor);
    return true;
}

bool TakeDeleteLineKey(QTextEdit &editor, QEvent &event)
{
    if ((event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress)
        || !IsDeleteLineKey(static_cast<QKeyEvent &>(event)))
        return false;
    event.accept();
    if (event.type() == QEvent::KeyPress)
        DeleteCaretLine(editor);
    return true;
}

} // namespace pv
