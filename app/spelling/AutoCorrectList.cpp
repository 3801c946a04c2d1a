/*
 * Reads, keeps and writes the auto-correct list. Decode strips any byte-order mark, turns the
 * bytes into UTF-8 text and remembers the encoding. FromBytes cleans each line and keeps the lines
 * sorted by their case-folded key, with no key twice, which the binary search in PlaceOf relies
 * on. ToBytes joins the lines with CR LF, and Encode restores the remembered encoding.
 * AutoCorrectFile ties the list to the file: Load must run first to set the path, and each new
 * pair makes Store read the file again, merge it in and write the whole list atomically.
 */
#include "app/spelling/AutoCorrectList.h"

#include "common/TextCase.h"
#include "common/uPvFileOp.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Each pair of bytes is one code unit in the given byte order. A high surrogate followed by a low
// one makes one code point, and any other surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    const auto unitAt = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8U) | second : (second << 8U) | first;
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t unit = unitAt(at);
        if (!IsSurrogate(unit)) {
            AppendUtf8(text, unit);
            continue;
        }
        const bool highSurrogate = unit < 0xDC00;
        // This is zero when fewer than two bytes follow, so a high surrogate at the very end falls
        // to the replacement character.
        const char32_t low = at + 3 < bytes.size() ? unitAt(at + 2) : 0;
        if (highSurrogate && low >= 0xDC00 && low <= 0xDFFF) {
            // For D83D then DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the
            // extra step of 2 skips the low unit.
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00));
            at += 2;
        } else {
            AppendUtf8(text, kReplacementCharacter);
        }
    }
    if (at < bytes.size()) // half a code unit at the end: a file cut off
        AppendUtf8(text, kReplacementCharacter);
    return text;
}

// The code point that starts at `at` of valid UTF-8 text; `at` moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t &at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    // The high bits of the lead give the count of trailing bytes, and the mask keeps the lead's
    // payload. A lead of 0xE2 has 2 trailing bytes and keeps its low 4 bits, since 0x3F >> 2 =
    // 0x0F.
    const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t codePoint = lead & (0x3FU >> static_cast<unsigned>(trailing));
    for (int i = 0; i < trailing && at < text.size(); ++i)
        codePoint = (codePoint << 6U) | (static_cast<unsigned char>(text[at++]) & 0x3FU);
    return codePoint;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    const auto appendUnit = [&](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8U);
        const auto low = static_cast<char>(unit & 0xFFU);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    for (std::size_t at = 0; at < text.size();) {
        const char32_t codePoint = NextCodePoint(text, at);
        if (codePoint < 0x10000) {
            appendUnit(codePoint);
        } else {
            // 0x1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D, and its low ten
            // bits, 0x200, give DE00.
            appendUnit(0xD800 + ((codePoint - 0x10000) >> 10U));
            appendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FFU));
        }
    }
    return bytes;
}

struct DecodedList
{
    std::string text;
    AutoCorrectEncoding encoding = AutoCorrectEncoding::Utf8;
};

// Bytes without a recognised mark go through platform::TextFromFileBytes and are remembered as
// plain Utf8, so they are written back with no mark.
DecodedList Decode(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Bom))
        return {platform::TextFromFileBytes(bytes.substr(kUtf8Bom.size())), AutoCorrectEncoding::Utf8WithBom};
    if (bytes.starts_with(kUtf16LeBom))
        return {Utf16ToUtf8(bytes.substr(kUtf16LeBom.size()), false), AutoCorrectEncoding::Utf16LeWithBom};
    if (bytes.starts_with(kUtf16BeBom))
        return {Utf16ToUtf8(bytes.substr(kUtf16BeBom.size()), true), AutoCorrectEncoding::Utf16BeWithBom};
    return {platform::TextFromFileBytes(bytes), AutoCorrectEncoding::Utf8};
}

std::string Encode(std::string_view text, AutoCorrectEncoding encoding)
{
    switch (encoding) {
    case AutoCorrectEncoding::Utf8WithBom:
        return std::string(kUtf8Bom) + std::string(text);
    case AutoCorrectEncoding::Utf16LeWithBom:
        return std::string(kUtf16LeBom) + Utf8ToUtf16(text, false);
    case AutoCorrectEncoding::Utf16BeWithBom:
        return std::string(kUtf16BeBom) + Utf8ToUtf16(text, true);
    case AutoCorrectEncoding::Utf8:
        break;
    }
    return std::string(text);
}

// A line as the list keeps it: valid UTF-8, without the invisible byte-order
// marks that joined files leave at a line's start (in front of the first line
// one would be read as the file's own mark and lost).
std::string CleanLine(std::string_view line)
{
    // A line that is not valid UTF-8 is converted as a whole. Marks are then removed for as long
    // as one stands at the start, so two in a row are both removed.
    std::string text = platform::IsValidUtf8(line) ? std::string(line) : platform::TextFromFileBytes(line);
    std::size_t marks = 0;
    while (std::string_view(text).substr(marks).starts_with(kUtf8Bom))
        marks += kUtf8Bom.size();
    return text.erase(0, marks);
}

bool IsStorableLine(std::string_view line)
{
    // A line of only blanks is refused, and so is one holding CR or LF, which would split into
    // several lines when the file is read back.
    return !TrimView(line).empty() && line.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

std::string AutoCorrectLine(std::string_view word, std::string_view correction)
{
    return std::string(word) + "=" + std::string(correction);
}

AutoCorrectList AutoCorrectList::FromBytes(std::string_view bytes)
{
    const DecodedList decoded = Decode(bytes);
    AutoCorrectList list;
    list.m_encoding = decoded.encoding;
    ForEachLine(decoded.text, [&](const TextLine &line) {
        std::string text = CleanLine(line.text);
        if (IsStorableLine(text))
            list.m_lines.push_back({FoldCaseForCompare(text), std::move(text)});
    });
    // Sorted once rather than line by line, so a long file costs no more than its sorting.
    std::stable_sort(list.m_lines.begin(), list.m_lines.end(),
                     [](const Line &a, const Line &b) { return a.key < b.key; });
    // The stable sort left lines with equal keys in their file order, so unique keeps the first of
    // them: of "Teh=the" followed by "teh=the", "Teh=the" stays.
    const auto duplicates = std::unique(list.m_lines.begin(), list.m_lines.end(),
                                        [](const Line &a, const Line &b) { return a.key == b.key; });
    list.m_lines.erase(duplicates, list.m_lines.end());
    return list;
}

std::string AutoCorrectList::ToBytes() const
{
    std::string text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += kLineEnd;
    }
    return Encode(text, m_encoding);
}

std::size_t AutoCorrectList::PlaceOf(const std::string &key) const
{
    // This needs m_lines sorted by key, and it gives m_lines.size() when the key is greater than
    // every key held.
    const auto place = std::lower_bound(m_lines.begin(), m_lines.end(), key,
                                        [](const Line &held, const std::string &wanted) { return held.key < wanted; });
    return static_cast<std::size_t>(place - m_lines.begin());
}

bool AutoCorrectList::Add(std::string_view line)
{
    std::string text = CleanLine(line);
    if (!IsStorableLine(text))
        return false;
    std::string key = FoldCaseForCompare(text);
    const std::size_t place = PlaceOf(key);
    if (place < m_lines.size() && m_lines[place].key == key)
        return false;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(place), {std::move(key), std::move(text)});
    return true;
}

void AutoCorrectList::Merge(const AutoCorrectList &other)
{
    // The lines go through Add, so a line already held here wins over its case-only variants in
    // `other`.
    for (const Line &line : other.m_lines)
        Add(line.text);
    // Taking the encoding of `other` makes Store write back in the encoding the file has now.
    m_encoding = other.m_encoding;
}

bool AutoCorrectList::Holds(std::string_view line) const
{
    const std::string key = FoldCaseForCompare(CleanLine(line));
    const std::size_t place = PlaceOf(key);
    return place < m_lines.size() && m_lines[place].key == key;
}

std::vector<std::string> AutoCorrectList::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_lines.size());
    for (const Line &line : m_lines)
        lines.push_back(line.text);
    return lines;
}

AutoCorrectList ReadAutoCorrectList(const fs::path &path, std::string *error)
{
    std::error_code ignored;
    // An existence test that fails counts as a missing file: the result is an empty list, and
    // nothing is put in `error`.
    if (!fs::exists(path, ignored))
        return {};
    const std::optional<std::string> bytes = platform::ReadFileBytes(path, error);
    return bytes ? AutoCorrectList::FromBytes(*bytes) : AutoCorrectList{};
}

void AutoCorrectFile::Load(const std::string &storyFolder, const std::string &programFolder)
{
    m_path = fs::path(AppendBackslash(storyFolder) + kAutoCorrectFileName);
    const std::string templatePath = AppendBackslash(programFolder) + kAutoCorrectFileName;
    // The result of the copy is not checked. If the file is still missing, the read below gives an
    // empty list.
    if (!FileExists(m_path.string()))
        CopyFileAtomically(templatePath, m_path.string(), true);
    // No error pointer is passed, so a read that fails leaves the list empty and gives no reason.
    m_list = ReadAutoCorrectList(m_path);
}

platform::WriteResult AutoCorrectFile::Add(std::string_view word, std::string_view correction)
{
    // A pair already held, letter case ignored, gives back {true, {}} without touching the file.
    if (!m_list.Add(AutoCorrectLine(word, correction)))
        return {true, {}};
    return Store();
}

// What the file holds now is kept as well: it may have been edited since it was
// read, or could not be read at the start.
platform::WriteResult AutoCorrectFile::Store()
{
    if (m_path.empty())
        return {false, "The auto-correct list has no folder to be kept in."};
    std::error_code ignored;
    if (fs::exists(m_path, ignored)) {
        std::string error;
        const std::optional<std::string> bytes = platform::ReadFileBytes(m_path, &error);
        // When the file cannot be read, nothing is written, so its contents are not overwritten;
        // the new pair stays only in memory.
        if (!bytes)
            return {false, error};
        m_list.Merge(AutoCorrectList::FromBytes(*bytes));
    }
    // The whole list is rewritten each time, in the encoding of the merged list.
    return platform::WriteFileAtomically(m_path, m_list.ToBytes());
}

} // namespace pv
