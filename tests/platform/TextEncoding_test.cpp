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
        EXPECT_TRUE(IsValidUtf8(decoded.text)) << c.what;
        EXPECT_EQ(TextFromFileBytes(c.bytes), c.text) << c.what;
        std::size_t stray = 99;
        EXPECT_EQ(ClassifyFileText(c.bytes, &stray), c.encoding) << c.what;
        EXPECT_EQ(stray, c.strayBytes) << c.what;
    }
}

} // namespace
} // namespace pv::platform
