#pragma once

#include "app/spelling/SpellWave.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QEvent;
class QPainter;
class QRect;
class QTextBlock;
class QTextEdit;
class QWidget;

// Spelling as you type in one plain-text editor: misspelt words get a mark
// drawn over the text while the writer types, moves the caret or enters the
// editor. Marks are painted over the editor's own paint (EntryEdit hands its
// painter on), never formats of the text nor its extra selections: marking adds
// no undo step, changes no text, is never copied with it and leaves the
// editor's own overlays alone. Each mark follows its word through edits
// elsewhere; an edit that touches a marked word makes it be checked again. A
// key costs what its edit touches, and a paint one ordinary paint and a little
// for each mark in it: only the marks on and near the screen are followed for
// their repaints, and a mark that changes repaints its own word only.
//
// The object lives as a child of its editor; Of() finds it.
namespace pv {

class SpellingSession;

class EntrySpelling : public QObject
{
    Q_OBJECT
public:
    enum class MarkLook { Wave, Red };
    // A marked word [start, end) in document positions.
    struct Mark
    {
        int start = 0;
        int end = 0;
        MarkLook look = MarkLook::Wave;
        bool operator==(const Mark &) const = default;
    };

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
    // The marks on and near the screen, in text order: the ones whose changes repaint their words.
    const std::vector<Mark> &MarksNearTheScreen() const { return m_shown; }

    // Draws the marks of the viewport's rectangle over the text the editor has just painted there.
    void PaintMarks(QPainter &painter, const QRect &rect) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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
    // Puts the mark in its place among the others.
    void AddMark(const Mark &mark);
    // Takes the marks near the screen afresh; repaints the words of those that changed.
    void ShowMarks();
    void ShowMarksLater();
    void RepaintMark(const Mark &mark);
    // The document positions of the whole paragraphs on screen and a screen's height around it.
    std::pair<int, int> PositionsNearTheScreen() const;
    // Where the document is scrolled to: the viewport's origin in the document.
    QPointF ScrolledTo() const;
    void ForgetTypedWord();

    QTextEdit &m_editor;
    const SpellingSession &m_session;
    // Kept, not asked of the editor: its viewport still sends events while the
    // editor is being destroyed, when it is no scroll area any more.
    QWidget *const m_viewport;
    // In text order; edits keep the order, as every mark follows them alike.
    // Positions, not cursors: the document moves and reports every cursor it
    // holds on every edit, and placing one shapes its line's text again.
    std::vector<Mark> m_marks;
    // The marks near the screen when last taken, following edits as m_marks does.
    std::vector<Mark> m_shown;
    // Drawn afresh only when the entry's font changes, however often it is painted.
    mutable SpellWave m_wave;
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
