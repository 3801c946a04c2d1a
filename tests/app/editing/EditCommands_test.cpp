#include "app/editing/EntryFont.h"
#include "tests/app/MainWindowFixture.h"

#include "common/Settings.h"
#include "common/uPvReg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <string>
#include <vector>

namespace pv {
namespace {

using platform::ModalResult;

const std::string kFirstFont = "\"Tahoma\", 10, [], [clWindowText]";

class EditCommandsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        QApplication::clipboard()->setText(kClipboardBefore);
    }

    QAction *Item(const char *name) { return Window().findChild<QAction *>(name); }
    QLineEdit *SearchBox() { return Window().findChild<QLineEdit *>("edtSearch"); }
    QString Clipboard() { return QApplication::clipboard()->text(); }
    std::string StoredFont() { return ReadUserSetting(settings::kFont.name); }

    // An entry of the open screenplay with the focus, holding `text`, all of
    // it typed (so that it can be undone) and none of it selected.
    QTextEdit *TypedEntry(const QString &text)
    {
        Open("Verbatim");
        QTextEdit *entry = EntryNamed("rtb_QuestionOne");
        entry->setFocus();
        entry->clear();
        QTest::keyClicks(entry, text);
        return entry;
    }

    static void Select(QTextEdit *entry, int from, int to)
    {
        QTextCursor cursor = entry->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        entry->setTextCursor(cursor);
    }

    // Every text editor that carries the entry font.
    std::vector<QTextEdit *> FontEditors()
    {
        std::vector<QTextEdit *> editors;
        for (int index = 0; index < kEntryCount; ++index)
            editors.push_back(Window().Entry(index));
        editors.push_back(Window().findChild<QTextEdit *>("rtb_description"));
        editors.push_back(Window().findChild<QTextEdit *>("rtb_example"));
        return editors;
    }

    void ExpectEditorsIn(const QFont &font, const QColor &colour)
    {
        for (QTextEdit *editor : FontEditors()) {
            SCOPED_TRACE(editor->objectName().toStdString());
            EXPECT_EQ(editor->font(), font);
            EXPECT_EQ(editor->palette().color(QPalette::Active, QPalette::Text), colour);
            EXPECT_FALSE(editor->acceptRichText());
        }
    }

    QColor WindowTextColour() { return Window().palette().color(QPalette::Active, QPalette::Text); }

    const QString kClipboardBefore = QStringLiteral("clipboard before");
};

// The window of a first start stores the first font and shows the entries in it.
TEST_F(EditCommandsTest, TheFirstStartStoresTheFirstFont)
{
    EXPECT_EQ(StoredFont(), kFirstFont);
    QTextEdit *entry = Window().Entry(3);
    EXPECT_EQ(entry->font().family(), "Tahoma");
    EXPECT_EQ(entry->font().pointSize(), 10);
    EXPECT_FALSE(entry->font().bold());
    EXPECT_EQ(entry->palette().color(QPalette::Active, QPalette::Text),
              Window().palette().color(QPalette::Active, QPalette::Text));
}

// The stored font reaches every editor: at once when applied, and again when
// a screenplay is opened after a hand edit of the setting.
TEST_F(EditCommandsTest, TheStoredFontReachesEveryEditor)
{
    ASSERT_TRUE(WriteSetting(settings::kFont, "\"Arial\", 12, [Bold|Underline], [$00123456]"));
    Open("Verbatim");
    QFont expected("Arial");
    expected.setPointSize(12);
    expected.setBold(true);
    expected.setUnderline(true);
    ExpectEditorsIn(expected, QColor(0x56, 0x34, 0x12));
}

// A setting that cannot be read leaves the editors in the window's font and
// text colour, without a word to the writer, and stays as it was.
TEST_F(EditCommandsTest, AnUnreadableFontFallsBackToTheWindowsFont)
{
    ASSERT_TRUE(WriteSetting(settings::kFont, "\"Arial\", 12, [], [clSunset]"));
    Window().ApplyEntryFont();
    ExpectEditorsIn(Window().font(), WindowTextColour());
    EXPECT_EQ(StoredFont(), "\"Arial\", 12, [], [clSunset]");
    EXPECT_TRUE(Dialogs().Asked().empty());
}

// Edit > Font: OK stores the choice and applies it; the dialog opens on the
// stored font.
TEST_F(EditCommandsTest, AConfirmedFontIsStoredAndApplied)
{
    ASSERT_TRUE(WriteSetting(settings::kFont, "\"Foo, Bar\", 11, [Italic], [clRed]"));
    Dialogs().ExpectModal("FontDialog1", [&](QDialog &dialog) {
        auto *name = dialog.findChild<QComboBox *>("cmbFontName");
        auto *size = dialog.findChild<QSpinBox *>("spnFontSize");
        EXPECT_EQ(name->currentText(), "Foo, Bar");
        EXPECT_EQ(size->value(), 11);
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cbItalic")->isChecked());
        name->setEditText("Arial");
        size->setValue(14);
        dialog.findChild<QCheckBox *>("cbItalic")->setChecked(false);
        dialog.findChild<QCheckBox *>("cbStrikeout")->setChecked(true);
        Dialogs().ExpectModal("ColorDialog1", [](QDialog &colours) {
            static_cast<QColorDialog &>(colours).setCurrentColor(QColor(0x56, 0x34, 0x12));
            colours.accept();
        });
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnColour"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    Window().findChild<QAction *>("Font1")->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(StoredFont(), "\"Arial\", 14, [Strikeout], [$00123456]");
    QFont expected("Arial");
    expected.setPointSize(14);
    expected.setStrikeOut(true);
    ExpectEditorsIn(expected, QColor(0x56, 0x34, 0x12));
}

// Cancel stores and applies nothing, also over a setting that cannot be read.
TEST_F(EditCommandsTest, ACancelledFontChangesNothing)
{
    ASSERT_TRUE(WriteSetting(settings::kFont, "\"Arial\", big, [], [clRed]"));
    Window().ApplyEntryFont();
    Dialogs().ExpectModal("FontDialog1", [](QDialog &dialog) {
        // What was read before the size stands in the dialog.
        EXPECT_EQ(dialog.findChild<QComboBox *>("cmbFontName")->currentText(), "Arial");
        dialog.findChild<QSpinBox *>("spnFontSize")->setValue(20);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
    });
    Item("Font1")->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(StoredFont(), "\"Arial\", big, [], [clRed]");
    ExpectEditorsIn(Window().font(), WindowTextColour());
}

// The standard keys belong to the text field with the focus: the search box
// copies, cuts and pastes with them, screenplay open or not.
TEST_F(EditCommandsTest, TheSearchBoxKeepsItsStandardKeys)
{
    QLineEdit *search = SearchBox();
    search->setFocus();
    QTest::keyClicks(search, "Verbatim");
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "Verbatim");
    QTest::keyClick(search, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "");
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "VerbatimVerbatim");
    QTest::keyClick(search, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "Verbatim");
}

// Cut, Copy, Paste and Select All of the Edit menu wait for an open
// screenplay; Undo, Redo and Delete do not. A search that leaves no list item
// selected keeps the screenplay open, and with it the commands.
TEST_F(EditCommandsTest, ClipboardItemsNeedAnOpenScreenplay)
{
    QLineEdit *search = SearchBox();
    search->setFocus();
    QTest::keyClicks(search, "Verbatim");
    search->selectAll();
    Item("Copy1")->trigger();
    Item("Cut1")->trigger();
    EXPECT_EQ(Clipboard(), kClipboardBefore);
    EXPECT_EQ(search->text(), "Verbatim");
    search->setSelection(0, 4);
    Item("Delete1")->trigger();
    EXPECT_EQ(search->text(), "atim");
    Item("Undo1")->trigger();
    EXPECT_EQ(search->text(), "Verbatim");
    Item("Redo1")->trigger();
    EXPECT_EQ(search->text(), "atim");

    Open("Verbatim");
    search->setFocus();
    search->setText("no such screenplay");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(Window().ScreenplayOpen());
    QTextEdit *entry = EntryNamed("rtb_QuestionOne");
    entry->setFocus();
    Item("SelectAll1")->trigger();
    Item("Copy1")->trigger();
    EXPECT_EQ(Clipboard(), entry->toPlainText());
    EXPECT_FALSE(Clipboard().isEmpty());
}

// The menu greys what waits for an open screenplay while it is shown, and
// gives the shortcuts back when it closes.
TEST_F(EditCommandsTest, TheMenuGreysWhatWaitsForAScreenplay)
{
    auto *menu = Window().findChild<QMenu *>("Edit1");
    const auto enabledWhileShown = [&](const char *name) {
        emit menu->aboutToShow();
        const bool enabled = Item(name)->isEnabled();
        emit menu->aboutToHide();
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
        return enabled;
    };
    for (const char *name : {"Cut1", "Copy1", "Paste1", "SelectAll1"})
        EXPECT_FALSE(enabledWhileShown(name)) << name;
    for (const char *name : {"Undo1", "Redo1", "Delete1", "Font1"})
        EXPECT_TRUE(enabledWhileShown(name)) << name;
    Open("Verbatim");
    for (const char *name : {"Cut1", "Copy1", "Paste1", "SelectAll1"})
        EXPECT_TRUE(enabledWhileShown(name)) << name;
}

// Undo then Redo gives the typed text back, from the Edit menu, the entries'
// menu and Redo's own keys, Ctrl+Alt+Z. Ctrl+Y is no menu's key.
TEST_F(EditCommandsTest, RedoGivesBackWhatUndoTookBack)
{
    const std::vector<std::pair<const char *, const char *>> commands{{"Undo1", "Redo1"}, {"Undo2", "Redo2"}};
    QTextEdit *entry = TypedEntry("a new question");
    for (const auto &[undo, redo] : commands) {
        SCOPED_TRACE(undo);
        Item(undo)->trigger();
        EXPECT_EQ(entry->toPlainText(), "");
        Item(redo)->trigger();
        EXPECT_EQ(entry->toPlainText(), "a new question");
    }
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entry->toPlainText(), "");
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(entry->toPlainText(), "a new question");

    for (const QAction *action : Window().findChildren<QAction *>())
        EXPECT_NE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y)) << action->objectName().toStdString();
}

// Delete removes the selection and leaves the clipboard alone; Cut and Paste
// go through it.
TEST_F(EditCommandsTest, DeleteLeavesTheClipboardAlone)
{
    QTextEdit *entry = TypedEntry("hello world");
    Select(entry, 0, 6);
    Item("Delete2")->trigger();
    EXPECT_EQ(entry->toPlainText(), "world");
    EXPECT_EQ(Clipboard(), kClipboardBefore);
    Select(entry, 0, 2);
    Item("Delete1")->trigger();
    EXPECT_EQ(entry->toPlainText(), "rld");
    EXPECT_EQ(Clipboard(), kClipboardBefore);

    Select(entry, 0, 1);
    Item("Cut2")->trigger();
    EXPECT_EQ(Clipboard(), "r");
    Item("Paste1")->trigger();
    Item("Paste2")->trigger();
    EXPECT_EQ(entry->toPlainText(), "rrld");
    Select(entry, 1, 3);
    Item("Copy2")->trigger();
    EXPECT_EQ(Clipboard(), "rl");
}

// A locked entry is not changed by any command, though Qt's editors would
// undo and delete when asked from code; copying from it still works.
TEST_F(EditCommandsTest, ALockedEntryIsNotChanged)
{
    QTextEdit *entry = TypedEntry("typed text");
    entry->selectAll();
    entry->setReadOnly(true);
    for (const char *name : {"Undo1", "Redo1", "Cut1", "Paste1", "Delete1", "Undo2", "Redo2", "Cut2", "Paste2",
                             "Delete2"}) {
        Item(name)->trigger();
        EXPECT_EQ(entry->toPlainText(), "typed text") << name;
    }
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(entry->toPlainText(), "typed text");
    EXPECT_EQ(Clipboard(), kClipboardBefore);
    Item("Copy1")->trigger();
    EXPECT_EQ(Clipboard(), "typed text");
}

// Outside a text field the commands have nothing to work on.
TEST_F(EditCommandsTest, OutsideATextFieldTheCommandsDoNothing)
{
    QTextEdit *entry = TypedEntry("kept");
    entry->selectAll();
    List()->setFocus();
    for (const char *name : {"Undo1", "Cut1", "Copy1", "Paste1", "Delete1", "SelectAll1"})
        Item(name)->trigger();
    EXPECT_EQ(entry->toPlainText(), "kept");
    EXPECT_EQ(Clipboard(), kClipboardBefore);
}

} // namespace
} // namespace pv
