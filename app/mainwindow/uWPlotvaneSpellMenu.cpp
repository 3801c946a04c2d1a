// The entries' context menu: the Spelling submenu for a misspelt word under
// the mouse or at the caret, its commands and the auto-correct list.
#include "app/mainwindow/uWPlotvane.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/OnlineLookup.h"

#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>

namespace pv {
namespace {

// Caption of the input dialog in AutoCorrectClickedWord.
constexpr char kAutoCorrectCaption[] = "Add Auto-correct word";

// The entry's marks made again from its text, so a word added, ignored or
// replaced loses its mark.
void RenewMarks(const QTextEdit &editor)
{
    if (auto *spelling = EntrySpelling::Of(editor))
        spelling->UnderlineMisspellings();
}

QStringList SuggestionsFor(const QString &word)
{
    QStringList suggestions;
    // The list holds at most kMostSuggestionsShown suggestions, in the order the spell library
    // returns them.
    for (const std::string &suggestion : SpellLibraryInUse().Suggest(word.toStdString(), kMostSuggestionsShown))
        suggestions.append(QString::fromStdString(suggestion));
    return suggestions;
}

void TellTheWriter(QWidget *owner, const QString &text)
{
    platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption), text, owner);
}

} // namespace

void TfWPlotvane::HookEntryMenus()
{
    // Every watched entry's menu request ends in rtb_FINAL_YESContextPopup, which prepares the
    // menus and pops up m_pmRE.
    auto *requests = new EntryMenuRequests(this, [this](const EntryMenuRequest &request) {
        rtb_FINAL_YESContextPopup(request);
    });
    for (QTextEdit *entry : m_entries)
        requests->Watch(*entry);
    // One handler serves every item of the Spelling submenu and acts on the word that the last
    // PrepareEntryMenu remembered.
    connect(m_mCurrent, &QMenu::triggered, this, &TfWPlotvane::SpellWordClick);
}

void TfWPlotvane::LoadAutoCorrectList()
{
    m_autoCorrect.Load(GetPlotvaneFolder(), GetProgramFolder());
}

void TfWPlotvane::rtb_FINAL_YESContextPopup(const EntryMenuRequest &request)
{
    // The submenu is filled or hidden before the popup, so it matches the word at the moment of
    // the request.
    PrepareEntryMenu(request);
    m_pmRE->popup(request.globalPoint);
}

void TfWPlotvane::PrepareEntryMenu(const EntryMenuRequest &request)
{
    PrepareEntryMenu(request, *m_mCurrent);
}

void TfWPlotvane::PrepareEntryMenu(const EntryMenuRequest &request, QMenu &spellingMenu)
{
    // The reset comes first, so a word from an earlier popup never stays for the handler when this
    // request finds none.
    m_clickedMisspelling.reset();
    QTextEdit &editor = *request.editor;
    // Read-only entries, or in-place spelling switched off, leave the submenu empty and hidden.
    if (m_spelling.InPlaceSpelling() && !editor.isReadOnly()) {
        // A keyboard request takes the word at the caret, and a mouse request takes the word under
        // the viewport point.
        std::optional<ClickedWord> word = request.fromKeyboard
                                              ? ClickedWord::AtCaret(editor)
                                              : ClickedWord::UnderPoint(editor, request.viewportPoint);
        // The word is remembered only when CheckWordAsYouType returns true for its text.
        if (word && m_spelling.CheckWordAsYouType(word->Text().toStdString()))
            m_clickedMisspelling = std::move(word);
    }
    if (m_clickedMisspelling)
        FillSpellingMenu(spellingMenu, SuggestionsFor(m_clickedMisspelling->Text()));
    else
        spellingMenu.clear();
    // The submenu is hidden through its menu action rather than removed, so it stays in m_pmRE for
    // the next popup.
    spellingMenu.menuAction()->setVisible(m_clickedMisspelling.has_value());
}

void TfWPlotvane::SpellWordClick(QAction *item)
{
    if (!item || !m_clickedMisspelling)
        return;
    // AddWord and IgnoreWord break out to renew the marks below. The other cases return, because
    // their helpers renew marks themselves or, for Separator, nothing changes.
    switch (SpellItemTagOf(*item)) {
    case SpellItemTag::AddWord:
        AddClickedWordToDictionary();
        break;
    case SpellItemTag::IgnoreWord:
        SpellLibraryInUse().IgnoreWord(m_clickedMisspelling->Text().toStdString());
        break;
    case SpellItemTag::AutoCorrect:
        AutoCorrectClickedWord();
        return;
    case SpellItemTag::Suggestion:
        ReplaceClickedWord(SuggestionOf(*item));
        return;
    case SpellItemTag::FindOnline:
        FindClickedWordOnline();
        return;
    case SpellItemTag::Separator:
        return;
    }
    // Editor() can give null, so the marks are renewed only when an editor remains.
    if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor);
}

void TfWPlotvane::AddClickedWordToDictionary()
{
    const QString word = m_clickedMisspelling->Text();
    // If adding fails, the writer is told, and the caller still renews the marks, which leaves the
    // word marked.
    if (!SpellLibraryInUse().AddWord(word.toStdString()))
        TellTheWriter(this, QStringLiteral("\"%1\" could not be added to your dictionary; it is still marked "
                                           "as misspelt.")
                                .arg(word));
}

void TfWPlotvane::AutoCorrectClickedWord()
{
    const QString word = m_clickedMisspelling->Text();
    const platform::DialogAnswer answer = platform::Dialogs().Ask(
        {platform::DialogKind::InputText, QLatin1String(kAutoCorrectCaption),
         QStringLiteral("Please type the correct spelling for \"%1\"").arg(word), word, {}, this});
    // Cancel, an empty answer or an unchanged word adds nothing and replaces nothing.
    if (answer.result != platform::ModalResult::Ok || answer.text.isEmpty() || answer.text == word)
        return;
    const platform::WriteResult stored = m_autoCorrect.Add(word.toStdString(), answer.text.toStdString());
    // A failed store is reported, but the replacement below still goes ahead.
    if (!stored)
        TellTheWriter(this, QStringLiteral("The auto-correct list could not be saved, so \"%1=%2\" is kept only "
                                           "until Plotvane closes. %3")
                                .arg(word, answer.text, QString::fromStdString(stored.error)));
    ReplaceClickedWord(answer.text);
}

void TfWPlotvane::FindClickedWordOnline()
{
    const QString word = m_clickedMisspelling->Text();
    const std::optional<QString> choice = LookUpForEntryMenu(word, this);
    // The remembered word is checked again after the lookup returns, since it can be reset while
    // the lookup's dialog is open.
    if (!choice || !m_clickedMisspelling)
        return;
    if (*choice != word)
        ReplaceClickedWord(*choice);
    else if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor); // the service calls the word correct: only its mark may change
}

void TfWPlotvane::ReplaceClickedWord(const QString &replacement)
{
    // If Replace fails, the text, its marks and the remembered word all stay as they were.
    if (!m_clickedMisspelling || replacement.isEmpty() || !m_clickedMisspelling->Replace(replacement))
        return;
    if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor);
    // Clearing the word makes later submenu clicks do nothing until the next PrepareEntryMenu
    // finds a word.
    m_clickedMisspelling.reset();
}

} // namespace pv
