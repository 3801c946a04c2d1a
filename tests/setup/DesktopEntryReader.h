/*
 * Reads a launcher's text back the way a desktop menu would, so tests can check what the writer
 * produced without reusing its code. LauncherKeys maps each line's key to the rest of that line.
 * ExecArguments turns an Exec value into argv in three passes: string escapes, then quoting, then
 * field codes. Each broken rule is recorded as a non-fatal gtest failure and parsing carries on,
 * so one call can report several problems.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A launcher read back as the Desktop Entry rules say a menu reads it,
// independent of the writer under test.
namespace pv::test {

// The keys of a launcher's one group, values as written.
inline std::map<std::string, std::string> LauncherKeys(const std::string &text)
{
    std::map<std::string, std::string> keys;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        // Splits at the first '=', so "Exec=a=b" maps Exec to "a=b". Lines without '=', such as
        // the group header, are skipped, and a repeated key keeps its last value.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        // When the text has no final newline, end is text.size(), so begin moves past the end and
        // the loop stops.
        begin = end + 1;
    }
    return keys;
}

// The arguments a menu passes for an Exec value: the string escapes are undone
// first, then the quoting, then the field code "%%"; any other field code fails.
inline std::vector<std::string> ExecArguments(std::string_view value)
{
    // First pass: "\s" becomes a blank and "\\" becomes one backslash. An unknown pair such as
    // "\$" is kept whole for the quoting pass, and a lone trailing backslash is copied as it is.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped.push_back(value[i]);
            continue;
        }
        const char next = value[++i];
        const std::map<char, char> escapes = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        if (const auto found = escapes.find(next); found != escapes.end()) {
            unescaped.push_back(found->second);
        } else {
            unescaped.push_back('\\');
            unescaped.push_back(next);
        }
    }

    // Second pass: inWord marks that an argument has begun, so runs of blanks add nothing while a
    // bare "" still adds an empty argument.
    std::vector<std::string> arguments;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            if (c == '\\' && i + 1 < unescaped.size()) {
                const char escaped = unescaped[++i];
                EXPECT_NE(std::string_view("\"`$\\").find(escaped), std::string_view::npos)
                    << "a backslash may only escape \" ` $ or \\ inside quotes: " << value;
                word.push_back(escaped);
            } else if (c == '"') {
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == ' ') {
            if (inWord)
                arguments.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            // An opening quote starts a word even with nothing before it, and quoted text joins
            // any letters around it: a"b c"d gives the single argument "ab cd".
            quoted = inWord = true;
        } else {
            // A reserved character is reported but still kept, so the rest of the value is parsed
            // and checked too.
            EXPECT_EQ(std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c), std::string_view::npos)
                << "a reserved character outside quotes: " << value;
            word.push_back(c);
            inWord = true;
        }
    }
    EXPECT_FALSE(quoted) << "an unclosed quote: " << value;
    if (inWord)
        arguments.push_back(word);

    // Third pass: "%%" becomes "%". For any other code a failure is recorded and the '%' is
    // dropped, so "%f" leaves just "f".
    for (std::string &argument : arguments) {
        std::string plain;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '%') {
                EXPECT_TRUE(i + 1 < argument.size() && argument[i + 1] == '%')
                    << "a field code in " << value;
                ++i;
            }
            plain.push_back(argument[i]);
        }
        argument = plain;
    }
    return arguments;
}

} // namespace pv::test
