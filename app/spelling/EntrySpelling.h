#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTextCursor>

#include <optional>
#include <vector>

class QEvent;
class QTextBlock;
class QTextEdit;
class QWidget;

// Spelling as you type in one plain-text editor: misspelt words get a mark
// drawn over the text while the writer types, moves the caret or enters the
// editor. Marks are overlays (the editor's extra selections), never formats of
// the text: marking adds no undo step, changes no text and is never copied
// with it. Each mark follows its word through edits elsewhere; an edit that
// touches a marked word makes it be checked again. A key costs what its edit
// touches: only the marks on and near the screen are handed to the editor, so
// neither the editor's bookkeeping nor its paint grows with the entry.
//
// The object lives as a child of its editor; Of() finds it.
namespace pv {

class SpellingSession;

class EntrySpelling : public QObject
{
    Q_OBJECT
public:
    explicit EntrySpelling(QTextEdit &editor, const SpellingSession &session);

    // The editor's spelling, nullptr when it has none.
    static EntrySpelling *Of(const QTextEdit &editor);

    // While inactive nothing is checked; edits still drop the marks they touch,
    // so a mark never outlives its word.
    void SetMarkingActive(bool active);
    bool MarkingActive() const { return m_markingActive; }

    // The whole-entry pass: every mark of the editor made again from its text,
    // misspelt words coloured red, correct ones unmarked.
    void UnderlineMisspellings();
    void ClearMarks();

    // The marked words as document positions [start, end), in text order.
    QList<QPair<int, int>> MarkedRanges() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class MarkLook { Wave, Red };
    // A marked word [start, end) in document positions.
    struct Mark
    {
        int start = 0;
        int end = 0;
        MarkLook look = MarkLook::Wave;
    };
    // A mark as the editor holds it: the document moves the cursor with the text.
    struct ShownMark
    {
        QTextCursor cursor;
        MarkLook look = MarkLook::Wave;
    };
    // The words of [from, to] (document positions) to check again after an edit or a caret move.
    struct CheckedRange
    {
        int from = 0;
        int to = 0;
        // The caret of a keystroke: the word the writer is still typing there is not checked yet.
        std::optional<int> typingCaret;
    };

    // An edit of the document since the last check, in positions after it.
    struct PendingEdit
    {
        int from = 0;
        int to = 0;
        bool keystroke = false; // at most one character came in
    };

    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    void OnContentsChanged();
    void OnCaretMoved();
    // Checks the word left unchecked while it was typed, if any.
    void CheckTypedWord();
    void CheckRange(const CheckedRange &range);
    void CheckBlockWords(const QTextBlock &block, const CheckedRange &range);
    bool Misspelt(const QString &word) const;
    // Removes the marks that overlap [from, to] or touch it; gives them back.
    std::vector<Mark> TakeMarksTouching(int from, int to);
    // The marks that overlap [from, to] or touch it.
    std::pair<std::vector<Mark>::iterator, std::vector<Mark>::iterator> MarksTouching(int from, int to);
    // Puts the mark in its place among the others.
    void AddMark(const Mark &mark);
    // Moves every mark as a cursor with its position kept on insert would move.
    void FollowEdit(int position, int removed, int added);
    // Hands the editor the marks on and near the screen, when they are not the ones it holds.
    void ShowMarks();
    void ShowMarksLater();
    // The editor's cursor for the mark: the one it holds, or a new one.
    QTextCursor CursorFor(const Mark &mark, std::vector<ShownMark>::const_iterator &held) const;
    // The document positions of the whole paragraphs on screen and a screen's height around it.
    QPair<int, int> PositionsNearTheScreen() const;
    void ForgetTypedWord();

    QTextEdit &m_editor;
    const SpellingSession &m_session;
    // Kept, not asked of the editor: its viewport still sends events while the
    // editor is being destroyed, when it is no scroll area any more.
    QWidget *const m_viewport;
    // In text order; edits keep the order, as every mark follows them alike.
    // Positions, not cursors: the document moves and reports every cursor it
    // holds on every edit, so only the marks the editor shows have one.
    std::vector<Mark> m_marks;
    // The marks the editor was last handed, in text order.
    std::vector<ShownMark> m_shown;
    bool m_markingActive = true;
    bool m_showMarksQueued = false;
    // A check is running; a caret move it causes is not checked again.
    bool m_selectionCheckBusy = false;
    // The end of the word being typed, following later edits. A position, not a
    // cursor: placing a cursor measures its line again, shaping its text, on every key.
    std::optional<int> m_typedWordEnd;
    std::optional<PendingEdit> m_pendingEdit;
};

} // namespace pv
