#include "app/spelling/EntrySpelling.h"

#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"

#include <QEvent>
#include <QHash>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <string_view>

namespace pv {
namespace {

// Tells the editor's spelling marks from extra selections others may add.
constexpr int kSpellMarkProperty = QTextFormat::UserProperty + 0x5350;

QTextCharFormat MarkFormat(bool wave)
{
    QTextCharFormat format;
    format.setProperty(kSpellMarkProperty, true);
    if (wave) {
        format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        format.setUnderlineColor(Qt::red);
    } else {
        format.setForeground(Qt::red);
    }
    return format;
}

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

} // namespace

EntrySpelling::EntrySpelling(QTextEdit &editor, const SpellingSession &session)
    : QObject(&editor), m_editor(editor), m_session(session)
{
    setObjectName(QStringLiteral("entrySpelling"));
    QTextDocument *document = editor.document();
    connect(document, &QTextDocument::contentsChange, this, &EntrySpelling::OnContentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &EntrySpelling::OnContentsChanged);
    connect(&editor, &QTextEdit::cursorPositionChanged, this, &EntrySpelling::OnCaretMoved);
    editor.installEventFilter(this);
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
                AddMark(base + word.start, base + word.end(), MarkLook::Red);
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
        if (mark.cursor.hasSelection())
            ranges.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

bool EntrySpelling::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the editor leaves the word being typed: it is finished.
    if (watched == &m_editor && event->type() == QEvent::FocusOut && m_markingActive && !m_selectionCheckBusy)
        CheckTypedWord();
    return QObject::eventFilter(watched, event);
}

// The document reports what an edit changed before it lays the text out
// again and moves the caret; the check waits for the end of the edit.
void EntrySpelling::OnContentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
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
        if (!TakeMarksTouching(edit.from, edit.to).empty())
            ShowMarks();
        return;
    }
    if (m_selectionCheckBusy)
        return;
    const int caret = m_editor.textCursor().position();
    const bool typed = edit.keystroke && caret == edit.to;
    if (!m_typedWordEnd.isNull() && m_typedWordEnd.position() != caret)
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
    if (!m_typedWordEnd.isNull()) {
        if (m_typedWordEnd.position() == caret)
            return;
        CheckTypedWord();
    }
    CheckRange({caret, caret, std::nullopt});
}

void EntrySpelling::CheckTypedWord()
{
    if (m_typedWordEnd.isNull())
        return;
    const int end = m_typedWordEnd.position();
    ForgetTypedWord();
    CheckRange({end, end, std::nullopt});
}

void EntrySpelling::ForgetTypedWord()
{
    m_typedWordEnd = QTextCursor();
}

void EntrySpelling::CheckRange(const CheckedRange &range)
{
    QScopedValueRollback busy(m_selectionCheckBusy, true);
    const QTextDocument &document = *m_editor.document();
    const int last = std::max(document.characterCount() - 1, 0);
    CheckedRange clamped = range;
    clamped.from = std::clamp(range.from, 0, last);
    clamped.to = std::clamp(range.to, clamped.from, last);
    bool changed = false;
    for (QTextBlock block = document.findBlock(clamped.from); block.isValid() && block.position() <= clamped.to;
         block = block.next())
        changed = CheckBlockWords(block, clamped) || changed;
    if (changed)
        ShowMarks();
}

bool EntrySpelling::CheckBlockWords(const QTextBlock &block, const CheckedRange &range)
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
    const std::size_t kept = m_marks.size();
    for (const SpellWord &word : WordsTouching(text, from, to)) {
        if (range.typingCaret && IsBeingTyped(text, word, *range.typingCaret - base)) {
            m_typedWordEnd = QTextCursor(m_editor.document());
            m_typedWordEnd.setPosition(*range.typingCaret);
            continue;
        }
        if (!Misspelt(word.text))
            continue;
        const int start = base + word.start;
        const int end = base + word.end();
        // A word still misspelt keeps the look it had.
        const auto same = std::find_if(dropped.begin(), dropped.end(), [&](const Mark &mark) {
            return mark.cursor.selectionStart() == start && mark.cursor.selectionEnd() == end;
        });
        AddMark(start, end, same == dropped.end() ? MarkLook::Wave : same->look);
    }
    return !dropped.empty() || m_marks.size() != kept;
}

bool EntrySpelling::Misspelt(const QString &word) const
{
    const QByteArray utf8 = word.toUtf8();
    return m_session.CheckWordAsYouType(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::vector<EntrySpelling::Mark> EntrySpelling::TakeMarksTouching(int from, int to)
{
    std::vector<Mark> taken;
    const auto touches = [&](const Mark &mark) {
        return mark.cursor.selectionStart() <= to && mark.cursor.selectionEnd() >= from;
    };
    const auto kept = std::stable_partition(m_marks.begin(), m_marks.end(),
                                            [&](const Mark &mark) { return !touches(mark); });
    taken.assign(std::make_move_iterator(kept), std::make_move_iterator(m_marks.end()));
    m_marks.erase(kept, m_marks.end());
    return taken;
}

void EntrySpelling::AddMark(int start, int end, MarkLook look)
{
    QTextCursor cursor(m_editor.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Text typed right after the word stays outside its mark.
    cursor.setKeepPositionOnInsert(true);
    m_marks.push_back({cursor, look});
}

void EntrySpelling::ShowMarks()
{
    static const QTextCharFormat wave = MarkFormat(true);
    static const QTextCharFormat red = MarkFormat(false);
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection &other : m_editor.extraSelections())
        if (!other.format.hasProperty(kSpellMarkProperty))
            selections.append(other);
    for (const Mark &mark : m_marks)
        selections.append({mark.cursor, mark.look == MarkLook::Wave ? wave : red});
    m_editor.setExtraSelections(selections);
}

} // namespace pv
