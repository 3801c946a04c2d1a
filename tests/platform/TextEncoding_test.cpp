/*
 * Table-driven tests for turning file bytes into UTF-8 text and for removing characters that XML
 * 1.0 cannot hold. DecodeFileText, TextFromFileBytes and ClassifyFileText are checked against one
 * table, so the three agree on text, encoding and stray-byte count. HoldsNonXmlCharacters and
 * DropNonXmlCharacters are checked together, the first as a yes or no for whether the second
 * removes anything.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::platform {
namespace {

// Which bytes are taken as what: UTF-8 is never re-encoded, an 8-bit file is
// Windows-1252 throughout, and in a mixed file only the stray bytes are.
TEST(TextEncodingTest, FilesAreReadAsUtf8AndOnlyStrayBytesAsWindows1252)
{
    struct Case
    {
        std::string what;
        std::string bytes;
        std::string text;
        FileTextEncoding encoding;
        std::size_t strayBytes;
    };
    // Expected text is given as UTF-8 bytes, and each row names the case it covers. strayBytes
    // counts the bytes taken as Windows-1252 inside otherwise UTF-8 text, so a file read wholly as
    // Windows-1252 reports zero.
    const Case cases[] = {
        {"ASCII", "plain", "plain", FileTextEncoding::Utf8, 0},
        {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", FileTextEncoding::Utf8, 0},
        {"an 8-bit file", "caf\xE9 \x93q\x94 \x80", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC",
         FileTextEncoding::Windows1252, 0},
        {"UTF-8 with one stray byte", "caf\xC3\xA9 na\xEFve", "caf\xC3\xA9 na\xC3\xAFve",
         FileTextEncoding::MixedUtf8, 1},
        {"a sequence cut off at the end", "\xC3\xA9 \xE6\x97", "\xC3\xA9 \xC3\xA6\xE2\x80\x94",
         FileTextEncoding::MixedUtf8, 2},
        {"an overlong form and a surrogate are stray", "\xC3\xA9\xC0\xAF\xED\xA0\x80",
         "\xC3\xA9\xC3\x80\xC2\xAF\xC3\xAD\xC2\xA0\xE2\x82\xAC", FileTextEncoding::MixedUtf8, 5},
        {"unassigned Windows-1252 bytes keep their Latin-1 code points", "\x81\x8D",
         "\xC2\x81\xC2\x8D", FileTextEncoding::Windows1252, 0},
        {"a stray byte after a long run of ASCII", std::string(37, 'a') + "caf\xC3\xA9\xE9",
         std::string(37, 'a') + "caf\xC3\xA9\xC3\xA9", FileTextEncoding::MixedUtf8, 1},
    };
    for (const Case &c : cases) {
        const DecodedFileText decoded = DecodeFileText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.what;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.what;
        EXPECT_EQ(decoded.strayBytes, c.strayBytes) << c.what;
        // Whatever the input, the decoded text must be valid UTF-8.
        EXPECT_TRUE(IsValidUtf8(decoded.text)) << c.what;
        EXPECT_EQ(TextFromFileBytes(c.bytes), c.text) << c.what;
        // Starting at 99 shows ClassifyFileText writes the count even when it is zero.
        std::size_t stray = 99;
        EXPECT_EQ(ClassifyFileText(c.bytes, &stray), c.encoding) << c.what;
        EXPECT_EQ(stray, c.strayBytes) << c.what;
    }
}

// What XML 1.0 cannot hold goes, whatever surrounds it; everything else,
// tab, line breaks and characters beyond the first plane among it, stays.
TEST(TextEncodingTest, CharactersXmlCannotHoldAreLeftOut)
{
    using namespace std::string_literals;
    const struct
    {
        std::string what;
        std::string text;
        std::string kept;
        std::size_t dropped;
    } cases[] = {
        {"plain text, tab and line breaks", "a\tb\r\nc\n", "a\tb\r\nc\n", 0},
        {"letters beyond ASCII and beyond the first plane", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD",
         "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD", 0},
        {"NUL and the other control characters", "a\0b\x01" "c\x0B\x1F"s, "abc", 4},
        {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz", 2},
        {"a lone surrogate", "p\xED\xA0\x80q", "pq", 3},
        {"a byte that is not UTF-8, after letters beyond ASCII", "\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9\xC3\xA9", 1},
        {"nothing but what goes", "\x01\x02"s, "", 2},
    };
    for (const auto &c : cases) {
        // DropNonXmlCharacters edits this copy in place and returns how many it removed: each
        // valid character counts once, each byte of an invalid sequence once, as the
        // lone-surrogate row's 3 shows.
        std::string text = c.text;
        // Checked before dropping, so it sees the text as given.
        EXPECT_EQ(HoldsNonXmlCharacters(text), c.dropped > 0) << c.what;
        EXPECT_EQ(DropNonXmlCharacters(text), c.dropped) << c.what;
        EXPECT_EQ(text, c.kept) << c.what;
    }
}

} // namespace
} // namespace pv::platform
