/*
 * Converts words between UTF-8 and a dictionary's own encoding through iconv. For opens one iconv
 * descriptor per direction, or gives both the pass-through value for a UTF-8 dictionary, and
 * FromUtf8 and ToUtf8 each hand their descriptor to the shared Convert routine. The destructor
 * closes the descriptors, and the move constructor leaves the source with the pass-through value
 * so that only one object closes them.
 */
#include "speller/DictionaryEncoding.h"

#include "common/uPvcStr.h"

#include <cerrno>

namespace pv::spelling {
namespace {

// The value iconv_open returns on failure, reused as the marker for "no conversion needed".
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// Hunspell's names that iconv spells otherwise.
std::string IconvName(const std::string &hunspellName)
{
    // For example "microsoft-cp1251" becomes "cp1251"; the prefix is matched without regard to
    // case.
    constexpr std::string_view microsoftPrefix = "microsoft-";
    if (StartsWithNoCase(hunspellName, microsoftPrefix))
        return hunspellName.substr(microsoftPrefix.size());
    return hunspellName;
}

std::optional<std::string> Convert(iconv_t conversion, std::string_view text)
{
    if (conversion == kNoConversion)
        return std::string(text);
    iconv(conversion, nullptr, nullptr, nullptr, nullptr); // a fresh shift state
    // Room for four output bytes per input byte plus four, so a 3-byte text gets 16. When that
    // runs out, iconv fails with E2BIG, the buffer doubles and the loop resumes where iconv
    // stopped.
    std::string out(text.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(text.data());
    std::size_t inLeft = text.size();
    std::size_t written = 0;
    while (inLeft > 0) {
        char *to = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t done = iconv(conversion, &in, &inLeft, &to, &outLeft);
        written = out.size() - outLeft;
        if (done != static_cast<std::size_t>(-1))
            break;
        // An invalid or incomplete sequence, or a character with no form in the target, gives
        // nothing rather than a partial word.
        if (errno != E2BIG)
            return std::nullopt;
        out.resize(out.size() * 2);
    }
    out.resize(written);
    return out;
}

} // namespace

std::optional<DictionaryEncoding> DictionaryEncoding::For(const std::string &encoding)
{
    if (EqualsNoCase(encoding, "utf-8") || EqualsNoCase(encoding, "utf8"))
        return DictionaryEncoding(kNoConversion, kNoConversion);
    const std::string name = IconvName(encoding);
    const iconv_t fromUtf8 = iconv_open(name.c_str(), "UTF-8");
    if (fromUtf8 == kNoConversion)
        return std::nullopt;
    const iconv_t toUtf8 = iconv_open("UTF-8", name.c_str());
    if (toUtf8 == kNoConversion) {
        // Closes the first descriptor so that a half-opened pair is not left open.
        iconv_close(fromUtf8);
        return std::nullopt;
    }
    return DictionaryEncoding(fromUtf8, toUtf8);
}

DictionaryEncoding::DictionaryEncoding(DictionaryEncoding &&other) noexcept
    : m_fromUtf8(other.m_fromUtf8), m_toUtf8(other.m_toUtf8)
{
    other.m_fromUtf8 = kNoConversion;
    other.m_toUtf8 = kNoConversion;
}

DictionaryEncoding::~DictionaryEncoding()
{
    if (m_fromUtf8 != kNoConversion)
        iconv_close(m_fromUtf8);
    if (m_toUtf8 != kNoConversion)
        iconv_close(m_toUtf8);
}

std::optional<std::string> DictionaryEncoding::FromUtf8(std::string_view word) const
{
    return Convert(m_fromUtf8, word);
}

std::optional<std::string> DictionaryEncoding::ToUtf8(std::string_view word) const
{
    return Convert(m_toUtf8, word);
}

} // namespace pv::spelling
