#pragma once

#include "app/spelling/AutoCorrectList.h"
#include "app/spelling/EntryMarks.h"
#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/SpellCheck.h"
#include "app/spelling/SpellingSession.h"

#include <QList>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QTextEdit;

// The main window's spelling: the session with the spelling library, the
// marks on the entries, the Spelling submenu of the entries' menu (and of the
// large editor's) with the misspelt word it was made for, the writer's
// auto-correct list, the spelling settings and the spelling checks of one
// entry or all of them. It sees the window through its screen.
namespace pv {

class ScreenplayScreen;
class TfSpellConfig;

class EntrySpellingCommands
{
public:
    explicit EntrySpellingCommands(ScreenplayScreen &screen);

    // Marks and context menus on the window's entries; a request pops up
    // `entryMenu` with the Spelling submenu made for its word.
    void Watch(const QList<QTextEdit *> &entries, QMenu &entryMenu);
    // Adds the (hidden) Spelling submenu to the entries' menu.
    void AddSpellingMenu(QMenu &entryMenu);
    // Reads the writer's auto-correct list, whether or not checking as you type is on.
    void LoadAutoCorrectList();
    // Starts the spelling library; false when it cannot check.
    bool Start(const std::string &userFolder);

    // The Spelling submenu made for the word of a request (another window's
    // menu, the large editor's, shares the clicked word and its commands).
    void PrepareSpellingMenu(const EntryMenuRequest &request, QMenu &spellingMenu);
    // An item of a Spelling submenu was chosen.
    void SpellWordClick(QAction *item);

    // Tools > Spelling Settings: the main dictionary and checking as you type.
    void ChangeSettings(TfSpellConfig &dialog);
    // Check Spelling: the entry in use, word by word in the Spelling dialog.
    void CheckEntryInUse();
    // Check All Spelling: every entry, after the writer agreed.
    void CheckAllEntries();

    const SpellingSession &Session() const { return m_session; }
    EntryMarks &Marks() { return m_marks; }
    const AutoCorrectFile &AutoCorrections() const { return m_autoCorrect; }

private:
    void AddClickedWordToDictionary();
    void AutoCorrectClickedWord();
    void ReplaceClickedWord(const QString &replacement);
    void FindClickedWordOnline();
    // Runs a spelling check with everything that could switch screenplays disabled.
    void RunCheck(const std::function<SpellCheckEnd()> &check);

    ScreenplayScreen &m_screen;
    SpellingSession m_session;
    EntryMarks m_marks{m_session};
    AutoCorrectFile m_autoCorrect;
    QMenu *m_spellingMenu = nullptr;                  // "mCurrent", hidden unless a misspelt word was clicked
    std::optional<ClickedWord> m_clickedMisspelling; // the misspelt word of the last menu, if any
    bool m_checkRunning = false;                     // one spelling check at a time
};

} // namespace pv
