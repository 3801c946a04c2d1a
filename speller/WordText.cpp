/*
 * Splits UTF-8 text into words with a byte table built at compile time, and makes the letter-case
 * forms used in lookups. Only ASCII bytes can be delimiters, so a multi-byte letter never splits a
 * word.
 */
#include "speller/WordText.h"

#include "common/TextCase.h"

#include <array>

namespace pv::spelling {
namespace {

constexpr std::array<bool, 256> MakeDelimiterTable()
{
    std::array<bool, 256> table{};
    // Bytes 0x00 to 0x1F and 0x7F are control characters. The apostrophe is absent from the list
    // below, so it stays inside words.
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = true;
    table[0x7F] = true;
    for (unsigned char byte : std::string_view(" !\"#$%&()*+,-./:;<=>?@[\\]^_`{|}~"))
        table[byte] = true;
    return table;
}

constexpr std::array<bool, 256> kDelimiters = MakeDelimiterTable();

// The bytes of the UTF-8 sequence that starts the text; 1 for a stray byte.
std::size_t FirstCharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    // The lead byte gives the length, and a continuation byte (0x80 to 0xBF) counts as a stray
    // byte of 1; the text must not be empty.
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size())
        return 1;
    for (std::size_t at = 1; at < length; ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

} // namespace

bool IsWordDelimiter(char byte)
{
    return kDelimiters[static_cast<unsigned char>(byte)];
}

std::vector<std::string_view> SplitIntoWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // Running up to text.size() treats the end as one more delimiter, so the last word is kept:
    // "a,,b" gives "a" and "b". The views point into `text`, which must outlive them.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !IsWordDelimiter(text[at]))
            continue;
        if (at > start)
            words.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return words;
}

std::string_view TrimApostrophes(std::string_view word)
{
    const std::size_t first = word.find_first_not_of('\'');
    if (first == std::string_view::npos)
        return {};
    // For "'Yes'", first is 1 and the last non-apostrophe is at 3, giving substr(1, 3) = "Yes".
    return word.substr(first, word.find_last_not_of('\'') - first + 1);
}

std::string Capitalised(std::string_view word)
{
    if (word.empty())
        return {};
    const std::size_t length = FirstCharacterLength(word);
    // Only the first character is upper-cased; for "élan" the two bytes C3 A9 go to
    // UpperCaseForShow together.
    return UpperCaseForShow(word.substr(0, length)) + std::string(word.substr(length));
}

} // namespace pv::spelling
