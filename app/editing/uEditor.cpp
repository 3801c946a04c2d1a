/*
 * Shows one entry in a dialog that wraps an EntryEdit. Open loads the text and the read-only
 * state, and disables every command marked as changing text. Showing the dialog applies the font
 * setting and runs a spelling pass over the whole text. done guards every close except Save with a
 * save question. The caller then reads Text and EntryIndex. One static command table builds the
 * menu bar. The context menu takes its actions back by object name, so BuildMenus must run before
 * BuildContextMenu. UseSpelling attaches in-place spelling and routes context-menu requests to
 * rtbEditorContextPopup.
 */
#include "app/editing/uEditor.h"

#include "app/dialogs/CommandTable.h"
#include "app/editing/EditCommands.h"
#include "app/editing/EntryEdit.h"
#include "app/editing/EntryFontQt.h"
#include "app/editing/EntryLines.h"
#include "app/editing/ScreenTransfer.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellCheck.h"
#include "app/spelling/SpellingSession.h"

#include "common/Settings.h"
#include "platform/qt/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pv {
namespace {

using platform::ModalResult;

// This size is used only for the first resize in the constructor.
constexpr QSize kEditorDesignedSize(840, 441);

using Row = CommandRow<TfEditor>;

// This is given to CommandMenus as its readiness check and answers yes for every command.
// Read-only entries are handled instead by enabling or disabling actions in Open.
bool AlwaysReady(const TfEditor &)
{
    return true;
}

} // namespace

TfEditor::TfEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    setAccessibleName(windowTitle());

    m_rtbEditor = new EntryEdit(this);
    m_rtbEditor->setObjectName(QStringLiteral("rtbEditor"));
    m_rtbEditor->setAccessibleName(QStringLiteral("Entry text"));
    m_rtbEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rtbEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rtbEditor->setLineWrapMode(QTextEdit::WidgetWidth);
    // The filter lets eventFilter take Ctrl+Y before the editor can treat it as Redo.
    m_rtbEditor->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rtbEditor);
    // The order matters: BuildContextMenu looks up the QActions that BuildMenus created.
    BuildMenus();
    BuildContextMenu();
    resize(kEditorDesignedSize);
}

std::span<const CommandRow<TfEditor>> TfEditor::Commands()
{
    using E = TfEditor;
    // Every command but Cancel and Copy changes the text, and a read-only entry refuses them.
    static constexpr Row kRows[] = {
        Row::Menu("File1", "&File"),
        Row::Item("Cancel1", "Cancel", [](E &e) { e.Cancel1Click(); }),
        {.kind = CommandRowKind::Item, .name = "Save1", .caption = "Save", .keys = Qt::CTRL | Qt::Key_S,
         .run = [](E &e) { e.Save1Click(); }, .look = kChangesText},
        Row::Menu("Edit1", "&Edit"),
        // Ctrl+Y stays free for the line deletion, as in the entries.
        {.kind = CommandRowKind::Item, .name = "Undo1", .caption = "Undo", .keys = Qt::CTRL | Qt::Key_Z,
         .run = [](E &e) { e.Undo1Click(); }, .look = kChangesText},
        {.kind = CommandRowKind::Item, .name = "Redo1", .caption = "Redo", .keys = Qt::CTRL | Qt::ALT | Qt::Key_Z,
         .run = [](E &e) { e.Redo1Click(); }, .look = kChangesText},
        Row::Separator(),
        {.kind = CommandRowKind::Item, .name = "Cut1", .caption = "Cut", .keys = Qt::CTRL | Qt::Key_X,
         .run = [](E &e) { e.Cut1Click(); }, .look = kChangesText},
        Row::Item("Copy1", "Copy", [](E &e) { e.Copy1Click(); }, Qt::CTRL | Qt::Key_C),
        {.kind = CommandRowKind::Item, .name = "Paste1", .caption = "Paste", .keys = Qt::CTRL | Qt::Key_V,
         .run = [](E &e) { e.Paste1Click(); }, .look = kChangesText},
        {.kind = CommandRowKind::Item, .name = "Delete1", .caption = "Delete", .run = [](E &e) { e.Delete1Click(); },
         .look = kChangesText},
        Row::Separator(),
        {.kind = CommandRowKind::Item, .name = "CheckSpelling1", .caption = "Check Spelling",
         .run = [](E &e) { e.CheckSpelling1Click(); }, .look = kChangesText},
    };
    // The table is static, so the span returned stays valid after the call.
    return kRows;
}

void TfEditor::BuildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setAccessibleName(QStringLiteral("Editor menu"));
    layout()->setMenuBar(bar);
    CommandMenus<TfEditor>(*this, Commands(), AlwaysReady).AddMenus(*bar);
}

// The same commands as the Edit menu, and the Spelling submenu for the word
// under the mouse.
void TfEditor::BuildContextMenu()
{
    m_pmRE = new QMenu(this);
    m_pmRE->setObjectName(QStringLiteral("pmRE"));
    m_pmRE->setAccessibleName(QStringLiteral("Editor context menu"));
    // findChild gives null for a name no row created, so each name here must match a row's name in
    // Commands.
    const auto item = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    m_pmRE->addActions({item("Undo1"), item("Redo1")});
    m_pmRE->addSeparator();
    m_pmRE->addActions({item("Cut1"), item("Copy1"), item("Paste1"), item("Delete1")});
    m_pmRE->addSeparator();
    m_mCurrent = m_pmRE->addMenu(QStringLiteral("Spelling"));
    m_mCurrent->setObjectName(QStringLiteral("mCurrent"));
    // The submenu stays hidden until rtbEditorContextPopup lets the main window's prepare handler
    // decide.
    m_mCurrent->menuAction()->setVisible(false);
    m_pmRE->addAction(item("CheckSpelling1"));
    // Clicking a suggestion passes the chosen action to SpellWordClick, which forwards it to the
    // main window's choose handler.
    connect(m_mCurrent, &QMenu::triggered, this, &TfEditor::SpellWordClick);
}

void TfEditor::UseSpelling(const SpellingSession &session, EditorSpellMenu spellMenu)
{
    m_spelling = &session;
    m_spellMenu = std::move(spellMenu);
    // This attaches in-place spelling to the editor. Open and FormShow find it again through
    // EntrySpelling::Of.
    new EntrySpelling(*m_rtbEditor, session);
    auto *requests = new EntryMenuRequests(this, [this](const EntryMenuRequest &request) {
        rtbEditorContextPopup(request);
    });
    requests->Watch(*m_rtbEditor);
}

void TfEditor::Open(const QString &text, int entryIndex, bool readOnly)
{
    m_entryIndex = entryIndex;
    // TextChanged compares this text with Text(), which gives every line break as CR. The two
    // therefore match only when the incoming text writes its line breaks the same way.
    m_sSaveEditorText = text;
    EntrySpelling *spelling = EntrySpelling::Of(*m_rtbEditor);
    // The text coming in is no typing; it is checked whole when the editor shows.
    if (spelling) {
        spelling->ClearMarks();
        spelling->SetMarkingActive(false);
    }
    m_rtbEditor->setReadOnly(false);
    m_rtbEditor->setPlainText(text);
    m_rtbEditor->setReadOnly(readOnly);
    if (spelling)
        spelling->SetMarkingActive(true);
    // A fresh CommandMenus finds every action whose row is marked kChangesText. All of them are
    // disabled for a read-only entry, which leaves only Cancel and Copy.
    for (QAction *action : CommandMenus<TfEditor>(*this, Commands(), AlwaysReady).ItemsWithLook(*this, kChangesText))
        action->setEnabled(!readOnly);
}

QString TfEditor::Text() const
{
    return QString::fromStdString(EditorText(*m_rtbEditor));
}

bool TfEditor::ReadOnly() const
{
    return m_rtbEditor->isReadOnly();
}

bool TfEditor::TextChanged() const
{
    // A read-only editor never counts as changed, so closing it never asks the save question.
    return !ReadOnly() && Text() != m_sSaveEditorText;
}

void TfEditor::showEvent(QShowEvent *event)
{
    // The font and the spelling pass are applied before the base show handling, and focus goes to
    // the editor after it.
    FormShow();
    QDialog::showEvent(event);
    m_rtbEditor->setFocus(Qt::ActiveWindowFocusReason);
}

void TfEditor::FormShow()
{
    // The font setting is read again at every show, so a changed setting takes effect the next
    // time the editor opens.
    const EntryFontLook look = EntryFontLookOf(ReadSetting(settings::kFont), *this);
    ApplyFontToEditor(*m_rtbEditor, look.font, look.colour);
    // The text came in without marks, so it is always checked whole here.
    if (m_spelling && m_spelling->InPlaceSpelling())
        EntrySpelling::Of(*m_rtbEditor)->UnderlineMisspellings();
}

void TfEditor::done(int result)
{
    // For example, Cancel with an edited text asks the question, with No as the default. Yes turns
    // the result into Ok, No keeps Cancel, and any other answer returns and leaves the dialog
    // open.
    if (result != static_cast<int>(ModalResult::Ok) && TextChanged()) {
        switch (platform::AskGuardingQuestion(QStringLiteral("Save Changes"),
                                              QStringLiteral("You have made changes to this text, save changes?"),
                                              ModalResult::No, this)) {
        case ModalResult::Yes:
            result = static_cast<int>(ModalResult::Ok);
            break;
        case ModalResult::No:
            break;
        default:
            // Left without an answer: the writer goes on with the text.
            return;
        }
    }
    // A read-only editor never ends with Save: nothing goes back into a locked entry.
    if (ReadOnly())
        result = static_cast<int>(ModalResult::Cancel);
    QDialog::done(result);
}

bool TfEditor::eventFilter(QObject *watched, QEvent *event)
{
    // TakeDeleteLineKey accepts both the shortcut override and the key press for Ctrl+Y. Returning
    // true here means the editor never sees either one.
    if (watched == m_rtbEditor && TakeDeleteLineKey(*m_rtbEditor, *event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfEditor::Save1Click()
{
    // Save goes through done, which turns the result into Cancel for a read-only entry.
    done(static_cast<int>(ModalResult::Ok));
}

void TfEditor::Cancel1Click()
{
    // Cancel goes through done, so an edited text gets the save question.
    done(static_cast<int>(ModalResult::Cancel));
}

void TfEditor::Undo1Click()
{
    RunEditCommand(EditCommand::Undo, m_rtbEditor);
}

void TfEditor::Redo1Click()
{
    RunEditCommand(EditCommand::Redo, m_rtbEditor);
}

void TfEditor::Cut1Click()
{
    RunEditCommand(EditCommand::Cut, m_rtbEditor);
}

void TfEditor::Copy1Click()
{
    RunEditCommand(EditCommand::Copy, m_rtbEditor);
}

void TfEditor::Paste1Click()
{
    RunEditCommand(EditCommand::Paste, m_rtbEditor);
}

void TfEditor::Delete1Click()
{
    RunEditCommand(EditCommand::Delete, m_rtbEditor);
}

void TfEditor::CheckSpelling1Click()
{
    // This check refuses a read-only entry even when the method is called directly, since
    // disabling the action only covers the menus.
    if (ReadOnly())
        return;
    // The check tells the writer how it ended.
    SpellCheckRichEdit(*m_rtbEditor, this);
}

void TfEditor::rtbEditorContextPopup(const EntryMenuRequest &request)
{
    // The prepare handler fills the Spelling submenu and decides whether it shows. Without a
    // handler the submenu stays hidden.
    if (m_spellMenu.prepare)
        m_spellMenu.prepare(request, *m_mCurrent);
    else
        m_mCurrent->menuAction()->setVisible(false);
    // popup opens the menu at the request's screen point without waiting for a choice.
    m_pmRE->popup(request.globalPoint);
}

void TfEditor::SpellWordClick(QAction *item)
{
    // Without a choose handler, a click on a suggestion does nothing.
    if (m_spellMenu.choose)
        m_spellMenu.choose(item);
}

} // namespace pv
