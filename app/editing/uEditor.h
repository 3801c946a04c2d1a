#pragma once

#include "app/dialogs/CommandTable.h"
#include "app/spelling/EntrySpellMenu.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <span>

class QAction;
class QMenu;
class QTextEdit;

// The large entry editor: one entry's text in a window as large as the main
// window, for writing at length. The text comes in when the editor opens and
// goes back only when the writer saves; the editor keeps its own undo, and
// marks misspelt words as the entries do.
namespace pv {

class SpellingSession;

// The Spelling submenu of the editor's context menu is made and answered by
// the main window, so a word clicked here shares its commands (and the
// auto-correct list) with the entries'.
struct EditorSpellMenu
{
    std::function<void(const EntryMenuRequest &request, QMenu &spellingMenu)> prepare;
    std::function<void(QAction *item)> choose;
};

class TfEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfEditor(QWidget *parent);

    // Spelling as you type in the editor, and its context menu's Spelling submenu.
    void UseSpelling(const SpellingSession &session, EditorSpellMenu spellMenu);

    // Puts an entry's text into the editor. A read-only entry gives a
    // read-only editor that cannot save: what is locked stays locked.
    void Open(const QString &text, int entryIndex, bool readOnly);
    // The text as typed (EditorText): line breaks as CR, no-break spaces kept.
    QString Text() const;
    // The entry being edited (the editor's Tag).
    int EntryIndex() const { return m_entryIndex; }
    bool ReadOnly() const;

    // Every way of closing but Save asks first when the text was changed: Yes
    // saves, No drops the change, and a question left unanswered leaves the
    // editor open with the text.
    void done(int result) override;

    void Save1Click();
    void Cancel1Click();
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void CheckSpelling1Click();

protected:
    void showEvent(QShowEvent *event) override;
    // Ctrl+Y in the editor deletes the caret's line, as in the entries.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The menus' commands, each described once (the context menu shares the Edit menu's).
    static std::span<const CommandRow<TfEditor>> Commands();
    void BuildMenus();
    void BuildContextMenu();
    // The font of the setting "font", and the whole-text pass of the spelling.
    void FormShow();
    void rtbEditorContextPopup(const EntryMenuRequest &request);
    void SpellWordClick(QAction *item);
    bool TextChanged() const;

    QTextEdit *m_rtbEditor = nullptr;
    QString m_sSaveEditorText; // the text as it came in, to tell a change
    int m_entryIndex = -1;
    QMenu *m_pmRE = nullptr;     // the editor's context menu
    QMenu *m_mCurrent = nullptr; // its Spelling submenu, shown for a misspelt word only
    const SpellingSession *m_spelling = nullptr;
    EditorSpellMenu m_spellMenu;
};

} // namespace pv
