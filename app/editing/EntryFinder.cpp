#include "app/editing/EntryFinder.h"

#include "app/document/ScreenplayScreen.h"
#include "app/editing/uWFind.h"

#include "common/qt/uPvcSys.h"

#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextEdit>

namespace pv {

// A key held down repeats faster than a long search ends; one search at a time.
void EntryFinder::Find(TfWFind &dialog)
{
    if (m_finding)
        return;
    const QScopedValueRollback<bool> finding(m_finding, true);
    Start(dialog);
}

void EntryFinder::FindNext(TfWFind &dialog)
{
    if (m_finding)
        return;
    const QScopedValueRollback<bool> finding(m_finding, true);
    if (m_search.Searching())
        FindInEntries();
    else
        Start(dialog);
}

void EntryFinder::Start(TfWFind &dialog)
{
    // The dialog takes the focus, so the entry in use is known only before it opens.
    const int focused = m_screen.FocusedEntry().value_or(0);
    const QString text = dialog.AskFindText();
    if (text.isEmpty())
        return;
    m_search.Start(text, dialog.SearchFromStart() ? 0 : focused);
    FindInEntries();
}

void EntryFinder::FindInEntries()
{
    const int firstSearched = m_search.SearchEntry();
    const std::optional<EntryMatch> match =
        m_search.Next([this](int index) { return m_screen.Entry(index)->toPlainText(); }, kEntryCount);
    const int lastSearched = match ? match->entry : kEntryCount - 1;
    // The entries searched through keep no selection of an earlier match.
    const int lastPassed = match ? match->entry - 1 : lastSearched;
    for (int index = firstSearched; index <= lastPassed; ++index) {
        QTextEdit *entry = m_screen.Entry(index);
        QTextCursor start = entry->textCursor();
        start.setPosition(0);
        entry->setTextCursor(start);
    }
    // With no screenplay open the entries are empty and the sections closed to the writer.
    if (m_screen.ScreenplayOpen())
        m_screen.ShowEntry(lastSearched);
    if (!match) {
        ShowOwnedInfoMessage(&m_screen.Window(), QStringLiteral("Searched to end of document"));
        return;
    }
    QTextEdit *entry = m_screen.Entry(match->entry);
    QTextCursor selection = entry->textCursor();
    selection.setPosition(match->position);
    selection.setPosition(match->end(), QTextCursor::KeepAnchor);
    entry->setTextCursor(selection);
    entry->ensureCursorVisible();
}

} // namespace pv
