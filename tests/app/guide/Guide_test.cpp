#include "tests/app/MainWindowFixture.h"

#include "app/guide/GuideFields.h"
#include "common/uPvReg.h"
#include "platform/qt/WindowPlacement.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pv {
namespace {

using platform::ModalResult;

const QString kChangedQuestion = QStringLiteral("The script has changed.  Save changes?");

class GuideTest : public test::MainWindowFixture
{
protected:
    // Opens the Guide with the Guide button; the script acts in it and closes
    // it. `answer`, when given, is the answer to the question that follows.
    void InGuide(std::function<void(QDialog &)> script, std::optional<ModalResult> answer = std::nullopt)
    {
        Dialogs().ExpectModal("fWGuide", [script = std::move(script)](QDialog &guide) {
            script(guide);
            if (guide.isVisible())
                guide.findChild<QAction *>("Exit1")->trigger();
        });
        if (answer)
            Dialogs().ExpectQuestion("Plotvane", kChangedQuestion, *answer);
        QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    static QTextEdit *Field(QDialog &guide, const char *name) { return guide.findChild<QTextEdit *>(name); }
};

// Every beat has one field and every field one beat; the ten other entries have none.
TEST(GuideFieldsTest, TheFortyFourFieldsStandForTheBeats)
{
    std::set<int> entries;
    std::set<std::string_view> names;
    std::size_t inSections = 0;
    for (const GuideField &field : GuideFields()) {
        entries.insert(field.entry);
        names.insert(field.name);
    }
    for (const GuideSection &section : GuideSections())
        inSections += section.fields.size();
    EXPECT_EQ(entries.size(), 44u);
    EXPECT_EQ(names.size(), 44u);
    EXPECT_EQ(inSections, 44u);
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 7, 8, 21})
        EXPECT_EQ(entries.count(entry), 0u) << entry;
    // Act III stands in the Guide as Big Yes with Big No, and No with Final Yes.
    EXPECT_EQ(GuideFields()[41].name, "rtb_A1P11b");
    EXPECT_EQ(GuideFields()[41].entry, 52);
    EXPECT_EQ(GuideFields()[42].name, "rtb_A1P12a");
    EXPECT_EQ(GuideFields()[42].entry, 51);
}

// A beat changed by the keyboard comes back on screen on Yes and is stored by
// the next save, although the screen then equals the reference copy.
TEST_F(GuideTest, YesTakesTheBeatsBackAndTheNextSaveStoresThem)
{
    Open("Verbatim");
    InGuide(
        [&](QDialog &guide) {
            QTextEdit *first = Field(guide, "rtb_A1P1a");
            first->setFocus();
            first->selectAll();
            QTest::keyClicks(first, "Nora takes the job");
            Field(guide, "rtb_A1P11b")->setPlainText("The big no, moved"); // Big No, in the first Act III section
        },
        ModalResult::Yes);
    EXPECT_EQ(EntryNamed("rtb_Act1_pp1")->toPlainText(), "Nora takes the job");
    EXPECT_EQ(EntryNamed("rtb_BIG_NO")->toPlainText(), "The big no, moved");
    EXPECT_EQ(Window().findChild<QSlider *>("sTrackBar1")->value(), 9);
    EXPECT_TRUE(Window().SavedScreenplay().bDirty);

    Window().findChild<QAction *>("Save1")->trigger();
    const TPlotvane_Data stored = Stored("Verbatim");
    EXPECT_EQ(stored.aActI[0], "Nora takes the job");
    EXPECT_EQ(stored.sBigNo, "The big no, moved");
}

// A change made with the mouse alone (a paste, a drop) counts; No leaves the
// main window as it was.
TEST_F(GuideTest, APasteAloneIsAChangeAndNoKeepsTheScreen)
{
    Open("Verbatim");
    const QString before = EntryNamed("rtb_Act1_pp2")->toPlainText();
    InGuide([&](QDialog &guide) { Field(guide, "rtb_A1P1b")->insertPlainText("Pasted "); }, ModalResult::No);
    EXPECT_EQ(EntryNamed("rtb_Act1_pp2")->toPlainText(), before);
    EXPECT_FALSE(Window().ScreenDiffers());
}

// The question comes while the Guide still shows: left without an answer
// (Escape, its close box) it goes back to the Guide and its texts, whichever
// way the Guide was being closed. It opens on Yes, so Enter keeps them.
TEST_F(GuideTest, AQuestionLeftUnansweredGoesBackToTheGuide)
{
    Open("Verbatim");
    const std::vector<std::pair<const char *, std::function<void(QDialog &)>>> closings = {
        {"File > Exit", [](QDialog &guide) { guide.findChild<QAction *>("Exit1")->trigger(); }},
        {"the close box", [](QDialog &guide) { guide.close(); }},
        {"Escape", [](QDialog &guide) { QTest::keyClick(&guide, Qt::Key_Escape); }},
    };
    Dialogs().ExpectModal("fWGuide", [&](QDialog &guide) {
        QTextEdit *beat = Field(guide, "rtb_A1P1a");
        beat->setFocus();
        QTest::keyClicks(beat, "Kept ");
        for (const auto &[how, close] : closings) {
            SCOPED_TRACE(how);
            Dialogs().ExpectQuestion("Plotvane", kChangedQuestion, ModalResult::Cancel);
            close(guide);
            EXPECT_TRUE(guide.isVisible()) << "the Guide closed";
            EXPECT_TRUE(beat->toPlainText().startsWith("Kept "));
            ASSERT_FALSE(Dialogs().Asked().empty());
            EXPECT_EQ(Dialogs().Asked().back().openOn, ModalResult::Yes) << "Enter must not drop the texts";
        }
        Dialogs().ExpectQuestion("Plotvane", kChangedQuestion, ModalResult::Yes);
        guide.findChild<QAction *>("Exit1")->trigger();
        EXPECT_FALSE(guide.isVisible());
    });
    QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(EntryNamed("rtb_Act1_pp1")->toPlainText().startsWith("Kept "));
}

// A beat of several lines keeps its lines both ways, and an unchanged one asks nothing.
TEST_F(GuideTest, AMultiLineBeatRoundTripsWithItsLineBreaks)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_14_Y_pp1"), "Yes, line one", "line two");
    Window().findChild<QAction *>("Save1")->trigger();
    InGuide([&](QDialog &guide) {
        QTextEdit *yes = Field(guide, "rtb_A1P5a");
        EXPECT_EQ(yes->toPlainText(), "Yes, line one\nline two");
        yes->setFocus();
        QTest::keyClick(yes, Qt::Key_Down); // a key, and nothing changed
    });
    EXPECT_TRUE(Dialogs().Asked().empty() || Dialogs().Asked().back().text != kChangedQuestion)
        << "no question for an unchanged beat";

    InGuide([&](QDialog &guide) { Field(guide, "rtb_A1P5a")->setPlainText("Other one\nother two"); },
            ModalResult::Yes);
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(EntryNamed("rtb_14_Y_pp1")->toPlainText(), "Other one\nother two");
    EXPECT_EQ(Stored("Verbatim").aActIIY[0], "Other one\r\nother two");
}

// Yes keeps an unsaved edit of an entry the Guide does not show.
TEST_F(GuideTest, YesKeepsTheEditsOfTheOtherEntries)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Unsaved", "question");
    InGuide([&](QDialog &guide) { QTest::keyClicks(Field(guide, "rtb_A1P12b"), " and after"); }, ModalResult::Yes);
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), "Unsaved\nquestion");
    Window().findChild<QAction *>("Save1")->trigger();
    EXPECT_EQ(Stored("Verbatim").sMainCharacter, "Unsaved\r\nquestion");
}

TEST_F(GuideTest, NothingHappensWithoutASelectedScreenplay)
{
    Window().findChild<QAction *>("Guide1")->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// The Guide comes back where it was closed, its whole frame where it was;
// without a place, centred at 800 by 600.
TEST_F(GuideTest, ThePlaceOfTheGuideIsKept)
{
    Open("Verbatim");
    ASSERT_TRUE(WriteUserSetting("guide_pos", "10,20,300,400,"));
    InGuide([](QDialog &guide) { EXPECT_EQ(platform::FrameOf(guide), QRect(20, 10, 400, 300)); });
    EXPECT_EQ(ReadUserSetting("guide_pos"), "10,20,300,400,");

    ASSERT_TRUE(WriteUserSetting("guide_pos", ""));
    InGuide([](QDialog &guide) { EXPECT_EQ(platform::FrameOf(guide).size(), QSize(800, 600)); });
}

} // namespace
} // namespace pv
