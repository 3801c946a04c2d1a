/*
 * Checks the menus of the main window and of the large editor by flattening each into text rows
 * and comparing them with a written-out list, so the order, captions, object names, keys and
 * hidden state of every item are checked at once. AddRows walks a menu's actions and recurses into
 * submenus; Rows starts the walk with an empty list. The editor test also checks that the editor's
 * context menu reuses the Edit menu's own actions, and which of them a read-only entry leaves
 * enabled.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/editing/uEditor.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

namespace pv {
namespace {

// Every item of a menu, and of its submenus after their own row, as
// "menu | name | caption | keys"; a separator as "menu | -", a submenu as
// "menu | >name | caption".
void AddRows(const QString &menu, const QList<QAction *> &items, std::vector<std::string> &rows)
{
    // The rows are appended in action order, so the list is compared with the order the menus
    // show.
    for (const QAction *item : items) {
        QString row = menu + " | ";
        if (item->isSeparator()) {
            rows.push_back((row + "-").toStdString());
            continue;
        }
        if (item->menu()) {
            rows.push_back((row + ">" + item->menu()->objectName() + " | " + item->text()).toStdString());
            // Submenu items are listed under the submenu's object name, right after its own row
            // and before the parent's next item.
            AddRows(item->menu()->objectName(), item->menu()->actions(), rows);
            continue;
        }
        row += item->objectName() + " | " + item->text();
        QStringList keys;
        // Several shortcuts of one item are joined with a space, as in "Find Next | Ctrl+G F3".
        for (const QKeySequence &sequence : item->shortcuts())
            keys << sequence.toString();
        if (!keys.isEmpty())
            row += " | " + keys.join(' ');
        // The action's own visibility flag, so an item hidden by code shows as "(hidden)" even
        // while its menu is closed.
        if (!item->isVisible())
            row += " (hidden)";
        rows.push_back(row.toStdString());
    }
}

std::vector<std::string> Rows(const QString &menu, const QList<QAction *> &items)
{
    std::vector<std::string> rows;
    AddRows(menu, items, rows);
    return rows;
}

// Starts a main window for each test; the tests reach it through Window().
class MenusTest : public test::MainWindowFixture
{
};

TEST_F(MenusTest, TheMenuBarHoldsEveryCommandInItsPlaceWithItsKeys)
{
    const std::vector<std::string> expected = {
        "bar | >File1 | &File",
        "File1 | NewScreenplay1 | New Screenplay | Ctrl+Shift+N",
        "File1 | DeleteScreenplay1 | Delete Screenplay | Ctrl+Del",
        "File1 | NewIdea1 | New Idea | Ctrl+N",
        "File1 | -",
        "File1 | Save1 | &Save | Ctrl+S",
        "File1 | SaveAs1 | Save As",
        "File1 | -",
        "File1 | ExportasXML1 | Export Plotvane File | Ctrl+Alt+E",
        "File1 | ImportfromXML1 | Import Plotvane File | Ctrl+Alt+I",
        "File1 | -",
        "File1 | >Print1 | Print",
        "Print1 | Structure1 | Structure | Ctrl+P",
        "Print1 | BeatSheet1 | Beat Sheet | Ctrl+Alt+P",
        "Print1 | Guide2 | Guide",
        "File1 | -",
        "File1 | SetPlotvaneFolder1 | Set Plotvane Folder",
        "File1 | -",
        "File1 | Exit1 | E&xit",
        "bar | >Edit1 | &Edit",
        "Edit1 | Undo1 | Undo | Ctrl+Z",
        "Edit1 | Redo1 | Redo | Ctrl+Alt+Z",
        "Edit1 | -",
        "Edit1 | Cut1 | Cut | Ctrl+X",
        "Edit1 | Copy1 | Copy | Ctrl+C",
        "Edit1 | Paste1 | Paste | Ctrl+V",
        "Edit1 | Delete1 | Delete",
        "Edit1 | -",
        "Edit1 | SelectAll1 | Select All | Ctrl+A",
        "Edit1 | -",
        "Edit1 | Font1 | Font",
        "Edit1 | -",
        "Edit1 | Find1 | Find | Ctrl+F",
        "Edit1 | FindNext1 | Find Next | Ctrl+G F3",
        "Edit1 | Replace1 | Replace (hidden)",
        "Edit1 | -",
        "Edit1 | CheckEntrySpelling1 | Check Spelling | Ctrl+Alt+S",
        "Edit1 | CheckSpelling1 | Check All Spelling",
        "bar | >View1 | &View",
        "View1 | N4Questions1 | 4 Questions | Ctrl+F1",
        "View1 | N4Archtypes1 | 4 Archtypes | Ctrl+F2",
        "View1 | heFormula1 | The Formula | Ctrl+F3",
        "View1 | ActIOrphan1 | Act I - Orphan | Ctrl+F4",
        "View1 | ActIIWanderer1 | Act II - Wanderer | Ctrl+F5",
        "View1 | ActIIWarrior1 | Act II - Warrior | Ctrl+F6",
        "View1 | ActIIIMartyr1 | Act III - Martyr | Ctrl+F7",
        "bar | >Window1 | &Window",
        "Window1 | ScreenplayInfo1 | Screenplay Info",
        "Window1 | Guide1 | Guide",
        "Window1 | Ideas1 | Ideas",
        "bar | >Tools1 | &Tools",
        "Tools1 | SpellCheckOptions1 | Spelling Settings",
        "Tools1 | Skins1 | Themes",
        "Tools1 | -",
        "Tools1 | mAutoSave | Autosave every 10 minutes",
        "bar | >Help1 | &Help",
        // The program folder of the fixture holds no help document.
        "Help1 | PlotvanneHelp1 | Plotvane Help (hidden)",
        "Help1 | PlotvaneUserGuide1 | Plotvane User Guide...",
        "Help1 | ContactSupport1 | Contact Support",
        "Help1 | -",
        "Help1 | Checkforupdates1 | Check for updates",
        "Help1 | -",
        "Help1 | Reelwick1 | Reelwick...",
    };
    // The whole vector is compared, so a missing, extra or moved item fails the test.
    EXPECT_EQ(Rows("bar", Window().menuBar()->actions()), expected);
    // Turning off auto-repeat keeps a held key from firing the action again.
    EXPECT_TRUE(Window().findChild<QAction *>("FindNext1")->autoRepeat() == false) << "a held F3 searches once";
    EXPECT_TRUE(Window().findChild<QAction *>("mAutoSave")->isCheckable());
}

TEST_F(MenusTest, TheEntriesMenuHoldsTheEditCommandsAndTheSpellingOnes)
{
    const std::vector<std::string> expected = {
        "pmRE | Undo2 | Undo",
        "pmRE | Redo2 | Redo",
        "pmRE | -",
        "pmRE | Edit4 | Edit",
        "pmRE | -",
        "pmRE | Cut2 | Cut",
        "pmRE | Copy2 | Copy",
        "pmRE | Paste2 | Paste",
        "pmRE | Delete2 | Delete",
        "pmRE | -",
        "pmRE | >mCurrent | Spelling",
        "pmRE | CheckThisEntriesSpelling1 | Check Spelling",
        // Offered only where the machine's settings ask for it.
        "pmRE | CheckSpelling2 | Check All Spelling (hidden)",
    };
    EXPECT_EQ(Rows("pmRE", Window().findChild<QMenu *>("pmRE")->actions()), expected);
}

TEST_F(MenusTest, TheLargeEditorsMenusShareTheirItemsWithItsContextMenu)
{
    // An editor made as a child of the main window, with its own menu bar.
    TfEditor editor(&Window());
    const std::vector<std::string> bar = {
        "bar | >File1 | &File",
        "File1 | Cancel1 | Cancel",
        "File1 | Save1 | Save | Ctrl+S",
        "bar | >Edit1 | &Edit",
        "Edit1 | Undo1 | Undo | Ctrl+Z",
        "Edit1 | Redo1 | Redo | Ctrl+Alt+Z",
        "Edit1 | -",
        "Edit1 | Cut1 | Cut | Ctrl+X",
        "Edit1 | Copy1 | Copy | Ctrl+C",
        "Edit1 | Paste1 | Paste | Ctrl+V",
        "Edit1 | Delete1 | Delete",
        "Edit1 | -",
        "Edit1 | CheckSpelling1 | Check Spelling",
    };
    EXPECT_EQ(Rows("bar", editor.findChild<QMenuBar *>()->actions()), bar);
    // The context menu shows the Edit menu's own items, with the Spelling submenu before the last.
    const auto commands = [](const QMenu &menu) {
        QList<QAction *> items;
        for (QAction *item : menu.actions())
            if (!item->isSeparator())
                items << item;
        return items;
    };
    QList<QAction *> context = commands(*editor.findChild<QMenu *>("pmRE"));
    // The context menu has eight commands; the Spelling submenu sits at index 6. Taking it out
    // leaves seven: Undo, Redo, Cut, Copy, Paste, Delete and Check Spelling, the same as Edit1.
    ASSERT_EQ(context.size(), 8);
    EXPECT_EQ(context.takeAt(6)->menu()->objectName(), "mCurrent");
    // The lists are compared by pointer, so equality means the two menus hold the same QAction
    // objects, not copies of them.
    EXPECT_EQ(context, commands(*editor.findChild<QMenu *>("Edit1")));

    // A read-only entry leaves only the commands that change nothing.
    editor.Open(QStringLiteral("locked"), 0, true);
    QStringList enabled;
    // findChildren searches the whole tree under the menu bar; unnamed actions are skipped, and
    // the expected list gives the names in the order they are found.
    for (const QAction *item : editor.findChild<QMenuBar *>()->findChildren<QAction *>())
        if (!item->objectName().isEmpty() && item->isEnabled())
            enabled << item->objectName();
    EXPECT_EQ(enabled, (QStringList{"Cancel1", "Copy1"}));
}

} // namespace
} // namespace pv
