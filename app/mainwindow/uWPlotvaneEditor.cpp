// The large entry editor as the main window opens it: the entry in use goes
// in, and its text comes back only when the writer saves.
#include "app/editing/ScreenTransfer.h"
#include "app/editing/uEditor.h"
#include "app/mainwindow/uWPlotvane.h"

#include "platform/qt/DialogService.h"
#include "platform/qt/WindowPlacement.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace pv {
namespace {

// Hands a left double click in a watched entry to one handler, in place of
// the entry's own word selection.
class EntryDoubleClicks final : public QObject
{
public:
    using Handler = std::function<void(QTextEdit &entry)>;

    EntryDoubleClicks(QObject *parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

    void Watch(QTextEdit &entry) { entry.viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick
            || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        auto *viewport = qobject_cast<QWidget *>(watched);
        auto *entry = viewport ? qobject_cast<QTextEdit *>(viewport->parentWidget()) : nullptr;
        if (!entry)
            return QObject::eventFilter(watched, event);
        m_handler(*entry);
        return true;
    }

private:
    Handler m_handler;
};

} // namespace

void TfWPlotvane::HookEntryEditor()
{
    auto *doubleClicks = new EntryDoubleClicks(this, [this](QTextEdit &entry) {
        EditEntryAtLength(entry.property("entryIndex").toInt());
    });
    for (QTextEdit *entry : m_entries)
        doubleClicks->Watch(*entry);
}

void TfWPlotvane::Edit4Click()
{
    const QWidget *focused = focusWidget();
    const auto entry = std::find(m_entries.begin(), m_entries.end(), focused);
    if (entry == m_entries.end())
        return;
    EditEntryAtLength(static_cast<int>(entry - m_entries.begin()));
}

void TfWPlotvane::EditEntryAtLength(int index)
{
    QTextEdit *entry = Entry(index);
    TfEditor &editor = *m_forms.editor;
    // The text as typed both ways: a no-break space stays one.
    const QString before = QString::fromStdString(EditorText(*entry));
    // A locked entry is shown, never changed.
    editor.Open(before, index, entry->isReadOnly());
    // Over the main window, frame on frame.
    platform::PlaceFrame(editor, platform::FrameOf(*this));
    if (platform::Dialogs().ExecModal(editor) != static_cast<int>(platform::ModalResult::Ok)
        || entry->isReadOnly() || editor.Text() == before)
        return;
    TakeEditorText(index, editor.Text());
}

void TfWPlotvane::TakeEditorText(int index, const QString &text)
{
    QTextEdit *entry = Entry(index);
    QTextCursor cursor(entry->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    entry->setTextCursor(cursor);
    // The new text had no pass yet, whether or not the entry had one before.
    m_spelling.Marks().Underline(index);
    UpdateStatusStrip();
}

} // namespace pv
