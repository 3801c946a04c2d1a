#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text routines shared by every deliverable. Texts are UTF-8; case
// folding touches the ASCII letters only, so it never changes a text's length
// and positions found in a folded copy are valid in the original. That suits
// what is ASCII by definition (extensions, keys, protocol words); the letter
// case of the writer's own text is TextCase.h's.
namespace pv {

std::string BoolToText(bool value);

// Puts `pad` in front of `text` until it is `length` bytes long; a longer text
// comes back unchanged.
std::string PadLeft(std::string_view text, char pad, std::size_t length);

std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);

// Appends the UTF-8 bytes of one Unicode code point.
void AppendUtf8(std::string &out, char32_t codePoint);

// Takes the next item off the front of a separated list ("a,b,c,"): returns the
// text before the first `separator` and leaves in `text` what follows it. When
// the separator is empty or absent the whole text is the item and `text`
// becomes empty.
std::string SplitAtSeparator(std::string &text, std::string_view separator);

// Replaces every occurrence of `from` by `to`, scanning left to right once.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// A whole decimal number (an optional "-" and digits, nothing else) that fits in
// 64 bits; nothing otherwise.
std::optional<std::int64_t> ParseInt64(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);
// Whether `text` begins with `lowerPrefix` when ASCII letters are folded;
// `lowerPrefix` is written in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix);
bool EqualsNoCase(std::string_view text, std::string_view lowerText);
bool Contains(std::string_view text, std::string_view part);

// Drops leading and trailing characters up to U+0020 (blanks and control characters).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// One line of a text: its characters without the line break, the offset of its
// first byte and the offset of the line after it.
struct TextLine
{
    std::string_view text;
    std::size_t begin = 0;
    std::size_t next = 0;
};

// Visits the lines of a text broken at CR LF, CR or LF; a break at the very end
// starts no further line, so "a\r\nb\r\n" has two lines and "" has none.
template<class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    // The next CR and LF are looked up with memchr and remembered, so long texts
    // are scanned at memory speed and never twice.
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (nextCr != std::string_view::npos && nextCr < begin)
            nextCr = text.find('\r', begin);
        if (nextLf != std::string_view::npos && nextLf < begin)
            nextLf = text.find('\n', begin);
        const std::size_t end = std::min(std::min(nextCr, nextLf), text.size());
        std::size_t next = end;
        if (end < text.size()) {
            ++next;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n')
                ++next;
        }
        visit(TextLine{text.substr(begin, end - begin), begin, next});
        begin = next;
    }
}

// The first place at or after `from` that holds `a` or `b`; npos when none
// does. Eight bytes are looked at together, so where such bytes come every few
// words (the entities of a long entry) no call is paid for each.
inline std::size_t FindEither(std::string_view text, std::size_t from, char a, char b)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t aa = ones * static_cast<unsigned char>(a);
    const std::uint64_t bb = ones * static_cast<unsigned char>(b);
    const auto holdsZero = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    std::size_t at = from;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (holdsZero(word ^ aa) | holdsZero(word ^ bb))
            break;
    }
    for (; at < text.size(); ++at)
        if (text[at] == a || text[at] == b)
            return at;
    return std::string_view::npos;
}

// The places of one byte in a text, in order. Each is looked up with memchr
// once, and only when the one before has been passed, so a long text full of
// that byte costs no more than its length.
class NextByte
{
public:
    NextByte(std::string_view text, char byte) : m_text(text), m_byte(byte), m_next(text.find(byte)) {}
    std::size_t From(std::size_t at)
    {
        if (m_next < at)
            m_next = m_text.find(m_byte, at);
        return m_next;
    }

private:
    std::string_view m_text;
    char m_byte;
    std::size_t m_next;
};

std::vector<std::string_view> SplitLines(std::string_view text);
// The lines would point into a text that is gone by the time they are read.
std::vector<std::string_view> SplitLines(std::string &&text) = delete;
template<std::size_t N>
std::vector<std::string_view> SplitLines(const char (&text)[N])
{
    return SplitLines(std::string_view(text, N - 1));
}

// "&" "'" '"' "<" ">" to their entities, "&" first so nothing is escaped twice.
std::string EscapeXml(std::string_view text);
// Undoes exactly one level of EscapeXml; "&amp;" is replaced last.
std::string UnescapeXml(std::string_view text);

} // namespace pv
