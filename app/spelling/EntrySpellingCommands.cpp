/*
 * Wires the spelling commands of the entry editors. Watch attaches the marks and the context-menu
 * requests. On each request, PrepareSpellingMenu decides whether the word under the click or caret
 * is misspelt, then fills or hides the Spelling submenu. An item chosen there goes through
 * SpellWordClick, which adds, ignores, auto-corrects, replaces or looks up the remembered word and
 * then renews the entry's marks. Whole checks go through RunCheck, which keeps the screenplay
 * switches and menu items disabled while they run. AddSpellingMenu must run before the first menu
 * request, since each request dereferences the submenu it creates.
 */
#include "app/spelling/EntrySpellingCommands.h"

#include "app/document/ScreenplayScreen.h"
#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/OnlineLookup.h"
#include "app/spelling/uWSpellConfig.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace pv {
namespace {

constexpr char kAutoCorrectCaption[] = "Add Auto-correct word";

// The entry's marks made again from its text, so a word added, ignored or
// replaced loses its mark.
void RenewMarks(const QTextEdit &editor)
{
    // Of gives nullptr for an editor without spelling, so such an entry is simply skipped.
    if (auto *spelling = EntrySpelling::Of(editor))
        spelling->UnderlineMisspellings();
}

void TellTheWriter(QWidget *owner, const QString &text)
{
    platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption), text, owner);
}

// Disables widgets and menu commands for its lifetime and then gives each the
// state it had. Commands are disabled themselves, not only their menus: a
// disabled command refuses its shortcut and a direct trigger too.
class DisabledForAWhile
{
public:
    DisabledForAWhile() = default;
    DisabledForAWhile(const DisabledForAWhile &) = delete;
    DisabledForAWhile &operator=(const DisabledForAWhile &) = delete;
    // Entries whose widget or command was destroyed meanwhile hold a null QPointer and are passed
    // over.
    ~DisabledForAWhile()
    {
        for (const auto &[widget, enabled] : m_widgets)
            if (widget)
                widget->setEnabled(enabled);
        for (const auto &[action, enabled] : m_actions)
            if (action)
                action->setEnabled(enabled);
    }

    void Disable(QWidget *widget)
    {
        // The state is read before disabling, so a control that was already disabled stays
        // disabled afterwards.
        m_widgets.emplace_back(widget, widget->isEnabled());
        widget->setEnabled(false);
    }
    void Disable(QAction *action)
    {
        m_actions.emplace_back(action, action->isEnabled());
        action->setEnabled(false);
    }

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_actions;
};

} // namespace

EntrySpellingCommands::EntrySpellingCommands(ScreenplayScreen &screen) : m_screen(screen) {}

void EntrySpellingCommands::Watch(const QList<QTextEdit *> &entries, QMenu &entryMenu)
{
    m_marks.Attach(entries);
    // The request watcher is parented to the entry menu and lives as long as it. Each request
    // prepares the Spelling submenu first, then pops up the whole entry menu at the global point.
    auto *requests = new EntryMenuRequests(&entryMenu, [this, &entryMenu](const EntryMenuRequest &request) {
        PrepareSpellingMenu(request, *m_spellingMenu);
        entryMenu.popup(request.globalPoint);
    });
    for (QTextEdit *entry : entries)
        requests->Watch(*entry);
}

void EntrySpellingCommands::AddSpellingMenu(QMenu &entryMenu)
{
    m_spellingMenu = entryMenu.addMenu(QStringLiteral("Spelling"));
    m_spellingMenu->setObjectName(QStringLiteral("mCurrent"));
    // Hidden until PrepareSpellingMenu finds a misspelt word; the connection uses the submenu as
    // context, so it ends with it.
    m_spellingMenu->menuAction()->setVisible(false);
    QObject::connect(m_spellingMenu, &QMenu::triggered, m_spellingMenu, [this](QAction *item) { SpellWordClick(item); });
}

void EntrySpellingCommands::LoadAutoCorrectList()
{
    m_autoCorrect.Load(GetPlotvaneFolder(), GetProgramFolder());
}

bool EntrySpellingCommands::Start(const std::string &userFolder)
{
    return m_session.Start(userFolder);
}

void EntrySpellingCommands::PrepareSpellingMenu(const EntryMenuRequest &request, QMenu &spellingMenu)
{
    // Cleared first, so an item can never act on a word remembered from an earlier menu.
    m_clickedMisspelling.reset();
    QTextEdit &editor = *request.editor;
    if (m_session.InPlaceSpelling() && !editor.isReadOnly()) {
        // A keyboard request has no point, so it takes the word at the caret instead. Read-only
        // editors and sessions without in-place spelling remember no word.
        std::optional<ClickedWord> word = request.fromKeyboard
                                              ? ClickedWord::AtCaret(editor)
                                              : ClickedWord::UnderPoint(editor, request.viewportPoint);
        if (word && m_session.CheckWordAsYouType(word->Text().toStdString()))
            m_clickedMisspelling = std::move(word);
    }
    if (m_clickedMisspelling)
        FillSpellingMenu(spellingMenu, SuggestionsFor(m_clickedMisspelling->Text()));
    else
        spellingMenu.clear();
    // The submenu shows only when a misspelling was remembered; otherwise it was emptied above.
    spellingMenu.menuAction()->setVisible(m_clickedMisspelling.has_value());
}

void EntrySpellingCommands::SpellWordClick(QAction *item)
{
    if (!item || !m_clickedMisspelling)
        return;
    // Add and Ignore fall through to renew the marks. Auto-correct, suggestions and online lookup
    // return because they renew the marks themselves when the text or verdict changes, and a
    // separator does nothing.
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
    if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor);
}

void EntrySpellingCommands::AddClickedWordToDictionary()
{
    const QString word = m_clickedMisspelling->Text();
    // A failed add is reported, and the caller still renews the marks, so the word stays marked.
    if (!SpellLibraryInUse().AddWord(word.toStdString()))
        TellTheWriter(&m_screen.Window(), QStringLiteral("\"%1\" could not be added to your dictionary; it is still marked "
                                           "as misspelt.")
                                .arg(word));
}

void EntrySpellingCommands::AutoCorrectClickedWord()
{
    const QString word = m_clickedMisspelling->Text();
    const platform::DialogAnswer answer = platform::Dialogs().Ask(
        {platform::DialogKind::InputText, QLatin1String(kAutoCorrectCaption),
         QStringLiteral("Please type the correct spelling for \"%1\"").arg(word), word, {}, &m_screen.Window()});
    // A cancel, an empty answer or the same word leaves everything unchanged: "teh" answered with
    // "teh" stores nothing.
    if (answer.result != platform::ModalResult::Ok || answer.text.isEmpty() || answer.text == word)
        return;
    const platform::WriteResult stored = m_autoCorrect.Add(word.toStdString(), answer.text.toStdString());
    // A failed save is reported with the stored error text, and the word is replaced anyway.
    if (!stored)
        TellTheWriter(&m_screen.Window(), QStringLiteral("The auto-correct list could not be saved, so \"%1=%2\" is kept only "
                                           "until Plotvane closes. %3")
                                .arg(word, answer.text, QString::fromStdString(stored.error)));
    ReplaceClickedWord(answer.text);
}

void EntrySpellingCommands::FindClickedWordOnline()
{
    const QString word = m_clickedMisspelling->Text();
    const std::optional<QString> choice = LookUpForEntryMenu(word, &m_screen.Window());
    // The remembered word is tested again after the lookup, which may wait on the writer, before
    // it is used.
    if (!choice || !m_clickedMisspelling)
        return;
    if (*choice != word)
        ReplaceClickedWord(*choice);
    else if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor); // the service calls the word correct: only its mark may change
}

void EntrySpellingCommands::ReplaceClickedWord(const QString &replacement)
{
    // Nothing happens when Replace fails. In that case the word stays remembered and its mark is
    // left as it is.
    if (!m_clickedMisspelling || replacement.isEmpty() || !m_clickedMisspelling->Replace(replacement))
        return;
    if (const QTextEdit *editor = m_clickedMisspelling->Editor())
        RenewMarks(*editor);
    // Forgotten after a replacement, so a later item cannot act on text that is no longer there.
    m_clickedMisspelling.reset();
}

void EntrySpellingCommands::ChangeSettings(TfSpellConfig &dialog)
{
    // A cancelled dialog leaves the session's settings untouched.
    if (platform::Dialogs().ExecModal(dialog) != static_cast<int>(platform::ModalResult::Ok))
        return;
    const std::string problem = m_session.Apply({dialog.ChosenDictionary(), dialog.CheckAsYouType()},
                                                 GetProgramFolder(), GetPlotvaneFolder());
    if (!problem.empty())
        ShowOwnedInfoMessage(&m_screen.Window(), QString::fromStdString(problem));
    // A reported problem does not stop this step. Turning in-place spelling off drops the marks of
    // every watched entry.
    if (!m_session.InPlaceSpelling())
        m_marks.Forget();
}

void EntrySpellingCommands::CheckEntryInUse()
{
    // Ignored while no screenplay is open or while a check is already running, so checks never
    // nest.
    if (!m_screen.ScreenplayOpen() || m_checkRunning)
        return;
    // The focused entry is preferred; without one, the navigated entry is checked.
    const int index = m_screen.FocusedEntry().value_or(m_screen.NavigatedEntry());
    RunCheck([this, index] { return CheckEditorSpelling(*m_screen.Entry(index), &m_screen.Window()).end; });
}

void EntrySpellingCommands::CheckAllEntries()
{
    if (!m_screen.ScreenplayOpen() || m_checkRunning)
        return;
    // Tested before the question, so the writer is not asked about a check that cannot run.
    if (!SpellingCheckAvailable()) {
        TellSpellCheckEnd(SpellCheckEnd::Unavailable, &m_screen.Window());
        return;
    }
    if (!platform::AskYesNo(QLatin1String(platform::kProductCaption),
                            QStringLiteral("Check spelling on all entries in this Screen Play?"),
                            &m_screen.Window()))
        return;
    // The loop stops at the first end other than Finished. The navigated entry is shown again
    // afterwards, even when the check was cut short.
    RunCheck([this] {
        const int kept = m_screen.NavigatedEntry();
        SpellCheckEnd end = SpellCheckEnd::Finished;
        // The window goes only to the entries that hold a word to ask about.
        for (int index = 0; index < kEntryCount && end == SpellCheckEnd::Finished; ++index)
            end = CheckEditorSpelling(*m_screen.Entry(index), &m_screen.Window(),
                                      [this, index] { m_screen.ShowEntry(index); })
                      .end;
        m_screen.ShowEntry(kept);
        return end;
    });
}

// A screenplay opened, added or removed in the middle would receive the
// changes meant for the one being checked.
void EntrySpellingCommands::RunCheck(const std::function<SpellCheckEnd()> &check)
{
    SpellCheckEnd end = SpellCheckEnd::Finished;
    {
        // Both the rollback and the disabling end with this block, before TellSpellCheckEnd. The
        // controls are enabled again and m_checkRunning is false by the time the end is reported.
        const QScopedValueRollback<bool> running(m_checkRunning, true);
        DisabledForAWhile disabled;
        for (QWidget *control : m_screen.ScreenplaySwitches())
            disabled.Disable(control);
        for (QAction *item : m_screen.MenuItems())
            disabled.Disable(item);
        end = check();
    }
    TellSpellCheckEnd(end, &m_screen.Window());
}

} // namespace pv
