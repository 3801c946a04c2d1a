#include "platform/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pv::platform {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unassigned
// bytes keep their Latin-1 code points so no byte is lost.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The lead byte of a multi-byte sequence: its marker bits, the sequence's
// length and the smallest code point it may carry (anything less is overlong).
struct LeadForm
{
    unsigned char mask;
    unsigned char marker;
    std::size_t length;
    char32_t smallest;
};

constexpr std::array<LeadForm, 3> kLeadForms = {{
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};

const LeadForm *FormOf(unsigned char lead)
{
    for (const LeadForm &form : kLeadForms) {
        if ((lead & form.mask) == form.marker)
            return &form;
    }
    return nullptr;
}

// The length of the valid UTF-8 sequence at `at` (1 for an ASCII byte), or 0
// when the byte there starts none; the code point it carries in `code`.
std::size_t DecodeSequence(std::string_view bytes, std::size_t at, char32_t &code)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    code = lead;
    if (lead < 0x80)
        return 1;
    const LeadForm *form = FormOf(lead);
    if (form == nullptr || bytes.size() - at < form->length)
        return 0;
    code = lead & ~form->mask;
    for (std::size_t k = 1; k < form->length; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[at + k]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < form->smallest || surrogate || code > 0x10FFFF)
        return 0;
    return form->length;
}

std::size_t ValidSequenceLength(std::string_view bytes, std::size_t at)
{
    char32_t ignored = 0;
    return DecodeSequence(bytes, at, ignored);
}

// A byte that may begin a character XML cannot hold: a control character, or
// the lead byte of the surrogates (0xED) and of U+FFFE and U+FFFF (0xEF); any
// other byte above 0x7F may begin a sequence that is not UTF-8.
bool MayBeginNonXml(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte >= 0x80;
}

void AppendWindows1252(std::string &out, unsigned char byte)
{
    const bool inHighTable = byte >= 0x80 && byte < 0xA0;
    AppendUtf8(out, inHighTable ? kWindows1252High[byte - 0x80] : char32_t(byte));
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = ValidSequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes)
        AppendWindows1252(out, static_cast<unsigned char>(c));
    return out;
}

FileTextEncoding ClassifyFileText(std::string_view bytes, std::size_t *strayBytes)
{
    std::size_t stray = 0;
    bool multiByteSeen = false;
    for (std::size_t i = 0; i < bytes.size();) {
        // Most of a file is ASCII: eight bytes at a time while no high bit is set.
        std::uint64_t eight = 0;
        if (bytes.size() - i >= sizeof eight) {
            std::memcpy(&eight, bytes.data() + i, sizeof eight);
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const std::size_t length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            ++stray;
            ++i;
            continue;
        }
        multiByteSeen = multiByteSeen || length > 1;
        i += length;
    }
    const FileTextEncoding encoding = stray == 0     ? FileTextEncoding::Utf8
                                      : multiByteSeen ? FileTextEncoding::MixedUtf8
                                                      : FileTextEncoding::Windows1252;
    // An 8-bit file is all "stray": none of its bytes is counted as such.
    if (strayBytes)
        *strayBytes = encoding == FileTextEncoding::MixedUtf8 ? stray : 0;
    return encoding;
}

DecodedFileText DecodeFileText(std::string_view bytes)
{
    std::size_t stray = 0;
    const FileTextEncoding encoding = ClassifyFileText(bytes, &stray);
    if (encoding == FileTextEncoding::Utf8)
        return {std::string(bytes), encoding, 0};
    if (encoding == FileTextEncoding::Windows1252)
        return {Windows1252ToUtf8(bytes), encoding, 0};

    DecodedFileText decoded{{}, encoding, stray};
    decoded.text.reserve(bytes.size() + stray * 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            AppendWindows1252(decoded.text, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            decoded.text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return decoded;
}

std::string TextFromFileBytes(std::string_view bytes)
{
    return DecodeFileText(bytes).text;
}

namespace {

// Where the first character XML cannot hold begins, or the text's size.
// Where at or after `from` the next byte that MayBeginNonXml stands, or the
// text's size. Sixteen bytes are looked at together: nearly every byte of a
// writer's text is plain ASCII or a line break, and an entry may hold megabytes.
std::size_t NextByteToLookAt(std::string_view text, std::size_t from)
{
    std::size_t at = from;
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + at));
        // Signed, the bytes from 0x80 on are below 0x20 as well.
        const __m128i low = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
        const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\t')),
                                                          _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                                             _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
        if (const int found = _mm_movemask_epi8(_mm_andnot_si128(allowed, low)))
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    while (at < text.size() && !MayBeginNonXml(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

std::size_t FirstNonXml(std::string_view text)
{
    for (std::size_t at = NextByteToLookAt(text, 0); at < text.size(); at = NextByteToLookAt(text, at)) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(text, at, code);
        if (length == 0 || !IsXmlCharacter(code))
            return at;
        at += length;
    }
    return text.size();
}

} // namespace

bool HoldsNonXmlCharacters(std::string_view text)
{
    return FirstNonXml(text) < text.size();
}

std::size_t DropNonXmlCharacters(std::string &text)
{
    std::size_t at = FirstNonXml(text);
    std::size_t kept = at;
    std::size_t dropped = 0;
    while (at < text.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(text, at, code);
        if (length == 0 || !IsXmlCharacter(code)) {
            ++dropped;
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        if (kept != at)
            std::char_traits<char>::move(text.data() + kept, text.data() + at, length);
        kept += length;
        at += length;
    }
    text.resize(kept);
    return dropped;
}

} // namespace pv::platform
