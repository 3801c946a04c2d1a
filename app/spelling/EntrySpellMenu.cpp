/*
 * Finds the word a spelling menu is for, fills the menu and routes the requests that open it.
 * EntryMenuRequests filters each watched editor's events and hands right clicks, the Menu key and
 * Shift+F10 to one handler. That handler can find the word with ClickedWord::UnderPoint or
 * AtCaret, fill the submenu through FillSpellingMenu with SuggestionsFor, and read the chosen item
 * back with SpellItemTagOf and SuggestionOf. A ClickedWord keeps a cursor over the word, so
 * Replace can later change exactly those characters.
 */
#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <string>
#include <utility>

namespace pv {
namespace {

// The document position of the character drawn under the point; none beside
// the text of a line, below the last line, or on a line's break. The caret
// QTextEdit finds for a point lies between two characters, on whichever side
// of the clicked one is nearer, so both neighbours are tried.
std::optional<int> CharacterUnder(const QTextEdit &editor, const QPoint &point)
{
    QTextDocument *document = editor.document();
    // A candidate at or past this position is not over a character, and the test also keeps
    // candidate + 1 inside the document.
    const int lastCharacter = document->characterCount() - 1; // the closing paragraph separator
    const int caret = editor.cursorForPosition(point).position();
    // If the caret found for a click on the character at position 4 is 5, then 4 is tried first
    // and 5 after it.
    for (const int candidate : {caret - 1, caret}) {
        if (candidate < 0 || candidate >= lastCharacter)
            continue;
        QTextCursor before(document);
        before.setPosition(candidate);
        QTextCursor after(document);
        after.setPosition(candidate + 1);
        const QRect start = editor.cursorRect(before);
        const QRect end = editor.cursorRect(after);
        if (start.top() != end.top() || point.y() < start.top() || point.y() > start.bottom())
            continue; // the character ends a line: a break, or the blank a wrap hides
        const int left = std::min(start.x(), end.x()); // right to left text runs the other way
        const int right = std::max(start.x(), end.x());
        // The left edge counts and the right one does not, so a point on the border between two
        // characters gives only one of them.
        if (point.x() >= left && point.x() < right)
            return candidate;
    }
    return std::nullopt;
}

QAction *AddItem(QMenu &menu, const QString &caption, const char *name, SpellItemTag tag)
{
    QAction *item = menu.addAction(caption);
    item->setObjectName(QLatin1String(name));
    // The tag is stored as an int in the action's data, and SpellItemTagOf casts it back.
    item->setData(static_cast<int>(tag));
    return item;
}

void AddSeparator(QMenu &menu)
{
    menu.addSeparator()->setData(static_cast<int>(SpellItemTag::Separator));
}

} // namespace

ClickedWord::ClickedWord(QTextEdit &editor, int blockPosition, int start, const QString &text)
    : m_editor(&editor), m_range(editor.document()), m_text(text)
{
    m_range.setPosition(blockPosition + start);
    // The anchor goes at the word's start and the position at its end, so selectionStart and
    // selectionEnd span the word.
    m_range.setPosition(blockPosition + start + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    // Text typed right after the word stays after it.
    m_range.setKeepPositionOnInsert(true);
}

std::optional<ClickedWord> ClickedWord::UnderPoint(QTextEdit &editor, const QPoint &viewportPoint)
{
    const std::optional<int> character = CharacterUnder(editor, viewportPoint);
    if (!character)
        return std::nullopt;
    const QTextBlock block = editor.document()->findBlock(*character);
    const int inBlock = *character - block.position();
    const std::optional<SpellWord> word = WordAt(block.text(), inBlock);
    // WordAt may give a word that only ends or starts at the character, as AtCaret accepts, but a
    // click must land inside the word.
    if (!word || inBlock < word->start || inBlock >= word->end())
        return std::nullopt;
    return ClickedWord(editor, block.position(), word->start, word->text);
}

std::optional<ClickedWord> ClickedWord::AtCaret(QTextEdit &editor)
{
    const QTextCursor caret = editor.textCursor();
    const QTextBlock block = caret.block();
    const std::optional<SpellWord> word = WordAt(block.text(), caret.positionInBlock());
    if (!word)
        return std::nullopt;
    return ClickedWord(editor, block.position(), word->start, word->text);
}

bool ClickedWord::StillThere() const
{
    if (!m_editor || m_range.selectedText() != m_text)
        return false;
    const QTextBlock block = m_editor->document()->findBlock(m_range.selectionStart());
    const int start = m_range.selectionStart() - block.position();
    // This also checks that the word still ends where it did. After "x" is typed right behind
    // "teh", the range still selects "teh", but WordAt gives "tehx", so the word is not there.
    return WordAt(block.text(), start) == SpellWord{start, m_text};
}

bool ClickedWord::Replace(const QString &replacement)
{
    if (!StillThere() || m_editor->isReadOnly())
        return false;
    // A fresh cursor makes the edit, so m_range is only read. The edit block makes the insertion
    // one step of undo.
    QTextCursor edit(m_editor->document());
    edit.setPosition(m_range.selectionStart());
    edit.setPosition(m_range.selectionEnd(), QTextCursor::KeepAnchor);
    edit.beginEditBlock();
    edit.insertText(replacement);
    edit.endEditBlock();
    return true;
}

void FillSpellingMenu(QMenu &menu, const QStringList &suggestions)
{
    menu.clear();
    for (const QString &suggestion : suggestions) {
        QString caption = suggestion;
        // The ampersand is doubled so the menu shows it instead of taking it as a shortcut marker;
        // SuggestionOf halves it again.
        AddItem(menu, caption.replace(QLatin1Char('&'), QStringLiteral("&&")), "spellSuggestion",
                SpellItemTag::Suggestion);
    }
    AddSeparator(menu);
    AddItem(menu, QStringLiteral("Add Word"), "spellAddWord", SpellItemTag::AddWord);
    AddItem(menu, QStringLiteral("Ignore Word"), "spellIgnoreWord", SpellItemTag::IgnoreWord);
    AddItem(menu, QStringLiteral("Auto Correct Word"), "spellAutoCorrect", SpellItemTag::AutoCorrect);
    AddSeparator(menu);
    AddItem(menu, QStringLiteral("Find On-line"), "spellFindOnline", SpellItemTag::FindOnline);
}

SpellItemTag SpellItemTagOf(const QAction &item)
{
    return static_cast<SpellItemTag>(item.data().toInt());
}

QString SuggestionOf(const QAction &item)
{
    return item.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

EntryMenuRequests::EntryMenuRequests(QObject *parent, Handler handler)
    : QObject(parent), m_handler(std::move(handler))
{
}

void EntryMenuRequests::Watch(QTextEdit &editor)
{
    editor.installEventFilter(this);
    // Events of the viewport are traced back to the editor through the viewport's parent widget in
    // eventFilter.
    editor.viewport()->installEventFilter(this);
}

EntryMenuRequest EntryMenuRequests::AtCaret(QTextEdit &editor)
{
    const QRect caret = editor.cursorRect();
    // The menu point is the caret's centre, and the menu pops up at the caret's bottom-left corner
    // in screen coordinates.
    return {&editor, true, caret.center(), editor.viewport()->mapToGlobal(caret.bottomLeft())};
}

bool EntryMenuRequests::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *editor = qobject_cast<QTextEdit *>(watched);
    if (!editor && widget)
        editor = qobject_cast<QTextEdit *>(widget->parentWidget());
    if (!editor)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        // A mouse request maps its position from the watched widget into viewport coordinates,
        // which is right whether the editor or its viewport received the event.
        if (request->reason() == QContextMenuEvent::Keyboard)
            m_handler(AtCaret(*editor));
        else
            m_handler({editor, false, editor->viewport()->mapFrom(widget, request->pos()), request->globalPos()});
        // Taking the event stops the editor from showing its own menu.
        return true;
    }
    // The desktop turns only the Menu key into a context menu request.
    if (event->type() == QEvent::KeyPress && watched == editor) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift exactly is accepted, so Ctrl+Shift+F10 passes on to the editor.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            m_handler(AtCaret(*editor));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QStringList SuggestionsFor(const QString &word)
{
    QStringList suggestions;
    // The word reaches the library as UTF-8 from toStdString, and each suggestion comes back
    // through fromStdString.
    for (const std::string &suggestion : SpellLibraryInUse().Suggest(word.toStdString(), kMostSuggestionsShown))
        suggestions.append(QString::fromStdString(suggestion));
    return suggestions;
}

} // namespace pv
