/*
 * Checks each way the main window can take typed changes to the story database, or throw them
 * away. The ways covered are opening, switching, closing, the Save1 menu, a search, autosave and
 * clearing the selection. Each test opens a screenplay with Open and types two lines with
 * TypeTwoLines. It queues the expected question and its answer on Dialogs() before the step that
 * raises it, because the question is modal and gets its answer from that script. Results are read
 * back through DatabaseBytes(), StoredMainCharacter or a parsed record. The stored text joins the
 * two typed lines with CR LF, while the entry on screen shows a plain newline.
 */
#include "tests/app/MainWindowFixture.h"
#include "app/mainwindow/StatusBox.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

using test::kSaveQuestion;
// A short alias for the many ExpectQuestion calls below. Because it is a reference, it always
// carries the fixture's current question text.
const QString &kQuestion = kSaveQuestion;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class SaveRoadsTest : public test::MainWindowFixture
{
};

TEST_F(SaveRoadsTest, OpeningAScreenplayFillsTheEntriesAndUnlocksThem)
{
    Open("Verbatim");
    EXPECT_TRUE(Window().ScreenplayOpen());
    EXPECT_FALSE(EntryNamed("rtb_QuestionOne")->toPlainText().isEmpty());
    EXPECT_FALSE(EntryNamed("rtb_FINAL_YES")->isReadOnly());
    EXPECT_TRUE(Window().findChild<QFrame *>("panTrack")->isEnabled());
    // After opening, the status box at index 53 is compared with pure green, 0,255,0.
    EXPECT_EQ(Window().StatusBoxes()[53]->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    // A screenplay just loaded must match what is stored, or the next switch would ask about
    // changes nobody made.
    EXPECT_FALSE(Window().ScreenDiffers());
}

// The texts of the screenplay opened replace the ones typed before, in the
// entry on screen as in one not shown: nothing to undo back into them, the
// caret at the start.
TEST_F(SaveRoadsTest, OpeningAnotherScreenplayLeavesNothingToUndo)
{
    Open("Verbatim");
    for (const char *name : {"rtb_QuestionOne", "rtb_FINAL_YES"})
        TypeTwoLines(EntryNamed(name), "Typed over", name);
    // No lets the switch go ahead without storing what was typed over.
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::No);
    Open("Open House");
    ASSERT_TRUE(Dialogs().AllAnswered());
    for (const char *name : {"rtb_QuestionOne", "rtb_FINAL_YES"}) {
        QTextEdit *entry = EntryNamed(name);
        const QString shown = entry->toPlainText();
        EXPECT_FALSE(shown.contains("Typed over")) << name;
        EXPECT_FALSE(entry->document()->isUndoAvailable()) << name;
        EXPECT_FALSE(entry->document()->isModified()) << name;
        EXPECT_EQ(entry->textCursor().position(), 0) << name;
        // Undo right after the load must change nothing, which shows the load left no undo step
        // behind.
        entry->undo();
        EXPECT_EQ(entry->toPlainText(), shown) << name;
    }
    EXPECT_FALSE(Window().ScreenDiffers());
}

TEST_F(SaveRoadsTest, SwitchingWithoutChangesAsksNothing)
{
    Open("Verbatim");
    // A byte snapshot of the database file. No question is queued for either switch, and the file
    // must come out byte for byte the same.
    const std::string before = DatabaseBytes();
    Open("Open House");
    Open("Verbatim");
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(SaveRoadsTest, SwitchingAfterTypingAsksAndYesStoresTheLineBreaks)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Nora Pell", "a court reporter");
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Yes);
    Open("Open House");
    EXPECT_TRUE(Dialogs().AllAnswered());
    // In storage the two typed lines are joined by CR LF, as in "Nora Pell\r\na court reporter".
    // Reopening then shows a single newline in the entry.
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Nora Pell\r\na court reporter");

    Open("Verbatim");
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Nora Pell\na court reporter");
    EXPECT_FALSE(Window().ScreenDiffers());
}

TEST_F(SaveRoadsTest, SwitchingAfterTypingAndAnsweringNoKeepsTheFile)
{
    Open("Verbatim");
    // Read before any typing, so the reopened entry can be compared with it. EditorTextOf gives
    // the entry's text in the stored CR LF form, which is why the two compare directly.
    const std::string stored = StoredMainCharacter("Verbatim");
    const std::string before = DatabaseBytes();
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Thrown", "away");
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::No);
    Open("Open House");
    EXPECT_EQ(DatabaseBytes(), before);
    Open("Verbatim");
    EXPECT_EQ(EditorTextOf("rtb_QuestionOne"), stored);
}

TEST_F(SaveRoadsTest, ClosingAsksAndStoresOnYes)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_Formula"), "When a reporter", "finds a forgery");
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Yes);
    EXPECT_TRUE(Window().close());
    // Reads the database straight from disk, finds the screenplay's id by its name and parses its
    // object into a record. This lets the sFormula field be checked, which StoredMainCharacter
    // does not cover.
    TPlotvane_Data record;
    const LoadedStoryDatabase loaded = LoadStoryDatabase(GetPlotvaneFolder());
    const std::string id = FindScreenplayByName(loaded.text, "Verbatim");
    ParseScreenplayObject(GetScreenplayObject(loaded.text, id), id, record);
    EXPECT_EQ(record.sFormula, "When a reporter\r\nfinds a forgery");
}

TEST_F(SaveRoadsTest, ClosingAndAnsweringNoStoresNothing)
{
    Open("Verbatim");
    const std::string before = DatabaseBytes();
    TypeTwoLines(EntryNamed("rtb_Formula"), "Not", "kept");
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::No);
    // close() still returns true on No: the window closes, and only the storing is skipped.
    EXPECT_TRUE(Window().close());
    EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(SaveRoadsTest, MenuSaveStoresAndKeepsTheScreenplaySelected)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Saved", "by the menu");
    // The menu save stores at once, and no question is queued for it.
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Saved\r\nby the menu");
    // Saving must not rebuild or change the selection. One row stays selected, it is still
    // Verbatim, and the list keeps its three rows.
    ASSERT_EQ(List()->selectedItems().size(), 1);
    EXPECT_EQ(List()->selectedItems().first()->text(0), "Verbatim");
    EXPECT_FALSE(Window().ScreenDiffers());
    EXPECT_EQ(List()->topLevelItemCount(), 3);
}

TEST_F(SaveRoadsTest, SaveAfterASearchStillStoresTheOpenScreenplay)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "After", "a search");
    auto *search = Window().findChild<QLineEdit *>("edtSearch");
    search->setText("nothing matches this");
    // The search asks the save question before it changes the list. After No, the typing is still
    // on screen and still belongs to the open screenplay.
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::No);
    QTest::keyClick(search, Qt::Key_Return);
    // A term that matches no name empties the list, so Save1 cannot find what to store from a
    // selected row.
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "After\r\na search");
}

TEST_F(SaveRoadsTest, AutosaveStoresOnlyAfterTheIntervalAndNeverUnderAQuestion)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Auto", "saved");
    const std::string before = DatabaseBytes();
    // Worked case: with the fake clock moved 600000 ms, the tick stores nothing. Later, at 600001
    // ms and with no question open, the tick stores. So the interval counts as passed only beyond
    // 600000 ms.
    Clock().milliseconds += 600000;
    Window().Timer1Timer();
    EXPECT_EQ(DatabaseBytes(), before);

    // A tick while a question is open stores nothing.
    Dialogs().Expect(DialogKind::Question, "Plotvane", kQuestion, {ModalResult::No, {}},
                     TextMatch::Exact, [&] {
                         Clock().milliseconds += 1;
                         Window().Timer1Timer();
                         EXPECT_EQ(DatabaseBytes(), before);
                     });
    // CheckSaveChanges raises the queued question itself. Its No leaves the typing on screen and
    // unsaved, so the next tick still has something to store.
    Window().CheckSaveChanges();

    Window().Timer1Timer();
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Auto\r\nsaved");
}

TEST_F(SaveRoadsTest, AFailedStoreSaysWhyKeepsTheTextAndTheQuestionComesAgain)
{
    Open("Verbatim");
    const std::string before = DatabaseBytes();
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Must not", "be lost");
    // The next single write fails with this reason. The save must show that reason in an
    // Information message and leave the file's bytes as they were.
    platform::FailNextWrites(1, "No space left on device");
    Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "No space left on device",
                            TextMatch::Contains);
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(DatabaseBytes(), before);
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Must not\nbe lost");
    // The screen still differs from what is stored, so closing will ask again.
    EXPECT_TRUE(Window().ScreenDiffers());

    // Closing asks again; a second failure offers to stay, and No, Escape or
    // the close box (no answer) keep the window. The offer opens on No, so
    // Enter keeps it too.
    for (const ModalResult stay : {ModalResult::No, ModalResult::Cancel}) {
        platform::FailNextWrites(1, "No space left on device");
        Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Yes);
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "could not be saved", TextMatch::Contains);
        Dialogs().ExpectQuestion("Plotvane", "Your changes could not be saved. Close Plotvane anyway and lose them?",
                                 stay);
        EXPECT_FALSE(Window().close());
        EXPECT_TRUE(Window().isVisible());
        // openOn is the button a dialog starts on. The save question, three requests back, opens
        // on Yes; the lose-changes question, the last one asked, opens on No.
        const std::vector<platform::DialogRequest> &asked = Dialogs().Asked();
        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[asked.size() - 3].openOn, ModalResult::Yes) << "Enter on the save question saves";
        EXPECT_EQ(asked.back().openOn, ModalResult::No) << "Enter must not lose the changes";
    }

    // Writes succeed again, so Yes stores the text and the close goes through.
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Yes);
    EXPECT_TRUE(Window().close());
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Must not\r\nbe lost");
}

TEST_F(SaveRoadsTest, AFailedSaveOnClearingKeepsTheScreenplayOpenForALaterSave)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Saved", "later");
    // No reason is given this time, so the message is matched only on its own wording.
    platform::FailNextWrites(1);
    Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Yes);
    Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "could not be saved", TextMatch::Contains);
    // An empty selection followed by the click handler is the clearing road. With its save failed,
    // the screenplay must stay open instead of being cleared.
    List()->clearSelection();
    Window().lvScreenPlaysClick();
    EXPECT_TRUE(Window().ScreenplayOpen());
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Saved\r\nlater");
}

// Escape or the close box on the question gives no answer: whatever road
// asked is left, and the writer stays with the text on screen, unsaved, the
// list showing the screenplay that is open.
TEST_F(SaveRoadsTest, AQuestionLeftUnansweredKeepsTheTextOnEveryRoad)
{
    // Turns a QAction object name into a callable that triggers it, for the roads that are menu
    // items.
    const auto trigger = [this](const char *action) {
        return [this, action] { Window().findChild<QAction *>(action)->trigger(); };
    };
    // Each road pairs a name with the action that takes it. The name is used both in the trace and
    // in the typed text, and the closing road expects close() to be refused.
    const struct
    {
        const char *road;
        std::function<void()> take;
    } roads[] = {
        {"switching screenplay", [this] { Open("Open House"); }},
        {"clearing the screen", [this] { List()->clearSelection(); Window().lvScreenPlaysClick(); }},
        {"search", [this] {
             auto *search = Window().findChild<QLineEdit *>("edtSearch");
             search->setText(QStringLiteral("House"));
             QTest::keyClick(search, Qt::Key_Return);
         }},
        {"toolbar tool", [this] { Window().QmActionItem(100); }},
        {"printing", trigger("Structure1")},
        {"adding", [this] { Window().sbtnAddScreenplayClick(); }},
        {"importing", trigger("ImportfromXML1")},
        {"closing", [this] { EXPECT_FALSE(Window().close()); }},
    };
    Open("Verbatim");
    const std::string before = DatabaseBytes();
    // The entry is retyped with the road's name on every pass, so a lost text shows which road
    // lost it. Every pass compares the file with the one snapshot taken before the loop.
    for (const auto &each : roads) {
        SCOPED_TRACE(each.road);
        TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Kept", each.road);
        Dialogs().ExpectQuestion("Plotvane", kQuestion, ModalResult::Cancel);
        each.take();
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_EQ(EditorTextOf("rtb_QuestionOne"), std::string("Kept\r\n") + each.road);
        EXPECT_TRUE(Window().ScreenDiffers());
        EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
        EXPECT_TRUE(Window().isVisible());
        EXPECT_EQ(DatabaseBytes(), before);
        ASSERT_EQ(List()->selectedItems().size(), 1);
        EXPECT_EQ(List()->selectedItems().first()->text(0), "Verbatim");
    }
}

TEST_F(SaveRoadsTest, ClickingEmptySpaceClearsAndLocksTheScreen)
{
    Open("Verbatim");
    List()->clearSelection();
    Window().lvScreenPlaysClick();
    EXPECT_FALSE(Window().ScreenplayOpen());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->toPlainText().isEmpty());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->isReadOnly());
    // An empty sID is how the window shows that nothing is open.
    EXPECT_TRUE(Window().SavedScreenplay().sID.empty());
    EXPECT_FALSE(Window().findChild<QFrame *>("panTrack")->isEnabled());
}

} // namespace
} // namespace pv
