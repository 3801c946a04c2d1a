#include "app/editing/EntrySearch.h"

#include <algorithm>

namespace pv {

std::optional<EntryMatch> FindInEntries(const EntryTextSource &textOf, int entryCount, const QString &text,
                                        int entry, int offset)
{
    if (text.isEmpty())
        return std::nullopt;
    for (int index = std::max(entry, 0); index < entryCount; ++index) {
        const QString entryText = textOf(index);
        const qsizetype from = index == entry ? std::max(offset, 0) : 0;
        const qsizetype found = entryText.indexOf(text, from, Qt::CaseInsensitive);
        if (found >= 0)
            return EntryMatch{index, static_cast<int>(found), static_cast<int>(text.size())};
    }
    return std::nullopt;
}

void EntrySearch::Start(const QString &text, int startEntry)
{
    m_searchText = text;
    m_searchEntry = startEntry;
    // Never the end of an earlier search's last match: that would skip the
    // matches before it in the first entry.
    m_searchOffset = 0;
}

std::optional<EntryMatch> EntrySearch::Next(const EntryTextSource &textOf, int entryCount)
{
    const std::optional<EntryMatch> match = FindInEntries(textOf, entryCount, m_searchText, m_searchEntry,
                                                          m_searchOffset);
    if (match) {
        m_searchEntry = match->entry;
        m_searchOffset = match->end();
    } else {
        *this = EntrySearch();
    }
    return match;
}

} // namespace pv
