#include "app/editing/ScreenTransfer.h"

#include "common/qt/QtText.h"
#include "common/uPvcStr.h"

#include <QTextDocument>
#include <QTextEdit>

namespace pv {

std::string EntryTextForStorage(std::string_view text)
{
    return ReplaceAll(ReplaceAll(Trim(text), "\n", ""), "\r", "\r\n");
}

std::string EditorText(const QTextEdit &editor)
{
    QString text = editor.document()->toRawText();
    for (QChar separator : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\n')})
        text.replace(separator, QChar(u'\r'));
    return text.toStdString();
}

void SetEditorText(QTextEdit &editor, std::string_view text)
{
    editor.setPlainText(QtText(text));
}

} // namespace pv
