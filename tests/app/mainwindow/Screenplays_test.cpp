/*
 * Checks adding, editing, deleting and searching screenplays in the main window's list, starting
 * from the fixture's three stored screenplays. The helpers script the Screenplay Info dialog
 * through Dialogs().ExpectModal: the callback reads and sets edtName1 and cmbGenre1, then presses
 * sBitBtn1 to accept or sBitBtn2 to cancel. Others read the list rows or the stored ids. Each test
 * queues the dialogs and questions its click will raise, makes the click, and then checks
 * AllAnswered(), the rows in order and what Stored reads back from disk.
 */
#include "tests/app/MainWindowFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <functional>

#include "platform/AtomicFile.h"

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

// The delete confirmation shared by the deletion tests, which answer it Yes or No.
const QString kDeleteQuestion = QStringLiteral("Are you sure you want to delete the selected screenplays?");

class ScreenplaysTest : public test::MainWindowFixture
{
protected:
    // Clicks one of the main window's push buttons, looked up by its object name.
    void Click(const char *button)
    {
        QTest::mouseClick(Window().findChild<QPushButton *>(button), Qt::LeftButton);
    }

    // The Screenplay Info dialog as the writer fills it: the proposed name is
    // checked, then name and genre are typed and OK pressed.
    void ExpectInfo(const QString &proposed, const QString &name, const QString &genre)
    {
        // The strings are captured by copy because the callback runs only when the dialog opens,
        // after ExpectInfo has returned.
        Dialogs().ExpectModal("fWScreenPlayInfo", [=](QDialog &dialog) {
            auto *nameField = dialog.findChild<QLineEdit *>("edtName1");
            EXPECT_EQ(nameField->text(), proposed);
            nameField->setText(name);
            dialog.findChild<QComboBox *>("cmbGenre1")->setCurrentText(genre);
            QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn1"), Qt::LeftButton);
        });
    }

    // The first-column texts in list order, so comparing the whole list also checks its sort.
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            names << List()->topLevelItem(i)->text(0);
        return names;
    }

    // A search of the list, as Enter in the search box runs it.
    void Search(const QString &text)
    {
        auto *box = Window().findChild<QLineEdit *>("edtSearch");
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The Screenplay Info dialog opens on `proposed`; `taken` is refused, and
    // the dialog is cancelled.
    void ExpectNameRefused(const QString &proposed, const QString &taken)
    {
        // this is captured so the callback can queue the "already exists" message before pressing
        // OK. OK raises that message while the dialog is still open.
        Dialogs().ExpectModal("fWScreenPlayInfo", [=, this](QDialog &dialog) {
            auto *nameField = dialog.findChild<QLineEdit *>("edtName1");
            EXPECT_EQ(nameField->text(), proposed);
            nameField->setText(taken);
            Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "already exists", TextMatch::Contains);
            QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn1"), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn2"), Qt::LeftButton);
        });
    }

    // The stored ids, read fresh from disk into one string. It is empty when nothing is stored,
    // and the deletion test below searches it for an id followed by a comma.
    std::string StoredIds() { return ListScreenplayIDs(LoadStoryDatabase(GetPlotvaneFolder()).text); }
};

TEST_F(ScreenplaysTest, AddingStoresANewScreenplayAndOpensIt)
{
    // The first proposal is the plain default, since no listed screenplay has that name yet.
    ExpectInfo("My Great Movie", "Harbour Lights", "Drama");
    Click("sbtnAddScreenplay");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Names().contains("Harbour Lights"));
    ASSERT_EQ(List()->selectedItems().size(), 1);
    EXPECT_EQ(List()->selectedItems().first()->text(0), "Harbour Lights");
    EXPECT_TRUE(Window().ScreenplayOpen());
    EXPECT_FALSE(EntryNamed("rtb_QuestionOne")->isReadOnly());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->toPlainText().isEmpty());
    const TPlotvane_Data stored = Stored("Harbour Lights");
    EXPECT_EQ(stored.sGenre, "Drama");
    EXPECT_EQ(stored.sStartDate, "06/15/2026") << "the fake clock's day";
    EXPECT_EQ(Window().SavedScreenplay().sID, stored.sID);
    EXPECT_FALSE(Window().ScreenDiffers());
}

TEST_F(ScreenplaysTest, TheProposedNameIsNumberedPastNamesAlreadyListed)
{
    // Worked case: "my great movie" in lower case takes the default name, so the next proposal
    // counts past it, case aside, to "(1)". Storing "My Great Movie (1)" then pushes the third
    // proposal to "(2)".
    ExpectInfo("My Great Movie", "my great movie", "Comedy");
    Click("sbtnAddScreenplay");
    ExpectInfo("My Great Movie (1)", "My Great Movie (1)", "Comedy");
    Click("sbtnAddScreenplay");
    ExpectInfo("My Great Movie (2)", "Third", "Comedy");
    Click("sbtnAddScreenplay");
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(ScreenplaysTest, ANameAlreadyListedIsRefusedAndTheDialogStaysOpen)
{
    Dialogs().ExpectModal("fWScreenPlayInfo", [this](QDialog &dialog) {
        // Differs from the stored Verbatim only in case, and must still be refused.
        dialog.findChild<QLineEdit *>("edtName1")->setText("VERBATIM");
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "already exists", TextMatch::Contains);
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn1"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn2"), Qt::LeftButton);
    });
    Click("sbtnAddScreenplay");
    EXPECT_EQ(Names().size(), 3);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// Letters beyond ASCII are matched in any case too: a name the list holds in
// other capitals is refused, and the search box finds what is typed in any case.
TEST_F(ScreenplaysTest, NamesAndTheSearchIgnoreTheCaseOfEveryLetter)
{
    // The name is built from UTF-8 byte escapes. The all-capitals spelling typed next must be
    // refused as the same name.
    const QString name = QString::fromUtf8("Caf\xC3\xA9 mit Zo\xC3\xAB an der Stra\xC3\x9F" "e");
    ExpectInfo("My Great Movie", name, "Drama");
    Click("sbtnAddScreenplay");
    Dialogs().ExpectModal("fWScreenPlayInfo", [this](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("edtName1")->setText(QString::fromUtf8("CAF\xC3\x89 MIT ZO\xC3\x8B AN DER STRASSE"));
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "already exists", TextMatch::Contains);
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn1"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn2"), Qt::LeftButton);
    });
    Click("sbtnAddScreenplay");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Names().size(), 4);

    auto *search = Window().findChild<QLineEdit *>("edtSearch");
    // Each term is typed and run with Return, and every spelling must narrow the list to exactly
    // the new name.
    for (const char *term : {"zo\xC3\xAB", "ZO\xC3\x8B", "caf\xC3\x89", "an der strasse", "STRA\xC3\x9F"}) {
        search->setText(QString::fromUtf8(term));
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(Names(), QStringList{name}) << term;
    }
}

// A search that leaves few rows in the list hides no screenplay from the names
// in use: the proposed name passes every screenplay's, and the name of one the
// list does not show is refused, for a new screenplay and an edited one.
TEST_F(ScreenplaysTest, TheNamesInUseAreEveryScreenplaysWhateverASearchShows)
{
    // Gives the default name to a stored screenplay, so the next proposal has to count past it
    // even though the search hides it.
    ExpectInfo("My Great Movie", "My Great Movie", "Comedy");
    Click("sbtnAddScreenplay");
    Search("Verbatim");
    ASSERT_EQ(Names(), QStringList({"Verbatim"}));

    ExpectNameRefused("My Great Movie (1)", "open house");
    Click("sbtnAddScreenplay");
    // Selecting the one row left visible makes Edit open Verbatim. Renaming it to a hidden
    // screenplay's name in other capitals must be refused.
    List()->topLevelItem(0)->setSelected(true);
    ExpectNameRefused("Verbatim", "MY GREAT MOVIE");
    Click("sbtnEditScreenplay");

    EXPECT_TRUE(Dialogs().AllAnswered());
    // The refused edit left the stored name as it was.
    EXPECT_EQ(Stored("Verbatim").sName, "Verbatim");
}

TEST_F(ScreenplaysTest, EditingTheSelectedScreenplayStoresItsInformation)
{
    // Only selected, not opened: Edit works from the selection.
    List()->findItems("Verbatim", Qt::MatchExactly).first()->setSelected(true);
    const std::string idBefore = Stored("Verbatim").sID;
    const std::string questionBefore = Stored("Verbatim").sMainCharacter;
    ExpectInfo("Verbatim", "Verbatim", "Courtroom Thriller");
    Click("sbtnEditScreenplay");
    EXPECT_TRUE(Dialogs().AllAnswered());
    const TPlotvane_Data stored = Stored("Verbatim");
    EXPECT_EQ(stored.sGenre, "Courtroom Thriller");
    // Editing the information keeps the id and the stored question text, and only the information
    // fields change.
    EXPECT_EQ(stored.sID, idBefore);
    EXPECT_EQ(stored.sMainCharacter, questionBefore);
    // Column 1 of the row shows the genre.
    EXPECT_EQ(List()->findItems("Verbatim", Qt::MatchExactly).first()->text(1), "Courtroom Thriller");
    EXPECT_FALSE(Window().ScreenDiffers());
}

TEST_F(ScreenplaysTest, DeletingAsksAndRemovesOnlyOnYes)
{
    Open("Verbatim");
    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::No);
    Click("sbtnRemoveScreenplay");
    EXPECT_EQ(Names().size(), 3);

    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::Yes);
    Click("sbtnRemoveScreenplay");
    EXPECT_EQ(Names(), (QStringList{"Open House", "The Weigh-Off"}));
    // An empty sName is what Stored gives back for the removed screenplay.
    EXPECT_TRUE(Stored("Verbatim").sName.empty());
    EXPECT_TRUE(Window().SavedScreenplay().sID.empty());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->toPlainText().isEmpty());
}

TEST_F(ScreenplaysTest, DeletingSeveralRemovesEveryOneChosen)
{
    for (int i = 0; i < List()->topLevelItemCount(); ++i)
        List()->topLevelItem(i)->setSelected(true);
    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::Yes);
    Click("sbtnRemoveScreenplay");
    EXPECT_TRUE(Names().isEmpty());
    // Nothing is left on disk either, so the id list is the empty string.
    EXPECT_EQ(StoredIds(), "");
}

// After the open screenplay is deleted nothing is open: the screen is cleared
// and locked as when nothing is selected, and nothing typed can be stored
// under no name. A screenplay added afterwards never gets the deleted one's id.
TEST_F(ScreenplaysTest, DeletingTheOpenScreenplayClearsAndLocksTheScreen)
{
    Open("Verbatim");
    const std::string removedId = Window().SavedScreenplay().sID;
    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::Yes);
    Click("sbtnRemoveScreenplay");
    EXPECT_FALSE(Window().ScreenplayOpen());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->isReadOnly());
    EXPECT_FALSE(EntryNamed("rtb_QuestionTwo")->isEnabled());
    EXPECT_FALSE(Window().findChild<QFrame *>("panTrack")->isEnabled());
    // The entry is locked, so typing into it must leave it empty and the screen unchanged.
    QTest::keyClicks(EntryNamed("rtb_QuestionOne"), "typed into nothing");
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->toPlainText().isEmpty());
    EXPECT_FALSE(Window().ScreenDiffers());

    Open("Open House"); // asks nothing
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Names(), (QStringList{"Open House", "The Weigh-Off"}));
    // The removed id followed by a comma must not appear in the stored id list.
    EXPECT_EQ(StoredIds().find(removedId + ","), std::string::npos);

    ExpectInfo("My Great Movie", "Another", "Drama");
    Click("sbtnAddScreenplay");
    // Even with its id now free, a new screenplay gets a different one.
    EXPECT_NE(Stored("Another").sID, removedId);
    EXPECT_EQ(Names(), (QStringList{"Another", "Open House", "The Weigh-Off"}));
}

TEST_F(ScreenplaysTest, RemovingAnotherScreenplayFirstAsksAboutTheOpenOnesEdits)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Kept", "edits");
    List()->clearSelection();
    List()->findItems("Open House", Qt::MatchExactly).first()->setSelected(true);
    // The questions come in order: first the save for the open screenplay's edits, then the
    // delete. Both are answered Yes.
    Dialogs().ExpectQuestion("Plotvane", test::kSaveQuestion, ModalResult::Yes);
    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::Yes);
    Click("sbtnRemoveScreenplay");
    EXPECT_EQ(Names(), (QStringList{"The Weigh-Off", "Verbatim"}));
    EXPECT_EQ(Stored("Verbatim").sMainCharacter, "Kept\r\nedits");
    // Deleting another row leaves the open screenplay, and its text on screen, as they were.
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Kept\nedits");
}

TEST_F(ScreenplaysTest, ABackupKeepsTheDatabaseAsItWasBeforeASeveralfoldDeletion)
{
    const std::string before = DatabaseBytes();
    for (int i = 0; i < List()->topLevelItemCount(); ++i)
        List()->topLevelItem(i)->setSelected(true);
    Dialogs().ExpectQuestion("Plotvane", kDeleteQuestion, ModalResult::Yes);
    Click("sbtnRemoveScreenplay");
    // The backup at index 0 holds the file, byte for byte, as it was before the delete.
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(GetPlotvaneFolder(), 0)), before);
}

// After a switch whose save failed, the list shows the screenplay still open
// again, so Edit opens that one's information, not the other's.
TEST_F(ScreenplaysTest, EditingAfterAFailedSwitchEditsTheOpenScreenplay)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Still", "here");
    // The next write fails. With the save question answered Yes, the switch is refused and the
    // selection goes back to Verbatim.
    platform::FailNextWrites(1);
    Dialogs().ExpectQuestion("Plotvane", test::kSaveQuestion, ModalResult::Yes);
    Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "could not be saved", TextMatch::Contains);
    Open("Open House");
    ASSERT_EQ(List()->selectedItems().size(), 1);
    EXPECT_EQ(List()->selectedItems().first()->text(0), "Verbatim");
    // The dialog must open on the open screenplay's name, and cancelling leaves everything as it
    // was.
    Dialogs().ExpectModal("fWScreenPlayInfo", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("edtName1")->text(), "Verbatim");
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn2"), Qt::LeftButton);
    });
    Click("sbtnEditScreenplay");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Still\nhere");
}

TEST_F(ScreenplaysTest, CancellingTheAddLeavesTheOpenScreenplayAlone)
{
    Open("Verbatim");
    // Cancels at once with sBitBtn2, without touching any field.
    Dialogs().ExpectModal("fWScreenPlayInfo", [](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn2"), Qt::LeftButton);
    });
    Click("sbtnAddScreenplay");
    EXPECT_EQ(Window().SavedScreenplay().sName, "Verbatim");
    EXPECT_EQ(Names().size(), 3);
}

// The list repaints only the rows whose look the focus changes: what it shows
// on screen after each move of the focus is what painting it afresh shows,
// with the selection in the colours of a list with or without the focus.
TEST_F(ScreenplaysTest, TheListOnScreenFollowsEveryMoveOfTheFocus)
{
    // Distinct highlight colours for a list with and without the focus make a stale row visible. A
    // row left in the wrong colour differs from a fresh paint.
    QPalette colours = List()->palette();
    colours.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::blue);
    List()->setPalette(colours);
    // Grabs the list's area from the window as it shows on screen, and compares it with a fresh
    // paint of the list. processEvents runs first so pending repaints land before the grab.
    const auto expectShownAsPainted = [&](const char *step) {
        QCoreApplication::processEvents();
        const QRect place(List()->mapTo(&Window(), QPoint()), List()->size());
        const QImage shown = Window().screen()->grabWindow(Window().winId(), place.x(), place.y(), place.width(),
                                                           place.height()).toImage();
        const QImage painted = List()->grab().toImage();
        // The screen grab is converted to the paint's pixel format first, so only the pixels are
        // compared.
        EXPECT_EQ(shown.convertToFormat(painted.format()), painted) << step;
    };
    QTextEdit *firstEntry = EntryNamed("rtb_QuestionOne");
    const struct
    {
        const char *step;
        std::function<void()> move;
    } steps[] = {
        {"a click opens a screenplay, the focus ends in its first entry", [&] { Open("Verbatim"); }},
        {"the keyboard brings the focus back to the list", [&] { List()->setFocus(Qt::TabFocusReason); }},
        {"a second screenplay is added to the selection", [&] {
             List()->findItems("Open House", Qt::MatchExactly).first()->setSelected(true);
         }},
        {"the focus leaves for an entry", [&] { firstEntry->setFocus(Qt::TabFocusReason); }},
    };
    for (const auto &step : steps) {
        step.move();
        expectShownAsPainted(step.step);
    }
    // The last step moved the focus into an entry.
    EXPECT_FALSE(List()->hasFocus());
}

} // namespace
} // namespace pv
