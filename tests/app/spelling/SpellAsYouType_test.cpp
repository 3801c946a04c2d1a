/*
 * Tests spelling as you type in entries. It covers when a word being typed is checked, how marks
 * follow their words through edits, and how marks are painted and repainted without changing the
 * document. It also covers how the main window checks entries when they are entered, when the
 * Guide's texts are taken back and when checking is turned off. A FakeSpellLibrary decides which
 * words are misspelt and counts its lookups, so the tests can tell how often it was asked. The
 * last tests cover Ctrl+Y deleting the caret's screen line as one undo step.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeSpellLibrary.h"

#include "app/editing/EntryEdit.h"
#include "app/editing/EntryLines.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"
#include "common/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace pv {
namespace {

using test::FakeSpellLibrary;
using Ranges = std::vector<std::pair<int, int>>;

std::string TextOf(const QTextEdit &editor)
{
    return editor.toPlainText().toStdString();
}

// Copies the spelling's ranges into std pairs so they compare with brace lists. The editor must
// carry an EntrySpelling, because the result of Of is dereferenced.
Ranges MarksOf(const QTextEdit &editor)
{
    Ranges ranges;
    for (const QPair<int, int> &range : EntrySpelling::Of(editor)->MarkedRanges())
        ranges.emplace_back(range.first, range.second);
    return ranges;
}

// The marks the spelling paints and repaints, those on and near the screen.
const std::vector<EntrySpelling::Mark> &ShownMarksOf(const QTextEdit &editor)
{
    return EntrySpelling::Of(editor)->MarksNearTheScreen();
}

// This is true also when no mark is shown, since all_of over an empty range is true.
bool AllLook(const QTextEdit &editor, EntrySpelling::MarkLook look)
{
    return std::ranges::all_of(ShownMarksOf(editor), [look](const EntrySpelling::Mark &mark) { return mark.look == look; });
}

bool AllWave(const QTextEdit &editor)
{
    return AllLook(editor, EntrySpelling::MarkLook::Wave);
}

bool AllRed(const QTextEdit &editor)
{
    return AllLook(editor, EntrySpelling::MarkLook::Red);
}

// One editor with its spelling in a window, beside a line edit to move the
// focus to, over a fake library that knows every word but a few.
class EntrySpellingTest : public test::TempPlatformRoot
{
protected:
    // The window is activated and waited for so that focus, clicks and key clicks reach the
    // editor; the line edit gives the focus somewhere else to go.
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        library.misspelt = {"teh", "wrod", "tehwrod", "didn"};
        story = (Root() / "story").string() + "/";
        ASSERT_TRUE(session.Start(story));
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        editor = new EntryEdit(window.get());
        other = new QLineEdit(window.get());
        column->addWidget(editor);
        column->addWidget(other);
        spelling = new EntrySpelling(*editor, session);
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
    }

    void TearDown() override
    {
        window.reset();
        test::TempPlatformRoot::TearDown();
    }

    // Puts a text in unchecked, as a screenplay is put on screen, the caret at `caret`.
    void PutText(const QString &text, int caret = 0)
    {
        // Marking is turned off around setPlainText and the caret move, so the new text is not
        // checked, and then turned back on.
        spelling->SetMarkingActive(false);
        editor->setPlainText(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(caret);
        editor->setTextCursor(cursor);
        spelling->SetMarkingActive(true);
    }

    // Clicks the centre of the caret rectangle at `position` and asserts that the caret landed
    // there.
    void Click(int position)
    {
        QTextCursor at(editor->document());
        at.setPosition(position);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect(at).center());
        ASSERT_EQ(editor->textCursor().position(), position);
    }

    Ranges Marks() const { return MarksOf(*editor); }

    FakeSpellLibrary library;
    SpellingSession session;
    std::string story;
    std::unique_ptr<QWidget> window;
    QTextEdit *editor = nullptr;
    QLineEdit *other = nullptr;
    EntrySpelling *spelling = nullptr;
};

// After the blank, "teh" is marked with the wave look. Four Left keys from 7 take the caret to 3,
// which keeps the mark.
TEST_F(EntrySpellingTest, TypingMarksTheFinishedMisspeltWordAndCorrectingItUnmarks)
{
    ASSERT_EQ(EntrySpelling::Of(*editor), spelling);
    QTest::keyClicks(editor, "teh cat");
    EXPECT_EQ(Marks(), (Ranges{{0, 3}}));
    EXPECT_TRUE(AllWave(*editor));

    // Back into the word: still misspelt, still marked.
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(Marks(), (Ranges{{0, 3}}));

    // Two backspaces at 3 leave "t cat", and typing "he" makes "the cat", which removes the mark
    // at once.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "he");
    EXPECT_EQ(TextOf(*editor), "the cat");
    EXPECT_EQ(Marks(), Ranges{}) << "the mark no longer covers a word";
    QTest::keyClick(editor, Qt::Key_End);
    EXPECT_EQ(Marks(), Ranges{});
}

// Marks are drawn over the text: the document, its undo stack and its
// signals are those of an editor without spelling, the text carries no mark,
// and what else the editor shows over its text is left as it was.
TEST_F(EntrySpellingTest, MarksAreNoEditOfTheText)
{
    // An extra selection of the editor's own, which the spelling must leave as it is.
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = QTextCursor(editor->document());
    highlight.format.setBackground(Qt::yellow);
    editor->setExtraSelections({highlight});
    QTextEdit plain;
    plain.setAcceptRichText(false);
    QSignalSpy plainChanges(&plain, &QTextEdit::textChanged);
    QSignalSpy changes(editor, &QTextEdit::textChanged);
    // The same keys go to a plain QTextEdit without spelling, the yardstick for signals, undo
    // steps and HTML.
    for (QTextEdit *each : {&plain, editor}) {
        QTest::keyClicks(each, "teh wrod teh cat");
        QTest::keyClick(each, Qt::Key_Home);
    }
    // Home finishes the last word typed, so all three misspelt words are marked.
    ASSERT_EQ(Marks(), (Ranges{{0, 3}, {4, 8}, {9, 12}}));
    EXPECT_EQ(changes.count(), plainChanges.count());
    EXPECT_EQ(editor->document()->availableUndoSteps(), plain.document()->availableUndoSteps());

    // A pass, a clear and another pass must still add no textChanged signal and no undo step.
    spelling->UnderlineMisspellings();
    spelling->ClearMarks();
    spelling->UnderlineMisspellings();
    EXPECT_EQ(changes.count(), plainChanges.count());
    EXPECT_EQ(editor->document()->availableUndoSteps(), plain.document()->availableUndoSteps());
    // Equal HTML shows that the marks leave no format in the document.
    EXPECT_EQ(editor->document()->toHtml(), plain.document()->toHtml()) << "what a copy carries";
    ASSERT_EQ(editor->extraSelections().size(), 1);
    // The editor's own extra selection is still its only one, with its format unchanged.
    EXPECT_EQ(editor->extraSelections().front().format, highlight.format);
}

// With "tehwrod" marked whole and the caret at 3, a blank splits it into "teh" [0, 3) and "wrod"
// [4, 8), both misspelt. Backspace joins them again, and the joined word is checked because the
// caret is inside it.
TEST_F(EntrySpellingTest, ABlankTypedInsideAWordChecksBothHalves)
{
    PutText("tehwrod", 3);
    spelling->UnderlineMisspellings();
    ASSERT_EQ(Marks(), (Ranges{{0, 7}}));

    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_EQ(Marks(), (Ranges{{0, 3}, {4, 8}}));
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(Marks(), (Ranges{{0, 7}})) << "the caret is inside the word, not typing at its end";
}

TEST_F(EntrySpellingTest, TheWordBeingTypedIsCheckedWhenItIsFinished)
{
    struct Case
    {
        const char *typed;
        const char *finish;
        std::function<void(QTextEdit &editor, QWidget &other)> finishing;
        Ranges marks;
    };
    // Makes a finishing step that presses a single key.
    const auto key = [](Qt::Key each) { return [each](QTextEdit &editor, QWidget &) { QTest::keyClick(&editor, each); }; };
    const std::vector<Case> cases{
        {"teh", "a blank", key(Qt::Key_Space), {{0, 3}}},
        {"teh", "a comma", [](QTextEdit &editor, QWidget &) { QTest::keyClicks(&editor, ","); }, {{0, 3}}},
        {"teh", "Enter", key(Qt::Key_Return), {{0, 3}}},
        {"I saw teh", "Home", key(Qt::Key_Home), {{6, 9}}},
        {"teh", "a step back into it", key(Qt::Key_Left), {{0, 3}}},
        {"teh'", "a blank after an apostrophe", key(Qt::Key_Space), {{0, 3}}},
        {"teh", "the focus leaving", [](QTextEdit &, QWidget &other) { other.setFocus(); }, {{0, 3}}},
        {"didn'", "the inner apostrophe's letter", [](QTextEdit &editor, QWidget &) { QTest::keyClicks(&editor, "t "); },
         {}},
    };
    for (const Case &each : cases) {
        // Each case starts from an empty editor with no marks.
        PutText("");
        editor->setFocus();
        QTest::keyClicks(editor, each.typed);
        EXPECT_EQ(Marks(), Ranges{}) << each.typed << " is still being typed";
        // Each finishing step marks "teh". In "didn'" the apostrophe becomes inner once "t"
        // follows, so "didn't" is checked whole and is not marked, though "didn" is misspelt.
        each.finishing(*editor, *other);
        EXPECT_EQ(Marks(), each.marks) << each.typed << " finished by " << each.finish;
    }
}

// PutText leaves the text unchecked, so the click at 5, inside "teh", checks that word only, with
// one lookup.
TEST_F(EntrySpellingTest, AClickChecksTheWordAtTheCaretOnly)
{
    PutText("one teh two wrod three");
    library.lookups = 0;
    Click(5);
    EXPECT_EQ(Marks(), (Ranges{{4, 7}}));
    EXPECT_EQ(library.lookups, 1);

    // Only the clicked word is asked again: the first keeps its mark.
    library.misspelt.erase("teh");
    // 14 is inside "wrod" at [12, 16). "teh", no longer misspelt, keeps its mark because it is not
    // asked again.
    Click(14);
    EXPECT_EQ(Marks(), (Ranges{{4, 7}, {12, 16}}));
    EXPECT_EQ(library.lookups, 2);
    // 7 is teh's end, so this click checks "teh" again, and it is now found correct.
    Click(7);
    EXPECT_EQ(Marks(), (Ranges{{12, 16}})) << "a caret at a word's end checks it";
}

// The pass asks the library once per distinct word, seven in all, although "teh" appears three
// times.
TEST_F(EntrySpellingTest, ThePassColoursEveryMisspeltWordRedAskingEachWordOnce)
{
    PutText("teh cat and teh dog\ndidn't saw teh wrod");
    library.lookups = 0;
    spelling->UnderlineMisspellings();
    EXPECT_EQ(Marks(), (Ranges{{0, 3}, {12, 15}, {31, 34}, {35, 39}})) << "the last word too";
    EXPECT_TRUE(AllRed(*editor));
    EXPECT_EQ(library.lookups, 7) << "teh cat and dog didn't saw wrod";

    // A red word found correct loses its mark; one still misspelt keeps its look.
    library.misspelt.erase("wrod");
    // A second pass drops the mark of "wrod" now that the library finds it correct.
    spelling->UnderlineMisspellings();
    EXPECT_EQ(Marks(), (Ranges{{0, 3}, {12, 15}, {31, 34}}));
    // A blank typed at 3, right after "teh", shifts the two marks behind it by one while "teh"
    // keeps its mark and red look.
    Click(3);
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_EQ(TextOf(*editor).substr(0, 5), "teh  ");
    EXPECT_EQ(Marks(), (Ranges{{0, 3}, {13, 16}, {32, 35}}));
    EXPECT_TRUE(AllRed(*editor));
    // Delete at 2 removes the "h" of "teh". The changed word loses its mark and is not checked
    // while the caret stays at its end, and the other marks move back by one.
    Click(2);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(Marks(), (Ranges{{12, 15}, {31, 34}})) << "the changed word waits while the caret stays at its end";
}

TEST_F(EntrySpellingTest, APasteChecksTheWordsItBroughtOnly)
{
    PutText("start ", 6);
    library.lookups = 0;
    // Inserted text is checked word by word, three lookups for "teh", "cat" and "wrod". The last
    // word is marked although the caret follows it.
    editor->insertPlainText("teh cat\nwrod");
    EXPECT_EQ(Marks(), (Ranges{{6, 9}, {14, 18}})) << "a pasted last word is no word being typed";
    EXPECT_EQ(library.lookups, 3);

    // Pasted over a marked word, the mark goes with it.
    QTextCursor word(editor->document());
    // Selects "wrod" at [14, 18) so the paste below replaces it.
    word.setPosition(14);
    word.setPosition(18, QTextCursor::KeepAnchor);
    editor->setTextCursor(word);
    editor->insertPlainText("word");
    EXPECT_EQ(Marks(), (Ranges{{6, 9}}));
}

// With checking off, typing neither marks nor asks. A click or a pass only removes marks; for
// example, the click at 1 removes the mark of "teh".
TEST_F(EntrySpellingTest, WithCheckingOffNothingIsMarkedAndChecksOnlyUnmark)
{
    PutText("teh one", 7);
    spelling->UnderlineMisspellings();
    ASSERT_EQ(Marks(), (Ranges{{0, 3}}));

    SpellingSession::Choice off;
    off.checkAsYouType = false;
    ASSERT_EQ(session.Apply(off, (Root() / "program/").string(), story), "");
    // The session now reports in-place spelling as off.
    ASSERT_FALSE(session.InPlaceSpelling());
    library.lookups = 0;
    QTest::keyClicks(editor, " wrod teh ");
    EXPECT_EQ(Marks(), (Ranges{{0, 3}})) << "words not touched keep their marks";
    Click(1);
    EXPECT_EQ(Marks(), Ranges{});
    spelling->UnderlineMisspellings();
    EXPECT_EQ(Marks(), Ranges{});
    EXPECT_EQ(library.lookups, 0);
}

// While marking is inactive, typing, clicks and a pass ask nothing, and the existing mark stays.
TEST_F(EntrySpellingTest, WhileMarkingIsInactiveNothingIsChecked)
{
    PutText("teh cat", 7);
    spelling->UnderlineMisspellings();
    ASSERT_EQ(Marks(), (Ranges{{0, 3}}));
    spelling->SetMarkingActive(false);
    library.lookups = 0;
    QTest::keyClicks(editor, " wrod ");
    Click(1);
    spelling->UnderlineMisspellings();
    EXPECT_EQ(library.lookups, 0);
    EXPECT_EQ(Marks(), (Ranges{{0, 3}}));

    // An edit still takes away the marks it touches: none is stretched over a new text.
    editor->setPlainText("a much longer text");
    // Replacing the text still removes the marks, including those shown.
    EXPECT_EQ(Marks(), Ranges{});
    EXPECT_TRUE(ShownMarksOf(*editor).empty());
}

// Emptying the editor tells of the change while the document tracks no
// cursor: the marks must neither crash it nor outlive the text.
TEST_F(EntrySpellingTest, AnEmptiedEditorKeepsNoMark)
{
    PutText("teh wrod");
    spelling->UnderlineMisspellings();
    ASSERT_EQ(Marks().size(), 2u);
    editor->clear();
    EXPECT_EQ(Marks(), Ranges{});
    QTest::keyClicks(editor, "wrod teh ");
    // After the clear, typing checks as usual, and both new marks are among those shown.
    EXPECT_EQ(Marks(), (Ranges{{0, 4}, {5, 8}}));
    EXPECT_EQ(ShownMarksOf(*editor).size(), 2u);
}

// Marks follow their words through edits elsewhere, as the text moves: an
// edit before a word moves its mark, one after it or typed right behind it
// leaves it where it is.
TEST_F(EntrySpellingTest, AMarkFarFromTheEditKeepsItsWord)
{
    // Each case replaces [at, at + removed) by `added`. For example, replacing "two" at 8 by
    // "seven" adds two characters and moves "wrod" from 18 to 20.
    struct Case
    {
        const char *edit;
        int at;
        int removed;
        const char *added;
        Ranges marks;
    };
    // "one teh two three wrod": teh at [4, 7), wrod at [18, 22).
    const std::vector<Case> cases{
        {"typed before both", 0, 0, "a ", {{6, 9}, {20, 24}}},
        {"removed before both", 0, 4, "", {{0, 3}, {14, 18}}},
        {"replaced between them", 8, 3, "seven", {{4, 7}, {20, 24}}},
        {"a line break between them", 12, 0, "\n", {{4, 7}, {19, 23}}},
        {"typed after both", 22, 0, " end", {{4, 7}, {18, 22}}},
        {"a blank typed right behind teh", 7, 0, " ", {{4, 7}, {19, 23}}},
    };
    for (const Case &each : cases) {
        PutText("one teh two three wrod", 22);
        spelling->UnderlineMisspellings();
        // Each case starts again from both words marked by a pass.
        ASSERT_EQ(Marks(), (Ranges{{4, 7}, {18, 22}}));
        QTextCursor edit(editor->document());
        edit.setPosition(each.at);
        edit.setPosition(each.at + each.removed, QTextCursor::KeepAnchor);
        edit.insertText(QString::fromUtf8(each.added));
        EXPECT_EQ(Marks(), each.marks) << each.edit;
        Ranges shown;
        for (const EntrySpelling::Mark &mark : ShownMarksOf(*editor))
            shown.emplace_back(mark.start, mark.end);
        // The shown marks must move with the edit just as the full list does.
        EXPECT_EQ(shown, each.marks) << each.edit << ": the marks painted follow their words too";
    }
}

// Only the marks on and near the screen are followed for their repaints, so
// that a long entry costs no more on each key than a short one; the others
// come with the text they mark, by scrolling or by an edit that brings it up.
TEST_F(EntrySpellingTest, TheMarksNearTheScreenOnlyAreFollowedForRepaints)
{
    // 400 lines with a misspelt word only in the first and last, so the last lies far below the
    // screen.
    QStringList lines(400, QStringLiteral("one two three"));
    lines.first() = QStringLiteral("teh first");
    lines.last() = QStringLiteral("the last wrod");
    PutText(lines.join(u'\n'));
    spelling->UnderlineMisspellings();
    // characterCount includes the closing paragraph separator, so minus one is the text's length,
    // where "wrod" ends.
    const int last = static_cast<int>(editor->document()->characterCount()) - 1;
    const Ranges both{{0, 3}, {last - 4, last}};
    ASSERT_EQ(Marks(), both);
    // The words under the shown marks, read back from the text.
    const auto shown = [this] {
        QStringList words;
        for (const EntrySpelling::Mark &mark : ShownMarksOf(*editor))
            words.append(editor->toPlainText().mid(mark.start, mark.end - mark.start));
        return words;
    };
    EXPECT_EQ(shown(), QStringList{"teh"});

    // Paragraphs far down are laid out when they come on screen: their marks follow the paint.
    QScrollBar *scroll = editor->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    // The shown marks change when the scrolled-to paragraphs are painted, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"wrod"}; })) << shown().join(u' ').toStdString();
    EXPECT_TRUE(AllRed(*editor));
    scroll->setValue(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"teh"}; })) << shown().join(u' ').toStdString();

    // All but the first and last lines taken away: the last comes on screen with its mark.
    QTextCursor middle(editor->document());
    // Removes everything from the second block's start to the last block's start. The text "teh
    // first\n" is 10 characters long, so "wrod" moves to [19, 23).
    middle.setPosition(editor->document()->firstBlock().length());
    middle.setPosition(editor->document()->lastBlock().position(), QTextCursor::KeepAnchor);
    middle.removeSelectedText();
    EXPECT_EQ(TextOf(*editor), "teh first\nthe last wrod");
    EXPECT_EQ(Marks(), (Ranges{{0, 3}, {19, 23}}));
    EXPECT_EQ(shown(), (QStringList{"teh", "wrod"}));
}

// What the marks look like on screen: the editor grabbed, and the pixels
// clearly red in a rectangle of it counted.
int RedPixelsIn(const QImage &image, const QRect &rect)
{
    int red = 0;
    // QRect's bottom and right are inclusive, so every pixel of rect is visited.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts as red when its red component is above 150 and its green and blue are
            // each below 110.
            red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110 ? 1 : 0;
        }
    return red;
}

// The word [start, end) on its screen lines, as the viewport shows it: above
// its baseline (the letters) and below it.
struct WordOnScreen
{
    std::vector<QRect> letters;
    std::vector<QRect> below;
};

// Walks the positions of [start, end) and closes a rectangle whenever the caret's top changes or
// the end is reached, so a wrapped word gives one pair of rectangles per screen line.
WordOnScreen OnScreen(const QTextEdit &editor, int start, int end)
{
    WordOnScreen word;
    // The ascent splits each line into the letters above the baseline and the space below it.
    const int ascent = QFontMetrics(editor.document()->defaultFont()).ascent();
    QTextCursor at(editor.document());
    at.setPosition(start);
    QRect line = editor.cursorRect(at);
    for (int position = start + 1; position <= end; ++position) {
        at.setPosition(position);
        const QRect next = editor.cursorRect(at);
        if (next.top() == line.top() && position < end)
            continue;
        // The end of the word or of its line.
        const int right = next.top() == line.top() ? next.left() : editor.viewport()->width() - 1;
        // One pixel is left out on the left and right so that pixels of neighbouring characters
        // are not counted.
        word.letters.emplace_back(QPoint(line.left() + 1, line.top()), QPoint(right - 1, line.top() + ascent));
        word.below.emplace_back(QPoint(line.left() + 1, line.top() + ascent + 1), QPoint(right - 1, line.bottom()));
        line = next;
    }
    return word;
}

// A wave is red only below the misspelt word's baseline, and red letters are red only above it;
// the correct word has no red pixels at all. For the wrapped case both screen lines are checked.
TEST_F(EntrySpellingTest, AMarkIsPaintedOnItsWordOnly)
{
    struct Case
    {
        const char *look;
        QString text;
        bool wholePass;
        std::pair<int, int> misspelt;
        std::pair<int, int> correct;
    };
    // As long as a checked word may be, and wider than the editor.
    const QString longWord = QString("wrod").repeated(kLongestCheckedWord / 4);
    // The case range {0, 100} takes this long word to be 100 characters, with the blank at 100 and
    // "cat" at [101, 104).
    const QString wrapping = longWord + " cat";
    const std::vector<Case> cases{
        {"a wave under a typed word", "teh cat ", false, {0, 3}, {4, 7}},
        {"red letters after the whole pass", "teh cat ", true, {0, 3}, {4, 7}},
        {"a wave on both lines of a word wider than the editor", wrapping, false, {0, 100}, {101, 104}},
    };
    library.misspelt.insert(longWord.toStdString());
    for (const Case &each : cases) {
        PutText("");
        editor->setFocus();
        QTest::keyClicks(editor, each.text);
        // End finishes the last word. Typing gives the wave look, while the whole pass makes it
        // red.
        QTest::keyClick(editor, Qt::Key_End);
        if (each.wholePass)
            spelling->UnderlineMisspellings();
        ASSERT_EQ(Marks(), Ranges{each.misspelt}) << each.look;
        const bool wave = !each.wholePass;
        ASSERT_TRUE(wave ? AllWave(*editor) : AllRed(*editor)) << each.look;

        // The viewport is grabbed as it is painted now.
        const QImage image = editor->viewport()->grab().toImage();
        const WordOnScreen misspelt = OnScreen(*editor, each.misspelt.first, each.misspelt.second);
        ASSERT_EQ(misspelt.letters.size(), each.text == wrapping ? 2u : 1u) << each.look;
        for (std::size_t line = 0; line < misspelt.letters.size(); ++line) {
            EXPECT_GT(RedPixelsIn(image, wave ? misspelt.below[line] : misspelt.letters[line]), 0)
                << each.look << ", line " << line;
            EXPECT_EQ(RedPixelsIn(image, wave ? misspelt.letters[line] : misspelt.below[line]), 0)
                << each.look << ", line " << line;
        }
        const WordOnScreen correct = OnScreen(*editor, each.correct.first, each.correct.second);
        EXPECT_EQ(RedPixelsIn(image, correct.letters.front()) + RedPixelsIn(image, correct.below.front()), 0)
            << each.look;
    }
}

// The parts of a widget asked to be painted again.
class PaintedRegion : public QObject
{
public:
    // The recorder is a child of the widget and adds up the region of each of its paint events.
    explicit PaintedRegion(QWidget &widget) : QObject(&widget) { widget.installEventFilter(this); }
    const QRegion &Region() const { return m_region; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion m_region;
};

// A mark that comes or goes has its word painted again, and not the whole entry.
TEST_F(EntrySpellingTest, AChangedMarkRepaintsItsWordsLine)
{
    const QString text = "one two\nteh cat\nthree four";
    PutText(text, static_cast<int>(text.size()));
    const auto screenLine = [this](int position) {
        QTextCursor at(editor->document());
        at.setPosition(position);
        return editor->cursorRect(at);
    };
    // The rectangle from the start of "teh" at 8 to its end at 11.
    const QRect word = screenLine(8).united(screenLine(11));
    const QRect firstLine = screenLine(0).united(screenLine(7));
    struct Change
    {
        const char *what;
        std::function<void()> change;
        std::size_t marks;
    };
    const std::vector<Change> changes{
        {"marked by the whole pass", [this] { spelling->UnderlineMisspellings(); }, 1},
        {"unmarked", [this] { spelling->ClearMarks(); }, 0},
    };
    // Paints pending from the setup are handled before any recording starts.
    QCoreApplication::processEvents();
    for (const Change &each : changes) {
        // A fresh recorder for each change, so only that change's repaints count.
        auto painted = std::make_unique<PaintedRegion>(*editor->viewport());
        each.change();
        ASSERT_EQ(Marks().size(), each.marks) << each.what;
        // Within the wait the word's whole rectangle must be repainted, and the first line never.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (QRegion(word) - painted->Region()).isEmpty(); })) << each.what;
        EXPECT_FALSE(painted->Region().intersects(firstLine)) << each.what;
    }
}

// The entries of the main window.
class SpellAsYouTypeWindowTest : public test::MainWindowFixture
{
protected:
    QTextEdit *EntryAt(int index) { return Window().Entry(index); }

    // The first checkable word of the entry, made misspelt; its place.
    std::pair<int, int> MisspellFirstWordOf(int index)
    {
        const QTextBlock first = EntryAt(index)->document()->firstBlock();
        const QList<SpellWord> words = WordsOf(first.text());
        EXPECT_FALSE(words.isEmpty()) << index;
        if (words.isEmpty())
            return {};
        library.misspelt.insert(words.first().text.toStdString());
        return {words.first().start, words.first().end()};
    }

    FakeSpellLibrary library;
};

// Entering an entry checks it whole, and entering it again asks the library nothing. Opening any
// screenplay, even the same one again, drops the marks, and an entry is checked afresh when next
// entered.
TEST_F(SpellAsYouTypeWindowTest, AnEntryIsCheckedWholeWhenFirstEnteredOncePerScreenplay)
{
    constexpr int kEntry = 7;
    Open("Verbatim");
    const std::pair<int, int> word = MisspellFirstWordOf(kEntry);
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{}) << "not entered yet";

    Window().ShowEntryGuidance(kEntry);
    ASSERT_EQ(QApplication::focusWidget(), EntryAt(kEntry));
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{word});
    // The marks leave the screenplay unchanged as far as the window can tell.
    EXPECT_FALSE(Window().ScreenDiffers()) << "marks are no change of the screenplay";

    const int lookups = library.lookups;
    Window().ShowEntryGuidance(0);
    Window().ShowEntryGuidance(kEntry);
    EXPECT_EQ(library.lookups, lookups) << "entered again: not checked again";

    // Another screenplay, or the same again, is checked afresh.
    Open("Open House");
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{});
    Open("Verbatim");
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{}) << "not entered yet";
    Window().ShowEntryGuidance(0);
    Window().ShowEntryGuidance(kEntry);
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{word});
}

// The Guide may change any beat: taking its texts back checks every entry at
// once, the ones not entered yet included.
TEST_F(SpellAsYouTypeWindowTest, TakingBackTheGuidesTextsChecksEveryEntry)
{
    constexpr int kEntry = 7;
    Open("Verbatim");
    const std::pair<int, int> word = MisspellFirstWordOf(kEntry);
    library.misspelt.insert("bigg");
    // The Guide dialog's answer sets one of its texts to "The bigg no" and exits, and the save
    // question is answered Yes. After that, the entry "rtb_BIG_NO" shows "bigg" marked at [4, 8),
    // and entry 7, never entered, is checked too.
    Dialogs().ExpectModal("fWGuide", [](QDialog &guide) {
        guide.findChild<QTextEdit *>("rtb_A1P11b")->setPlainText("The bigg no");
        guide.findChild<QAction *>("Exit1")->trigger();
    });
    Dialogs().ExpectQuestion("Plotvane", "The script has changed.  Save changes?", platform::ModalResult::Yes);
    QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
    ASSERT_TRUE(Dialogs().AllAnswered());

    EXPECT_EQ(MarksOf(*EntryNamed("rtb_BIG_NO")), (Ranges{{4, 8}}));
    EXPECT_EQ(MarksOf(*EntryAt(kEntry)), Ranges{word});
}

TEST_F(SpellAsYouTypeWindowTest, TurningCheckingOffInTheSettingsClearsTheMarks)
{
    Open("Verbatim");
    const std::pair<int, int> word = MisspellFirstWordOf(3);
    Window().ShowEntryGuidance(3);
    ASSERT_EQ(MarksOf(*EntryAt(3)), Ranges{word});

    // Unchecks in-place spelling in the options dialog and confirms with OK.
    Dialogs().ExpectModal("fSpellConfig", [](QDialog &dialog) {
        dialog.findChild<QCheckBox *>("cbInplaceSpell")->setChecked(false);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    Window().findChild<QAction *>("SpellCheckOptions1")->trigger();
    ASSERT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(MarksOf(*EntryAt(3)), Ranges{});
    Window().ShowEntryGuidance(4);
    Window().ShowEntryGuidance(3);
    EXPECT_EQ(MarksOf(*EntryAt(3)), Ranges{}) << "entering checks nothing while checking is off";
}

// Ctrl+Y deletes the caret's line, and a single Ctrl+Z restores all of it. In
// "one\ntwo\nthree\nfour\nfive", 9 lies in "three", 0 in "one", and both 21 and 23 in "five". The
// last line goes together with the break before it.
TEST_F(SpellAsYouTypeWindowTest, CtrlYDeletesTheCaretLineAsOneUndoStep)
{
    Open("Verbatim");
    QTextEdit *entry = EntryAt(0);
    const QString fiveLines = "one\ntwo\nthree\nfour\nfive";
    struct Case
    {
        int caret;
        std::string left;
    };
    for (const Case &each : {Case{9, "one\ntwo\nfour\nfive"}, Case{0, "two\nthree\nfour\nfive"},
                             Case{21, "one\ntwo\nthree\nfour"}, Case{23, "one\ntwo\nthree\nfour"}}) {
        entry->setPlainText(fiveLines);
        QTextCursor caret = entry->textCursor();
        caret.setPosition(each.caret);
        entry->setTextCursor(caret);
        QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TextOf(*entry), each.left) << each.caret;
        QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TextOf(*entry), fiveLines.toStdString()) << each.caret;
    }

    // Ctrl+Y is no Redo in an entry.
    entry->setPlainText("");
    // The typing is undone, and Ctrl+Y then must not bring "abc" back as a Redo would.
    QTest::keyClicks(entry, "abc");
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(TextOf(*entry), "");
    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*entry), "");
}

// A paragraph wider than the entry: only the caret's screen line goes.
TEST_F(SpellAsYouTypeWindowTest, CtrlYDeletesOneScreenLineOfAWrappedParagraph)
{
    Open("Verbatim");
    QTextEdit *entry = EntryAt(0);
    // Sixty words, so that the paragraph wraps to more than two screen lines, as asserted below.
    QString paragraph;
    for (int word = 0; word < 60; ++word)
        paragraph += QStringLiteral("word%1 ").arg(word);
    entry->setPlainText(paragraph + "\nlast");
    QTextCursor caret = entry->textCursor();
    caret.setPosition(0);
    entry->setTextCursor(caret);
    const QTextLayout *layout = entry->document()->firstBlock().layout();
    ASSERT_GT(layout->lineCount(), 2);
    // The layout's second line is the one the caret is put on, one character past its start, and
    // it is the one expected to go.
    const int lineStart = layout->lineAt(1).textStart();
    const int lineLength = layout->lineAt(1).textLength();
    caret.setPosition(lineStart + 1);
    entry->setTextCursor(caret);

    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    QString left = paragraph + "\nlast";
    left.remove(lineStart, lineLength);
    EXPECT_EQ(TextOf(*entry), left.toStdString());
}

// With no screenplay open the entry is read-only: Ctrl+Y leaves the text as it is, and
// DeleteCaretLine returns false.
TEST_F(SpellAsYouTypeWindowTest, CtrlYChangesNoLockedEntry)
{
    QTextEdit *entry = EntryAt(0);
    ASSERT_TRUE(entry->isReadOnly()) << "no screenplay open";
    entry->setPlainText("one\ntwo");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*entry), "one\ntwo");
    EXPECT_FALSE(DeleteCaretLine(*entry));
}

} // namespace
} // namespace pv
