#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <optional>

class QAction;
class QMenu;

// The spelling part of an entry's context menu: the word the menu was opened
// for, the Spelling submenu offered for it, and the requests that open the
// menu, from the mouse or the keyboard.
namespace pv {

// What an item of the Spelling submenu does; kept in its QAction::data.
enum class SpellItemTag : int {
    Suggestion = 1,
    Separator = -1,
    AddWord = -2,
    IgnoreWord = -3,
    FindOnline = -4,
    AutoCorrect = -5,
};

// More would not fit beside an entry; the library gives its best first.
inline constexpr int kMostSuggestionsShown = 15;

// What the spelling library in use suggests for `word`, best first, as many as
// the menu and the Spelling dialog show.
QStringList SuggestionsFor(const QString &word);

// The word a spelling menu was opened for. Its place follows the edits made to
// the entry afterwards, so a replacement chosen later (after a question, or
// after text was typed before it) lands on this word or nowhere.
class ClickedWord
{
public:
    // The checkable word drawn under the point (viewport coordinates); none over
    // blank space, punctuation or the empty part of a line.
    static std::optional<ClickedWord> UnderPoint(QTextEdit &editor, const QPoint &viewportPoint);
    // The checkable word at the caret or ending or starting at it.
    static std::optional<ClickedWord> AtCaret(QTextEdit &editor);

    const QString &Text() const { return m_text; }
    QTextEdit *Editor() const { return m_editor; }
    // The entry still holds the word, whole, where it was.
    bool StillThere() const;
    // Puts `replacement` in place of exactly the word's characters, as one step
    // of undo. Nothing changes, and false comes back, when the word is no
    // longer there or the entry is read-only.
    bool Replace(const QString &replacement);

private:
    ClickedWord(QTextEdit &editor, int blockPosition, int start, const QString &text);

    QPointer<QTextEdit> m_editor;
    QTextCursor m_range; // selects the word
    QString m_text;
};

// Fills the Spelling submenu anew: the suggestions, then "Add Word", "Ignore
// Word" and "Auto Correct Word", then "Find On-line".
void FillSpellingMenu(QMenu &menu, const QStringList &suggestions);
SpellItemTag SpellItemTagOf(const QAction &item);
// The spelling a suggestion item offers.
QString SuggestionOf(const QAction &item);

// A request for an entry's context menu: where the menu goes, and the word it is for.
struct EntryMenuRequest
{
    QTextEdit *editor = nullptr;
    bool fromKeyboard = false;
    QPoint viewportPoint; // the mouse, or the caret for a menu asked from the keyboard
    QPoint globalPoint;   // where the menu pops up
};

// Hands the context menu requests of the editors it watches to one handler in
// place of their own menus: a right click, the Menu key and Shift+F10.
class EntryMenuRequests final : public QObject
{
public:
    using Handler = std::function<void(const EntryMenuRequest &request)>;

    EntryMenuRequests(QObject *parent, Handler handler);
    void Watch(QTextEdit &editor);

    // The request a keyboard asks for: the menu at the caret.
    static EntryMenuRequest AtCaret(QTextEdit &editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};

} // namespace pv
