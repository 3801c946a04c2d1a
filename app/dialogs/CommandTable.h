#pragma once

#include "common/qt/QtText.h"

#include <QAction>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>

#include <span>
#include <string_view>

// A window's commands described once, a row each, in the order its menus show
// them: the item's name and caption, its keys, the toolbar tool that runs it,
// what it runs and when it may. Menus are built from the rows, and a tool is
// looked up by its id, so a command has one caption, one shortcut and one
// handler wherever it appears.
namespace pv {

enum class CommandRowKind : unsigned char {
    Menu,       // a menu of the menu bar; the rows after it fill it
    Submenu,    // a menu inside the current one, filled up to its EndSubmenu
    EndSubmenu,
    Item,       // a command with its menu item
    Separator,
    Filled,     // the window adds items of its own here
    ToolOnly,   // a command run by a toolbar tool alone, with no menu item
};

// What a command asks for before it runs: otherwise its item is greyed while
// its menu is open, and its keys and its handler do nothing.
enum class CommandNeeds : unsigned char {
    Nothing,
    OpenScreenplay,
};

// How an item looks and behaves apart from its command.
enum CommandLook : unsigned char {
    kPlainItem = 0,
    kHiddenItem = 1,     // kept in the menu, never shown
    kCheckableItem = 2,  // its check mark is the writer's choice
    kNoAutoRepeat = 4,   // a held key runs it once
    kChangesText = 8,    // refused by a read-only text
    kStartsDisabled = 16, // enabled by the window once it can run
};

template<class Window>
struct CommandRow
{
    using Run = void (*)(Window &);
    using Fill = void (*)(Window &, QMenu &);

    CommandRowKind kind = CommandRowKind::Item;
    std::string_view name{};  // the item's (or menu's) objectName
    std::string_view caption{};
    QKeyCombination keys{};   // Qt::Key_unknown: none
    QKeyCombination otherKeys{};
    int tool = 0;             // the toolbar tool's id; 0 for none
    Run run = nullptr;
    CommandNeeds needs = CommandNeeds::Nothing;
    unsigned char look = kPlainItem;
    Fill fill = nullptr;

    static constexpr CommandRow Menu(std::string_view name, std::string_view caption)
    {
        return {CommandRowKind::Menu, name, caption};
    }
    static constexpr CommandRow Submenu(std::string_view name, std::string_view caption)
    {
        return {CommandRowKind::Submenu, name, caption};
    }
    static constexpr CommandRow EndSubmenu() { return {CommandRowKind::EndSubmenu}; }
    static constexpr CommandRow Separator() { return {CommandRowKind::Separator}; }
    static constexpr CommandRow Filled(Fill fill) { return {.kind = CommandRowKind::Filled, .fill = fill}; }
    static constexpr CommandRow ToolOnly(int tool, Run run)
    {
        return {.kind = CommandRowKind::ToolOnly, .tool = tool, .run = run};
    }
    static constexpr CommandRow Item(std::string_view name, std::string_view caption, Run run,
                                     QKeyCombination keys = {}, int tool = 0)
    {
        return {CommandRowKind::Item, name, caption, keys, {}, tool, run};
    }
};

// Builds menus from command rows and runs the commands on one window.
template<class Window>
class CommandMenus
{
public:
    using Row = CommandRow<Window>;
    using Ready = bool (*)(const Window &);

    // `ready` says whether what a row needs is there.
    CommandMenus(Window &window, std::span<const Row> rows, Ready ready)
        : m_window(window), m_rows(rows), m_ready(ready)
    {
    }

    // Every menu of the rows on the menu bar, in their order.
    void AddMenus(QMenuBar &bar) const
    {
        QList<QMenu *> open;
        for (const Row &row : m_rows) {
            if (row.kind == CommandRowKind::Menu) {
                open = {Named(bar.addMenu(QtText(row.caption)), row.name)};
                continue;
            }
            if (!open.isEmpty())
                AddRow(row, open);
        }
    }

    // Every row into one menu; the rows hold no Menu row.
    void AddItems(QMenu &menu) const
    {
        QList<QMenu *> open{&menu};
        for (const Row &row : m_rows)
            AddRow(row, open);
    }

    // Runs the command of a tool, as its item would be chosen; false when no
    // command has that tool.
    bool RunTool(int tool) const
    {
        for (const Row &row : m_rows)
            if (row.tool == tool && tool != 0 && row.run) {
                Run(m_window, m_ready, row);
                return true;
            }
        return false;
    }

    // Every item whose rows carry the look, as they are on `holder`.
    QList<QAction *> ItemsWithLook(const QObject &holder, CommandLook look) const
    {
        QList<QAction *> items;
        for (const Row &row : m_rows)
            if (row.kind == CommandRowKind::Item && (row.look & look))
                if (auto *item = holder.findChild<QAction *>(QtText(row.name)))
                    items.append(item);
        return items;
    }

private:
    template<class Object>
    static Object *Named(Object *object, std::string_view name)
    {
        object->setObjectName(QtText(name));
        return object;
    }

    // The rows live as long as the program; the window as long as its items.
    static void Run(Window &window, Ready ready, const Row &row)
    {
        if (row.needs == CommandNeeds::Nothing || ready(window))
            row.run(window);
    }

    void AddRow(const Row &row, QList<QMenu *> &open) const
    {
        QMenu &menu = *open.last();
        switch (row.kind) {
        case CommandRowKind::Menu:
        case CommandRowKind::ToolOnly:
            break;
        case CommandRowKind::Submenu:
            open.append(Named(menu.addMenu(QtText(row.caption)), row.name));
            break;
        case CommandRowKind::EndSubmenu:
            open.removeLast();
            break;
        case CommandRowKind::Separator:
            menu.addSeparator();
            break;
        case CommandRowKind::Filled:
            row.fill(m_window, menu);
            break;
        case CommandRowKind::Item:
            AddItem(row, menu);
            break;
        }
    }

    void AddItem(const Row &row, QMenu &menu) const
    {
        QAction *item = Named(menu.addAction(QtText(row.caption)), row.name);
        QList<QKeySequence> keys;
        for (const QKeyCombination combination : {row.keys, row.otherKeys})
            if (combination.key() != Qt::Key_unknown)
                keys.append(QKeySequence(combination));
        // Window-wide, never application-wide: a focused text field claims its
        // standard keys first, so Ctrl+C in a search box copies there.
        item->setShortcuts(keys);
        item->setShortcutContext(Qt::WindowShortcut);
        item->setVisible(!(row.look & kHiddenItem));
        item->setCheckable(row.look & kCheckableItem);
        item->setAutoRepeat(!(row.look & kNoAutoRepeat));
        item->setEnabled(!(row.look & kStartsDisabled));
        Window *window = &m_window;
        const Ready ready = m_ready;
        if (row.run)
            QObject::connect(item, &QAction::triggered, item, [window, ready, &row] { Run(*window, ready, row); });
        if (row.needs == CommandNeeds::Nothing)
            return;
        // Greyed while the menu is open and the command cannot run; enabled
        // again when it closes, so that its keys reach the handler, which asks
        // for itself.
        QObject::connect(&menu, &QMenu::aboutToShow, item, [window, ready, item] { item->setEnabled(ready(*window)); });
        QObject::connect(&menu, &QMenu::aboutToHide, item, [item] { item->setEnabled(true); });
    }

    Window &m_window;
    std::span<const Row> m_rows;
    Ready m_ready;
};

} // namespace pv
