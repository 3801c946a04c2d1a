/*
 * Drives the toolbar configuration dialog through the main-window fixture: each test registers a
 * script for the modal "fToolCfg" dialog, opens it with ConfigureToolbar and then reads the user
 * settings it left. Helpers find controls by object name and act as a user would: selecting rows
 * by caption, clicking arrow buttons, pressing keys, double-clicking, and sending drag-enter and
 * drop events with mime data built from a list's selection. lvAvailable and lvCurrent show the
 * same lists as ToolCfgModel; BitBtn2 stores the edits, BitBtn1 gives Cancel and Button1 asks the
 * reset question. A separate fixture checks which arrow pictures a style selects.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/app/toolbar/DefaultToolbarLayout.h"

#include "app/toolbar/ToolTable.h"
#include "app/toolbar/uToolCfg.h"
#include "common/Settings.h"
#include "common/uPvReg.h"
#include "platform/qt/Themes.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace pv {
namespace {

using platform::ModalResult;

// The text the reset prompt is expected to carry, word for word.
const QString kResetQuestion = QStringLiteral("Are you sure you want to reset the toolbar to it's default button set?");

// findChild returns null when no child has that object name.
QListWidget *ToolList(QDialog &dialog, const char *name)
{
    return dialog.findChild<QListWidget *>(name);
}

// Captions in row order, the placeholder's "" included.
QStringList Captions(QListWidget *list)
{
    QStringList captions;
    for (int at = 0; at < list->count(); ++at)
        captions << list->item(at)->text();
    return captions;
}

// Clears first so that only the listed rows end up selected; a missing caption records a fatal
// failure and returns from this helper.
void SelectOnly(QListWidget *list, const QStringList &captions)
{
    list->clearSelection();
    for (const QString &caption : captions) {
        const QList<QListWidgetItem *> found = list->findItems(caption, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
        found.first()->setSelected(true);
    }
}

// A widget's double click in QTest is the second press alone; the first comes before it.
void DoubleClick(QListWidget *list, const QString &caption)
{
    const QList<QListWidgetItem *> found = list->findItems(caption, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
    // Item rectangles are in viewport coordinates, so the clicks go to the viewport at the item's
    // centre.
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void Press(QDialog &dialog, const char *button)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
}

// The one picture of a pair the look shows.
QToolButton *Arrow(QDialog &dialog, const QString &baseName)
{
    // Each arrow exists twice, with suffixes W and D, and exactly one of the pair should be
    // visible.
    QToolButton *white = dialog.findChild<QToolButton *>(baseName + "W");
    QToolButton *dark = dialog.findChild<QToolButton *>(baseName + "D");
    EXPECT_TRUE(white && dark) << baseName.toStdString();
    EXPECT_NE(white->isHidden(), dark->isHidden()) << baseName.toStdString();
    return white->isHidden() ? dark : white;
}

void ClickArrow(QDialog &dialog, const QString &baseName)
{
    QTest::mouseClick(Arrow(dialog, baseName), Qt::LeftButton);
}

// Rows of `from` dragged and let go over `to` at `point` of its viewport.
bool Drop(QListWidget *from, QListWidget *to, QPoint point)
{
    // Built from the source's selected indexes, as a real drag would be; owned here because no
    // QDrag takes it.
    std::unique_ptr<QMimeData> data(from->model()->mimeData(from->selectionModel()->selectedIndexes()));
    // The target viewport sees an enter before the drop, as in a real drag.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(to->viewport(), &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(to->viewport(), &drop);
    // Success means an accepted copy; a refused drop, such as one on the list's own rows, gives
    // false.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

class ToolCfgTest : public test::MainWindowFixture
{
protected:
    // The dialog run by the script, then the reset question when an answer is given.
    void InDialog(std::function<void(QDialog &)> script, std::optional<ModalResult> resetAnswer = std::nullopt)
    {
        // Registered before the dialog opens, because ConfigureToolbar runs it modally and the
        // script runs inside.
        Dialogs().ExpectModal("fToolCfg", std::move(script));
        if (resetAnswer)
            Dialogs().ExpectQuestion("Question", kResetQuestion, *resetAnswer);
        Window().ConfigureToolbar();
        // Fails when a registered dialog or question was never shown.
        EXPECT_TRUE(Dialogs().AllAnswered());
    }
};

TEST_F(ToolCfgTest, ShownWithTheStoredLayoutAndOkStoresItWithATrailingComma)
{
    InDialog([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Toolbar Configuration");
        // New Idea, the layout's first tool, is on the toolbar and not offered again.
        EXPECT_EQ(Captions(ToolList(dialog, "lvAvailable")), QStringList({"Separator", "Space", "Export", "Ideas", "Info"}));
        EXPECT_EQ(Captions(ToolList(dialog, "lvCurrent")), QStringList({"New Idea", "Save", "Import", "Space", "Beat Sheet",
                                                                     "Structure", "Space", "Guide", ""}));
        EXPECT_EQ(dialog.findChild<QComboBox *>("cmbToolSize")->currentText(), "8pt");
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cbText")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cbSmall")->isHidden());
        // Each listed control, both pictures of every arrow pair included, must carry a non-empty
        // accessible name.
        for (const char *name : {"lvAvailable", "lvCurrent", "cbText", "cbSmall", "cmbToolSize", "BitBtn2", "BitBtn1",
                                 "Button1", "btnRightW", "btnRightD", "btnLeftW", "btnLeftD", "btnUpW", "btnUpD",
                                 "btnDownW", "btnDownD"}) {
            QWidget *control = dialog.findChild<QWidget *>(name);
            ASSERT_TRUE(control) << name;
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty()) << name;
        }
        Press(dialog, "BitBtn2");
    });
    // Stored with a trailing comma, so it differs from the default layout's own text.
    EXPECT_EQ(ReadUserSetting("toolbar"), std::string(kDefaultToolbarLayout) + ",");
    EXPECT_EQ(ReadUserSetting("toolbar_show_text"), "1");
    EXPECT_EQ(ReadUserSetting("toolbar_small_icons"), "0");
    // Selecting the stored size on showing is not picking one.
    EXPECT_EQ(ReadUserSetting("toolbar_font_size"), "");
}

TEST_F(ToolCfgTest, ArrowsKeysAndDoubleClicksEditTheLayout)
{
    // Current becomes Beat Sheet, Export, Guide and the placeholder.
    ASSERT_TRUE(WriteSetting(settings::kToolbar, "100,101,102"));
    InDialog([&](QDialog &dialog) {
        QListWidget *available = ToolList(dialog, "lvAvailable");
        QListWidget *current = ToolList(dialog, "lvCurrent");
        // Available: Separator, Space, Ideas, Import, Info, New Idea, Save, Structure.
        SelectOnly(available, {"Save", "Separator"});
        SelectOnly(current, {"Export"});
        // Selected rows are Separator and Save in list order; each goes before Export in turn, so
        // they end up reversed as Save, Separator.
        ClickArrow(dialog, "btnRight");
        EXPECT_EQ(Captions(current), QStringList({"Beat Sheet", "Save", "Separator", "Export", "Guide", ""}));
        EXPECT_FALSE(Captions(available).contains("Save"));
        EXPECT_TRUE(Captions(available).contains("Separator"));

        current->clearSelection();
        // With no current row selected, the double-clicked row goes before the placeholder.
        DoubleClick(available, "Ideas");
        SelectOnly(available, {"Info"});
        // The Insert key adds the selection as the right arrow does.
        QTest::keyClick(available, Qt::Key_Insert);
        EXPECT_EQ(Captions(current),
                  QStringList({"Beat Sheet", "Save", "Separator", "Export", "Guide", "Ideas", "Info", ""}));

        SelectOnly(current, {"Guide", "Ideas"});
        // Guide and Ideas move above Export together; Beat Sheet then swaps below Save.
        ClickArrow(dialog, "btnUp");
        SelectOnly(current, {"Beat Sheet"});
        ClickArrow(dialog, "btnDown");
        EXPECT_EQ(Captions(current),
                  QStringList({"Save", "Beat Sheet", "Separator", "Guide", "Ideas", "Export", "Info", ""}));

        SelectOnly(current, {"Separator"});
        // Delete removes the separator, which adds nothing to Available.
        QTest::keyClick(current, Qt::Key_Delete);
        SelectOnly(current, {"Info"});
        ClickArrow(dialog, "btnLeft");
        // A double-click on a current row sends it back to Available.
        DoubleClick(current, "Save");
        EXPECT_EQ(Captions(available),
                  QStringList({"Separator", "Space", "Import", "Info", "New Idea", "Save", "Structure"}));

        // The hidden commands carry their hints and the same commands, by the form's names.
        QAction *bMoveDown = dialog.findChild<QAction *>("bMoveDown");
        EXPECT_EQ(bMoveDown->toolTip(), "Move selection up");
        SelectOnly(current, {"Export"});
        // With Export selected, triggering this action moves Export above Ideas, giving the stored
        // 100,102,101,103.
        bMoveDown->trigger();
        Press(dialog, "BitBtn2");
    });
    EXPECT_EQ(ReadUserSetting("toolbar"), "100,102,101,103,");
}

TEST_F(ToolCfgTest, DragsBetweenTheListsGiveTheStoredLayout)
{
    ASSERT_TRUE(WriteSetting(settings::kToolbar, "100,101"));
    InDialog([&](QDialog &dialog) {
        QListWidget *available = ToolList(dialog, "lvAvailable");
        QListWidget *current = ToolList(dialog, "lvCurrent");
        // The first selected row goes, before the row under the pointer.
        SelectOnly(available, {"Info", "Ideas"});
        // Ideas comes before Info in the list, and only Ideas is inserted, before Export in row 1.
        EXPECT_TRUE(Drop(available, current, current->visualItemRect(current->item(1)).center()));
        // Off every row: before the placeholder.
        const QPoint belowTheRows(4, current->viewport()->height() - 4);
        ASSERT_EQ(current->indexAt(belowTheRows).row(), -1);
        SelectOnly(available, {"Separator"});
        EXPECT_TRUE(Drop(available, current, belowTheRows));
        EXPECT_EQ(Captions(current), QStringList({"Beat Sheet", "Ideas", "Export", "Separator", ""}));

        // A list takes no drop of its own rows.
        SelectOnly(current, {"Export"});
        // The current list refuses its own rows, so nothing changes.
        EXPECT_FALSE(Drop(current, current, current->visualItemRect(current->item(0)).center()));
        SelectOnly(current, {"Beat Sheet", "Export", "Separator"});
        // All three selected rows leave; the separator adds nothing to Available.
        EXPECT_TRUE(Drop(current, available, available->visualItemRect(available->item(0)).center()));
        EXPECT_EQ(Captions(available), QStringList({"Separator", "Space", "Beat Sheet", "Export", "Guide", "Import",
                                                    "Info", "New Idea", "Save", "Structure"}));
        Press(dialog, "BitBtn2");
    });
    // Only Ideas is left on the toolbar.
    EXPECT_EQ(ReadUserSetting("toolbar"), "103,");
}

TEST_F(ToolCfgTest, RemovingEveryRowStoresAnEmptyLayoutThatReadsAsTheDefault)
{
    InDialog([&](QDialog &dialog) {
        // Selects the placeholder too, which survives the removal.
        ToolList(dialog, "lvCurrent")->selectAll();
        ClickArrow(dialog, "btnLeft");
        EXPECT_EQ(Captions(ToolList(dialog, "lvCurrent")), QStringList({""}));
        Press(dialog, "BitBtn2");
    });
    EXPECT_EQ(ReadUserSetting("toolbar"), "");
    // An empty stored layout reads back as the default.
    EXPECT_EQ(LoadToolbarLayout(), kDefaultToolbarLayout);
}

TEST_F(ToolCfgTest, CancelAndTheCloseBoxStoreNothingButAPickedCaptionSize)
{
    ASSERT_TRUE(WriteSetting(settings::kToolbar, "100,101"));
    InDialog([&](QDialog &dialog) {
        ToolList(dialog, "lvCurrent")->selectAll();
        ClickArrow(dialog, "btnLeft");
        dialog.findChild<QCheckBox *>("cbText")->setChecked(false);
        QComboBox *sizes = dialog.findChild<QComboBox *>("cmbToolSize");
        sizes->setFocus();
        // Down from 8pt picks 10pt; this choice is stored as "10" even though the dialog is
        // cancelled.
        QTest::keyClick(sizes, Qt::Key_Down);
        EXPECT_EQ(sizes->currentText(), "10pt");
        Press(dialog, "BitBtn1");
        EXPECT_EQ(dialog.result(), static_cast<int>(ModalResult::Cancel));
    });
    EXPECT_EQ(ReadUserSetting("toolbar"), "100,101");
    // The unchecked text box was not stored.
    EXPECT_EQ(ReadUserSetting("toolbar_show_text"), "");
    EXPECT_EQ(ReadUserSetting("toolbar_font_size"), "10");

    // Shown again, the abandoned edits are forgotten; closing gives Cancel's result too.
    InDialog([&](QDialog &dialog) {
        // Current is rebuilt from the stored "100,101", not from the abandoned edits.
        EXPECT_EQ(Captions(ToolList(dialog, "lvCurrent")), QStringList({"Beat Sheet", "Export", ""}));
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cbText")->isChecked());
        EXPECT_EQ(dialog.findChild<QComboBox *>("cmbToolSize")->currentText(), "10pt");
        dialog.close();
        EXPECT_EQ(dialog.result(), static_cast<int>(ModalResult::Cancel));
    });
    EXPECT_EQ(ReadUserSetting("toolbar"), "100,101");
}

TEST_F(ToolCfgTest, ResetAsksAndOnYesStoresTheDefaultLayoutAndTheChecks)
{
    ASSERT_TRUE(WriteSetting(settings::kToolbar, "100,101"));
    InDialog([&](QDialog &dialog) {
        dialog.findChild<QCheckBox *>("cbText")->setChecked(false);
        // Button1 asks the reset question; answering No keeps every setting, the unchecked text
        // box included.
        Press(dialog, "Button1");
    }, ModalResult::No);
    EXPECT_EQ(ReadUserSetting("toolbar"), "100,101");
    EXPECT_EQ(ReadUserSetting("toolbar_show_text"), "");

    InDialog([&](QDialog &dialog) {
        dialog.findChild<QCheckBox *>("cbText")->setChecked(false);
        Press(dialog, "Button1");
    }, ModalResult::Yes);
    // Yes stores the default layout with no trailing comma and the boxes as they stand, so the
    // unchecked text box gives "0".
    EXPECT_EQ(ReadUserSetting("toolbar"), kDefaultToolbarLayout);
    EXPECT_EQ(ReadUserSetting("toolbar_show_text"), "0");
    EXPECT_EQ(ReadUserSetting("toolbar_small_icons"), "0");
}

class ToolCfgPicturesTest : public ::testing::Test
{
protected:
    // Restores the plain style so that later tests do not inherit Jet or Sky.
    void TearDown() override { platform::ApplyStyle(platform::kPlainStyleName); }
};

// The arrows' variant is chosen when the dialog is made and kept after.
TEST_F(ToolCfgPicturesTest, DarkLooksShowTheWhiteArrowsChosenOnce)
{
    for (const bool dark : {false, true}) {
        // The style in force at construction picks the arrows; switching it right after shows the
        // choice is not redone.
        ASSERT_TRUE(platform::ApplyStyle(dark ? "Jet" : "Sky"));
        TfToolCfg dialog(nullptr);
        platform::ApplyStyle(dark ? "Sky" : "Jet");
        for (const char *arrow : {"btnRight", "btnLeft", "btnUp", "btnDown"}) {
            const QString base = QLatin1String(arrow);
            // W is shown under the dark look and D under the light one.
            EXPECT_EQ(dialog.findChild<QToolButton *>(base + "W")->isHidden(), !dark) << arrow;
            EXPECT_EQ(dialog.findChild<QToolButton *>(base + "D")->isHidden(), dark) << arrow;
            // The D picture carries an icon under both looks.
            EXPECT_FALSE(dialog.findChild<QToolButton *>(base + "D")->icon().isNull()) << arrow;
        }
    }
}

} // namespace
} // namespace pv
