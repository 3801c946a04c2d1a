#include "app/editing/ScreenTransfer.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <string>

namespace pv {
namespace {

// Some 17,000 characters on 400 lines, the size of a long entry; `mark`
// tells one text from the next.
std::string LongText(int mark)
{
    std::string text;
    for (int line = 0; line < 400; ++line)
        text += "Line " + std::to_string(line) + " of text " + std::to_string(mark) + ", written out at length.\r";
    return text;
}

void Show(QTextEdit &editor)
{
    editor.resize(400, 300);
    editor.show();
    QApplication::processEvents();
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct EditorCase
{
    const char *what;
    bool shown;
};

// An entry gets a new text at every open of a screenplay, all day long: the
// texts it showed before must not stay in memory behind the one it shows.
TEST(SetEditorText, ReplacingTheTextAgainAndAgainHoldsNoMoreMemory)
{
    for (const EditorCase &editorCase : {EditorCase{"an editor out of sight", false}, EditorCase{"a shown editor", true}}) {
        QTextEdit editor;
        if (editorCase.shown)
            Show(editor);
        SetEditorText(editor, LongText(0));
        const std::size_t first = HeapInUse();
        std::size_t most = first;
        for (int replacement = 1; replacement <= 30; ++replacement) {
            SetEditorText(editor, LongText(replacement));
            most = std::max(most, HeapInUse());
        }
        // Less than the one text it holds (two bytes a character), where the
        // texts it showed before kept several times that.
        EXPECT_LT(most - first, LongText(0).size() * 2) << editorCase.what;
        EXPECT_TRUE(editor.toPlainText().startsWith(QStringLiteral("Line 0 of text 30,"))) << editorCase.what;
    }
}

// The text is put in without being laid out for the emptied editor first; a
// shown editor still ends up laid out at its width, scroll bar and all.
TEST(SetEditorText, AShownEditorIsLaidOutForTheNewText)
{
    QTextEdit editor;
    Show(editor);
    SetEditorText(editor, LongText(1));
    EXPECT_FALSE(editor.document()->pageSize().isNull());
    EXPECT_GT(editor.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_FALSE(editor.document()->isModified());
    EXPECT_EQ(editor.textCursor().position(), 0);
}

} // namespace
} // namespace pv
