/*
 * Writes a RegistryKey tree as a line-based text hive and reads such text back into a tree.
 * FormatHive emits a header comment, then one bracketed line per key carrying its backslash-joined
 * path, each followed by that key's "name"=type:payload lines. ParseHive walks the text line by
 * line: a key line creates that key under a fresh root and makes it current, and each value line
 * is tokenised by LineCursor and stored on the current key. Writing and reading share the escape
 * table and the type tokens, so each escape or type written is one the reader understands.
 */
#include "platform/RegistryFormat.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pv::platform {
namespace {

constexpr std::string_view kHeader =
    "; Plotvane registry hive: a [\\key] line, then that key's \"name\"=type:value lines.\n";

// Indexed by the ValueKind number both when writing and, in KindNamed, when reading, so the order
// must follow the enumeration's.
constexpr std::array<std::string_view, 3> kKindTokens = {"sz", "dword", "multi"}; // by ValueKind

struct Escape
{
    char raw;
    char code;
};

// Shared by AppendQuoted and TakeEscape; these are tried before the \x form, so a newline is
// written as \n, never as \x0A.
constexpr std::array<Escape, 5> kEscapes = {{
    {'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
}};

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Bytes of a text that is not UTF-8 are escaped, so the file stays UTF-8 and
// is never taken for an 8-bit file, which would change every other value.
void AppendQuoted(std::string &out, std::string_view text)
{
    // One check for the whole text: a valid UTF-8 text keeps its high bytes as they are, while an
    // invalid one has every byte from 0x80 up escaped.
    const bool escapeHighBytes = !IsValidUtf8(text);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const auto escape = std::find_if(kEscapes.begin(), kEscapes.end(),
                                         [c](const Escape &e) { return e.raw == c; });
        if (escape != kEscapes.end()) {
            out += '\\';
            out += escape->code;
        } else if (IsControlByte(byte) || (escapeHighBytes && byte >= 0x80)) {
            // Two uppercase hex digits from the byte's nibbles: 0xE9 gives kHexDigits[14] and
            // kHexDigits[9], so \xE9.
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendPayload(std::string &out, const RegistryValue &value)
{
    switch (KindOf(value)) {
    case ValueKind::Text:
        AppendQuoted(out, std::get<std::string>(value));
        break;
    case ValueKind::Number:
        out += std::to_string(std::get<std::uint64_t>(value));
        break;
    case ValueKind::MultiText: {
        // Items are joined by commas with none before the first; an empty list writes nothing
        // after the colon, which ParseTexts reads back as an empty list.
        const char *separator = "";
        for (const std::string &item : std::get<std::vector<std::string>>(value)) {
            out += separator;
            AppendQuoted(out, item);
            separator = ",";
        }
        break;
    }
    }
}

void AppendValues(std::string &out, const RegistryKey &key)
{
    for (const NamedValue &value : key.Values()) {
        AppendQuoted(out, value.name);
        out += '=';
        out += kKindTokens[static_cast<std::size_t>(KindOf(value.value))];
        out += ':';
        AppendPayload(out, value.value);
        out += '\n';
    }
}

// Every key gets a line, so keys without values survive a rewrite.
void AppendKey(std::string &out, const RegistryKey &key, const std::string &path)
{
    // `path` holds the key's full name from the root, e.g. \A\B for key B under A, built up by the
    // recursive call below.
    out += "\n[" + path + "]\n";
    AppendValues(out, key);
    for (const RegistryKey &sub : key.SubKeys())
        AppendKey(out, sub, path + "\\" + sub.Name());
}

std::string_view Trimmed(std::string_view text)
{
    // \r is included so lines of a file with CRLF endings trim to the same text; a line of only
    // blanks becomes empty.
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads the tokens of one value line; each reader sets `fault` and returns
// nothing when the text does not fit.
class LineCursor
{
public:
    explicit LineCursor(std::string_view line) : m_rest(line) {}

    // Empty until a reader fails; ParseTexts inspects it to tell a clean end from a missing comma.
    std::string fault;

    bool AtEnd()
    {
        SkipBlanks();
        return m_rest.empty();
    }

    bool Take(char expected, std::string_view what)
    {
        SkipBlanks();
        if (!m_rest.empty() && m_rest.front() == expected) {
            m_rest.remove_prefix(1);
            return true;
        }
        fault = "expected " + std::string(what);
        return false;
    }

    std::string_view Word()
    {
        SkipBlanks();
        // Stops at a blank or the colon and may be empty, as in "x"=:1, which ParsePayload then
        // rejects as the unknown type "".
        const std::size_t end = m_rest.find_first_of(" \t:");
        const std::string_view word = m_rest.substr(0, end);
        m_rest.remove_prefix(word.size());
        return word;
    }

    std::optional<std::string> Quoted()
    {
        if (!Take('"', "a quoted text"))
            return std::nullopt;
        std::string text;
        // Runs until the closing quote; reaching the end of the line first is a fault, so a quoted
        // text never spans lines.
        while (!m_rest.empty()) {
            const char c = Next();
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
            } else if (!TakeEscape(text)) {
                return std::nullopt;
            }
        }
        fault = "a quoted text has no closing quote";
        return std::nullopt;
    }

    std::optional<std::uint64_t> Number()
    {
        SkipBlanks();
        std::uint64_t number = 0;
        // from_chars reads decimal digits only, so a sign or an empty payload is a fault, and
        // anything above 18446744073709551615 is reported as too large.
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), number);
        if (error != std::errc{}) {
            fault = error == std::errc::result_out_of_range ? "the number is too large"
                                                            : "expected a decimal number";
            return std::nullopt;
        }
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return number;
    }

private:
    void SkipBlanks()
    {
        while (!m_rest.empty() && (m_rest.front() == ' ' || m_rest.front() == '\t'))
            m_rest.remove_prefix(1);
    }

    char Next()
    {
        const char c = m_rest.front();
        m_rest.remove_prefix(1);
        return c;
    }

    bool TakeEscape(std::string &text)
    {
        if (m_rest.empty()) {
            fault = "a quoted text ends in a lone backslash";
            return false;
        }
        const char code = Next();
        const auto escape = std::find_if(kEscapes.begin(), kEscapes.end(),
                                         [code](const Escape &e) { return e.code == code; });
        if (escape != kEscapes.end()) {
            text += escape->raw;
            return true;
        }
        unsigned int byte = 0;
        // \x must be followed by exactly two hex digits of either case; in \x4" parsing stops
        // after one digit, the pointer check fails and the fault is reported as an unknown escape.
        const bool hex = code == 'x' && m_rest.size() >= 2
                         && std::from_chars(m_rest.data(), m_rest.data() + 2, byte, 16).ptr
                                == m_rest.data() + 2;
        if (!hex) {
            fault = std::string("unknown escape \\") + code;
            return false;
        }
        m_rest.remove_prefix(2);
        text += static_cast<char>(byte);
        return true;
    }

    std::string_view m_rest;
};

std::optional<ValueKind> KindNamed(std::string_view token)
{
    const auto found = std::find(kKindTokens.begin(), kKindTokens.end(), token);
    if (found == kKindTokens.end())
        return std::nullopt;
    return static_cast<ValueKind>(found - kKindTokens.begin());
}

std::optional<std::vector<std::string>> ParseTexts(LineCursor &cursor)
{
    std::vector<std::string> items;
    if (cursor.AtEnd())
        return items;
    // After each item either the line ends or a comma and another item must follow, so a trailing
    // comma, as in "a",, fails in Quoted.
    do {
        std::optional<std::string> item = cursor.Quoted();
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    } while (!cursor.AtEnd() && cursor.Take(',', "a comma between the texts"));
    // The loop also stops when the comma is missing; only the fault set by Take tells that case
    // from a clean end.
    if (!cursor.fault.empty())
        return std::nullopt;
    return items;
}

template <typename T>
std::optional<RegistryValue> AsValue(std::optional<T> parsed)
{
    if (!parsed)
        return std::nullopt;
    return RegistryValue(std::move(*parsed));
}

std::optional<RegistryValue> ParsePayload(LineCursor &cursor, std::string_view token)
{
    const std::optional<ValueKind> kind = KindNamed(token);
    if (!kind) {
        cursor.fault = "unknown value type \"" + std::string(token) + "\" (sz, dword or multi)";
        return std::nullopt;
    }
    switch (*kind) {
    case ValueKind::Text:
        return AsValue(cursor.Quoted());
    case ValueKind::Number:
        return AsValue(cursor.Number());
    case ValueKind::MultiText:
        return AsValue(ParseTexts(cursor));
    }
    // Reached only for a ValueKind outside the three cases.
    return std::nullopt;
}

// `"name"=type:payload`; nothing, with cursor.fault set, when it does not fit.
std::optional<NamedValue> ParseValueLine(LineCursor &cursor)
{
    std::optional<std::string> name = cursor.Quoted();
    if (!name || !cursor.Take('=', "\"=\" after the value's name"))
        return std::nullopt;
    const std::string_view kind = cursor.Word();
    if (!cursor.Take(':', "\":\" after the value's type"))
        return std::nullopt;
    std::optional<RegistryValue> value = ParsePayload(cursor, kind);
    if (!value)
        return std::nullopt;
    // Only blanks may follow the payload.
    if (!cursor.AtEnd()) {
        cursor.fault = "unexpected text after the value";
        return std::nullopt;
    }
    return NamedValue{std::move(*name), std::move(*value)};
}

} // namespace

std::string FormatHive(const RegistryKey &root)
{
    std::string out(kHeader);
    // Parsing always starts from an empty root, so the root gets its [\] line only when it holds
    // values.
    if (!root.Values().empty()) {
        out += "\n[\\]\n";
        AppendValues(out, root);
    }
    for (const RegistryKey &sub : root.SubKeys())
        AppendKey(out, sub, "\\" + sub.Name());
    return out;
}

std::optional<RegistryKey> ParseHive(std::string_view bytes, std::string *problem)
{
    const std::string text = TextFromFileBytes(bytes);
    RegistryKey root;
    RegistryKey *current = nullptr;
    // Counts every line from 1, blank and comment lines included, so problems name the line as an
    // editor shows it.
    int lineNumber = 0;
    const auto fail = [&](const std::string &fault) -> std::optional<RegistryKey> {
        if (problem != nullptr)
            *problem = "line " + std::to_string(lineNumber) + ": " + fault;
        return std::nullopt;
    };

    std::string_view rest = text;
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        // A last line without a newline runs to the end of the text; a final newline leaves
        // nothing behind, so no extra empty line is counted.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail("a [key] line must end with \"]\"");
            const auto path = SplitKeyPath(line.substr(1, line.size() - 2));
            if (!path)
                return fail("a key name holds a control character");
            if (path->size() > kMaxKeyDepth)
                return fail("a key path deeper than " + std::to_string(kMaxKeyDepth) + " keys");
            // Later value lines go to this key until the next key line.
            current = &root.Create(*path);
            continue;
        }
        if (line.front() != '"')
            return fail("expected a [key] line or a \"name\"=type:value line");
        // FormatHive writes even the root's values under a key line ([\]), so a value with no key
        // line before it has no key to go to.
        if (current == nullptr)
            return fail("a value before any [key] line");
        LineCursor cursor(line);
        std::optional<NamedValue> value = ParseValueLine(cursor);
        if (!value)
            return fail(cursor.fault);
        current->SetValue(value->name, std::move(value->value));
    }
    return root;
}

} // namespace pv::platform
