#pragma once

#include <string>
#include <string_view>

// Text read from files is UTF-8 everywhere. A file without a single multi-byte
// UTF-8 sequence but with high bytes was written by an 8-bit Windows editor and
// is read as Windows-1252. A UTF-8 file with a few bytes that are not UTF-8 (a
// hand edit in another encoding, a copy cut off) keeps its UTF-8 text as it is:
// only the stray bytes are read as Windows-1252.
namespace pv::platform {

// An ASCII control character: below the space, or DEL.
constexpr bool IsControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool IsValidUtf8(std::string_view bytes);

// Whether XML 1.0 can hold the character: tab, line feed, carriage return and
// everything from the space on, but the surrogates, U+FFFE and U+FFFF.
constexpr bool IsXmlCharacter(char32_t code)
{
    if (code < 0x20)
        return code == 0x09 || code == 0x0A || code == 0x0D;
    return (code < 0xD800 || (code > 0xDFFF && code < 0xFFFE)) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Takes out of UTF-8 text every character XML 1.0 cannot hold, and every byte
// that is not part of a well-formed UTF-8 character (a lone surrogate among
// them); how many went, each such byte counted as one.
std::size_t DropNonXmlCharacters(std::string &text);
// Whether DropNonXmlCharacters would take anything out.
bool HoldsNonXmlCharacters(std::string_view text);

std::string Windows1252ToUtf8(std::string_view bytes);

enum class FileTextEncoding {
    Utf8,        // valid UTF-8 (or plain ASCII)
    Windows1252, // no valid multi-byte sequence, some high bytes
    MixedUtf8,   // UTF-8 with stray bytes that are not UTF-8
};

struct DecodedFileText
{
    std::string text;
    FileTextEncoding encoding = FileTextEncoding::Utf8;
    std::size_t strayBytes = 0; // bytes of a mixed file read as Windows-1252
};

DecodedFileText DecodeFileText(std::string_view bytes);

// The encoding DecodeFileText finds, and the stray bytes of a mixed file (0
// for the others), without making the text: a valid file's text is its bytes.
FileTextEncoding ClassifyFileText(std::string_view bytes, std::size_t *strayBytes = nullptr);

// The text of DecodeFileText, for callers that need not tell the writer about stray bytes.
std::string TextFromFileBytes(std::string_view bytes);

} // namespace pv::platform
