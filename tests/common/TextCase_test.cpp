#include "common/TextCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

TEST(TextCase, UpperCaseAndFoldingByUnicodesFullRules)
{
    struct Case
    {
        const char *what;
        std::string text;
        std::string upper;
        std::string folded;
    };
    const std::vector<Case> cases = {
        {"empty", "", "", ""},
        {"ASCII", "My Movie 2!", "MY MOVIE 2!", "my movie 2!"},
        {"diaeresis", "Zo\xC3\xAB", "ZO\xC3\x8B", "zo\xC3\xAB"},
        {"stroke", "\xC5\x81ukasz", "\xC5\x81UKASZ", "\xC5\x82ukasz"},
        {"acute", "CAF\xC3\x89", "CAF\xC3\x89", "caf\xC3\xA9"},
        {"sharp s: two capitals", "stra\xC3\x9F" "e", "STRASSE", "strasse"},
        {"capital sharp s", "\xE1\xBA\x9E", "\xE1\xBA\x9E", "ss"},
        {"ligature", "\xEF\xAC\x81nd", "FIND", "find"},
        {"n preceded by apostrophe", "\xC5\x89", "\xCA\xBCN", "\xCA\xBCn"},
        {"final sigma", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"},
        {"Cyrillic", "\xD1\x8F", "\xD0\xAF", "\xD1\x8F"},
        // Neutral to language: i and the dotless i both have the capital I, the
        // dotted capital folds to i with its dot.
        {"Turkish dotless i", "\xC4\xB1", "I", "\xC4\xB1"},
        {"Turkish dotted capital I", "\xC4\xB0", "\xC4\xB0", "i\xCC\x87"},
        {"i", "i", "I", "i"},
        {"beyond 16 bits", "\xF0\x90\x90\xA8 \xF0\x9F\x8E\xAC", "\xF0\x90\x90\x80 \xF0\x9F\x8E\xAC",
         "\xF0\x90\x90\xA8 \xF0\x9F\x8E\xAC"},
        {"a Windows-1252 byte stays", "CAF\xC9", "CAF\xC9", "caf\xC9"},
        {"bytes that are not UTF-8 stay", "a\xFF" "b\xC0\x80" "c\xED\xA0\x80", "A\xFF" "B\xC0\x80" "C\xED\xA0\x80",
         "a\xFF" "b\xC0\x80" "c\xED\xA0\x80"},
        {"a sequence cut off at the end", "\xC3\x89t\xC3", "\xC3\x89T\xC3", "\xC3\xA9t\xC3"},
        {"a NUL byte", std::string("A\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpperCaseForShow(c.text), c.upper) << c.what;
        EXPECT_EQ(FoldCaseForCompare(c.text), c.folded) << c.what;
    }
}

TEST(TextCase, TextsEqualButForCaseAreTheSame)
{
    struct Case
    {
        std::string a;
        std::string b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"Caf\xC3\xA9", "CAF\xC3\x89", true},
        {"zo\xC3\xAB", "ZO\xC3\x8B", true},
        {"Stra\xC3\x9F" "e", "STRASSE", true},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},
        {"", "", true},
        {"Caf\xC3\xA9", "Cafe", false},        // an accent is no case
        {"\xC4\xB1", "I", false},              // the dotless i is a letter of its own
        {"caf\xC3\xA9", "CAF\xC9", false},     // a stray byte equals only itself
        {"\xFF", "\xFE", false},
        {"\xFF", "\xFF", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// A match is given as the bytes of the text it covers, whole characters only.
TEST(TextCase, SearchesFindWholeCharactersInAnyCase)
{
    const std::string text = "Die Stra\xC3\x9F" "e, STRASSE, \xEF\xAC\x81" "ne Zo\xC3\xAB \xF0\x9F\x8E\xAC \xFF!";
    const CaseFoldedText folded(text);
    struct Case
    {
        const char *part;
        std::size_t from;
        std::optional<TextSpan> found;
    };
    const std::vector<Case> cases = {
        {"strasse", 0, TextSpan{4, 11}},
        {"strasse", 5, TextSpan{13, 20}},
        {"\xC3\x9F", 0, TextSpan{8, 10}},  // the sharp s itself
        {"\xC3\x9F", 9, TextSpan{17, 19}}, // from inside a character: the next one on
        {"stras", 0, TextSpan{13, 18}},     // never half of the sharp s
        {"S", 9, TextSpan{13, 14}},
        {"fine", 0, TextSpan{22, 27}},
        {"f", 0, std::nullopt},            // half of the ligature
        {"ZO\xC3\x8B", 0, TextSpan{28, 32}},
        {"\xF0\x9F\x8E\xAC \xFF!", 0, TextSpan{33, 40}},
        {"", 0, std::nullopt},
        {"strasse", 100, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(folded.Find(c.part, c.from), c.found) << c.part << " from " << c.from;
    EXPECT_TRUE(folded.Contains("die STRASSE"));
    EXPECT_FALSE(CaseFoldedText("").Contains("a"));
}

} // namespace
} // namespace pv
