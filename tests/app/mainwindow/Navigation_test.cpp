/*
 * Tests moving through the main window's 54 entries with the track slider, the View menu, the
 * section and act labels, the status boxes and the Tab key. Each move is checked against the
 * section panel that shows, the entry that takes focus, the guidance pages loaded and the zoom
 * they use. kSections holds the entry range and labels of each section; PanelOfEntry and the
 * fixture's helpers read it. Further tests cover how the navigation bar lays out at different
 * widths, how entries out of sight are laid out once shown, and what happens when an entry is
 * emptied.
 */
#include "tests/app/MainWindowFixture.h"
#include "app/mainwindow/GuidancePages.h"
#include "app/mainwindow/StatusBox.h"
#include "common/Settings.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTreeWidget>

#include <iterator>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The main window's seven sections as the writer meets them: the panel that
// shows an entry, the entries it holds, and its labels on the navigation bar.
struct SectionRow
{
    // Object name of the panel that shows this section's entries.
    const char *panel;
    // First and last entry indices, both inclusive.
    int firstEntry;
    int lastEntry;
    // Object name of the section's label on the navigation bar.
    const char *label;
    const char *actLabel; // nullptr before the acts begin
};
// The ranges follow on from one another and cover 0 to 53. For example, entry 40 falls in 36 to
// 49, so it shows on panActIIb.
constexpr SectionRow kSections[] = {
    {"pan4Q", 0, 3, "sQuestions", nullptr},
    {"pan4A", 4, 7, "sArchetypes", nullptr},
    {"panFormula", 8, 8, "sFormula", nullptr},
    {"panActI", 9, 21, "sOrphan", "sLabel5"},
    {"panActIIa", 22, 35, "sWanderer", "sLabel6"},
    {"panActIIb", 36, 49, "sWarrior", "sLabel8"},
    {"panActIII", 50, 53, "sMartyr", "sLabel10"},
};

const char *PanelOfEntry(int index)
{
    // Returns "" for an index outside every range, and no panel is named "".
    for (const SectionRow &section : kSections)
        if (index >= section.firstEntry && index <= section.lastEntry)
            return section.panel;
    return "";
}

class NavigationTest : public test::MainWindowFixture
{
protected:
    QSlider *Track() { return Window().findChild<QSlider *>("sTrackBar1"); }

    // The names of every visible panel are joined, so two panels shown at once give a combined
    // string that matches no single panel, and none gives "".
    QString VisibleSection()
    {
        QString shown;
        for (const SectionRow &section : kSections) {
            QWidget *panel = Window().findChild<QWidget *>(section.panel);
            if (panel->isVisible())
                shown += panel->objectName();
        }
        return shown;
    }

    const std::vector<StatusBox *> &StatusBoxes() { return Window().StatusBoxes(); }

    QString PageOf(const char *pane)
    {
        // Only the file name of the browser's source, so the check does not depend on the folder
        // the pages come from.
        return Window().findChild<QTextBrowser *>(pane)->source().fileName();
    }
};

TEST_F(NavigationTest, EveryEntryShowsItsSectionFocusAndPages)
{
    Open("Verbatim");
    // Walking down from 53 makes each later setValue differ from the last, so every move,
    // including the one back to 0, is a real change of the slider.
    for (int index = 53; index >= 0; --index) {
        Track()->setValue(index);
        const EntryInfo &entry = Entries()[static_cast<std::size_t>(index)];
        EXPECT_EQ(VisibleSection().toStdString(), PanelOfEntry(index)) << index;
        // ASSERT, because the name check below would dereference a null focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr) << index;
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), entry.controlName) << index;
        const GuidancePages pages = GuidancePagesOf(index);
        EXPECT_EQ(PageOf("rtb_description1").toStdString(), pages.description) << index;
        EXPECT_EQ(PageOf("rtb_example1").toStdString(), pages.example) << index;
    }
}

// An entry out of sight takes the texts of each screenplay opened whole, and
// lays them out at its width when its section shows again.
TEST_F(NavigationTest, ASectionOutOfSightShowsTheTextsOpenedMeanwhile)
{
    // Entry 4 shows on panel pan4A and entry 40 on panActIIb, so neither is in sight once the
    // slider is back at 0.
    const int outOfSight[] = {4, 40};
    Open("Verbatim");
    for (const int index : outOfSight)
        Track()->setValue(index);
    // Both sections have been shown once and are out of sight again before the second screenplay
    // opens.
    Track()->setValue(0);
    Open("Open House");
    // Opening leaves the screen matching what was loaded.
    EXPECT_FALSE(Window().ScreenDiffers());
    for (const int index : outOfSight) {
        QTextEdit *entry = Window().Entry(index);
        ASSERT_FALSE(entry->isVisible()) << index;
        ASSERT_FALSE(entry->toPlainText().isEmpty()) << index;
        Track()->setValue(index);
        ASSERT_TRUE(entry->isVisible()) << index;
        const QTextDocument &document = *entry->document();
        // The document was laid out at the entry's width once the entry showed, not at a width it
        // had while out of sight.
        EXPECT_EQ(document.pageSize().width(), entry->viewport()->width()) << index;
        EXPECT_GT(document.firstBlock().layout()->lineCount(), 0) << index;
        Track()->setValue(0);
    }
}

// Each pane shows its pages at the zoom of its setting, read again at every
// move to another entry.
TEST_F(NavigationTest, ThePagesShowAtTheZoomOfTheirSetting)
{
    const auto expectZoom = [&](const char *pane, int zoom, int index) {
        const double points = Window().findChild<QTextBrowser *>(pane)->document()->defaultFont().pointSizeF();
        // The expected size is the application font times zoom over 200. A zoom of 150 gives three
        // quarters of the application font; 300 gives one and a half times it.
        EXPECT_DOUBLE_EQ(points, QApplication::font().pointSizeF() * zoom / 200.0) << pane << " at " << index;
    };
    ASSERT_TRUE(WriteSetting(settings::kDescriptionZoom, 150));
    ASSERT_TRUE(WriteSetting(settings::kExampleZoom, 300));
    Open("Verbatim");
    for (const int index : {5, 40}) {
        Track()->setValue(index);
        expectZoom("rtb_description1", 150, index);
        expectZoom("rtb_example1", 300, index);
    }
    // The setting changes after the pages are shown, so the next move must read it again.
    ASSERT_TRUE(WriteSetting(settings::kDescriptionZoom, 100));
    Track()->setValue(41);
    expectZoom("rtb_description1", 100, 41);
    // The example pane's setting was not changed, so it stays at 300.
    expectZoom("rtb_example1", 300, 41);
}

// Needs no window: the page names come from the index alone.
TEST(GuidancePageNames, FollowTheEntryIndex)
{
    struct Case
    {
        int index;
        const char *description;
        const char *example;
    };
    const Case cases[] = {
        {0, "q1.html", "q1ex.html"},        {7, "a4.html", "a4-ex.html"},
        {8, "formula.html", "formula-ex.html"}, {9, "pp1.html", "pp1ex.html"},
        {20, "pp12.html", "pp12ex.html"},   {21, "cq.html", "cq-ex.html"},
        {22, "y1.html", "y1-ex.html"},      {23, "n1.html", "n1-ex.html"},
        {36, "y8.html", "y8-ex.html"},      {48, "y14.html", "y14-ex.html"},
        {49, "n14.html", "n14-ex.html"},    {50, "by.html", "by-ex.html"},
        {51, "no.html", "no-ex.html"},      {52, "bno.html", "bno-ex.html"},
        {53, "fy.html", "fy-ex.html"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GuidancePagesOf(c.index).description, c.description) << c.index;
        EXPECT_EQ(GuidancePagesOf(c.index).example, c.example) << c.index;
    }
    // Each index's two pages must exist under Res in the data folder.
    for (int index = 0; index < kEntryCount; ++index) {
        const GuidancePages pages = GuidancePagesOf(index);
        EXPECT_TRUE(fs::exists(fs::path(PV_DATA_DIR) / "Res" / pages.description)) << pages.description;
        EXPECT_TRUE(fs::exists(fs::path(PV_DATA_DIR) / "Res" / pages.example)) << pages.example;
    }
}

TEST_F(NavigationTest, TabAndShiftTabCrossSectionBorders)
{
    Open("Verbatim");
    struct Case
    {
        int from;
        Qt::KeyboardModifiers modifiers;
        const char *to;
    };
    // Tab from the last entry of a section reaches the first of the next, as 21 (end of Act I)
    // goes to rtb_14_Y_pp1. Shift+Tab from a first entry goes back to the last of the section
    // before. The case from 0 stays inside its section.
    const Case cases[] = {
        {3, Qt::NoModifier, "rtb_ArchetypeOne"},   {7, Qt::NoModifier, "rtb_Formula"},
        {8, Qt::NoModifier, "rtb_Act1_pp1"},       {21, Qt::NoModifier, "rtb_14_Y_pp1"},
        {35, Qt::NoModifier, "rtb_14_Y_pp8"},      {49, Qt::NoModifier, "rtb_BIG_YES"},
        {4, Qt::ShiftModifier, "rtb_QuestionFour"}, {8, Qt::ShiftModifier, "rtb_ArchetypeFour"},
        {9, Qt::ShiftModifier, "rtb_Formula"},     {22, Qt::ShiftModifier, "rtb_CentralQuestion"},
        {36, Qt::ShiftModifier, "rtb_14_N_pp7"},   {50, Qt::ShiftModifier, "rtb_14_N_pp14"},
        {0, Qt::NoModifier, "rtb_QuestionTwo"},
    };
    for (const Case &c : cases) {
        Track()->setValue(c.from);
        // Keys go to whatever has focus after the move, which the slider's change has just set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modifiers);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.to) << "from " << c.from;
    }
}

TEST_F(NavigationTest, MenusLabelsAndBoxesMoveOnlyWhileAScreenplayIsOpen)
{
    Window().findChild<QAction *>("ActIIWarrior1")->trigger();
    // With no screenplay open, the View menu command leaves the slider at 0.
    EXPECT_EQ(Track()->value(), 0);
    Open("Verbatim");
    Window().findChild<QAction *>("ActIIWarrior1")->trigger();
    EXPECT_EQ(Track()->value(), 36);
    QTest::mouseClick(Window().findChild<QLabel *>("sMartyr"), Qt::LeftButton);
    EXPECT_EQ(Track()->value(), 50);
    // The status boxes are numbered from 1, so panStatus10 leads to entry 9, as panStatus2 leads
    // to entry 1 below.
    QTest::mouseClick(Window().findChild<QWidget *>("panStatus10"), Qt::LeftButton);
    EXPECT_EQ(Track()->value(), 9);
}

// A search leaves nothing selected in the list, but the screenplay stays open
// on screen, and every way of moving through it still moves.
TEST_F(NavigationTest, TheSectionsStillMoveAfterASearch)
{
    Open("Verbatim");
    auto *search = Window().findChild<QLineEdit *>("edtSearch");
    search->setText("Verbatim");
    QTest::keyClick(search, Qt::Key_Return);
    // ASSERTs, since the moves below are only meaningful with nothing selected and the screenplay
    // still open.
    ASSERT_TRUE(Window().findChild<QTreeWidget *>("lvScreenPlays")->selectedItems().isEmpty());
    ASSERT_TRUE(Window().ScreenplayOpen());

    Window().findChild<QAction *>("ActIIWarrior1")->trigger();
    EXPECT_EQ(Track()->value(), 36) << "the View menu and its Ctrl+F6";
    QTest::mouseClick(Window().findChild<QLabel *>("sMartyr"), Qt::LeftButton);
    EXPECT_EQ(Track()->value(), 50) << "a section label";
    QTest::mouseClick(Window().findChild<QLabel *>("sLabel5"), Qt::LeftButton);
    EXPECT_EQ(Track()->value(), 9) << "an act label";
    QTest::mouseClick(Window().findChild<QWidget *>("panStatus2"), Qt::LeftButton);
    EXPECT_EQ(Track()->value(), 1) << "a status box";
}

// At every width the window allows, the bar holds all of its boxes and
// labels; each separator stands between its two sections, and every label,
// not a picture over it, takes the click on it.
TEST_F(NavigationTest, TheBarFitsTheWindowAndEveryLabelTakesItsClicks)
{
    auto *bar = Window().findChild<QFrame *>("panTrack");
    std::vector<QLabel *> labels;
    for (const SectionRow &section : kSections) {
        labels.push_back(Window().findChild<QLabel *>(section.label));
        if (section.actLabel)
            labels.push_back(Window().findChild<QLabel *>(section.actLabel));
    }
    const auto box = [&](int index) { return StatusBoxes()[static_cast<std::size_t>(index)]; };
    // Widths from the window's minimum up to 1700 in steps of 61; each resize is given its layout
    // by processing events before the checks.
    for (int width = Window().minimumWidth(); width <= 1700; width += 61) {
        Window().resize(width, Window().height());
        QApplication::processEvents();
        SCOPED_TRACE(width);
        const QRect inside = bar->contentsRect();
        for (int index = 0; index < kEntryCount; ++index) {
            EXPECT_TRUE(inside.contains(box(index)->geometry())) << "box " << index;
            if (index > 0) {
                // Each box starts to the right of the one before, so no two boxes overlap and they
                // run in entry order.
                EXPECT_GT(box(index)->x(), box(index - 1)->geometry().right()) << "box " << index;
            }
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const QLabel *label = labels[i];
            EXPECT_TRUE(inside.contains(label->geometry())) << label->objectName().toStdString();
            // The widget under the label's centre must be the label itself, so no picture covers
            // it and the click reaches it.
            EXPECT_EQ(bar->childAt(label->geometry().center()), label) << label->objectName().toStdString();
            // Each pair is checked once, so no two labels overlap.
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(label->geometry().intersects(labels[j]->geometry()))
                    << label->objectName().toStdString() << " and " << labels[j]->objectName().toStdString();
        }
        // A picture stands in front of every section but the first: Image1 to Image6.
        for (int number = 1; number < std::ssize(kSections); ++number) {
            const int firstEntry = kSections[number].firstEntry;
            const auto *picture = bar->findChild<QLabel *>(QStringLiteral("Image%1").arg(number));
            ASSERT_NE(picture, nullptr) << number;
            const int centre = picture->geometry().center().x();
            // The picture's centre lies between the last box of the section before and the first
            // box of its own. Image3, for example, falls between box 8 and box 9.
            EXPECT_GT(centre, box(firstEntry - 1)->geometry().right()) << number;
            EXPECT_LT(centre, box(firstEntry)->x()) << number;
        }
    }
}

TEST_F(NavigationTest, AnEmptiedFirstEntryOfASectionComesBack)
{
    Open("Verbatim");
    QTextEdit *first = EntryNamed("rtb_QuestionOne");
    const QString stored = first->toPlainText();
    // The first entry of the first section is cleared on screen.
    first->clear();
    Track()->setValue(2);
    // Moving away brings back the stored text of the emptied first entry.
    EXPECT_EQ(first->toPlainText(), stored);
    EntryNamed("rtb_QuestionTwo")->clear();
    Track()->setValue(3);
    // The second entry is not the first of its section, so clearing it stays cleared after the
    // move.
    EXPECT_TRUE(EntryNamed("rtb_QuestionTwo")->toPlainText().isEmpty());
}

} // namespace
} // namespace pv
