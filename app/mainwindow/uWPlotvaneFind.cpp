// Edit > Find and Find Next: a text searched for in the entries, from the
// first entry or the one in use, each match selected in its entry and the
// window moved there.
#include "app/editing/uWFind.h"
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"

#include <QScopedValueRollback>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>

namespace pv {

// A key held down repeats faster than a long search ends; one search at a time.
void TfWPlotvane::Find1Click()
{
    if (m_finding)
        return;
    const QScopedValueRollback<bool> finding(m_finding, true);
    StartFind();
}

void TfWPlotvane::FindNext1Click()
{
    if (m_finding)
        return;
    const QScopedValueRollback<bool> finding(m_finding, true);
    if (m_search.Searching())
        FindInEntries();
    else
        StartFind();
}

void TfWPlotvane::StartFind()
{
    // The dialog takes the focus, so the entry in use is known only before it opens.
    const int focused = FocusedEntryIndex();
    TfWFind &dialog = *m_forms.find;
    const QString text = dialog.AskFindText();
    if (text.isEmpty())
        return;
    m_search.Start(text, dialog.SearchFromStart() ? 0 : focused);
    FindInEntries();
}

int TfWPlotvane::FocusedEntryIndex() const
{
    const QWidget *focused = focusWidget();
    const QVariant index = focused ? focused->property("entryIndex") : QVariant();
    return index.isValid() ? index.toInt() : 0;
}

void TfWPlotvane::FindInEntries()
{
    const int firstSearched = m_search.SearchEntry();
    const std::optional<EntryMatch> match =
        m_search.Next([this](int index) { return Entry(index)->toPlainText(); }, kEntryCount);
    const int lastSearched = match ? match->entry : kEntryCount - 1;
    // The entries searched through keep no selection of an earlier match.
    const int lastPassed = match ? match->entry - 1 : lastSearched;
    for (int index = firstSearched; index <= lastPassed; ++index) {
        QTextEdit *entry = Entry(index);
        QTextCursor start = entry->textCursor();
        start.setPosition(0);
        entry->setTextCursor(start);
    }
    // With no screenplay open the entries are empty and the sections closed to the writer.
    if (ScreenplayOpen())
        ShowEntry(lastSearched);
    if (!match) {
        ShowOwnedInfoMessage(this, QStringLiteral("Searched to end of document"));
        return;
    }
    QTextEdit *entry = Entry(match->entry);
    QTextCursor selection = entry->textCursor();
    selection.setPosition(match->position);
    selection.setPosition(match->end(), QTextCursor::KeepAnchor);
    entry->setTextCursor(selection);
    entry->ensureCursorVisible();
}

void TfWPlotvane::ShowEntry(int index)
{
    // The navigation bar switches the window when it moves; it does not when it is there already.
    if (m_panTrack->Track()->value() == index)
        ShowEntryGuidance(index);
    else
        MoveToEntry(index);
}

} // namespace pv
