#pragma once

#include <QString>

#include <functional>
#include <optional>

// Find in the entries: a text searched for in the entries one after another,
// from a start entry to the last, without regard to case (Unicode's full case
// folding: "STRASSE" finds "Straße") and also inside longer words. A match
// covers whole characters of the entry, and its length is the entry's, not
// the searched text's. The search never wraps round to the entries before its
// start; reaching the end finishes it, so that the next "Find Next" asks for a
// text again. Positions are indexes into an entry's plain text, where a line break
// counts as one character, as the editors count them.
namespace pv {

struct EntryMatch
{
    int entry = 0;
    int position = 0;
    int length = 0; // of the matching characters in the entry

    int end() const { return position + length; }
    bool operator==(const EntryMatch &) const = default;
};

// The text of an entry by its index.
using EntryTextSource = std::function<QString(int entry)>;

// The first match of `text` at or after `offset` in entry `entry`, else in the
// entries after it up to `entryCount` - 1; none when there is none or `text` is empty.
std::optional<EntryMatch> FindInEntries(const EntryTextSource &textOf, int entryCount, const QString &text,
                                        int entry, int offset);

// The search going on: what is searched for and where it goes on.
class EntrySearch
{
public:
    // A new search for `text` from the start of entry `startEntry`.
    void Start(const QString &text, int startEntry);
    // Whether a search is going on; none before the first and after one reached the end.
    bool Searching() const { return !m_searchText.isEmpty(); }

    // The next match, after which the search goes on behind it, so occurrences
    // that overlap it are skipped. None when the search reached the end: it is
    // then over.
    std::optional<EntryMatch> Next(const EntryTextSource &textOf, int entryCount);

    const QString &SearchText() const { return m_searchText; }
    int SearchEntry() const { return m_searchEntry; }
    int SearchOffset() const { return m_searchOffset; }

private:
    QString m_searchText;
    int m_searchEntry = 0;
    int m_searchOffset = 0;
};

} // namespace pv
