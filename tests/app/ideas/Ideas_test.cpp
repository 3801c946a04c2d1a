#include "tests/app/MainWindowFixture.h"

#include "app/document/IdeaLines.h"
#include "storydb/StoryDbFormat.h"
#include "common/uPvReg.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <string_view>
#include <utility>

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

// A note no line of ideas may bend: a path with "\n" and "\l" in it, a "|", a
// line break, markup characters and letters beyond ASCII.
const std::string kHardNote = "C:\\notes\\list a|b\r\nsecond <&> caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
const std::string kHardKind = "Scene|Beat";

class IdeasTest : public test::MainWindowFixture
{
protected:
    // The ideas of the database file as it is now.
    std::vector<TPlotvane_Idea> StoredIdeas()
    {
        const std::string text = LoadStoryDatabase(GetPlotvaneFolder()).text;
        std::vector<TPlotvane_Idea> ideas;
        for (const ObjectSpan &span : IndexStoryDatabase(text).objects) {
            TPlotvane_Idea idea;
            if (span.kind == kIdeaKind && ParseIdeaObject(ObjectText(text, span), span.id, idea))
                ideas.push_back(idea);
        }
        return ideas;
    }

    const TPlotvane_Idea *StoredIdea(const std::string &notes)
    {
        static std::vector<TPlotvane_Idea> ideas;
        ideas = StoredIdeas();
        for (const TPlotvane_Idea &idea : ideas)
            if (idea.sNotes == notes)
                return &idea;
        return nullptr;
    }

    // Runs the Ideas dialog through Window > Ideas, the script acting in it.
    void InIdeas(std::function<void(QDialog &)> script)
    {
        Dialogs().ExpectModal("fWIdeas", std::move(script));
        Window().findChild<QAction *>("Ideas1")->trigger();
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    static void Click(QDialog &dialog, const char *button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    }

    static QTreeWidget *List(QDialog &dialog) { return dialog.findChild<QTreeWidget *>("lvIdeas"); }

    // The New Idea dialog as the writer fills it, after `press` opened it.
    void EnterIdea(QDialog &ideas, const char *press, const std::string &notes, const std::string &kind)
    {
        Dialogs().ExpectModal("fWNewIdea", [&](QDialog &newIdea) {
            newIdea.findChild<QPlainTextEdit *>("memoIdea")->setPlainText(QString::fromStdString(notes));
            newIdea.findChild<QComboBox *>("cmbGenre")->setCurrentText(QString::fromStdString(kind));
            Click(newIdea, "sBitBtn1");
        });
        Click(ideas, press);
    }

    static void Select(QDialog &dialog, const QString &startOfNote)
    {
        for (int row = 0; row < List(dialog)->topLevelItemCount(); ++row)
            if (List(dialog)->topLevelItem(row)->text(0).startsWith(startOfNote))
                List(dialog)->setCurrentItem(List(dialog)->topLevelItem(row));
    }
};

TEST_F(IdeasTest, AnIdeaIsAddedEditedAndDeletedInTheDatabase)
{
    InIdeas([&](QDialog &dialog) {
        EXPECT_EQ(List(dialog)->topLevelItemCount(), 1) << "the template's idea";
        EnterIdea(dialog, "sSpeedButton1", "A storm traps them", "Setting");
        Click(dialog, "sBitBtn1");
    });
    const TPlotvane_Idea *added = StoredIdea("A storm traps them");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->sType, "Setting");
    EXPECT_EQ(added->sDate, "06/15/2026") << "the fake clock's day";

    InIdeas([&](QDialog &dialog) {
        Select(dialog, "A storm");
        EnterIdea(dialog, "sbtnEditIdea", "A storm traps them all", "Scene");
        Click(dialog, "sBitBtn1");
    });
    ASSERT_NE(StoredIdea("A storm traps them all"), nullptr);
    EXPECT_EQ(StoredIdea("A storm traps them all")->sType, "Scene");
    EXPECT_EQ(StoredIdeas().size(), 2u);

    InIdeas([&](QDialog &dialog) {
        Select(dialog, "A storm");
        Click(dialog, "sSpeedButton2");
        EXPECT_EQ(List(dialog)->topLevelItemCount(), 1);
        Click(dialog, "sBitBtn1");
    });
    EXPECT_EQ(StoredIdea("A storm traps them all"), nullptr);
    EXPECT_EQ(StoredIdeas().size(), 1u);
}

// Leaving with Cancel after a deletion asks a question that guards the
// change: Yes stores it, No drops it, and Cancel (Escape, the close box) goes
// back to the Ideas window with the change still there.
TEST_F(IdeasTest, LeavingAfterChangesAsksAndTheAnswerDecides)
{
    const std::string before = DatabaseBytes();
    const QString question = QStringLiteral("You have made changes, save changes before closing?");
    const struct
    {
        const char *answer;
        std::vector<platform::ModalResult> answers;
        std::size_t ideasAfter;
    } cases[] = {
        {"No", {platform::ModalResult::No}, 1},
        {"Cancel, then No", {platform::ModalResult::Cancel, platform::ModalResult::No}, 1},
        {"Cancel, then Yes", {platform::ModalResult::Cancel, platform::ModalResult::Yes}, 0},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.answer);
        InIdeas([&](QDialog &dialog) {
            Select(dialog, "Plotvane");
            Click(dialog, "sSpeedButton2");
            for (const platform::ModalResult answer : each.answers) {
                Dialogs().ExpectQuestion("Save Changes", question, answer);
                Click(dialog, "sBitBtn2");
                EXPECT_EQ(dialog.isVisible(), answer == platform::ModalResult::Cancel);
                EXPECT_EQ(List(dialog)->topLevelItemCount(), 0) << "the deletion is still on screen";
            }
        });
        EXPECT_EQ(StoredIdeas().size(), each.ideasAfter);
        if (each.ideasAfter == 0)
            break; // the idea is gone from the database for the cases after
    }
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(GetPlotvaneFolder(), 0)), before);

    // Without changes nothing is asked and nothing written.
    const std::string now = DatabaseBytes();
    InIdeas([&](QDialog &dialog) { Click(dialog, "sBitBtn2"); });
    InIdeas([&](QDialog &dialog) { Click(dialog, "sBitBtn1"); });
    EXPECT_EQ(DatabaseBytes(), now);
}

// Every character of a note and a kind comes back as typed: through the
// dialog, the database, an edit and a new start of the program.
TEST_F(IdeasTest, AHardIdeaSurvivesAddEditCloseAndRestart)
{
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", kHardNote, kHardKind);
        Click(dialog, "sBitBtn1");
    });
    ASSERT_NE(StoredIdea(kHardNote), nullptr);
    EXPECT_EQ(StoredIdea(kHardNote)->sType, kHardKind);

    InIdeas([&](QDialog &dialog) {
        Select(dialog, "C:\\notes");
        EXPECT_EQ(dialog.findChild<QPlainTextEdit *>("memoIdea")->toPlainText().toStdString(),
                  "C:\\notes\\list a|b\nsecond <&> caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
        Dialogs().ExpectModal("fWNewIdea", [&](QDialog &newIdea) {
            EXPECT_EQ(newIdea.findChild<QComboBox *>("cmbGenre")->currentText().toStdString(), kHardKind);
            Click(newIdea, "sBitBtn1"); // unchanged
        });
        Click(dialog, "sbtnEditIdea");
        Click(dialog, "sBitBtn1");
    });
    Window().close();
    RestartWindow();
    ASSERT_NE(StoredIdea(kHardNote), nullptr);
    EXPECT_EQ(StoredIdea(kHardNote)->sType, kHardKind);
}

TEST_F(IdeasTest, EnterSearchesWithoutClosingTheDialog)
{
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "Chase over the roofs", "Action Beat");
        auto *search = dialog.findChild<QLineEdit *>("edtSearch");
        search->setText("act");
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_EQ(List(dialog)->selectedItems().size(), 1);
        EXPECT_EQ(List(dialog)->selectedItems().first()->text(1), "Action Beat");
        EXPECT_TRUE(dialog.isVisible());

        search->setText("nowhere to be found");
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "Your search term was not found.");
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_TRUE(List(dialog)->selectedItems().isEmpty());
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, "sBitBtn1");
    });
    EXPECT_NE(StoredIdea("Chase over the roofs"), nullptr);
}

// The search ignores the case of every letter: "ZOË" finds "Zoë", and
// "STRASSE" finds "Straße".
TEST_F(IdeasTest, TheSearchIgnoresTheCaseOfLettersBeyondAscii)
{
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "Zo\xC3\xAB crosses the Stra\xC3\x9F" "e", "Street Scene");
        EnterIdea(dialog, "sSpeedButton1", "Chase over the roofs", "Action Beat");
        auto *search = dialog.findChild<QLineEdit *>("edtSearch");
        for (const char *term : {"ZO\xC3\x8B", "STRASSE"}) {
            List(dialog)->clearSelection();
            search->setText(QString::fromUtf8(term));
            QTest::keyClick(search, Qt::Key_Return);
            ASSERT_EQ(List(dialog)->selectedItems().size(), 1) << term;
            EXPECT_EQ(List(dialog)->selectedItems().first()->text(1), "Street Scene") << term;
        }
        Click(dialog, "sBitBtn1");
    });
}

// The ideas belong to no screenplay: storing them leaves the open one, and
// its unsaved edits, alone.
TEST_F(IdeasTest, IdeasAreIndependentOfTheOpenScreenplay)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Not yet", "saved");
    const std::string stored = StoredMainCharacter("Verbatim");
    Dialogs().ExpectModal("fWIdeas", [&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "A new idea", "Concept");
        Click(dialog, "sBitBtn1");
    });
    QTest::mouseClick(Window().findChild<QPushButton *>("btnIdeas"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_NE(StoredIdea("A new idea"), nullptr);
    EXPECT_EQ(StoredMainCharacter("Verbatim"), stored);
    EXPECT_TRUE(Window().ScreenDiffers());
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Not yet\nsaved");
}

// A failed store says why and keeps the dialog open with its changes; the
// second try stores what is left, and nothing twice.
TEST_F(IdeasTest, AFailedStoreSaysWhyAndKeepsTheChanges)
{
    const std::string before = DatabaseBytes();
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "First new", "Joke");
        EnterIdea(dialog, "sSpeedButton1", "Second new", "Joke");
        platform::FailNextWrites(1, "No space left on device");
        Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "No space left on device", TextMatch::Contains);
        Click(dialog, "sBitBtn1");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(List(dialog)->topLevelItemCount(), 3);
        EXPECT_EQ(DatabaseBytes(), before);
        Click(dialog, "sBitBtn1");
    });
    EXPECT_EQ(StoredIdeas().size(), 3u);
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(GetPlotvaneFolder(), 0)), before)
        << "one confirmation, one rotation of the backups";
}

// The list's column widths are kept by the main window at close and read
// when the dialog is made; a broken part of the setting takes its default.
TEST_F(IdeasTest, TheColumnWidthsAreKept)
{
    InIdeas([&](QDialog &dialog) {
        List(dialog)->header()->resizeSection(0, 222);
        Click(dialog, "sBitBtn1");
    });
    Window().close();
    EXPECT_EQ(ReadUserSetting("idea_columns"), "222,100,100,");

    ASSERT_TRUE(WriteUserSetting("idea_columns", "abc,,90,"));
    RestartWindow();
    InIdeas([&](QDialog &dialog) {
        EXPECT_EQ(List(dialog)->header()->sectionSize(0), 150);
        EXPECT_EQ(List(dialog)->header()->sectionSize(1), 100);
        EXPECT_EQ(List(dialog)->header()->sectionSize(2), 90);
        Click(dialog, "sBitBtn2");
    });
}

// New ideas take their ids in the order of their text, whatever column the
// writer sorted the list by.
TEST_F(IdeasTest, NewIdeasTakeTheirIdsInTheOrderOfTheirText)
{
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "Zebra crossing", "Action Beat");
        EnterIdea(dialog, "sSpeedButton1", "Apple orchard", "Website");
        // As a click on the "Idea Type" heading sorts it: the zebra comes first.
        List(dialog)->header()->setSortIndicator(1, Qt::AscendingOrder);
        ASSERT_EQ(List(dialog)->topLevelItem(0)->text(0), "Zebra crossing");
        Click(dialog, "sBitBtn1");
    });
    const TPlotvane_Idea *apple = StoredIdea("Apple orchard");
    ASSERT_NE(apple, nullptr);
    const std::string appleId = apple->sID;
    const TPlotvane_Idea *zebra = StoredIdea("Zebra crossing");
    ASSERT_NE(zebra, nullptr);
    EXPECT_LT(std::stoi(appleId), std::stoi(zebra->sID));
}

// A note goes into the database as the New Idea dialog gives it: each line
// followed by a line break, the last one too.
TEST_F(IdeasTest, ANoteIsStoredWithItsFinalLineBreak)
{
    InIdeas([&](QDialog &dialog) {
        EnterIdea(dialog, "sSpeedButton1", "First line\nlast line", "Scene");
        Click(dialog, "sBitBtn1");
    });
    const std::string bytes = DatabaseBytes();
    const std::size_t note = bytes.find(">First line\r\nlast line");
    ASSERT_NE(note, std::string::npos);
    const std::size_t after = note + std::string_view(">First line\r\nlast line").size();
    EXPECT_EQ(bytes.substr(after, 2), "\r\n");
    EXPECT_EQ(bytes.find_first_not_of(' ', after + 2), bytes.find("</attribute>", after));
}

TEST(IdeaLines, ANoteEndsEachOfItsLinesWithALineBreak)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"one", "one\r\n"},
        {"one\rtwo", "one\r\ntwo\r\n"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\r\n\r\ntwo", "one\r\n\r\ntwo\r\n"},
        {"  blanks kept  ", "  blanks kept  \r\n"},
    };
    for (const auto &[memo, note] : cases)
        EXPECT_EQ(NoteWithLineEnds(memo), note) << memo;
}

TEST(IdeaLines, EscapingLosesNothing)
{
    const std::string texts[] = {"",        "plain",          "C:\\new\\list", "a|b|c", "\\n\\l\\p\\\\",
                                 "\r\n\r\n", "one\rtwo\nthree", kHardNote};
    for (const std::string &text : texts) {
        EXPECT_EQ(UnescapeIdeaText(EscapeIdeaText(text)), text) << text;
        EXPECT_EQ(EscapeIdeaText(text).find_first_of("\r\n|"), std::string::npos) << text;
    }
    const IdeaLine idea{"-1", kHardKind, "01/02/2026", kHardNote};
    EXPECT_EQ(ParseIdeaLine(IdeaLineText(idea)), idea);
    EXPECT_EQ(ParseIdeaLines(IdeaLinesText({idea, idea})), (std::vector<IdeaLine>{idea, idea}));
}

} // namespace
} // namespace pv
