/*
 * Implements the shared byte-level text routines: ASCII-only case folding and comparison, trimming
 * of bytes up to 0x20, splitting off list items, one-pass replacement, strict integer parsing,
 * UTF-8 encoding of a code point, and XML entity escaping. EscapeXml chains ReplaceAll calls
 * through ReplaceInOrder, so its table order matters, while UnescapeXml makes its own single scan.
 * SplitLines only collects the views ForEachLine produces, so they point into the caller's text.
 */
#include "common/uPvcStr.h"

#include <array>
#include <charconv>
#include <utility>

namespace pv {
namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

// Each step runs over the whole output of the step before, so later pairs see text that earlier
// pairs produced; EscapeXml puts "&" first so the "&" of later entities is not escaped again.
std::string ReplaceInOrder(std::string_view text, const auto &table)
{
    std::string result(text);
    for (const Replacement &step : table)
        result = ReplaceAll(result, step.first, step.second);
    return result;
}

} // namespace

void AppendUtf8(std::string &out, char32_t codePoint)
{
    // Worked example: U+00E9 is below 0x800, so it takes two bytes, 0xC0|(0xE9>>6) = 0xC3 and
    // 0x80|(0xE9&0x3F) = 0xA9.
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

namespace {

bool IsBlankOrControl(char c)
{
    // The unsigned cast keeps bytes from 0x80 up, the parts of UTF-8 sequences, from reading as
    // negative and being trimmed away.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string BoolToText(bool value)
{
    return value ? "1" : "0";
}

std::string PadLeft(std::string_view text, char pad, std::size_t length)
{
    if (text.size() >= length)
        return std::string(text);
    return std::string(length - text.size(), pad) + std::string(text);
}

std::string UpperText(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string LowerText(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string SplitAtSeparator(std::string &text, std::string_view separator)
{
    // An empty separator would be found at position 0, giving an empty item and consuming nothing,
    // so it is treated as absent.
    const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
    std::string head;
    if (at == std::string::npos) {
        head = std::move(text);
        text.clear();
    } else {
        head = text.substr(0, at);
        // Example: "a,b," split at "," returns "a" and leaves "b,".
        text.erase(0, at + separator.size());
    }
    return head;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty `from` matches at every position, so the text comes back unchanged.
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos;
         at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        // The search resumes after the match, so occurrences never overlap and inserted text is
        // never searched: "aaa" with "aa" to "b" gives "ba".
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading "-" but no "+" or blanks; stop != end rejects trailing text such
    // as "12x", and an out-of-range error rejects numbers beyond 64 bits.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps at the text's end, so a longer prefix compares unequal instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        // Only `text` is folded, so an upper-case letter in `lowerPrefix` never matches a letter.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lowerText)
{
    return text.size() == lowerText.size() && StartsWithNoCase(text, lowerText);
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string_view TrimView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    // end > begin keeps an all-blank text from being scanned twice; it comes back empty.
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](const TextLine &line) { lines.push_back(line.text); });
    return lines;
}

std::string EscapeXml(std::string_view text)
{
    static constexpr std::array<Replacement, 5> steps{{
        {"&", "&amp;"}, {"'", "&apos;"}, {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"},
    }};
    return ReplaceInOrder(text, steps);
}

std::string UnescapeXml(std::string_view text)
{
    // One pass, left to right: as the entities are made of none of the
    // characters they stand for, it gives what replacing them one kind after
    // the other would.
    static constexpr std::array<Replacement, 5> entities{{
        {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"},
    }};
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        for (const Replacement &entity : entities) {
            if (text.substr(at, entity.first.size()) == entity.first) {
                result.append(text.substr(from, at - from));
                result.append(entity.second);
                from = at + entity.first.size();
                // Setting `at` to just before `from` makes the next search start after the entity,
                // so "&amp;lt;" gives "&lt;", not "<".
                at = from - 1;
                break;
            }
        }
    }
    result.append(text.substr(from));
    return result;
}

} // namespace pv
