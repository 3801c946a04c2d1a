#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Letter case of the text a writer types (names, titles, notes) by Unicode's
// full rules, the same whatever locale the program runs in: "Zoë" and "ZOË"
// are one name, "straße" is written "STRASSE" in capitals. File extensions,
// keys and protocol words are ASCII by definition and keep the ASCII helpers
// of uPvcStr.h.
//
// Texts are UTF-8. A byte that belongs to no valid UTF-8 sequence (text from a
// hand-edited file) is kept as it is: it is never lost, and it equals only the
// same byte.
namespace pv {

// The text in capitals, for showing or printing it so: every letter Unicode
// gives a capital, and the letters that have none of their own written as
// capitals write them ("ß" to "SS", "ﬁ" to "FI", "ŉ" to "ʼN"). Neutral to
// language: "i" becomes "I", never the Turkish "İ". Not for comparing; use
// FoldCaseForCompare.
std::string UpperCaseForShow(std::string_view text);

// The text case-folded, for comparing without regard to case only (never
// shown): texts equal but for case fold to the same bytes ("Café" and "CAFÉ",
// "straße" and "STRASSE", "ΟΔΟΣ" and "οδος").
std::string FoldCaseForCompare(std::string_view text);

// Whether two texts are equal but for case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// A part of a text, as byte offsets: [begin, end).
struct TextSpan
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan &) const = default;
};

// A text folded once for searching it without regard to case, with the way
// back to its own characters. A match covers whole characters of the text, so
// "ss" finds "ß" and selects it, while "s" does not find half of it.
class CaseFoldedText
{
public:
    explicit CaseFoldedText(std::string_view text);

    // The first match of `part` at or after byte `from` of the text, as the
    // bytes of the text it covers (whose length may differ from the part's).
    // None for an empty part.
    std::optional<TextSpan> Find(std::string_view part, std::size_t from = 0) const;
    bool Contains(std::string_view part) const { return Find(part).has_value(); }

private:
    // A character of the text beyond ASCII, or bytes that are not UTF-8: where
    // it stands in the text and where its folding stands in the folded text. Between two
    // such pieces every byte is an ASCII character folded to one byte.
    struct Piece
    {
        std::size_t textBegin = 0;
        std::size_t textEnd = 0;
        std::size_t foldedBegin = 0;
        std::size_t foldedEnd = 0;
    };

    // One side of the pieces: the text's bytes or the folded text's.
    struct Side
    {
        std::size_t Piece::*begin;
        std::size_t Piece::*end;
    };
    struct Place
    {
        std::size_t offset = 0;
        bool insideACharacter = false; // then `offset` is where the next one begins
    };
    // Where a place on one side stands on the other.
    Place Across(std::size_t at, Side from, Side to) const;

    std::string m_folded;
    std::vector<Piece> m_pieces; // in the order of the text
};

} // namespace pv
