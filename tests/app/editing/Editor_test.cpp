/*
 * Drives the large entry editor through the main window fixture and checks how text passes from
 * the first entry into the editor dialog and back. Each test fills or locks the first entry, often
 * with TypedEntry. EditInEditor then queues a modal handler for the "fEditor" dialog and triggers
 * the window's "Edit4" action. The handler runs the test's script against the open TfEditor and
 * cancels it if the script left it visible. Questions and messages the editor raises are queued on
 * Dialogs() before the step that raises them. The fake spelling library marks only "teh", so mark
 * ranges can be checked exactly.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeSpellLibrary.h"

#include "app/editing/uEditor.h"
#include "app/spelling/EntrySpelling.h"
#include "common/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextDocument>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pv {
namespace {

using Marks = std::vector<std::pair<int, int>>;

// Caption under which the editor's change question is expected; ExpectChangeQuestion pairs it with
// the question's text.
const QString kChangeQuestion = QStringLiteral("Save Changes");

// The main window over a fake library that knows every word but "teh", with
// the large editor opened on its first entry from the entries' menu.
class EditorTest : public test::MainWindowFixture
{
protected:
    // The library is filled before the base SetUp runs, so everything that setup does already sees
    // "teh" as the one misspelt word, with "the" as its only suggestion.
    void SetUp() override
    {
        library.misspelt = {"teh"};
        library.suggestions["teh"] = {"the"};
        test::MainWindowFixture::SetUp();
    }

    // The first entry of "Verbatim", holding `text` typed by the writer, with the focus.
    QTextEdit *TypedEntry(const QString &text)
    {
        Open("Verbatim");
        QTextEdit *entry = FirstEntry();
        Window().ShowEntryGuidance(0);
        entry->setFocus();
        // Selecting all makes the first typed key replace whatever the entry already held.
        entry->selectAll();
        // The text goes in as key presses, one line at a time with a Return between lines, so
        // "a\nb" becomes the keys a, Return, b.
        const QStringList lines = text.split(u'\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (line > 0)
                QTest::keyClick(entry, Qt::Key_Return);
            QTest::keyClicks(entry, lines[line]);
        }
        return entry;
    }
    QTextEdit *FirstEntry() { return EntryNamed("rtb_QuestionOne"); }

    // "Edit" of the entries' menu, with the editor driven by `script` while it is open.
    void EditInEditor(const std::function<void(TfEditor &editor)> &script)
    {
        // The handler must be queued before the trigger below, because the editor opens modally
        // inside that call.
        Dialogs().ExpectModal("fEditor", [&](QDialog &dialog) {
            auto *editor = qobject_cast<TfEditor *>(&dialog);
            ASSERT_NE(editor, nullptr);
            script(*editor);
            // A script that saved or left has already closed the editor; any other is closed here
            // so the modal call returns. Scripts that changed the text leave by their own way, so
            // this Cancel raises no unqueued question.
            if (editor->isVisible())
                editor->Cancel1Click();
        });
        // Edit4 opens the editor on the entry that has the focus, which TypedEntry gave to the
        // first entry.
        Window().findChild<QAction *>("Edit4")->trigger();
        // Fails if the editor never opened, so a script that never ran cannot pass silently.
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    static QTextEdit *TextOf(TfEditor &editor) { return editor.findChild<QTextEdit *>("rtbEditor"); }
    static QAction *Command(TfEditor &editor, const char *name) { return editor.findChild<QAction *>(name); }

    // Types at the end of the editor's text.
    static void TypeAtEnd(TfEditor &editor, const QString &text)
    {
        // The cursor is moved first so the keys append instead of replacing a selection or landing
        // at the opening position.
        TextOf(editor)->moveCursor(QTextCursor::End);
        QTest::keyClicks(TextOf(editor), text);
    }

    // The anchor stays at `from` and the cursor ends at `to`, so Select(text, 4, 7) on "abc def"
    // selects "def".
    static void Select(QTextEdit *text, int from, int to)
    {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }

    // Reads the spelling marks attached to the edit as start and end pairs. For example, {14, 17}
    // is "teh" in "New text\nwith teh second line", where the line break counts as one position.
    static Marks MarksOf(const QTextEdit *text)
    {
        Marks marks;
        for (const QPair<int, int> &mark : EntrySpelling::Of(*text)->MarkedRanges())
            marks.emplace_back(mark.first, mark.second);
        return marks;
    }

    // The "Save Changes" question, given `answer`.
    void ExpectChangeQuestion(platform::ModalResult answer)
    {
        Dialogs().ExpectQuestion(kChangeQuestion, "You have made changes to this text, save changes?", answer);
    }

    // Owned by the fixture and filled in SetUp; the tests see its words only through the marks and
    // suggestions.
    test::FakeSpellLibrary library;
};

TEST_F(EditorTest, OpensOverTheMainWindowWithTheEntrysText)
{
    TypedEntry("First line\nsecond line");
    EditInEditor([&](TfEditor &editor) {
        EXPECT_EQ(editor.windowTitle(), "Editor");
        EXPECT_EQ(TextOf(editor)->toPlainText(), "First line\nsecond line");
        EXPECT_EQ(editor.EntryIndex(), 0);
        EXPECT_FALSE(editor.ReadOnly());
        // The editor takes the main window's geometry, so it opens exactly over it.
        EXPECT_EQ(editor.geometry(), Window().geometry());
        // Each named, visible control that can take the focus must carry an accessible name; the
        // object name is printed for any that lacks one.
        for (QWidget *control : editor.findChildren<QWidget *>()) {
            if (!control->objectName().isEmpty() && control->isVisible() && control->focusPolicy() != Qt::NoFocus) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
            }
        }
    });
}

TEST_F(EditorTest, SaveIsOneUndoStepOfTheEntryAndChangesTheScreenplay)
{
    QTextEdit *entry = TypedEntry("Old text");
    // The entry is stored first, so ScreenDiffers starts false and only the editor's save can make
    // it true.
    ASSERT_TRUE(Window().SaveChanges());
    ASSERT_FALSE(Window().ScreenDiffers());
    EditInEditor([&](TfEditor &editor) {
        TextOf(editor)->selectAll();
        QTest::keyClicks(TextOf(editor), "New text");
        QTest::keyClick(TextOf(editor), Qt::Key_Return);
        QTest::keyClicks(TextOf(editor), "with teh second line");
        Command(editor, "Save1")->trigger();
    });
    EXPECT_EQ(entry->toPlainText(), "New text\nwith teh second line");
    EXPECT_TRUE(Window().ScreenDiffers());
    // {14, 17} is "teh": eight characters of "New text", one for the line break and five for "with
    // " put it at 14.
    EXPECT_EQ(MarksOf(entry), (Marks{{14, 17}})) << "the new text is checked in the entry";

    entry->setFocus();
    // One Ctrl+Z in the entry undoes the whole editor save, bringing back the stored "Old text"
    // and, with it, ScreenDiffers false.
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entry->toPlainText(), "Old text") << "one Undo takes the whole edit back";
    EXPECT_FALSE(Window().ScreenDiffers());
    // A second Ctrl+Z reaches TypedEntry's own keys, so the save was added on top of the entry's
    // history rather than replacing it.
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(entry->toPlainText(), "Old text") << "the entry's own typing is still in its history";
}

// Every way out but Save asks about a change; Yes keeps it, No drops it.
TEST_F(EditorTest, LeavingWithoutSaveAsksAboutAChange)
{
    // Pairs a label for the trace with the action that leaves the editor.
    struct Way
    {
        const char *how;
        std::function<void(TfEditor &)> leave;
    };
    const std::vector<Way> ways = {
        {"File > Cancel", [](TfEditor &editor) { Command(editor, "Cancel1")->trigger(); }},
        {"the close box", [](TfEditor &editor) { editor.close(); }},
        {"Escape", [](TfEditor &editor) { QTest::keyClick(TextOf(editor), Qt::Key_Escape); }},
    };
    QTextEdit *entry = TypedEntry("Kept");
    for (const Way &way : ways) {
        // No must give back the entry as it was; Yes must keep the appended " more".
        for (const auto &[answer, expected] : {std::pair{platform::ModalResult::No, QStringLiteral("Kept")},
                                               std::pair{platform::ModalResult::Yes, QStringLiteral("Kept more")}}) {
            SCOPED_TRACE(std::string(way.how) + " " + std::to_string(static_cast<int>(answer)));
            // Reset before each pair, because a Yes answer left " more" in the entry.
            entry->setPlainText("Kept");
            entry->setFocus();
            EditInEditor([&](TfEditor &editor) {
                TypeAtEnd(editor, " more");
                // Queued before leaving, since each way raises the question while it leaves.
                ExpectChangeQuestion(answer);
                way.leave(editor);
                EXPECT_FALSE(editor.isVisible());
            });
            EXPECT_EQ(entry->toPlainText(), expected);
        }
    }
}

// A question left without an answer (Escape or its close box) goes back to
// the editor with the text; the question opens on Yes, so Enter keeps it.
TEST_F(EditorTest, AQuestionLeftUnansweredGoesBackToTheText)
{
    const std::vector<std::pair<const char *, std::function<void(TfEditor &)>>> ways = {
        {"File > Cancel", [](TfEditor &editor) { Command(editor, "Cancel1")->trigger(); }},
        {"the close box", [](TfEditor &editor) { editor.close(); }},
        {"Escape", [](TfEditor &editor) { QTest::keyClick(TextOf(editor), Qt::Key_Escape); }},
    };
    QTextEdit *entry = TypedEntry("Kept");
    EditInEditor([&](TfEditor &editor) {
        TypeAtEnd(editor, " more");
        // All three ways are tried in one open editor, since a Cancel answer leaves it open with
        // the text intact.
        for (const auto &[how, leave] : ways) {
            SCOPED_TRACE(how);
            ExpectChangeQuestion(platform::ModalResult::Cancel);
            leave(editor);
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(TextOf(editor)->toPlainText(), "Kept more");
            ASSERT_FALSE(Dialogs().Asked().empty());
            // openOn is the button the question starts on; Yes there means Enter saves the text
            // rather than dropping it.
            EXPECT_EQ(Dialogs().Asked().back().openOn, platform::ModalResult::Yes) << "Enter must not drop the text";
        }
        // Save closes the editor, so EditInEditor does not cancel and ask once more.
        Command(editor, "Save1")->trigger();
    });
    EXPECT_EQ(entry->toPlainText(), "Kept more");
}

// A no-break space typed in the editor is one still in the entry and in the
// stored screenplay.
TEST_F(EditorTest, NoBreakSpacesSurviveTheEditorAndTheSave)
{
    // U+00A0, typed as a character of its own.
    const QString nbsp(QChar(0x00A0));
    QTextEdit *entry = TypedEntry("Mr." + nbsp + "Smith");
    EditInEditor([&](TfEditor &editor) {
        TypeAtEnd(editor, " and Mrs." + nbsp + "Jones");
        Command(editor, "Save1")->trigger();
    });
    // toRawText is used because toPlainText turns no-break spaces into ordinary spaces, which
    // would hide a lost one.
    EXPECT_EQ(entry->document()->toRawText(), "Mr." + nbsp + "Smith and Mrs." + nbsp + "Jones");
    ASSERT_TRUE(Window().SaveChanges());
    // The stored text is UTF-8, where U+00A0 is the two bytes C2 A0.
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Mr.\xC2\xA0Smith and Mrs.\xC2\xA0Jones");
}

TEST_F(EditorTest, CancelWithoutAChangeAsksNothingAndChangesNothing)
{
    QTextEdit *entry = TypedEntry("Same");
    ASSERT_TRUE(Window().SaveChanges());
    EditInEditor([&](TfEditor &editor) {
        // A character typed and then deleted leaves the text as it began, so the editor sees no
        // change and Cancel asks nothing.
        TypeAtEnd(editor, "x");
        QTest::keyClick(TextOf(editor), Qt::Key_Backspace);
        Command(editor, "Cancel1")->trigger();
    });
    EXPECT_EQ(entry->toPlainText(), "Same");
    EXPECT_FALSE(Window().ScreenDiffers());
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(entry->toPlainText(), "Same") << "the entry's history is its own typing still";
    // Any question Cancel had raised would be unqueued and listed here.
    EXPECT_TRUE(Dialogs().Unexpected().empty());
}

// With no screenplay open the first entry is locked: the editor shows it and
// nothing in it changes the entry.
TEST_F(EditorTest, ALockedEntryOpensReadOnlyAndStaysUnchanged)
{
    // No screenplay is open in this test, and that is what locks the entry.
    ASSERT_FALSE(Window().ScreenplayOpen());
    QTextEdit *entry = FirstEntry();
    ASSERT_TRUE(entry->isReadOnly());
    // setPlainText still works on a read-only edit, so the entry gets text without typing.
    entry->setPlainText("Locked line\nsecond");
    entry->setFocus();
    // Set beforehand so the clipboard can be shown unchanged after Cut and Paste.
    QApplication::clipboard()->setText("pasted");
    EditInEditor([&](TfEditor &editor) {
        QTextEdit *text = TextOf(editor);
        EXPECT_TRUE(editor.ReadOnly());
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_FALSE(Command(editor, "Save1")->isEnabled());
        QTest::keyClicks(text, "typed");
        text->selectAll();
        // The handlers are called directly, not through their actions, so they are tested even
        // where an action is disabled.
        editor.Cut1Click();
        editor.Paste1Click();
        editor.Delete1Click();
        editor.Undo1Click();
        QTest::keyClick(text, Qt::Key_Y, Qt::ControlModifier);
        editor.CheckSpelling1Click();
        EXPECT_EQ(text->toPlainText(), "Locked line\nsecond");
        // Called although Save1 is disabled; the entry must still be unchanged afterwards.
        editor.Save1Click();
    });
    EXPECT_EQ(entry->toPlainText(), "Locked line\nsecond");
    EXPECT_EQ(QApplication::clipboard()->text(), "pasted");
}

TEST_F(EditorTest, TheContextMenuRunsTheEditorsOwnCommands)
{
    TypedEntry("abc def");
    QApplication::clipboard()->setText("before");
    EditInEditor([&](TfEditor &editor) {
        auto *menu = editor.findChild<QMenu *>("pmRE");
        QStringList captions;
        for (QAction *item : menu->actions())
            captions << (item->isSeparator() ? "-" : item->text());
        // Separators are listed as "-", so this fixes both the order and the grouping of the
        // items.
        EXPECT_EQ(captions, QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Spelling",
                                         "Check Spelling"}));
        // Triggers the first item with that caption and returns; a caption not in the menu is
        // reported as a failure instead of a crash.
        const auto run = [menu](const QString &caption) {
            for (QAction *item : menu->actions())
                if (item->text() == caption)
                    return item->trigger();
            ADD_FAILURE() << "no item " << caption.toStdString();
        };
        QTextEdit *text = TextOf(editor);
        text->setFocus();
        // Selects "def", so Cut leaves "abc " and the two pastes give "abc defdef".
        Select(text, 4, 7);
        run("Cut");
        EXPECT_EQ(text->toPlainText(), "abc ");
        EXPECT_EQ(QApplication::clipboard()->text(), "def");
        run("Paste");
        run("Paste");
        EXPECT_EQ(text->toPlainText(), "abc defdef");
        // One Undo removes only the second paste, so each paste is its own undo step.
        run("Undo");
        EXPECT_EQ(text->toPlainText(), "abc def");
        run("Redo");
        EXPECT_EQ(text->toPlainText(), "abc defdef") << "Redo gives back what Undo took";
        Select(text, 0, 3);
        run("Copy");
        EXPECT_EQ(QApplication::clipboard()->text(), "abc");
        run("Delete");
        EXPECT_EQ(text->toPlainText(), " defdef");
        EXPECT_EQ(QApplication::clipboard()->text(), "abc") << "Delete leaves the clipboard alone";

        // Queued first: Check Spelling finds nothing misspelt in " defdef" and ends with this
        // message.
        Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "Spelling check is complete");
        run("Check Spelling");
        EXPECT_EQ(text->toPlainText(), " defdef");
        // Cut, pastes and Delete changed the text, so Cancel asks; No drops the change and closes
        // the editor.
        ExpectChangeQuestion(platform::ModalResult::No);
        Command(editor, "Cancel1")->trigger();
    });
}

TEST_F(EditorTest, CtrlYDeletesTheCaretsLine)
{
    TypedEntry("one");
    EditInEditor([&](TfEditor &editor) {
        QTextEdit *text = TextOf(editor);
        text->setPlainText("one\ntwo\nthree");
        QTextCursor caret = text->textCursor();
        // Position 5 is inside "two": "one" takes positions 0 to 2 and the line break takes 3.
        caret.setPosition(5);
        text->setTextCursor(caret);
        QTest::keyClick(text, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(text->toPlainText(), "one\nthree");
        // Undo brings the whole line back, so Ctrl+Y is one undo step.
        editor.Undo1Click();
        EXPECT_EQ(text->toPlainText(), "one\ntwo\nthree");
        // The text is reset to the entry's own, so Cancel raises no question.
        text->setPlainText("one");
        Command(editor, "Cancel1")->trigger();
    });
}

TEST_F(EditorTest, MisspeltWordsAreMarkedAndTheSpellingSubmenuReplacesThem)
{
    TypedEntry("Fix teh cat");
    EditInEditor([&](TfEditor &editor) {
        QTextEdit *text = TextOf(editor);
        // {4, 7} is "teh" in "Fix teh cat".
        EXPECT_EQ(MarksOf(text), (Marks{{4, 7}})) << "the whole text is checked when the editor opens";

        TypeAtEnd(editor, " and teh ");
        // " and teh " is appended after 11 characters, which puts the second "teh" at 16 to 19.
        EXPECT_EQ(MarksOf(text), (Marks{{4, 7}, {16, 19}})) << "typing is checked as in the entries";

        QTextCursor at(text->document());
        // Position 5 is inside the first "teh", so the menu is asked for over that word.
        at.setPosition(5);
        const QPoint point = text->cursorRect(at).center();
        // A mouse context menu event at the word's centre, sent to the viewport as a right click
        // would be.
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, text->viewport()->mapToGlobal(point));
        QApplication::sendEvent(text->viewport(), &request);
        auto *menu = editor.findChild<QMenu *>("pmRE");
        auto *spelling = editor.findChild<QMenu *>("mCurrent");
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        ASSERT_TRUE(spelling->menuAction()->isVisible());
        // Only the suggestion item "the" is triggered. It replaces "teh" with a word of the same
        // length, so the second mark stays at {16, 19}.
        for (QAction *item : spelling->actions())
            if (item->objectName() == "spellSuggestion" && item->text() == "the")
                item->trigger();
        EXPECT_EQ(text->toPlainText(), "Fix the cat and teh ");
        EXPECT_EQ(MarksOf(text), (Marks{{16, 19}}));
        Command(editor, "Save1")->trigger();
    });
    // The save carries both the replaced word and the remaining mark into the entry.
    EXPECT_EQ(FirstEntry()->toPlainText(), "Fix the cat and teh ");
    EXPECT_EQ(MarksOf(FirstEntry()), (Marks{{16, 19}}));
}

TEST_F(EditorTest, TheFontSettingIsAppliedAndABadOneFallsBack)
{
    struct Case
    {
        std::string setting;
        bool readable;
    };
    // A readable setting is applied as family, size, bold and text colour; an unknown colour name
    // or a size that is no number leaves the editor's own font and text colour.
    const std::vector<Case> cases = {
        {"\"Arial\", 14, [Bold], [clRed]", true},
        {"\"Arial\", 12, [], [clSunset]", false},
        {"\"Arial\", big, [], [clRed]", false},
    };
    TypedEntry("text");
    for (const Case &each : cases) {
        SCOPED_TRACE(each.setting);
        // Written before the editor opens, so each opening reads this case's setting.
        ASSERT_TRUE(WriteSetting(settings::kFont, each.setting));
        EditInEditor([&](TfEditor &editor) {
            const QTextEdit *text = TextOf(editor);
            if (each.readable) {
                EXPECT_EQ(text->font().family(), "Arial");
                EXPECT_EQ(text->font().pointSize(), 14);
                EXPECT_TRUE(text->font().bold());
                EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::red));
            } else {
                EXPECT_EQ(text->font(), editor.font());
                EXPECT_EQ(text->palette().color(QPalette::Text), editor.palette().color(QPalette::Text));
            }
        });
    }
}

TEST_F(EditorTest, ADoubleClickOpensTheEntryInTheEditor)
{
    QTextEdit *entry = TypedEntry("Double clicked");
    // The focus is cleared, so the double click, not Edit4 on a focused entry, is what opens the
    // editor.
    entry->clearFocus();
    Dialogs().ExpectModal("fEditor", [](QDialog &dialog) {
        // static_cast is used because ExpectModal only calls this handler for the "fEditor"
        // dialog.
        auto &editor = static_cast<TfEditor &>(dialog);
        EXPECT_EQ(TextOf(editor)->toPlainText(), "Double clicked");
        TypeAtEnd(editor, " and saved");
        editor.Save1Click();
    });
    // Clicks at the centre of the caret's rectangle, so the double click lands inside the text.
    QTest::mouseDClick(entry->viewport(), Qt::LeftButton, {}, entry->cursorRect().center());
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(entry->toPlainText(), "Double clicked and saved");
}

TEST_F(EditorTest, EditWithTheFocusOutsideTheEntriesDoesNothing)
{
    TypedEntry("Entry");
    // The screenplay list takes the focus, so no entry is in use when Edit4 fires.
    List()->setFocus();
    ASSERT_TRUE(List()->hasFocus());
    Window().findChild<QAction *>("Edit4")->trigger();
    // An editor that opened would be an unexpected modal and would be listed here.
    EXPECT_TRUE(Dialogs().Unexpected().empty()) << "no editor opened";
    EXPECT_EQ(FirstEntry()->toPlainText(), "Entry");
}

} // namespace
} // namespace pv
