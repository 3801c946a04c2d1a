#include "app/spelling/EntrySpelling.h"

#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ranges>
#include <string_view>
#include <tuple>
#include <utility>

namespace pv {
namespace {

using Mark = EntrySpelling::Mark;
using Marks = std::vector<Mark>;

const QColor kMarkColour = Qt::red;

// A mark's part on one screen line.
struct MarkLine
{
    const QTextLayout *layout = nullptr;
    QTextLine line;
    // In the paragraph's text.
    int from = 0;
    int to = 0;

    // The whole line, in document coordinates.
    QRectF LineRect() const { return line.rect().translated(layout->position()); }
    // The stretch of the line the mark covers, the line's height, in document
    // coordinates. Measuring shapes the line's text again after a paint.
    QRectF Covered() const
    {
        const qreal left = line.cursorToX(from);
        const qreal right = line.cursorToX(to);
        return QRectF(QPointF(std::min(left, right), line.y()), QPointF(std::max(left, right), line.y() + line.height()))
            .translated(layout->position());
    }
};

// The writer is still typing the word: the caret stands at the end of its run
// of word characters (after any apostrophes that may yet become inner ones).
bool IsBeingTyped(const QString &text, const SpellWord &word, int caret)
{
    const int size = static_cast<int>(text.size());
    if (caret < word.end() || caret > size)
        return false;
    for (int at = word.end(); at < caret; ++at)
        if (!IsWordCharacter(text.at(at)))
            return false;
    return caret == size || !IsWordCharacter(text.at(caret));
}

// Where a cursor at the position stands after `removed` characters at `at`
// were replaced by `added` ones: the removal takes it to `at`, where text put
// in goes after it when it keeps its position on insert, before it otherwise.
int Followed(int position, int at, int removed, int added, bool keepPositionOnInsert)
{
    if (position < at)
        return position;
    if (position <= at + removed && (removed > 0 || keepPositionOnInsert))
        return keepPositionOnInsert ? at : at + added;
    return position + added - removed;
}

// The paragraph's place in the document, nullopt while it is not laid out.
// Read from its own layout: asking the document's layout would lay out every
// paragraph before it that is still waiting.
std::optional<QRectF> LaidOutRect(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    return layout->boundingRect().translated(layout->position());
}

// The first paragraph number in [0, count) for which `past` holds, when it
// fails up to some number and holds from there on.
int FirstBlockNumber(int count, const std::function<bool(int)> &past)
{
    const auto numbers = std::views::iota(0, count);
    return *std::ranges::partition_point(numbers, [&](int number) { return !past(number); });
}

// The document positions of the whole paragraphs whose laid-out text reaches
// into [top, bottom) of the document; [0, -1] when none does. Paragraphs are
// laid out from the top: one not laid out yet is below what was painted.
std::pair<int, int> PositionsBetween(const QTextDocument &document, qreal top, qreal bottom)
{
    const auto rect = [&](int number) { return LaidOutRect(document.findBlockByNumber(number)); };
    const int count = document.blockCount();
    const int first = FirstBlockNumber(count, [&](int number) {
        const std::optional<QRectF> each = rect(number);
        return !each || each->bottom() > top;
    });
    const int end = FirstBlockNumber(count, [&](int number) {
        const std::optional<QRectF> each = rect(number);
        return !each || each->top() >= bottom;
    });
    if (end <= first)
        return {0, -1};
    const QTextBlock last = document.findBlockByNumber(end - 1);
    return {document.findBlockByNumber(first).position(), last.position() + last.length()};
}

// Marks never overlap and keep their order, so their ends are in order too.
template <typename Vector>
auto MarksTouching(Vector &marks, int from, int to)
{
    const auto first =
        std::partition_point(marks.begin(), marks.end(), [from](const Mark &mark) { return mark.end < from; });
    const auto last = std::partition_point(first, marks.end(), [to](const Mark &mark) { return mark.start <= to; });
    return std::pair{first, last};
}

// Moves every mark as a cursor with its position kept on insert would move.
void FollowEdit(Marks &marks, int position, int removed, int added)
{
    // Text typed right after a word stays outside its mark.
    const auto first =
        std::partition_point(marks.begin(), marks.end(), [position](const Mark &mark) { return mark.end < position; });
    for (auto mark = first; mark != marks.end(); ++mark) {
        mark->start = Followed(mark->start, position, removed, added, true);
        mark->end = Followed(mark->end, position, removed, added, true);
    }
}

// The mark [start, end) line by line, as its paragraph is laid out now;
// nothing while the paragraph waits to be laid out (it is off the screen).
// A word wraps over lines only when it is wider than the editor.
std::vector<MarkLine> MarkLines(const QTextDocument &document, int start, int end)
{
    std::vector<MarkLine> lines;
    const QTextBlock block = document.findBlock(start);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return lines;
    const int from = start - block.position();
    const int to = std::min(end - block.position(), block.length() - 1);
    const QTextLine first = layout->lineForTextPosition(from);
    if (!first.isValid())
        return lines;
    for (int number = first.lineNumber(); number < layout->lineCount(); ++number) {
        const QTextLine line = layout->lineAt(number);
        const int lineFrom = std::max(from, line.textStart());
        const int lineTo = std::min(to, line.textStart() + line.textLength());
        if (lineTo <= lineFrom)
            break;
        lines.push_back({layout, line, lineFrom, lineTo});
    }
    return lines;
}

// The parts of the mark outside the writer's selection: a selection is painted
// over any mark, as it is over the text's own formats.
std::vector<std::pair<int, int>> OutsideSelection(const Mark &mark, const QTextCursor &selection)
{
    const int selectionStart = selection.selectionStart();
    const int selectionEnd = selection.selectionEnd();
    if (selectionStart == selectionEnd || selectionEnd <= mark.start || selectionStart >= mark.end)
        return {{mark.start, mark.end}};
    std::vector<std::pair<int, int>> parts;
    if (mark.start < selectionStart)
        parts.emplace_back(mark.start, selectionStart);
    if (selectionEnd < mark.end)
        parts.emplace_back(selectionEnd, mark.end);
    return parts;
}

// The word's own letters again in red, on the ground the viewport was
// painted with. The strip of a caret standing in it is left as the editor
// painted it, so the red never covers the caret.
void PaintRed(QPainter &painter, const MarkLine &line, const QRectF &covered, const QBrush &ground,
              const std::optional<QRectF> &caret)
{
    painter.save();
    if (caret)
        painter.setClipRegion(QRegion(covered.toAlignedRect()) - QRegion(caret->toAlignedRect()), Qt::IntersectClip);
    else
        painter.setClipRect(covered, Qt::IntersectClip);
    painter.fillRect(covered, ground);
    painter.setPen(kMarkColour);
    for (const QGlyphRun &run : line.line.glyphRuns(line.from, line.to - line.from))
        painter.drawGlyphRun(line.layout->position(), run);
    painter.restore();
}

} // namespace

EntrySpelling::EntrySpelling(QTextEdit &editor, const SpellingSession &session)
    : QObject(&editor), m_editor(editor), m_session(session), m_viewport(editor.viewport()), m_wave(kMarkColour)
{
    setObjectName(QStringLiteral("entrySpelling"));
    QTextDocument *document = editor.document();
    connect(document, &QTextDocument::contentsChange, this, &EntrySpelling::OnContentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &EntrySpelling::OnContentsChanged);
    connect(&editor, &QTextEdit::cursorPositionChanged, this, &EntrySpelling::OnCaretMoved);
    // Text coming on screen brings its marks.
    connect(editor.verticalScrollBar(), &QScrollBar::valueChanged, this, &EntrySpelling::ShowMarksLater);
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &EntrySpelling::ShowMarksLater);
    editor.installEventFilter(this);
    m_viewport->installEventFilter(this);
}

EntrySpelling *EntrySpelling::Of(const QTextEdit &editor)
{
    return editor.findChild<EntrySpelling *>(QStringLiteral("entrySpelling"), Qt::FindDirectChildrenOnly);
}

void EntrySpelling::SetMarkingActive(bool active)
{
    m_markingActive = active;
    ForgetTypedWord();
}

void EntrySpelling::UnderlineMisspellings()
{
    if (!m_markingActive || m_selectionCheckBusy)
        return;
    QScopedValueRollback busy(m_selectionCheckBusy, true);
    ForgetTypedWord();
    m_marks.clear();
    // Prose repeats its words: each is asked of the library once a pass.
    QHash<QString, bool> misspelt;
    for (QTextBlock block = m_editor.document()->begin(); block.isValid(); block = block.next()) {
        const int base = block.position();
        for (const SpellWord &word : WordsOf(block.text())) {
            auto verdict = misspelt.constFind(word.text);
            if (verdict == misspelt.cend())
                verdict = misspelt.insert(word.text, Misspelt(word.text));
            if (*verdict)
                AddMark({base + word.start, base + word.end(), MarkLook::Red});
        }
    }
    ShowMarks();
}

void EntrySpelling::ClearMarks()
{
    ForgetTypedWord();
    if (m_marks.empty())
        return;
    m_marks.clear();
    ShowMarks();
}

QList<QPair<int, int>> EntrySpelling::MarkedRanges() const
{
    QList<QPair<int, int>> ranges;
    for (const Mark &mark : m_marks)
        if (mark.end > mark.start)
            ranges.append({mark.start, mark.end});
    return ranges;
}

bool EntrySpelling::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the editor leaves the word being typed: it is finished.
    if (watched == &m_editor && event->type() == QEvent::FocusOut && m_markingActive && !m_selectionCheckBusy)
        CheckTypedWord();
    // A long text is laid out as it comes on screen, by the paint itself.
    if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Paint))
        ShowMarksLater();
    return QObject::eventFilter(watched, event);
}

// The document reports what an edit changed before it lays the text out
// again and moves the caret; the check waits for the end of the edit.
void EntrySpelling::OnContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_typedWordEnd)
        m_typedWordEnd = Followed(*m_typedWordEnd, position, charsRemoved, charsAdded, false);
    FollowEdit(m_marks, position, charsRemoved, charsAdded);
    FollowEdit(m_shown, position, charsRemoved, charsAdded);
    // An empty document has no word to check (and emptying it may report a
    // change that no end of the edit follows).
    if (m_editor.document()->isEmpty()) {
        m_pendingEdit.reset();
        return;
    }
    const int end = position + charsAdded;
    if (!m_pendingEdit) {
        m_pendingEdit = PendingEdit{position, end, charsAdded <= 1};
        return;
    }
    m_pendingEdit->from = std::min(m_pendingEdit->from, position);
    m_pendingEdit->to = std::max(m_pendingEdit->to, end);
    m_pendingEdit->keystroke = false;
}

void EntrySpelling::OnContentsChanged()
{
    if (!m_pendingEdit)
        return;
    const PendingEdit edit = *m_pendingEdit;
    m_pendingEdit.reset();
    // An emptied document reports its change while it keeps track of no
    // cursor: no cursor may be made or dropped now. The marks left are empty,
    // show nothing, and go with the next edit at their place.
    if (m_editor.document()->isEmpty())
        return;
    if (!m_markingActive) {
        TakeMarksTouching(edit.from, edit.to);
        ShowMarks();
        return;
    }
    if (m_selectionCheckBusy)
        return;
    const int caret = m_editor.textCursor().position();
    const bool typed = edit.keystroke && caret == edit.to;
    if (m_typedWordEnd && *m_typedWordEnd != caret)
        CheckTypedWord();
    ForgetTypedWord();
    CheckRange({edit.from, edit.to, typed ? std::optional<int>(caret) : std::nullopt});
}

void EntrySpelling::OnCaretMoved()
{
    // An edit's own caret move is checked with the edit.
    if (!m_markingActive || m_selectionCheckBusy || m_pendingEdit)
        return;
    const int caret = m_editor.textCursor().position();
    if (m_typedWordEnd) {
        if (*m_typedWordEnd == caret)
            return;
        CheckTypedWord();
    }
    CheckRange({caret, caret, std::nullopt});
}

void EntrySpelling::CheckTypedWord()
{
    if (!m_typedWordEnd)
        return;
    const int end = *m_typedWordEnd;
    ForgetTypedWord();
    CheckRange({end, end, std::nullopt});
}

void EntrySpelling::ForgetTypedWord()
{
    m_typedWordEnd.reset();
}

void EntrySpelling::CheckRange(const CheckedRange &range)
{
    QScopedValueRollback busy(m_selectionCheckBusy, true);
    const QTextDocument &document = *m_editor.document();
    const int last = std::max(document.characterCount() - 1, 0);
    CheckedRange clamped = range;
    clamped.from = std::clamp(range.from, 0, last);
    clamped.to = std::clamp(range.to, clamped.from, last);
    for (QTextBlock block = document.findBlock(clamped.from); block.isValid() && block.position() <= clamped.to;
         block = block.next())
        CheckBlockWords(block, clamped);
    // Also when no mark changed: the edit may have brought other text on screen.
    ShowMarks();
}

void EntrySpelling::CheckBlockWords(const QTextBlock &block, const CheckedRange &range)
{
    const QString text = block.text();
    const int base = block.position();
    // The whole runs of word characters at the range's ends: a word's mark
    // ends before its closing apostrophes, which an edit may touch.
    int from = std::clamp(range.from - base, 0, static_cast<int>(text.size()));
    int to = std::clamp(range.to - base, from, static_cast<int>(text.size()));
    while (from > 0 && IsWordCharacter(text.at(from - 1)))
        --from;
    while (to < text.size() && IsWordCharacter(text.at(to)))
        ++to;
    const std::vector<Mark> dropped = TakeMarksTouching(base + from, base + to);
    for (const SpellWord &word : WordsTouching(text, from, to)) {
        if (range.typingCaret && IsBeingTyped(text, word, *range.typingCaret - base)) {
            m_typedWordEnd = *range.typingCaret;
            continue;
        }
        if (!Misspelt(word.text))
            continue;
        const int start = base + word.start;
        const int end = base + word.end();
        // A word still misspelt keeps the look it had.
        const auto same = std::find_if(dropped.begin(), dropped.end(),
                                       [&](const Mark &mark) { return mark.start == start && mark.end == end; });
        AddMark({start, end, same == dropped.end() ? MarkLook::Wave : same->look});
    }
}

bool EntrySpelling::Misspelt(const QString &word) const
{
    const QByteArray utf8 = word.toUtf8();
    return m_session.CheckWordAsYouType(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// From the event loop: the screen changes in the middle of edits and paints,
// and its marks are taken once the text has settled.
void EntrySpelling::ShowMarksLater()
{
    if (std::exchange(m_showMarksQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_showMarksQueued = false;
            ShowMarks();
        },
        Qt::QueuedConnection);
}

std::vector<EntrySpelling::Mark> EntrySpelling::TakeMarksTouching(int from, int to)
{
    const auto [first, last] = MarksTouching(m_marks, from, to);
    std::vector<Mark> taken(first, last);
    m_marks.erase(first, last);
    return taken;
}

void EntrySpelling::AddMark(const Mark &mark)
{
    const auto place = std::partition_point(m_marks.begin(), m_marks.end(),
                                            [&](const Mark &other) { return other.start <= mark.start; });
    m_marks.insert(place, mark);
}

void EntrySpelling::ShowMarks()
{
    const auto [from, to] = PositionsNearTheScreen();
    const auto [first, last] = MarksTouching(m_marks, from, to);
    if (std::equal(first, last, m_shown.cbegin(), m_shown.cend()))
        return;
    // Both run in text order: what is in one and not the other changed.
    Marks shown(first, last);
    Marks changed;
    std::ranges::set_symmetric_difference(m_shown, shown, std::back_inserter(changed), [](const Mark &a, const Mark &b) {
        return std::tie(a.start, a.end, a.look) < std::tie(b.start, b.end, b.look);
    });
    m_shown = std::move(shown);
    for (const Mark &mark : changed)
        RepaintMark(mark);
}

// The editor paints whole lines however little of them is asked for: the
// mark's lines are repainted, without measuring the word on them.
void EntrySpelling::RepaintMark(const Mark &mark)
{
    const QPointF scrolled = ScrolledTo();
    for (const MarkLine &line : MarkLines(*m_editor.document(), mark.start, mark.end))
        m_viewport->update(line.LineRect().translated(-scrolled).toAlignedRect());
}

QPointF EntrySpelling::ScrolledTo() const
{
    return {static_cast<qreal>(m_editor.horizontalScrollBar()->value()),
            static_cast<qreal>(m_editor.verticalScrollBar()->value())};
}

void EntrySpelling::PaintMarks(QPainter &painter, const QRect &rect) const
{
    const QTextDocument &document = *m_editor.document();
    const QPointF scrolled = ScrolledTo();
    const QRectF painted = QRectF(rect).translated(scrolled);
    const auto [from, to] = PositionsBetween(document, painted.top(), painted.bottom());
    const auto [first, end] = MarksTouching(m_marks, from, to);
    if (first == end)
        return;
    const QTextCursor caret = m_editor.textCursor();
    const QBrush ground = m_viewport->palette().brush(m_viewport->backgroundRole());
    const QFontMetricsF metrics(document.defaultFont());
    painter.save();
    painter.translate(-scrolled);
    for (auto mark = first; mark != end; ++mark) {
        for (const auto &[start, stop] : OutsideSelection(*mark, caret)) {
            for (const MarkLine &line : MarkLines(document, start, stop)) {
                if (!line.LineRect().intersects(painted))
                    continue;
                const QRectF covered = line.Covered();
                if (mark->look == MarkLook::Wave) {
                    m_wave.Draw(painter, metrics, QPointF(covered.left(), covered.top() + line.line.ascent()),
                                covered.width());
                    continue;
                }
                // Only a caret at the word or in it stands on its ground.
                const bool caretOnWord = caret.position() >= mark->start && caret.position() <= mark->end;
                PaintRed(painter, line, covered, ground,
                         caretOnWord ? std::optional(QRectF(m_editor.cursorRect()).translated(scrolled)) : std::nullopt);
            }
        }
    }
    painter.restore();
}

std::pair<int, int> EntrySpelling::PositionsNearTheScreen() const
{
    const int height = m_editor.viewport()->height();
    const int top = m_editor.verticalScrollBar()->value();
    return PositionsBetween(*m_editor.document(), top - height, top + 2 * height);
}

} // namespace pv
