/*
 * Tests the text form of registry hives. FormatHive writes a RegistryKey tree and ParseHive reads
 * one back, returning nullopt and filling a problem message on failure. A written tree must read
 * back equal. Hand-edited text with comments, CRLF, extra spaces, extra backslashes and other
 * spellings of key names must be accepted. Malformed lines must be reported by line number and
 * fault, and nesting is capped at kMaxKeyDepth. SplitKeyPath is checked for the same rules on key
 * paths.
 */
#include "platform/RegistryFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace pv::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Texts = std::vector<std::string>;

RegistryKey ParseOrFail(std::string_view text)
{
    std::string problem;
    std::optional<RegistryKey> root = ParseHive(text, &problem);
    // On failure this returns an empty key, so the caller's comparison still runs and shows the
    // text.
    EXPECT_TRUE(root) << problem << "\n" << text;
    return root.value_or(RegistryKey());
}

TEST(RegistryFormat, EveryKindOfValueSurvivesWritingAndReading)
{
    // Newlines, quotes, brackets, backslashes, non-ASCII UTF-8 and the control bytes 0x01 and 0x7F
    // together test escaping. The same string serves as a value name and as its value.
    const std::string awkward = "line one\nline two\r\n\t\"quoted\" = [key] ] \\path\\ é ß 漢字 \x01\x7f";
    RegistryKey root;
    root.SetValue("", "root default");
    RegistryKey &settings = root.Create({"SOFTWARE", "Brennik", "Plotvane"});
    settings.SetValue("pos", "0,0,1040,1920,");
    settings.SetValue("", "unnamed");
    settings.SetValue(awkward, awkward);
    settings.SetValue("empty", "");
    settings.SetValue("DCTs", std::uint64_t{1});
    // The largest uint64_t checks that a dword keeps all 64 bits through writing and reading.
    settings.SetValue("big", std::uint64_t{18446744073709551615ull});
    // An empty element and an element holding quote-comma-quote check that splitting obeys
    // escaping. The empty list on the next line checks the zero-element case.
    settings.SetValue("langs", Texts{"en_US", "", "a\",\"b"});
    settings.SetValue("none", Texts{});
    // A key with no values must still be written, since the equality check includes it.
    root.Create({"Software", "Empty key ] with bracket"});

    const std::string text = FormatHive(root);

    EXPECT_EQ(ParseOrFail(text), root) << text;
    EXPECT_THAT(text, HasSubstr("[\\SOFTWARE\\Brennik\\Plotvane]\n"));
    EXPECT_THAT(text, HasSubstr("\"pos\"=sz:\"0,0,1040,1920,\"\n"));
    EXPECT_THAT(text, HasSubstr("\"DCTs\"=dword:1\n"));
    EXPECT_THAT(text, HasSubstr("\"langs\"=multi:\"en_US\",\"\",\"a\\\",\\\"b\"\n"));
    // Non-ASCII UTF-8 is written as it is, while control bytes become \x escapes in upper-case
    // hex.
    EXPECT_THAT(text, HasSubstr("é ß 漢字 \\x01\\x7F")) << "UTF-8 stays readable";
}

TEST(RegistryFormat, AcceptsHandEditedText)
{
    // The input has a ";" comment, blank lines, blanks around the key line, doubled backslashes,
    // spaces around "=", after "dword:" and around commas, a \x41 escape and a last line with no
    // newline.
    const RegistryKey root = ParseOrFail(
        "; written by hand\r\n"
        "\r\n"
        "  [\\\\Software\\\\Brennik\\]  \r\n"
        "\"n\" = dword: 42\r\n"
        "\"m\"=multi: \"a\" , \"b\"\r\n"
        "\"e\"=sz:\"\\x41\\t\"\n"
        "[\\Software\\brennik]\n" // the same key, spelt otherwise
        "\"t\"=sz:\"x\"");

    // Key and value names match regardless of case, so "BRENNIK" finds the key and "N" finds the
    // value "n".
    const RegistryKey *key = root.Find({"SOFTWARE", "BRENNIK"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Name(), "Brennik") << "the first spelling is kept";
    EXPECT_EQ(*key->FindValue("N"), RegistryValue(std::uint64_t{42}));
    EXPECT_EQ(*key->FindValue("m"), RegistryValue(Texts{"a", "b"}));
    EXPECT_EQ(*key->FindValue("e"), RegistryValue(std::string("A\t")));
    EXPECT_EQ(*key->FindValue("t"), RegistryValue(std::string("x")));
}

TEST(RegistryFormat, AValueThatIsNotUtf8KeepsItsBytesAndSparesTheOthers)
{
    RegistryKey root;
    RegistryKey &key = root.Create({"K"});
    key.SetValue("utf8", "Café");
    // "Caf\xe9" is not valid UTF-8. The round trip must keep its bytes and leave the UTF-8 value
    // beside it unchanged.
    key.SetValue("latin1", "Caf\xe9");

    const std::string text = FormatHive(root);

    EXPECT_EQ(ParseOrFail(text), root) << text;
}

TEST(RegistryFormat, ReadsAnEightBitFileAsWindows1252)
{
    // Input that is not UTF-8 is read as Windows-1252, and the expected string gives the character
    // for each such byte.
    const RegistryKey root = ParseOrFail("[\\K]\n\"v\"=sz:\"Caf\xe9 \x93quoted\x94 \x80\"\n");
    EXPECT_EQ(*root.Find({"K"})->FindValue("v"),
              RegistryValue(std::string("Café “quoted” €")));
}

TEST(RegistryFormat, MalformedTextNamesTheLineAndTheFault)
{
    const struct
    {
        const char *text;
        const char *fault;
    } cases[] = {
        {"\"v\"=sz:\"x\"", "line 1: a value before any [key] line"},
        {"[\\K]\n\"v\"=sz:\"open", "line 2: a quoted text has no closing quote"},
        {"[\\K]\n\"v\"=text:\"x\"", "line 2: unknown value type \"text\""},
        {"[\\K]\n\"v\"=dword:-1", "line 2: expected a decimal number"},
        {"[\\K]\n\"v\"=dword:18446744073709551616", "line 2: the number is too large"},
        {"[\\K]\n\"v\"=dword:1 2", "line 2: unexpected text after the value"},
        {"[\\K]\n\"v\"=sz:\"\\q\"", "line 2: unknown escape \\q"},
        {"[\\K]\n\"v\"=multi:\"a\" \"b\"", "line 2: expected a comma between the texts"},
        {"[\\K]\n\"v\"sz:\"x\"", "line 2: expected \"=\""},
        {"[\\K\n", "line 1: a [key] line must end with \"]\""},
        {"[\\K]\nv=sz:\"x\"", "line 2: expected a [key] line or a \"name\"=type:value line"},
        {"[\\K\tL]", "line 1: a key name holds a control character"},
    };
    for (const auto &c : cases) {
        std::string problem;
        EXPECT_EQ(ParseHive(c.text, &problem), std::nullopt) << c.text;
        EXPECT_THAT(problem, StartsWith(c.fault)) << c.text;
    }
}

TEST(RegistryFormat, KeysNestNoDeeperThanTheLimit)
{
    // Builds one key line `depth` levels deep followed by a single value; depth 2 gives "[\k\k]"
    // and "v"=dword:1.
    const auto keyLine = [](std::size_t depth) {
        std::string line = "[";
        for (std::size_t i = 0; i < depth; ++i)
            line += "\\k";
        return line + "]\n\"v\"=dword:1\n";
    };
    const RegistryKey deepest = ParseOrFail(keyLine(kMaxKeyDepth));
    EXPECT_EQ(ParseOrFail(FormatHive(deepest)), deepest);

    std::string problem;
    EXPECT_EQ(ParseHive("[\\k]\n" + keyLine(kMaxKeyDepth + 1), &problem), std::nullopt);
    EXPECT_EQ(problem, "line 2: a key path deeper than 512 keys");
}

TEST(RegistryFormat, KeyPathsIgnoreExtraBackslashesAndRefuseControlCharacters)
{
    const Texts brennik = {"SOFTWARE", "Brennik"};
    // Leading, doubled and trailing backslashes are all dropped. An empty path or a lone backslash
    // gives no names, and a control character makes the whole path invalid.
    for (const char *path : {"\\SOFTWARE\\Brennik", "SOFTWARE\\Brennik", "\\\\SOFTWARE\\\\Brennik\\",
                             "SOFTWARE\\Brennik\\\\"})
        EXPECT_EQ(SplitKeyPath(path), brennik) << path;
    EXPECT_EQ(SplitKeyPath(""), Texts{});
    EXPECT_EQ(SplitKeyPath("\\"), Texts{});
    EXPECT_EQ(SplitKeyPath("A\nB"), std::nullopt);
    // The file keeps key paths as written: one that is not UTF-8 would be read
    // back as another name.
    EXPECT_EQ(SplitKeyPath("\\Caf\xE9"), std::nullopt);
    EXPECT_EQ(SplitKeyPath("\\Caf\xC3\xA9"), (Texts{"Caf\xC3\xA9"}));
}

} // namespace
} // namespace pv::platform
