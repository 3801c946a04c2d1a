#include "app/editing/EntrySearch.h"

#include "common/TextCase.h"

#include <QByteArray>

#include <algorithm>

namespace pv {
namespace {

// The first match in one entry at or after character `from`. The case folding
// works on the UTF-8 bytes, so the match's place is counted back in the
// editor's characters; it may be longer or shorter than the text searched for.
std::optional<EntryMatch> MatchInEntry(int entry, const QString &entryText, const std::string &wanted, qsizetype from)
{
    if (from > entryText.size())
        return std::nullopt;
    const QByteArray bytes = entryText.toUtf8();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::size_t fromByte = static_cast<std::size_t>(QStringView(entryText).first(from).toUtf8().size());
    const std::optional<TextSpan> span = CaseFoldedText(text).Find(wanted, fromByte);
    if (!span)
        return std::nullopt;
    const auto characters = [text](std::size_t begin, std::size_t end) {
        return static_cast<int>(QString::fromUtf8(text.substr(begin, end - begin)).size());
    };
    return EntryMatch{entry, characters(0, span->begin), characters(span->begin, span->end)};
}

} // namespace

std::optional<EntryMatch> FindInEntries(const EntryTextSource &textOf, int entryCount, const QString &text,
                                        int entry, int offset)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::string wanted = text.toStdString();
    for (int index = std::max(entry, 0); index < entryCount; ++index) {
        const qsizetype from = index == entry ? std::max(offset, 0) : 0;
        if (const std::optional<EntryMatch> match = MatchInEntry(index, textOf(index), wanted, from))
            return match;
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
