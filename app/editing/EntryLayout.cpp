#include "app/editing/EntryLayout.h"

#include <QTextDocument>
#include <QTextEdit>

namespace pv {
namespace {

// A document without a page size lays nothing out, as a new editor's does
// until it first shows.
bool Paused(const QTextEdit &editor)
{
    return editor.document()->pageSize().isNull();
}

} // namespace

void PauseLayout(QTextEdit &editor)
{
    if (editor.lineWrapMode() != QTextEdit::WidgetWidth || Paused(editor))
        return;
    editor.document()->setPageSize(QSizeF(0, 0));
}

void ResumeLayout(QTextEdit &editor)
{
    if (editor.lineWrapMode() != QTextEdit::WidgetWidth || !Paused(editor))
        return;
    // Setting the wrap width, unused when wrapping at the editor's width, is the
    // editor's own way to lay the text out again at its width and to fit its
    // scroll bars to it.
    editor.setLineWrapColumnOrWidth(editor.lineWrapColumnOrWidth());
}

LayoutPausedWhile::LayoutPausedWhile(QTextEdit &editor) : m_editor(editor), m_resume(!Paused(editor))
{
    PauseLayout(editor);
}

LayoutPausedWhile::~LayoutPausedWhile()
{
    if (m_resume)
        ResumeLayout(m_editor);
}

} // namespace pv
