/*
 * Drives the Spelling submenu of an entry's context menu. Each test sends a context-menu event to
 * an entry, hides the menu that popped up, then inspects the submenu or triggers its items. A fake
 * spell library fixes which words are misspelt and the suggestions for "teh". Auto Correct prompts
 * and warnings go through the scripted dialogs and must be queued before the item that raises
 * them. Tests cover which point or caret picks the word, the order of items, replacement after
 * later edits, Add and Ignore with their underline marks, and the auto-correct list stored in the
 * writer's folder.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeSpellLibrary.h"

#include "app/spelling/AutoCorrectList.h"
#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/EntrySpelling.h"
#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramNames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>

#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogKind;
using platform::ModalResult;
using test::FakeSpellLibrary;
using test::TextMatch;

const QString kAutoCorrectCaption = QStringLiteral("Add Auto-correct word");
const QString kAutoCorrectPrompt = QStringLiteral("Please type the correct spelling for \"teh\"");

// Which side of a character PointOn aims at, so tests can probe the edges of a word.
enum class Half { Left, Right };

// The main window with "Verbatim" open and its first entry in view, over a
// fake library that knows every word but a few.
class SpellMenuTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Both "teh" and "Teh" are misspelt, but only "teh" gets suggestions; "R&D" tests how an
        // ampersand shows in a menu caption.
        library.misspelt = {"teh", "wrod", "Teh"};
        library.suggestions["teh"] = {"the", "ten", "R&D"};
        test::MainWindowFixture::SetUp();
    }

    // The entry in view, holding `text` and the caret at its end.
    QTextEdit *EntryHolding(const QString &text)
    {
        // Opens only the first time, so a loop of cases reuses the open screenplay.
        if (!Window().ScreenplayOpen())
            Open("Verbatim");
        QTextEdit *entry = EntryNamed("rtb_QuestionOne");
        // The guidance shown is chosen by the entry's entryIndex property.
        Window().ShowEntryGuidance(entry->property("entryIndex").toInt());
        entry->setPlainText(text);
        // The caret ends at the text's end, which is where keyboard requests look unless a test
        // moves it.
        entry->moveCursor(QTextCursor::End);
        return entry;
    }

    QMenu *EntryMenu() { return Window().findChild<QMenu *>("pmRE"); }
    QMenu *SpellingMenu() { return Window().findChild<QMenu *>("mCurrent"); }
    bool SpellingShown() { return SpellingMenu()->menuAction()->isVisible(); }

    // A point inside the character at `position`, on its left or right half.
    static QPoint PointOn(QTextEdit *entry, int position, Half half)
    {
        QTextCursor at(entry->document());
        at.setPosition(position);
        const QRect start = entry->cursorRect(at);
        at.setPosition(position + 1);
        // A character from x = 40 to x = 48 gives a width of 8, so Left aims at 42 and Right at
        // 46; y is the middle of the caret rectangle.
        const int width = entry->cursorRect(at).x() - start.x();
        return {start.x() + (half == Half::Left ? width / 4 : 3 * width / 4), start.center().y()};
    }

    // Sends the menu request and closes the popped menu again, so that keys and
    // clicks reach the entry; the submenu stays as it was made.
    void Request(QWidget *receiver, QContextMenuEvent::Reason reason, const QPoint &point)
    {
        QContextMenuEvent event(reason, point, receiver->mapToGlobal(point));
        // sendEvent delivers synchronously, so the menu has been built and shown by the time it
        // returns.
        QApplication::sendEvent(receiver, &event);
        EXPECT_TRUE(EntryMenu()->isVisible()) << "the entry menu pops up";
        // Hiding the popup leaves the submenu's actions as they were made, for later inspection.
        EntryMenu()->hide();
    }
    void RightClick(QTextEdit *entry, const QPoint &point)
    {
        // Mouse requests go to the viewport, whose coordinates cursorRect also uses.
        Request(entry->viewport(), QContextMenuEvent::Mouse, point);
    }
    void RightClickOn(QTextEdit *entry, int position, Half half = Half::Left)
    {
        RightClick(entry, PointOn(entry, position, half));
    }

    QAction *Item(const char *name) { return SpellingMenu()->findChild<QAction *>(name); }
    void Choose(const char *name)
    {
        ASSERT_TRUE(SpellingShown());
        ASSERT_NE(Item(name), nullptr) << name;
        Item(name)->trigger();
    }
    void ChooseSuggestion(const QString &caption)
    {
        // All suggestions share one object name, so they are told apart by caption; a match
        // returns at once.
        for (QAction *item : SpellingMenu()->actions())
            if (item->objectName() == "spellSuggestion" && item->text() == caption)
                return item->trigger();
        ADD_FAILURE() << "no suggestion " << caption.toStdString();
    }

    // The Auto Correct prompt, answered.
    void AutoCorrect(ModalResult result, const QString &value)
    {
        // The prompt is queued before Choose triggers it, and AllAnswered confirms it came.
        Dialogs().Expect(DialogKind::InputText, kAutoCorrectCaption, kAutoCorrectPrompt, {result, value});
        Choose("spellAutoCorrect");
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    // The writer's list lives in the Plotvane folder; the shipped template is in the program
    // folder.
    fs::path ListPath() { return fs::path(GetPlotvaneFolder()) / kAutoCorrectFileName; }
    std::string StoredList() { return test::ReadWholeFile(ListPath()); }

    static std::vector<std::pair<int, int>> MarksOf(const QTextEdit *entry)
    {
        std::vector<std::pair<int, int>> marks;
        // Each mark is a start and an end: "teh cat wrod" gives (0, 3) and (8, 12).
        for (const QPair<int, int> &mark : EntrySpelling::Of(*entry)->MarkedRanges())
            marks.emplace_back(mark.first, mark.second);
        return marks;
    }

    FakeSpellLibrary library;
};

TEST_F(SpellMenuTest, AMisspeltWordGetsItsSuggestionsAndTheCommandsInOrder)
{
    QTextEdit *entry = EntryHolding("Fix teh cat.");
    // Position 4 is the "t" of "teh" in "Fix teh cat.".
    RightClickOn(entry, 4);
    ASSERT_TRUE(SpellingShown());

    struct Expected
    {
        QString name;
        QString text;
        SpellItemTag tag;
        bool enabled;
    };
    // "R&&D" is how a menu caption holds a literal ampersand, since a single one marks a shortcut
    // in Qt; SuggestionOf still gives "R&D".
    const std::vector<Expected> expected = {
        {"spellSuggestion", "the", SpellItemTag::Suggestion, true},
        {"spellSuggestion", "ten", SpellItemTag::Suggestion, true},
        {"spellSuggestion", "R&&D", SpellItemTag::Suggestion, true},
        {"", "", SpellItemTag::Separator, true},
        {"spellAddWord", "Add Word", SpellItemTag::AddWord, true},
        {"spellIgnoreWord", "Ignore Word", SpellItemTag::IgnoreWord, true},
        {"spellAutoCorrect", "Auto Correct Word", SpellItemTag::AutoCorrect, true},
        {"", "", SpellItemTag::Separator, true},
        {"spellFindOnline", "Find On-line", SpellItemTag::FindOnline, true},
    };
    const QList<QAction *> items = SpellingMenu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QAction &item = *items[static_cast<qsizetype>(i)];
        EXPECT_EQ(item.objectName(), expected[i].name);
        EXPECT_EQ(item.text(), expected[i].text);
        EXPECT_EQ(item.isSeparator(), expected[i].tag == SpellItemTag::Separator);
        EXPECT_EQ(SpellItemTagOf(item), expected[i].tag);
        EXPECT_EQ(item.isEnabled(), expected[i].enabled);
    }
    EXPECT_EQ(SuggestionOf(*items[2]), "R&D");
    EXPECT_EQ(SpellingMenu()->title(), "Spelling");

    // With 40 suggestions, the submenu rebuilt on the next click holds only kMostSuggestionsShown
    // of them.
    library.suggestions["teh"] = std::vector<std::string>(40, "tea");
    RightClickOn(entry, 4);
    EXPECT_EQ(SpellingMenu()->findChildren<QAction *>("spellSuggestion").size(), kMostSuggestionsShown)
        << "the submenu is made anew, with no more than fit";
}

TEST_F(SpellMenuTest, TheSubmenuIsForTheMisspeltWordDrawnUnderTheMouse)
{
    QTextEdit *entry = EntryHolding("Fix teh cat.\nwrod");
    struct Click
    {
        const char *where;
        QPoint point;
        bool shown;
    };
    // The caret sits at the end of the text, so this is the second line's caret rectangle.
    const QRect lastLine = entry->cursorRect(entry->textCursor());
    // In "Fix teh cat.\nwrod", "teh" covers 4 to 6 with blanks at 3 and 7, 9 is inside "cat", 11
    // is the full stop, and 15 is inside "wrod".
    const Click clicks[] = {
        {"the first letter", PointOn(entry, 4, Half::Left), true},
        {"the right half of the last letter", PointOn(entry, 6, Half::Right), true},
        {"the left half of the blank after it", PointOn(entry, 7, Half::Left), false},
        {"the right half of the blank before it", PointOn(entry, 3, Half::Right), false},
        {"a correct word", PointOn(entry, 9, Half::Left), false},
        {"the full stop", PointOn(entry, 11, Half::Left), false},
        {"beside the end of a line", {entry->viewport()->width() - 4, PointOn(entry, 4, Half::Left).y()}, false},
        {"a misspelt word on the second line", PointOn(entry, 15, Half::Right), true},
        {"below the text", {PointOn(entry, 14, Half::Left).x(), lastLine.bottom() + 20}, false},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.where);
        RightClick(entry, click.point);
        EXPECT_EQ(SpellingShown(), click.shown);
    }
}

TEST_F(SpellMenuTest, NoSubmenuInALockedEntryOrWhileCheckingAsYouTypeIsOff)
{
    QTextEdit *entry = EntryNamed("rtb_QuestionOne");
    entry->setPlainText("teh");
    // No screenplay is open yet, so the entry is read-only.
    ASSERT_TRUE(entry->isReadOnly()) << "no screenplay is open";
    RightClickOn(entry, 0);
    EXPECT_FALSE(SpellingShown());

    // With in-place spelling switched off and the window remade, even a writable entry gets no
    // submenu.
    ASSERT_TRUE(WriteSetting(settings::kInplaceSpelling, false));
    RestartWindow();
    entry = EntryHolding("teh");
    RightClickOn(entry, 0);
    EXPECT_FALSE(SpellingShown());
}

TEST_F(SpellMenuTest, AMenuAskedFromTheKeyboardIsForTheWordAtTheCaret)
{
    QTextEdit *entry = EntryHolding("teh cat wrod");
    entry->setFocus();
    const auto caretAt = [&](int position) {
        QTextCursor caret = entry->textCursor();
        caret.setPosition(position);
        entry->setTextCursor(caret);
    };
    const auto firstSuggestion = [&] {
        const QList<QAction *> suggestions = SpellingMenu()->findChildren<QAction *>("spellSuggestion");
        return suggestions.isEmpty() ? QString() : suggestions.first()->text();
    };

    caretAt(3); // just after "teh", where typing it left the caret
    // The point {0, 0} is ignored; the caret picks the word.
    Request(entry, QContextMenuEvent::Keyboard, {0, 0});
    ASSERT_TRUE(SpellingShown()) << "the point of a keyboard request is not looked at";
    EXPECT_EQ(firstSuggestion(), "the");

    // Position 6 lies inside "cat".
    caretAt(6);
    Request(entry, QContextMenuEvent::Keyboard, {0, 0});
    EXPECT_FALSE(SpellingShown()) << "in a correct word";

    caretAt(10);
    // Shift+F10 is a keyboard menu request with the caret inside "wrod"; the text must stay
    // untouched.
    QTest::keyClick(entry, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(EntryMenu()->isVisible());
    EntryMenu()->hide();
    EXPECT_TRUE(SpellingShown()) << "Shift+F10 in \"wrod\"";
    EXPECT_EQ(entry->toPlainText(), "teh cat wrod");
}

TEST_F(SpellMenuTest, ASuggestionReplacesExactlyTheWordsCharacters)
{
    struct Case
    {
        QString text;
        int clicked;
        QString replaced;
    };
    // Each click falls inside "teh": the comma, the run of blanks and the line breaks around it
    // must survive the replacement, as with 5 in "one\nteh" after the break at 3.
    const Case cases[] = {
        {"teh, cat", 0, "the, cat"},
        {"end teh", 4, "end the"},
        {"teh   apart", 1, "the   apart"},
        {"teh\nnext line", 2, "the\nnext line"},
        {"one\nteh", 5, "one\nthe"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        QTextEdit *entry = EntryHolding(each.text);
        RightClickOn(entry, each.clicked);
        ChooseSuggestion("the");
        EXPECT_EQ(entry->toPlainText(), each.replaced);
    }
}

TEST_F(SpellMenuTest, AReplacementFollowsTheWordThroughLaterEditsOrIsDropped)
{
    struct Case
    {
        const char *edit;
        std::function<void(QTextCursor &)> change; // the cursor stands at the start of "teh"
        QString after;
    };
    // "teh" starts at 2 in "A teh b": edits before it or a blank after it keep it replaceable; a
    // letter inside it, one touching it on either side, its deletion or any reset of the whole
    // text drop the replacement.
    const Case cases[] = {
        {"text put before the word", [](QTextCursor &at) { at.movePosition(QTextCursor::Start); at.insertText("New. "); },
         "New. A the b"},
        {"a line break put before it", [](QTextCursor &at) { at.setPosition(1); at.insertText("\n"); },
         "A\n the b"},
        {"a blank typed after it", [](QTextCursor &at) { at.setPosition(5); at.insertText(" "); }, "A the  b"},
        {"a letter typed inside it", [](QTextCursor &at) { at.setPosition(3); at.insertText("x"); }, "A txeh b"},
        {"a letter typed after it", [](QTextCursor &at) { at.setPosition(5); at.insertText("s"); }, "A tehs b"},
        {"a letter typed before it", [](QTextCursor &at) { at.insertText("s"); }, "A steh b"},
        {"the word deleted", [](QTextCursor &at) { at.setPosition(5, QTextCursor::KeepAnchor); at.removeSelectedText(); },
         "A  b"},
        {"the whole text replaced", [](QTextCursor &at) { at.document()->setPlainText("A teh b"); }, "A teh b"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.edit);
        QTextEdit *entry = EntryHolding("A teh b");
        RightClickOn(entry, 2);
        ASSERT_TRUE(SpellingShown());
        QTextCursor at(entry->document());
        at.setPosition(2);
        each.change(at);
        ChooseSuggestion("the");
        EXPECT_EQ(entry->toPlainText(), each.after);
    }
}

TEST_F(SpellMenuTest, AddAndIgnoreGoToTheLibraryAndTheWordLosesItsMarks)
{
    QTextEdit *entry = EntryHolding("teh cat wrod");
    // The marks are made first so each command below can be shown to remove only its own word's
    // mark.
    EntrySpelling::Of(*entry)->UnderlineMisspellings();
    ASSERT_EQ(MarksOf(entry), (std::vector<std::pair<int, int>>{{0, 3}, {8, 12}}));

    RightClickOn(entry, 0);
    Choose("spellAddWord");
    // Adding "teh" removes the mark (0, 3) and keeps (8, 12).
    EXPECT_EQ(library.added, std::set<std::string>{"teh"});
    EXPECT_EQ(MarksOf(entry), (std::vector<std::pair<int, int>>{{8, 12}}));

    RightClickOn(entry, 9);
    Choose("spellIgnoreWord");
    EXPECT_EQ(library.ignored, std::set<std::string>{"wrod"});
    EXPECT_TRUE(MarksOf(entry).empty());
    // Neither Add nor Ignore changes the text.
    EXPECT_EQ(entry->toPlainText(), "teh cat wrod");
}

TEST_F(SpellMenuTest, AWordTheDictionaryRefusesIsSaidOnceAndKeepsItsMark)
{
    // The library refuses Add, so the warning below must appear once and the mark (0, 3) stays.
    library.addsWords = false;
    QTextEdit *entry = EntryHolding("teh");
    EntrySpelling::Of(*entry)->UnderlineMisspellings();
    RightClickOn(entry, 0);
    Dialogs().ExpectMessage(DialogKind::Warning, platform::kProductCaption,
                            "\"teh\" could not be added to your dictionary", TextMatch::Contains);
    Choose("spellAddWord");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(MarksOf(entry), (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST_F(SpellMenuTest, AutoCorrectAddsThePairOnceWritesTheListAndReplacesTheWord)
{
    const std::string shipped = test::ReadWholeFile(fs::path(GetProgramFolder()) / kAutoCorrectFileName);
    // At start the writer's list is a byte-for-byte copy of the shipped template, which already
    // holds "teh=the".
    ASSERT_EQ(StoredList(), shipped) << "the template started the writer's list";
    ASSERT_TRUE(Window().AutoCorrections().List().Holds("teh=the"));

    QTextEdit *entry = EntryHolding("teh, wrod");
    struct NoChange
    {
        const char *why;
        ModalResult result;
        QString value;
    };
    // Cancel, an empty answer and an answer equal to the word each leave both the text and the
    // stored list unchanged.
    for (const NoChange &each : {NoChange{"cancelled", ModalResult::Cancel, "word"},
                                 NoChange{"empty", ModalResult::Ok, ""},
                                 NoChange{"unchanged", ModalResult::Ok, "teh"}}) {
        SCOPED_TRACE(each.why);
        RightClickOn(entry, 0);
        AutoCorrect(each.result, each.value);
        EXPECT_EQ(entry->toPlainText(), "teh, wrod");
        EXPECT_EQ(StoredList(), shipped);
    }

    RightClickOn(entry, 0);
    AutoCorrect(ModalResult::Ok, "tea");
    EXPECT_EQ(entry->toPlainText(), "tea, wrod") << "no blank is added";
    AutoCorrectList expected = AutoCorrectList::FromBytes(shipped);
    // The expected bytes come from the same list class, with the new pair added to the shipped
    // content.
    ASSERT_TRUE(expected.Add("teh=tea"));
    EXPECT_EQ(StoredList(), expected.ToBytes()) << "the pair in its sorted place, CR LF";
    // Sorting puts "teh=tea" just before "teh=the", and both are kept.
    EXPECT_NE(StoredList().find("teh=tea\r\nteh=the\r\n"), std::string::npos) << "two corrections of one word";

    entry->setPlainText("teh again");
    RightClickOn(entry, 0);
    // "TEA" matches the stored "teh=tea" apart from letter case, so the word is replaced but the
    // list is not written again.
    AutoCorrect(ModalResult::Ok, "TEA");
    EXPECT_EQ(entry->toPlainText(), "TEA again") << "a pair held already still corrects the word";
    EXPECT_EQ(StoredList(), expected.ToBytes()) << "but is not added again, whatever its letter case";
}

TEST_F(SpellMenuTest, AListThatCannotBeWrittenIsSaidAndThePairKeptForTheRun)
{
    const std::string before = StoredList();
    QTextEdit *entry = EntryHolding("teh");
    RightClickOn(entry, 0);
    // Only the next write fails, so the warning appears, the file keeps its old bytes, and the
    // pair is held for this run.
    platform::FailNextWrites(1);
    Dialogs().Expect(DialogKind::InputText, kAutoCorrectCaption, kAutoCorrectPrompt, {ModalResult::Ok, "tea"});
    Dialogs().ExpectMessage(DialogKind::Warning, platform::kProductCaption,
                            "The auto-correct list could not be saved", TextMatch::Contains);
    Choose("spellAutoCorrect");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(StoredList(), before);
    EXPECT_TRUE(Window().AutoCorrections().List().Holds("teh=tea"));
    EXPECT_EQ(entry->toPlainText(), "tea");
}

TEST_F(SpellMenuTest, TheWritersListIsReadAtStartEvenWithCheckingOff)
{
    // The explicit length 12 keeps the zero bytes, which a plain C string would stop at.
    const std::string writersList = "\xFF\xFE" + std::string("z\0=\0z\0z\0\r\0\n\0", 12);
    test::WriteWholeFile(ListPath(), writersList);
    ASSERT_TRUE(WriteSetting(settings::kInplaceSpelling, false));
    RestartWindow();
    EXPECT_TRUE(Window().AutoCorrections().List().Holds("z=zz"));

    // The writer turns checking on during the run and corrects a word.
    Dialogs().ExpectModal("fSpellConfig", [](QDialog &dialog) {
        // Switching checking on in the options dialog during the run makes the submenu available
        // without a restart.
        dialog.findChild<QCheckBox *>("cbInplaceSpell")->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    Window().findChild<QAction *>("SpellCheckOptions1")->trigger();
    ASSERT_TRUE(Window().Spelling().InPlaceSpelling());
    QTextEdit *entry = EntryHolding("teh");
    RightClickOn(entry, 0);
    AutoCorrect(ModalResult::Ok, "the");

    // The stored list holds the new pair beside the writer's pair, in sorted order, written back
    // in the encoding it was read in.
    const AutoCorrectList stored = AutoCorrectList::FromBytes(StoredList());
    EXPECT_EQ(stored.Lines(), (std::vector<std::string>{"teh=the", "z=zz"}));
    EXPECT_EQ(stored.Encoding(), AutoCorrectEncoding::Utf16LeWithBom);
}

} // namespace
} // namespace pv
