#include "common/TextCase.h"

#include "common/uPvcStr.h"

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace pv {
namespace {

enum class CaseMapping { Upper, Fold };

char MapAscii(char c, CaseMapping mapping)
{
    if (mapping == CaseMapping::Upper)
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Appends what one code point beyond ASCII becomes. Neither mapping looks at
// the characters around it in the root locale, so mapping a text character by
// character gives what mapping it whole would.
void AppendMapped(std::string &out, UChar32 codePoint, CaseMapping mapping)
{
    UChar source[U16_MAX_LENGTH];
    int32_t sourceLength = 0;
    U16_APPEND_UNSAFE(source, sourceLength, codePoint);
    // A code point becomes at most three, each at most two code units.
    constexpr int32_t kCapacity = 8;
    UChar mapped[kCapacity];
    UErrorCode error = U_ZERO_ERROR;
    // "" is the root locale: the same capitals whatever the user's language.
    const int32_t mappedLength = mapping == CaseMapping::Upper
                                     ? u_strToUpper(mapped, kCapacity, source, sourceLength, "", &error)
                                     : u_strFoldCase(mapped, kCapacity, source, sourceLength, U_FOLD_CASE_DEFAULT,
                                                     &error);
    if (U_FAILURE(error)) {
        AppendUtf8(out, static_cast<char32_t>(codePoint));
        return;
    }
    for (int32_t at = 0; at < mappedLength;) {
        UChar32 each = 0;
        U16_NEXT(mapped, at, mappedLength, each);
        AppendUtf8(out, static_cast<char32_t>(each));
    }
}

// The text mapped character by character. `onPiece(textBegin, textEnd,
// mappedBegin, mappedEnd)` hears of every character beyond ASCII and of every
// run of bytes that is not UTF-8, which is copied as it is.
template<class OnPiece>
std::string MapCase(std::string_view text, CaseMapping mapping, OnPiece onPiece)
{
    std::string out;
    out.reserve(text.size());
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size;) {
        if (bytes[at] < 0x80) {
            out.push_back(MapAscii(text[at++], mapping));
            continue;
        }
        const std::size_t begin = at;
        const std::size_t mappedBegin = out.size();
        UChar32 codePoint = 0;
        U8_NEXT(bytes, at, size, codePoint);
        if (codePoint < 0)
            out.append(text.substr(begin, at - begin));
        else
            AppendMapped(out, codePoint, mapping);
        onPiece(begin, at, mappedBegin, out.size());
    }
    return out;
}

std::string MapCase(std::string_view text, CaseMapping mapping)
{
    return MapCase(text, mapping, [](std::size_t, std::size_t, std::size_t, std::size_t) {});
}

} // namespace

std::string UpperCaseForShow(std::string_view text)
{
    return MapCase(text, CaseMapping::Upper);
}

std::string FoldCaseForCompare(std::string_view text)
{
    return MapCase(text, CaseMapping::Fold);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    return FoldCaseForCompare(a) == FoldCaseForCompare(b);
}

CaseFoldedText::CaseFoldedText(std::string_view text)
{
    const auto keep = [this](std::size_t textBegin, std::size_t textEnd, std::size_t foldedBegin,
                             std::size_t foldedEnd) {
        m_pieces.push_back({textBegin, textEnd, foldedBegin, foldedEnd});
    };
    m_folded = MapCase(text, CaseMapping::Fold, keep);
}

std::optional<TextSpan> CaseFoldedText::Find(std::string_view part, std::size_t from) const
{
    if (part.empty())
        return std::nullopt;
    constexpr Side kText{&Piece::textBegin, &Piece::textEnd};
    constexpr Side kFolded{&Piece::foldedBegin, &Piece::foldedEnd};
    const std::string wanted = FoldCaseForCompare(part);
    for (std::size_t at = m_folded.find(wanted, Across(from, kText, kFolded).offset); at != std::string::npos;
         at = m_folded.find(wanted, at + 1)) {
        const Place begin = Across(at, kFolded, kText);
        const Place end = Across(at + wanted.size(), kFolded, kText);
        if (!begin.insideACharacter && !end.insideACharacter)
            return TextSpan{begin.offset, end.offset};
    }
    return std::nullopt;
}

CaseFoldedText::Place CaseFoldedText::Across(std::size_t at, Side from, Side to) const
{
    const auto before = [&from](std::size_t place, const Piece &piece) { return place < piece.*from.begin; };
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), at, before);
    if (after == m_pieces.begin())
        return {at};
    const Piece &piece = *(after - 1);
    if (at == piece.*from.begin)
        return {piece.*to.begin};
    if (at < piece.*from.end)
        return {piece.*to.end, true};
    return {piece.*to.end + (at - piece.*from.end)};
}

} // namespace pv
