#pragma once

class QTextEdit;

// Laying out an entry's text while the entry is out of sight is work nobody
// sees: an open puts new texts into all the entries, and once the writer has
// been through every section, laying them all out took several times as long
// as the rest of the open. Paused, an editor still holds its whole text, to
// read, search and store; only the lines on screen wait until it shows.
namespace pv {

// Stops laying out the editor's text until ResumeLayout. Only for an editor
// that wraps at its own width, as the entries do; others are left alone.
void PauseLayout(QTextEdit &editor);

// Lays the text out at the editor's width again if it was paused; call it
// once the editor shows.
void ResumeLayout(QTextEdit &editor);

// Holds an editor's layout paused while it lives, for a change that would
// lay the text out more than once; an editor paused before stays paused.
class LayoutPausedWhile
{
public:
    explicit LayoutPausedWhile(QTextEdit &editor);
    ~LayoutPausedWhile();
    LayoutPausedWhile(const LayoutPausedWhile &) = delete;
    LayoutPausedWhile &operator=(const LayoutPausedWhile &) = delete;

private:
    QTextEdit &m_editor;
    bool m_resume;
};

} // namespace pv
