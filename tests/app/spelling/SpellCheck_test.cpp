/*
 * Drives the window's spell-check commands end to end. A fake spell library decides which words
 * are misspelt and what it suggests. Each Spelling dialog is answered by a script queued with
 * Answer before the command runs, and Answer records what the dialog showed into `asked`, in
 * order. Every question, message and dialog must be queued in the order the code raises it, and
 * AllAnswered confirms none was left over. Tests cover checking one entry, Check All across
 * sections, Stop, locked entries, a library that is not started, and the menu items that start a
 * check.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeSpellLibrary.h"

#include "app/dialogs/PlaceholderEdit.h"
#include "app/mainwindow/StatusBox.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellCheck.h"
#include "app/spelling/uSpell.h"
#include "common/uPvReg.h"
#include "common/upvcReg.h"
#include "platform/ProgramNames.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>

#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;
using test::FakeSpellLibrary;

// The information message expected after the last word; tests that end with Stop or that never
// reach a dialog don't queue it.
const QString kComplete = QStringLiteral("Spelling check is complete");
const QString kAllQuestion = QStringLiteral("Check spelling on all entries in this Screen Play?");
// Check All has to change which entry is visible to reach this one, so tests can see the first
// entry hidden while its word is asked.
constexpr int kLateEntry = 40; // in another section than the first entry

// What the Spelling dialog showed when it was asked.
struct Asked
{
    QString word;
    QString selectedInEntry; // what the entry shows selected meanwhile
    QStringList suggestions;
    // Read from btnReplace's enabled state as the dialog opens, before the script acts on it.
    bool replaceOffered = false;
};

// The main window with "Verbatim" open, over a fake library that knows every
// word but a few.
class SpellCheckTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp so the library answers this way from the moment the window is
        // made; "Zorgon" gets no entry in `suggestions`.
        library.misspelt = {"teh", "wrod", "Zorgon"};
        library.suggestions["teh"] = {"the", "ten", "tea"};
        library.suggestions["wrod"] = {"word", "rod"};
        test::MainWindowFixture::SetUp();
        // Opening needs the window from the base SetUp; the ASSERT ends setup, and so the test, if
        // no screenplay came up.
        Open("Verbatim");
        ASSERT_TRUE(Window().ScreenplayOpen());
    }

    // The entry holding `text` (with an empty undo history) and the focus.
    QTextEdit *EntryHolding(int index, const QString &text)
    {
        QTextEdit *entry = Window().Entry(index);
        // Remembered so Answer can read this entry's selection while a dialog is open; the last
        // call wins, so after two calls only the later entry's selection is recorded.
        checkedEntry = entry;
        entry->setPlainText(text);
        Window().ShowEntryGuidance(index);
        return entry;
    }

    // The next Spelling dialog: what it shows is recorded, then `act` answers it.
    void Answer(std::function<void(QDialog &)> act)
    {
        // The handler runs while the modal dialog is open, so every field is read before `act`
        // changes anything; each Answer call queues exactly one dialog.
        Dialogs().ExpectModal("fSpell", [this, act](QDialog &dialog) {
            Asked shown;
            shown.word = dialog.findChild<QLineEdit *>("Word")->text();
            // With no entry set through EntryHolding, as in the locked-entry test, selectedInEntry
            // stays empty.
            if (checkedEntry)
                shown.selectedInEntry = checkedEntry->textCursor().selectedText();
            const QListWidget *list = dialog.findChild<QListWidget *>("WordList");
            for (int row = 0; row < list->count(); ++row)
                shown.suggestions.append(list->item(row)->text());
            shown.replaceOffered = Button(dialog, "btnReplace")->isEnabled();
            asked.push_back(shown);
            act(dialog);
        });
    }
    static QPushButton *Button(QDialog &dialog, const char *name) { return dialog.findChild<QPushButton *>(name); }
    static std::function<void(QDialog &)> Press(const char *name)
    {
        // Only the pointer is captured, so callers pass string literals that outlive the queued
        // dialog.
        return [name](QDialog &dialog) { Button(dialog, name)->click(); };
    }
    // Picks a suggestion in the list and presses Replace.
    static std::function<void(QDialog &)> ReplaceWith(const QString &suggestion)
    {
        return [suggestion](QDialog &dialog) {
            auto *list = dialog.findChild<QListWidget *>("WordList");
            const QList<QListWidgetItem *> found = list->findItems(suggestion, Qt::MatchExactly);
            // Exactly one exact match is required; an ASSERT inside the lambda returns only from
            // the lambda, so the test is marked failed and Replace is not pressed.
            ASSERT_EQ(found.size(), 1) << suggestion.toStdString();
            list->setCurrentItem(found.first());
            Button(dialog, "btnReplace")->click();
        };
    }
    static std::function<void(QDialog &)> Type(const QString &word, const char *button)
    {
        return [word, button](QDialog &dialog) {
            // The typed text, not a list item, is what btnAdd or btnReplace then acts on; the
            // first test adds "Zorg" and replaces with "The" this way.
            dialog.findChild<QLineEdit *>("Word")->setText(word);
            Button(dialog, button)->click();
        };
    }

    void ExpectComplete() { Dialogs().ExpectMessage(DialogKind::Information, "Dialog", kComplete); }
    void Trigger(const char *name)
    {
        // Commands are found by object name; a missing name fails and returns from this helper
        // only.
        QAction *item = Window().findChild<QAction *>(name);
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    // The question comes before any Spelling dialog of Check All.
    void AgreeToCheckAll()
    {
        // Answers Yes so Check All goes on; the declined case queues its own No instead.
        Dialogs().ExpectQuestion(QLatin1String(platform::kProductCaption), kAllQuestion, ModalResult::Yes);
    }
    QSlider *Track() { return Window().findChild<QSlider *>("sTrackBar1"); }

    // Stays in the fixture for the whole test, so later changes to `misspelt`, `suggestions` or
    // `addsWords` still reach the window.
    FakeSpellLibrary library;
    // One element per Spelling dialog shown, in the order shown.
    std::vector<Asked> asked;
    QTextEdit *checkedEntry = nullptr;
};

TEST_F(SpellCheckTest, TheEntryInUseIsCheckedWordByWordAsOneStepOfUndo)
{
    // Four dialogs for five misspelt tokens: "Zorgon" from "Zorgon's", "teh", "wrod" (ignored, so
    // its second occurrence is never asked), then the second-line "teh".
    const QString original = QStringLiteral("Zorgon's teh wrod, wrod;\nteh end");
    QTextEdit *entry = EntryHolding(0, original);
    Answer(Type("Zorg", "btnAdd"));
    Answer(ReplaceWith("the"));
    Answer(Press("btnIgnore"));
    Answer(Type("The", "btnReplace"));
    ExpectComplete();
    // Ctrl+Alt+S sent to the entry starts its check, the shortcut the menu test expects on
    // CheckEntrySpelling1.
    QTest::keyClick(entry, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);

    ASSERT_TRUE(Dialogs().AllAnswered());
    ASSERT_EQ(asked.size(), 4u) << "the ignored word is not asked about again";
    EXPECT_EQ(asked[0].word, "Zorgon") << "the possessive's word is what is looked up";
    EXPECT_EQ(asked[0].selectedInEntry, "Zorgon");
    EXPECT_EQ(asked[1].word, "teh");
    EXPECT_EQ(asked[1].suggestions, QStringList({"the", "ten", "tea"}));
    EXPECT_TRUE(asked[1].replaceOffered);
    // After "Zorgon" becomes "Zorg", "teh" starts at 7 rather than 9, so the selection is only
    // right if the search follows the shortened text.
    EXPECT_EQ(asked[1].selectedInEntry, "teh") << "found where it is after the shorter word before it";
    EXPECT_EQ(asked[2].selectedInEntry, "wrod");
    EXPECT_EQ(asked[3].selectedInEntry, "teh") << "on the second line";
    EXPECT_EQ(entry->toPlainText(), "Zorg's the wrod, wrod;\nThe end");
    EXPECT_EQ(library.ignored, std::set<std::string>({"wrod"}));
    EXPECT_EQ(library.added, std::set<std::string>({"Zorg"}));
    EXPECT_TRUE(EntrySpelling::Of(*entry)->MarkedRanges().isEmpty()) << "the marks follow the check";

    // One undo restores all four changes, so they were made as a single undo step; no step is left
    // because setPlainText started an empty history.
    entry->document()->undo();
    EXPECT_EQ(entry->toPlainText(), original) << "one undo takes back every replacement";
    EXPECT_FALSE(entry->document()->isUndoAvailable());
    EXPECT_TRUE(Window().ScreenDiffers()) << "the check's changes are the screenplay's";
}

TEST_F(SpellCheckTest, ClosingTheDialogIgnoresAndARefusedAdditionIsTold)
{
    // The library refuses Add, which raises the warning queued below before the check moves on to
    // completion.
    library.addsWords = false;
    QTextEdit *entry = EntryHolding(3, "wrod teh");
    // Closing the dialog counts as Ignore: "wrod" ends up in library.ignored.
    Answer([](QDialog &dialog) { dialog.reject(); });
    Answer(Press("btnAdd"));
    Dialogs().ExpectMessage(DialogKind::Warning, QLatin1String(platform::kProductCaption),
                            "\"teh\" could not be added to your dictionary.");
    ExpectComplete();
    Trigger("CheckEntrySpelling1");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(library.ignored, std::set<std::string>({"wrod"}));
    EXPECT_TRUE(library.added.empty());
    EXPECT_EQ(entry->toPlainText(), "wrod teh");
}

TEST_F(SpellCheckTest, CheckAllGoesThroughEverySectionAndBackToTheEntryItWasOn)
{
    AgreeToCheckAll();
    EntryHolding(0, "Start teh story.");
    EntryHolding(kLateEntry, "A wrod late.");
    // Check All moves through sections, and this value must be back on the slider afterwards.
    Track()->setValue(12);
    // Entry 1 is left as loaded, to show that Check All leaves an entry it passes unchanged.
    const QString otherEntry = Window().Entry(1)->toPlainText();

    Answer([&](QDialog &dialog) {
        // The checks run while the dialog is open: the entry holding the word is visible and its
        // selection is the word.
        EXPECT_TRUE(Window().Entry(0)->isVisible());
        EXPECT_EQ(Window().Entry(0)->textCursor().selectedText(), "teh") << "the word is shown in its entry";
        ReplaceWith("the")(dialog);
    });
    Answer([&](QDialog &dialog) {
        EXPECT_TRUE(Window().Entry(kLateEntry)->isVisible());
        EXPECT_FALSE(Window().Entry(0)->isVisible());
        ReplaceWith("word")(dialog);
    });
    ExpectComplete();
    Trigger("CheckSpelling1");

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Window().Entry(0)->toPlainText(), "Start the story.");
    EXPECT_EQ(Window().Entry(kLateEntry)->toPlainText(), "A word late.");
    EXPECT_EQ(Window().Entry(1)->toPlainText(), otherEntry);
    EXPECT_EQ(Track()->value(), 12);
    // lvScreenPlays must be enabled again once the check ends.
    EXPECT_TRUE(Window().findChild<QWidget *>("lvScreenPlays")->isEnabled()) << "the list is given back";
}

TEST_F(SpellCheckTest, StopEndsCheckAllKeepingWhatWasChanged)
{
    AgreeToCheckAll();
    EntryHolding(0, "teh one");
    EntryHolding(kLateEntry, "teh two");
    EntryHolding(50, "teh three");
    Track()->setValue(5);
    Answer(ReplaceWith("the"));
    // Stop on the second dialog ends the check with entry 40's word unanswered; entry 50 is never
    // reached.
    Answer(Press("btnStop"));
    // No word is said after Stop: the scripted dialogs would take a message for unexpected.
    Trigger("CheckSpelling1");

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Window().Entry(0)->toPlainText(), "the one");
    EXPECT_EQ(Window().Entry(kLateEntry)->toPlainText(), "teh two");
    EXPECT_EQ(Window().Entry(50)->toPlainText(), "teh three");
    // The slider returns to 5 even though the check was stopped.
    EXPECT_EQ(Track()->value(), 5);
}

TEST_F(SpellCheckTest, NoOtherScreenplayCanBeOpenedWhileCheckAllRuns)
{
    AgreeToCheckAll();
    EntryHolding(0, "teh one");
    EntryHolding(kLateEntry, "teh two");
    Answer([&](QDialog &dialog) {
        // Opening and each command below are tried while the dialog is open; none may act, so
        // "Verbatim" stays the saved screenplay and Exit1 does not close the window.
        Open("Open House");
        for (const char *command : {"NewScreenplay1", "DeleteScreenplay1", "ScreenplayInfo1", "Guide1", "Exit1"})
            Trigger(command);
        EXPECT_FALSE(Window().findChild<QWidget *>("pToolbar")->isEnabled());
        EXPECT_FALSE(Window().findChild<QWidget *>("sbtnAddScreenplay")->isEnabled());
        ReplaceWith("the")(dialog);
    });
    // Picks the second suggestion for entry 40, to tell its replacement apart from the first.
    Answer(ReplaceWith("ten"));
    ExpectComplete();
    Trigger("CheckSpelling1");

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    EXPECT_EQ(Window().Entry(0)->toPlainText(), "the one");
    EXPECT_EQ(Window().Entry(kLateEntry)->toPlainText(), "ten two");
    EXPECT_TRUE(Window().findChild<QAction *>("NewScreenplay1")->isEnabled()) << "the commands are given back";
    EXPECT_TRUE(Window().findChild<QWidget *>("pToolbar")->isEnabled());
}

// While Check All runs the window looks as before but for what is switched
// off: the status boxes keep the entries' colours, also as the check moves
// from entry to entry, and the empty search box keeps its hint.
TEST_F(SpellCheckTest, CheckAllKeepsTheStatusBoxesAndTheSearchBoxAsTheyWere)
{
    AgreeToCheckAll();
    EntryHolding(1, "");
    EntryHolding(kLateEntry, "A wrod late.");
    // Colours are brought up to date with the texts set above before the baseline is taken.
    Window().UpdateStatusStrip();
    const auto shownColours = [this] {
        std::vector<std::string> colours;
        for (const StatusBox *box : Window().StatusBoxes()) // in the colour group it paints with
            colours.push_back(box->palette().color(QPalette::Window).name().toStdString());
        return colours;
    };
    const auto *search = Window().findChild<TEditEx *>("edtSearch");
    const auto shownHint = [search] {
        const std::optional<TEditEx::Hint> hint = search->CurrentHint();
        // A missing hint reads as an empty string, which fails the hint comparisons.
        return hint ? hint->text.toStdString() : std::string();
    };
    const std::vector<std::string> before = shownColours();
    // Emptied entry 1 shows #ff0000 and entry 40, holding text, #00ff00; the whole vector is
    // compared later.
    ASSERT_EQ(before[1], "#ff0000");
    ASSERT_EQ(before[kLateEntry], "#00ff00");
    ASSERT_EQ(shownHint(), "Search Screenplays");

    Answer([&](QDialog &dialog) {
        // The search box is switched off during the check, yet keeps its colours and hint.
        EXPECT_FALSE(search->isEnabled());
        EXPECT_EQ(shownColours(), before);
        EXPECT_EQ(shownHint(), "Search Screenplays");
        ReplaceWith("word")(dialog);
    });
    ExpectComplete();
    Trigger("CheckSpelling1");

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(shownColours(), before);
    EXPECT_TRUE(search->isEnabled());
}

TEST_F(SpellCheckTest, WithoutAStartedLibraryTheChecksSaySoAndChangeNothing)
{
    // Unbind leaves the library not started, so both commands must stop at the message.
    library.Unbind();
    QTextEdit *entry = EntryHolding(0, "teh wrod");
    for (const char *command : {"CheckEntrySpelling1", "CheckSpelling1"}) {
        SCOPED_TRACE(command);
        // Contains matches only this part of the message text.
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "Spelling cannot be checked",
                                test::TextMatch::Contains);
        Trigger(command);
        EXPECT_TRUE(Dialogs().AllAnswered()) << "no question, no Spelling dialog, no \"complete\"";
    }
    EXPECT_EQ(entry->toPlainText(), "teh wrod");
    EXPECT_TRUE(library.ignored.empty());
}

TEST_F(SpellCheckTest, NothingHappensWithoutAScreenplayOrWhenCheckAllIsDeclined)
{
    EntryHolding(0, "teh");
    // Answering No ends Check All before any Spelling dialog.
    Dialogs().ExpectQuestion(QLatin1String(platform::kProductCaption), kAllQuestion, ModalResult::No);
    Trigger("CheckSpelling1");
    EXPECT_TRUE(Dialogs().AllAnswered());

    // Clearing the list selection and clicking it leaves no screenplay open; the save question is
    // answered No.
    Dialogs().ExpectQuestion(QLatin1String(platform::kProductCaption), test::kSaveQuestion, ModalResult::No);
    Window().findChild<QTreeWidget *>("lvScreenPlays")->clearSelection();
    Window().lvScreenPlaysClick();
    ASSERT_FALSE(Window().ScreenplayOpen());
    // With nothing open, all three commands must raise nothing at all.
    for (const char *command : {"CheckEntrySpelling1", "CheckSpelling1", "CheckThisEntriesSpelling1"})
        Trigger(command);
    // Any message or dialog here would be unexpected to the scripted dialogs.
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty());
}

TEST_F(SpellCheckTest, ALockedEntryKeepsItsTextThoughItsWordsMayBeAddedOrIgnored)
{
    // Set directly rather than through EntryHolding, so checkedEntry stays null and selections are
    // not recorded.
    QTextEdit *entry = Window().Entry(0);
    entry->setPlainText("teh wrod");
    entry->setReadOnly(true);
    Answer(Type("the", "btnAdd"));
    Answer([](QDialog &dialog) {
        ReplaceWith("word")(dialog);
        // A disabled QPushButton ignores click(), so the dialog stays open and Ignore then answers
        // it.
        EXPECT_TRUE(dialog.isVisible()) << "Replace is not offered: pressing it does nothing";
        Button(dialog, "btnIgnore")->click();
    });
    ExpectComplete();
    // Called directly on the locked entry rather than through a menu command.
    EXPECT_FALSE(SpellCheckRichEdit(*entry, &Window()));

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].replaceOffered);
    EXPECT_EQ(entry->toPlainText(), "teh wrod");
    // No undo step means nothing was replaced in the entry.
    EXPECT_EQ(entry->document()->availableUndoSteps(), 0);
    // "the" was typed into the Word box before Add, so it, not "teh", reaches the library.
    EXPECT_EQ(library.added, std::set<std::string>({"the"}));
}

TEST_F(SpellCheckTest, TheEntriesMenuOffersCheckAllOnlyWhereTheMachineAsksForIt)
{
    // By default the entries menu leaves Check All hidden while the main menu and the per-entry
    // item show.
    EXPECT_FALSE(Window().findChild<QAction *>("CheckSpelling2")->isVisible());
    EXPECT_TRUE(Window().findChild<QAction *>("CheckSpelling1")->isVisible());
    EXPECT_TRUE(Window().findChild<QAction *>("CheckThisEntriesSpelling1")->isVisible());
    EXPECT_EQ(Window().findChild<QAction *>("CheckEntrySpelling1")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));

    // The all_spelling value is written under the machine hive and the window is remade, so it is
    // read anew.
    ASSERT_TRUE(WriteRegString(Hive::LocalMachine, kPlotvaneSettingsKey, "all_spelling", "1"));
    RestartWindow();
    EXPECT_TRUE(Window().findChild<QAction *>("CheckSpelling2")->isVisible());
}

TEST(SpellDialogTest, ADoubleClickedSuggestionReplacesAndEveryControlIsNamed)
{
    // Built standalone, outside the fixture; any unexpected message becomes a test failure.
    test::ScriptedDialogs dialogs([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    TfSpell dialog(nullptr);
    dialogs.ExpectModal("fSpell", [](QDialog &shown) {
        EXPECT_EQ(shown.windowTitle(), "Spelling");
        auto *list = shown.findChild<QListWidget *>("WordList");
        list->setCurrentRow(1);
        // Double-clicking row 1 answers Replace and writes "menage" back through the `word`
        // reference.
        emit list->itemDoubleClicked(list->item(1));
    });
    QString word = QStringLiteral("mesage");
    EXPECT_EQ(ShowSpellDialog(dialog, word, {"message", "menage"}, true), SpellAnswer::Replace);
    EXPECT_EQ(word, "menage");
    // Every child that can take focus needs an accessible name; a failure names the control by its
    // objectName.
    for (const QWidget *control : dialog.findChildren<QWidget *>()) {
        if (control->focusPolicy() != Qt::NoFocus) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace pv
