#include "tests/app/MainWindowFixture.h"

#include "app/document/EntryTable.h"
#include "app/editing/EntryEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>

namespace pv {
namespace {

using platform::DialogKind;

constexpr qsizetype kLimit = 1'000'000;
static_assert(kLimit == kEntryCharacterLimit);
const QString kCaption = QStringLiteral("Dialog");

// Lines of text, `size` characters in all.
QString Lines(qsizetype size)
{
    QString text;
    text.reserve(size + 32);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("Pasted line %1\n").arg(line);
    text.truncate(size);
    return text;
}

class EntryLimitTest : public test::MainWindowFixture
{
protected:
    // An entry of the open screenplay with the focus, holding `text`, typed.
    QTextEdit *TypedEntry(const char *name, const QString &text)
    {
        Open("Verbatim");
        QTextEdit *entry = EntryNamed(name);
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
        return entry;
    }

    static qsizetype Length(const QTextEdit *entry) { return entry->document()->characterCount() - 1; }
};

// Pasting far more than an entry holds: the paste goes in up to the limit, as
// one step to undo, the writer is told how much was left out, and what was
// typed before stays. A full entry takes no more keys, and says so as it does
// for a paste, but still deletes.
TEST_F(EntryLimitTest, APasteIsCutAtTheLimitAndTheWriterIsTold)
{
    QTextEdit *entry = TypedEntry("rtb_QuestionOne", QStringLiteral("Typed before. "));
    const QString pasted = Lines(kLimit + 100);
    QApplication::clipboard()->setText(pasted);
    Dialogs().ExpectMessage(DialogKind::Information, kCaption,
                            QStringLiteral("An entry holds at most 1,000,000 characters: only the first 999,986 of "
                                           "the 1,000,100 characters pasted went in."));

    entry->paste();

    EXPECT_TRUE(Dialogs().AllAnswered());
    ASSERT_EQ(Length(entry), kLimit);
    EXPECT_TRUE(entry->toPlainText() == QStringLiteral("Typed before. ") + pasted.left(kLimit - 14));

    const QString typedAtLimit = QStringLiteral(
        "An entry holds at most 1,000,000 characters, and this one is full: what you type does not go in.");
    Dialogs().ExpectMessage(DialogKind::Information, kCaption, typedAtLimit);
    QTest::keyClick(entry, Qt::Key_X);
    EXPECT_TRUE(Dialogs().AllAnswered()) << "a key at the limit is told";
    EXPECT_EQ(Length(entry), kLimit);
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClick(entry, Qt::Key_Y);
    EXPECT_EQ(Length(entry), kLimit);
    EXPECT_TRUE(entry->toPlainText().endsWith(u'y'));
    Dialogs().ExpectMessage(DialogKind::Information, kCaption, typedAtLimit);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(Dialogs().AllAnswered()) << "a line break at the limit is told";

    QApplication::clipboard()->setText(QStringLiteral("more"));
    Dialogs().ExpectMessage(DialogKind::Information, kCaption,
                            QStringLiteral("An entry holds at most 1,000,000 characters, and this one is full: none "
                                           "of the 4 characters pasted went in."));
    entry->paste();
    EXPECT_EQ(Length(entry), kLimit);

    for (int step = 0; step < 3; ++step)
        entry->undo();
    EXPECT_EQ(entry->toPlainText(), QStringLiteral("Typed before. "));
}

// Characters no stored text may carry (a NUL, other control characters,
// U+FFFF, half of a surrogate pair) never go into an entry: a paste leaves
// them out with one notice, and the screenplay saved after it is listed again
// at the next start.
TEST_F(EntryLimitTest, APasteLeavesOutWhatNoStoredTextMayCarry)
{
    QTextEdit *entry = TypedEntry("rtb_QuestionOne", QStringLiteral("Typed. "));
    QString pasted = QStringLiteral("Nul");
    pasted += QChar(0);
    pasted += QStringLiteral("bell");
    pasted += QChar(7);
    pasted += QChar(0xFFFF);
    pasted += QChar(0xD800);
    pasted += QStringLiteral("end 😀");
    QApplication::clipboard()->setText(pasted);
    Dialogs().ExpectMessage(DialogKind::Information, kCaption,
                            QStringLiteral("4 of the characters pasted cannot be kept in a screenplay (control "
                                           "characters or broken pieces of text) and were left out."));

    entry->paste();

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(entry->toPlainText(), QStringLiteral("Typed. Nulbellend 😀"));
    Window().findChild<QAction *>("Save1")->trigger();
    RestartWindow();
    EXPECT_EQ(List()->findItems(QStringLiteral("Verbatim"), Qt::MatchExactly, 0).size(), 1);
    Open("Verbatim");
    EXPECT_EQ(EntryNamed("rtb_QuestionOne")->toPlainText(), QStringLiteral("Typed. Nulbellend 😀"));
}

// Every field that holds an entry's text keeps to the limit: the 54 entries,
// the large editor and the Guide's beats.
TEST_F(EntryLimitTest, EveryFieldOfAnEntrysTextKeepsToTheLimit)
{
    Open("Verbatim");
    for (int index = 0; index < kEntryCount; ++index)
        EXPECT_NE(qobject_cast<EntryEdit *>(Window().Entry(index)), nullptr) << index;
    const auto limited = [](QDialog &dialog, const char *what) {
        const QList<QTextEdit *> fields = dialog.findChildren<QTextEdit *>();
        EXPECT_FALSE(fields.isEmpty()) << what;
        for (QTextEdit *field : fields)
            EXPECT_NE(qobject_cast<EntryEdit *>(field), nullptr) << what << " " << field->objectName().toStdString();
    };
    Dialogs().ExpectModal("fEditor", [&](QDialog &editor) {
        limited(editor, "the editor");
        editor.reject();
    });
    Window().findChild<QAction *>("Edit4")->trigger();
    Dialogs().ExpectModal("fWGuide", [&](QDialog &guide) {
        limited(guide, "the Guide");
        guide.findChild<QAction *>("Exit1")->trigger();
    });
    QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
} // namespace pv
