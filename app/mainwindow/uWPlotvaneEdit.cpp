// The Edit menu and the entries' context menu: undo, redo and the clipboard
// on the entry in use, and the entry font.
#include "app/editing/EditCommands.h"
#include "app/editing/EntryFontQt.h"
#include "app/editing/FontChooser.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/Settings.h"
#include "common/uPvReg.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

namespace pv {
namespace {

using Handler = void (TfWPlotvane::*)();

QAction *AddItem(QMenu *menu, const QString &caption, const char *name, TfWPlotvane *window, Handler handler,
                 const QKeySequence &keys = {})
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // Window-wide, never application-wide: a focused text field claims its
    // standard keys first, so Ctrl+C in the search box copies there.
    item->setShortcut(keys);
    item->setShortcutContext(Qt::WindowShortcut);
    if (handler)
        QObject::connect(item, &QAction::triggered, window, [window, handler] { (window->*handler)(); });
    return item;
}

} // namespace

void TfWPlotvane::BuildEditMenu()
{
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    // Ctrl+Y stays free for the entries' own line deletion.
    AddItem(edit, QStringLiteral("Undo"), "Undo1", this, &TfWPlotvane::Undo1Click, QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddItem(edit, QStringLiteral("Redo"), "Redo1", this, &TfWPlotvane::Redo1Click,
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    edit->addSeparator();
    m_openScreenplayEditActions = {
        AddItem(edit, QStringLiteral("Cut"), "Cut1", this, &TfWPlotvane::Cut1Click, QKeySequence(Qt::CTRL | Qt::Key_X)),
        AddItem(edit, QStringLiteral("Copy"), "Copy1", this, &TfWPlotvane::Copy1Click,
                QKeySequence(Qt::CTRL | Qt::Key_C)),
        AddItem(edit, QStringLiteral("Paste"), "Paste1", this, &TfWPlotvane::Paste1Click,
                QKeySequence(Qt::CTRL | Qt::Key_V)),
    };
    AddItem(edit, QStringLiteral("Delete"), "Delete1", this, &TfWPlotvane::Delete1Click);
    edit->addSeparator();
    m_openScreenplayEditActions.push_back(AddItem(edit, QStringLiteral("Select All"), "SelectAll1", this,
                                                  &TfWPlotvane::SelectAll1Click, QKeySequence(Qt::CTRL | Qt::Key_A)));
    edit->addSeparator();
    AddItem(edit, QStringLiteral("Font"), "Font1", this, &TfWPlotvane::Font1Click);
    edit->addSeparator();
    AddItem(edit, QStringLiteral("Find"), "Find1", this, &TfWPlotvane::Find1Click, QKeySequence(Qt::CTRL | Qt::Key_F));
    // F3 wherever the focus is in the window, and once per press: a held key
    // would otherwise run one search after another.
    QAction *findNext = AddItem(edit, QStringLiteral("Find Next"), "FindNext1", this, &TfWPlotvane::FindNext1Click);
    findNext->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::Key_F3)});
    findNext->setAutoRepeat(false);
    // There is no replacing; the item is kept hidden and does nothing.
    AddItem(edit, QStringLiteral("Replace"), "Replace1", this, nullptr)->setVisible(false);
    edit->addSeparator();
    AddItem(edit, QStringLiteral("Check Spelling"), "CheckEntrySpelling1", this, &TfWPlotvane::CheckEntrySpelling1Click,
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    AddItem(edit, QStringLiteral("Check All Spelling"), "CheckSpelling1", this, &TfWPlotvane::CheckSpelling1Click);

    // Greyed while the menu is open; enabled again when it closes, so that the
    // shortcuts reach the handlers, which ask for themselves.
    connect(edit, &QMenu::aboutToShow, this, [this] { EnableEditMenu(ScreenplayOpen()); });
    connect(edit, &QMenu::aboutToHide, this, [this] { EnableEditMenu(true); });
}

void TfWPlotvane::BuildEntryMenu()
{
    m_pmRE = new QMenu(this);
    m_pmRE->setObjectName(QStringLiteral("pmRE"));
    AddItem(m_pmRE, QStringLiteral("Undo"), "Undo2", this, &TfWPlotvane::Undo2Click);
    AddItem(m_pmRE, QStringLiteral("Redo"), "Redo2", this, &TfWPlotvane::Redo2Click);
    m_pmRE->addSeparator();
    AddItem(m_pmRE, QStringLiteral("Edit"), "Edit4", this, &TfWPlotvane::Edit4Click);
    m_pmRE->addSeparator();
    AddItem(m_pmRE, QStringLiteral("Cut"), "Cut2", this, &TfWPlotvane::Cut2Click);
    AddItem(m_pmRE, QStringLiteral("Copy"), "Copy2", this, &TfWPlotvane::Copy2Click);
    AddItem(m_pmRE, QStringLiteral("Paste"), "Paste2", this, &TfWPlotvane::Paste2Click);
    AddItem(m_pmRE, QStringLiteral("Delete"), "Delete2", this, &TfWPlotvane::Delete2Click);
    m_pmRE->addSeparator();
    m_mCurrent = m_pmRE->addMenu(QStringLiteral("Spelling"));
    m_mCurrent->setObjectName(QStringLiteral("mCurrent"));
    m_mCurrent->menuAction()->setVisible(false);
    AddItem(m_pmRE, QStringLiteral("Check Spelling"), "CheckThisEntriesSpelling1", this,
            &TfWPlotvane::CheckThisEntriesSpelling1Click);
    // Offered only where the machine's settings ask for it; the Edit menu always has it.
    AddItem(m_pmRE, QStringLiteral("Check All Spelling"), "CheckSpelling2", this, &TfWPlotvane::CheckSpelling2Click)
        ->setVisible(settings::FlagFromText(settings::kAllSpelling, ReadMachineSetting(settings::kAllSpelling.name)));
}

QWidget *TfWPlotvane::TextFieldInUse() const
{
    QWidget *focused = focusWidget();
    return IsTextField(focused) ? focused : nullptr;
}

void TfWPlotvane::EnableEditMenu(bool screenplayOpen)
{
    for (QAction *action : m_openScreenplayEditActions)
        action->setEnabled(screenplayOpen);
}

void TfWPlotvane::Undo2Click()
{
    RunEditCommand(EditCommand::Undo, TextFieldInUse());
}

void TfWPlotvane::Redo2Click()
{
    RunEditCommand(EditCommand::Redo, TextFieldInUse());
}

void TfWPlotvane::Cut2Click()
{
    RunEditCommand(EditCommand::Cut, TextFieldInUse());
}

void TfWPlotvane::Copy2Click()
{
    RunEditCommand(EditCommand::Copy, TextFieldInUse());
}

void TfWPlotvane::Paste2Click()
{
    RunEditCommand(EditCommand::Paste, TextFieldInUse());
}

void TfWPlotvane::Delete2Click()
{
    RunEditCommand(EditCommand::Delete, TextFieldInUse());
}

void TfWPlotvane::Undo1Click()
{
    Undo2Click();
}

void TfWPlotvane::Redo1Click()
{
    Redo2Click();
}

void TfWPlotvane::Delete1Click()
{
    Delete2Click();
}

void TfWPlotvane::Cut1Click()
{
    if (ScreenplayOpen())
        Cut2Click();
}

void TfWPlotvane::Copy1Click()
{
    if (ScreenplayOpen())
        Copy2Click();
}

void TfWPlotvane::Paste1Click()
{
    if (ScreenplayOpen())
        Paste2Click();
}

void TfWPlotvane::SelectAll1Click()
{
    if (ScreenplayOpen())
        RunEditCommand(EditCommand::SelectAll, TextFieldInUse());
}

// A setting that cannot be read leaves the entries in the window's own font
// and is kept as it is, until the writer chooses a font.
void TfWPlotvane::ApplyEntryFont()
{
    std::string text = ReadSetting(settings::kFont);
    if (text.empty()) {
        text = FontToSetting(DefaultEntryFont());
        // Not stored now, it is offered again at the next application.
        WriteSetting(settings::kFont, text);
    }
    const EntryFontLook look = EntryFontLookOf(text, *this);
    for (QTextEdit *entry : m_entries)
        ApplyFontToEditor(*entry, look.font, look.colour);
    ApplyFontToEditor(*m_rtb_description, look.font, look.colour);
    ApplyFontToEditor(*m_rtb_example, look.font, look.colour);
}

void TfWPlotvane::Font1Click()
{
    if (!m_FontDialog1)
        m_FontDialog1 = new FontChooser(this);
    // What cannot be read of the stored text leaves the first font's part.
    EntryFontSpec shown = DefaultEntryFont();
    const std::string stored = ReadSetting(settings::kFont);
    if (!stored.empty())
        FontFromSetting(stored, shown);
    m_FontDialog1->SetChosenFont(shown);
    if (platform::Dialogs().ExecModal(*m_FontDialog1) != static_cast<int>(platform::ModalResult::Ok))
        return;
    if (!WriteSetting(settings::kFont, FontToSetting(m_FontDialog1->ChosenFont()))) {
        ShowOwnedInfoMessage(this, QStringLiteral("The font could not be stored. The entries keep their font."));
        return;
    }
    ApplyEntryFont();
}

} // namespace pv
