/*
 * Tests the string helpers. SplitAtSeparator returns the text before the first separator and
 * leaves the rest in its argument. The other tests cover line splitting, one-level XML escaping,
 * case folding of ASCII letters only, and padding, trimming and replacing.
 */
#include "common/uPvcStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

// Calls SplitAtSeparator until the text is empty. The do-while takes one item even from empty
// text, which is why "" gives {""}. After a trailing separator nothing is left, so no empty last
// item is added: "230,185,165," gives three items.
std::vector<std::string> SplitAll(std::string text, std::string_view separator)
{
    std::vector<std::string> items;
    do {
        items.push_back(SplitAtSeparator(text, separator));
    } while (!text.empty());
    return items;
}

TEST(SplitAtSeparator, WalksSeparatedLists)
{
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> items;
    };
    // An empty separator is never found, so the whole text is one item.
    const std::vector<Case> cases = {
        {"a,,b", ",", {"a", "", "b"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {"x: y", ": ", {"x", "y"}},
        {"a,b", "", {"a,b"}},
        {"230,185,165,", ",", {"230", "185", "165"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitAll(c.text, c.separator), c.items) << "list '" << c.text << "'";
}

TEST(SplitAtSeparator, LeavesTheRestInPlace)
{
    std::string text = "one--two--three";
    EXPECT_EQ(SplitAtSeparator(text, "--"), "one");
    EXPECT_EQ(text, "two--three");
}

// "\r\n" counts as one line end, and a lone "\r" or "\n" counts as one each. A final line end adds
// no empty line, "\n\r" gives two empty lines, and empty text gives no lines at all.
TEST(SplitLines, BreaksAtEveryKindOfLineEnd)
{
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\n\r"), (Lines{"", ""}));
    EXPECT_EQ(SplitLines(""), Lines{});
}

// Unescaping undoes one level only, so "&amp;amp;" becomes "&amp;". Entity names are matched
// case-sensitively, so "&AMP;" and "&Lt;" are left as they are.
TEST(XmlEscaping, EscapesAndUndoesExactlyOneLevel)
{
    EXPECT_EQ(EscapeXml("Tom & Jerry's \"<2>\""),
              "Tom &amp; Jerry&apos;s &quot;&lt;2&gt;&quot;");
    EXPECT_EQ(EscapeXml(EscapeXml("&")), "&amp;amp;");
    EXPECT_EQ(UnescapeXml("&amp;amp;"), "&amp;");
    EXPECT_EQ(UnescapeXml("&amp;lt;"), "&lt;");
    EXPECT_EQ(UnescapeXml("&AMP; &Lt;"), "&AMP; &Lt;");
    const std::string mixed = "a < b && c > 'd' \"e\" \xE2\x98\x80";
    EXPECT_EQ(UnescapeXml(EscapeXml(mixed)), mixed);
}

// Multibyte UTF-8 letters pass through unchanged, so an accented lowercase letter and its
// uppercase form still differ after UpperText.
TEST(CaseFolding, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(UpperText("Caf\xC3\xA9 stra\xC3\x9F" "e"), "CAF\xC3\xA9 STRA\xC3\x9F" "E");
    EXPECT_NE(UpperText("Caf\xC3\xA9"), UpperText("CAF\xC3\x89"));
    EXPECT_EQ(LowerText("MiXeD 123 \xC3\x89"), "mixed 123 \xC3\x89");
}

// PadLeft never shortens its input. Trim also drops control characters such as \x01. ReplaceAll
// works left to right without rescanning its output, so "aaa" with "aa" gives "ba".
TEST(SmallHelpers, PadTrimAndFlags)
{
    EXPECT_EQ(PadLeft("7", '0', 2), "07");
    EXPECT_EQ(PadLeft("123", '0', 2), "123");
    EXPECT_EQ(BoolToText(true), "1");
    EXPECT_EQ(BoolToText(false), "0");
    EXPECT_EQ(Trim(" \t\r\n value \x01\r\n"), "value");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
}

} // namespace
} // namespace pv
