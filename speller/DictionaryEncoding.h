#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace pv::spelling {

// Words reach the library in UTF-8; a dictionary may keep its words in an
// 8-bit encoding of its own (the SET line of its affix file). This converts
// between the two; for a UTF-8 dictionary it passes words through.
class DictionaryEncoding
{
public:
    // Nothing when the system cannot convert to and from `encoding` (Hunspell's name for it).
    static std::optional<DictionaryEncoding> For(const std::string &encoding);

    DictionaryEncoding(DictionaryEncoding &&other) noexcept;
    DictionaryEncoding &operator=(DictionaryEncoding &&) = delete;
    ~DictionaryEncoding();

    // The word in the dictionary's encoding; nothing when that encoding has no
    // form of it (a Greek word for a Latin-1 dictionary).
    std::optional<std::string> FromUtf8(std::string_view word) const;
    // A word of the dictionary in UTF-8; nothing when it is not valid in the dictionary's encoding.
    std::optional<std::string> ToUtf8(std::string_view word) const;

private:
    DictionaryEncoding(iconv_t fromUtf8, iconv_t toUtf8) : m_fromUtf8(fromUtf8), m_toUtf8(toUtf8) {}

    iconv_t m_fromUtf8; // (iconv_t)-1 for a UTF-8 dictionary
    iconv_t m_toUtf8;
};

} // namespace pv::spelling
