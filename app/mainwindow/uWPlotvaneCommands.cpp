// The main window's commands, each described once: the menu bar's menus, the
// entries' context menu and the toolbar's tools are built from these rows.
#include "app/dialogs/CommandTable.h"
#include "app/editing/EditCommands.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/Settings.h"
#include "common/qt/QtText.h"
#include "common/uPvReg.h"

namespace pv {
namespace {

using Row = CommandRow<TfWPlotvane>;
using Menus = CommandMenus<TfWPlotvane>;

// An edit command on the text field in use.
template<EditCommand kCommand>
void EditInUse(TfWPlotvane &window)
{
    // The command is fixed as a template argument, so each row gets a distinct plain function with
    // no captures, which is usable in the constexpr row tables.
    RunEditCommandInWindow(kCommand, window);
}

// The condition handed to every CommandMenus built in this file, alongside the rows that are
// marked CommandNeeds::OpenScreenplay.
bool ScreenplayIsOpen(const TfWPlotvane &window)
{
    return window.ScreenplayOpen();
}

} // namespace

// The rows are read in order: a Menu row starts a top-level menu, and Submenu and EndSubmenu nest
// the items between them. The number that some items carry last (for example 106 for New Idea) is
// the tool id that RunToolCommand looks up. The table is static, so the returned span stays valid.
std::span<const CommandRow<TfWPlotvane>> TfWPlotvane::MenuCommands()
{
    using W = TfWPlotvane;
    static constexpr Row kRows[] = {
        Row::Menu("File1", "&File"),
        Row::Item("NewScreenplay1", "New Screenplay", [](W &w) { w.sbtnAddScreenplayClick(); },
                  Qt::CTRL | Qt::SHIFT | Qt::Key_N),
        Row::Item("DeleteScreenplay1", "Delete Screenplay",
                  [](W &w) {
                      // Delete Screenplay needs a screenplay selected in the list; with none
                      // selected, the item and its shortcut do nothing.
                      if (w.m_lvScreenPlays->HasSelection())
                          w.sbtnRemoveScreenplayClick();
                  },
                  Qt::CTRL | Qt::Key_Delete),
        // It opens the Ideas dialog, where new ideas are added.
        Row::Item("NewIdea1", "New Idea", [](W &w) { w.btnIdeasClick(); }, Qt::CTRL | Qt::Key_N, 106),
        Row::Separator(),
        Row::Item("Save1", "&Save",
                  [](W &w) {
                      // The menu's Save stores only when AnyScreenplayToSave reports one; tool 107
                      // below skips this test.
                      if (w.AnyScreenplayToSave())
                          w.SaveChanges();
                  },
                  Qt::CTRL | Qt::Key_S),
        // The toolbar's Save stores whatever differs, even with nothing selected.
        Row::ToolOnly(107, [](W &w) { w.SaveChanges(); }),
        Row::Item("SaveAs1", "Save As", [](W &w) { w.SaveAs1Click(); }),
        Row::Separator(),
        Row::Item("ExportasXML1", "Export Plotvane File", [](W &w) { w.ExportasXML1Click(); },
                  Qt::CTRL | Qt::ALT | Qt::Key_E, 101),
        Row::Item("ImportfromXML1", "Import Plotvane File", [](W &w) { w.ImportfromXML1Click(); },
                  Qt::CTRL | Qt::ALT | Qt::Key_I, 104),
        Row::Separator(),
        Row::Submenu("Print1", "Print"),
        Row::Item("Structure1", "Structure", [](W &w) { w.Structure1Click(); }, Qt::CTRL | Qt::Key_P, 108),
        Row::Item("BeatSheet1", "Beat Sheet", [](W &w) { w.BeatSheet1Click(); }, Qt::CTRL | Qt::ALT | Qt::Key_P,
                  100),
        Row::Item("Guide2", "Guide", [](W &w) { w.Guide2Click(); }),
        Row::EndSubmenu(),
        Row::Separator(),
        Row::Item("SetPlotvaneFolder1", "Set Plotvane Folder", [](W &w) { w.SetPlotvaneFolder1Click(); }),
        Row::Separator(),
        Row::Item("Exit1", "E&xit", [](W &w) { w.close(); }),

        Row::Menu("Edit1", "&Edit"),
        // Ctrl+Y stays free for the entries' own line deletion.
        Row::Item("Undo1", "Undo", EditInUse<EditCommand::Undo>, Qt::CTRL | Qt::Key_Z),
        Row::Item("Redo1", "Redo", EditInUse<EditCommand::Redo>, Qt::CTRL | Qt::ALT | Qt::Key_Z),
        Row::Separator(),
        {.kind = CommandRowKind::Item, .name = "Cut1", .caption = "Cut", .keys = Qt::CTRL | Qt::Key_X,
         .run = EditInUse<EditCommand::Cut>, .needs = CommandNeeds::OpenScreenplay},
        {.kind = CommandRowKind::Item, .name = "Copy1", .caption = "Copy", .keys = Qt::CTRL | Qt::Key_C,
         .run = EditInUse<EditCommand::Copy>, .needs = CommandNeeds::OpenScreenplay},
        {.kind = CommandRowKind::Item, .name = "Paste1", .caption = "Paste", .keys = Qt::CTRL | Qt::Key_V,
         .run = EditInUse<EditCommand::Paste>, .needs = CommandNeeds::OpenScreenplay},
        Row::Item("Delete1", "Delete", EditInUse<EditCommand::Delete>),
        Row::Separator(),
        {.kind = CommandRowKind::Item, .name = "SelectAll1", .caption = "Select All", .keys = Qt::CTRL | Qt::Key_A,
         .run = EditInUse<EditCommand::SelectAll>, .needs = CommandNeeds::OpenScreenplay},
        Row::Separator(),
        Row::Item("Font1", "Font", [](W &w) { w.Font1Click(); }),
        Row::Separator(),
        Row::Item("Find1", "Find", [](W &w) { w.Find1Click(); }, Qt::CTRL | Qt::Key_F),
        // F3 wherever the focus is in the window, and once per press: a held key
        // would otherwise run one search after another.
        {.kind = CommandRowKind::Item, .name = "FindNext1", .caption = "Find Next", .keys = Qt::CTRL | Qt::Key_G,
         .otherKeys = QKeyCombination(Qt::Key_F3), .run = [](W &w) { w.FindNext1Click(); }, .look = kNoAutoRepeat},
        // There is no replacing; the item is kept hidden and does nothing.
        {.kind = CommandRowKind::Item, .name = "Replace1", .caption = "Replace", .look = kHiddenItem},
        Row::Separator(),
        Row::Item("CheckEntrySpelling1", "Check Spelling", [](W &w) { w.CheckThisEntriesSpelling1Click(); },
                  Qt::CTRL | Qt::ALT | Qt::Key_S),
        // It runs whether or not the entries' menu offers its twin.
        Row::Item("CheckSpelling1", "Check All Spelling", [](W &w) { w.CheckSpelling2Click(); }),

        // Ctrl+F1 to Ctrl+F7 go to the sections in their order.
        Row::Menu("View1", "&View"),
        Row::Filled([](W &w, QMenu &view) {
            // Each section's item gets Ctrl plus F1 shifted by its number minus one, so section 3
            // gets Ctrl+F3. Because the window is the connection's context object, the connection
            // ends when the window is destroyed.
            for (const SectionInfo &section : Sections()) {
                QAction *item = view.addAction(QtText(section.menuCaption));
                item->setObjectName(QtText(section.menuName));
                item->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_F1 + section.number - 1)));
                // Copied out of the loop's section so that the lambda captures the entry number by
                // value rather than a reference to the loop variable.
                const int entry = section.firstEntry;
                QObject::connect(item, &QAction::triggered, &w, [&w, entry] { w.MoveToSectionFromMenu(entry); });
            }
        }),

        Row::Menu("Window1", "&Window"),
        Row::Item("ScreenplayInfo1", "Screenplay Info", [](W &w) { w.sbtnEditScreenplayClick(); }, {}, 105),
        Row::Item("Guide1", "Guide", [](W &w) { w.btnGuideClick(); }, {}, 102),
        Row::Item("Ideas1", "Ideas", [](W &w) { w.btnIdeasClick(); }, {}, 103),

        Row::Menu("Tools1", "&Tools"),
        // Enabled once the spelling library has started.
        {.kind = CommandRowKind::Item, .name = "SpellCheckOptions1", .caption = "Spelling Settings",
         .run = [](W &w) { w.SpellCheckOptions1Click(); }, .look = kStartsDisabled},
        Row::Item("Skins1", "Themes", [](W &w) { w.ChooseSkin(); }),
        Row::Separator(),
        {.kind = CommandRowKind::Item, .name = "mAutoSave", .caption = "Autosave every 10 minutes",
         .run = [](W &w) { w.StoreAutosaveChoice(); }, .look = kCheckableItem},

        Row::Menu("Help1", "&Help"),
        Row::Item("PlotvanneHelp1", "Plotvane Help", [](W &w) { w.PlotvanneHelp1Click(); }),
        Row::Item("PlotvaneUserGuide1", "Plotvane User Guide...", [](W &w) { w.PlotvaneUserGuide1Click(); }),
        Row::Item("ContactSupport1", "Contact Support", [](W &w) { w.ContactSupport1Click(); }),
        Row::Separator(),
        Row::Item("Checkforupdates1", "Check for updates", [](W &w) { w.Checkforupdates1Click(); }),
        Row::Separator(),
        Row::Item("Reelwick1", "Reelwick...", [](W &w) { w.Reelwick1Click(); }),
    };
    // The span covers the whole static array, including separators and menu rows.
    return kRows;
}

// None of these rows carries a shortcut or a tool id; they share their run functions with the Edit
// menu's items.
std::span<const CommandRow<TfWPlotvane>> TfWPlotvane::EntryMenuCommands()
{
    using W = TfWPlotvane;
    static constexpr Row kRows[] = {
        Row::Item("Undo2", "Undo", EditInUse<EditCommand::Undo>),
        Row::Item("Redo2", "Redo", EditInUse<EditCommand::Redo>),
        Row::Separator(),
        Row::Item("Edit4", "Edit", [](W &w) { w.Edit4Click(); }),
        Row::Separator(),
        Row::Item("Cut2", "Cut", EditInUse<EditCommand::Cut>),
        Row::Item("Copy2", "Copy", EditInUse<EditCommand::Copy>),
        Row::Item("Paste2", "Paste", EditInUse<EditCommand::Paste>),
        Row::Item("Delete2", "Delete", EditInUse<EditCommand::Delete>),
        Row::Separator(),
        // The Spelling submenu, hidden unless a misspelt word was clicked.
        Row::Filled([](W &w, QMenu &menu) { w.m_spelling.AddSpellingMenu(menu); }),
        Row::Item("CheckThisEntriesSpelling1", "Check Spelling", [](W &w) { w.CheckThisEntriesSpelling1Click(); }),
        Row::Item("CheckSpelling2", "Check All Spelling", [](W &w) { w.CheckSpelling2Click(); }),
    };
    return kRows;
}

void TfWPlotvane::BuildMenus()
{
    // The menu bar and the entries' context menu m_pmRE are built from separate row tables under
    // the same open-screenplay condition. m_pmRE is created only here.
    Menus(*this, MenuCommands(), ScreenplayIsOpen).AddMenus(*menuBar());
    m_pmRE = new QMenu(this);
    m_pmRE->setObjectName(QStringLiteral("pmRE"));
    Menus(*this, EntryMenuCommands(), ScreenplayIsOpen).AddItems(*m_pmRE);
    // Offered only where the machine's settings ask for it; the Edit menu always has it.
    m_pmRE->findChild<QAction *>(QStringLiteral("CheckSpelling2"))
        ->setVisible(settings::FlagFromText(settings::kAllSpelling, ReadMachineSetting(settings::kAllSpelling.name)));
}

// Builds a fresh CommandMenus over the menu rows on each call and runs the row with this tool id;
// the entries' menu rows are never searched.
bool TfWPlotvane::RunToolCommand(int id)
{
    return Menus(*this, MenuCommands(), ScreenplayIsOpen).RunTool(id);
}

} // namespace pv
