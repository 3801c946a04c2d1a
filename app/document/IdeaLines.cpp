/*
 * Converts the Ideas dialog's list of ideas to and from text. Each field is escaped so that no CR,
 * LF or "|" stands raw in it, the four fields are joined by "|", and the lines are joined by CR
 * LF. Parsing splits the lines, skips empty ones and unescapes each field.
 */
#include "app/document/IdeaLines.h"

#include "common/uPvcStr.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pv {
namespace {

// Each raw character paired with the letter that stands for it after a backslash.
constexpr std::array<std::pair<char, char>, 4> kEscapes{{
    {'\\', '\\'}, {'\r', 'n'}, {'\n', 'l'}, {'|', 'p'},
}};

} // namespace

const std::vector<std::string> &IdeaKinds()
{
    static const std::vector<std::string> kinds = {
        "Action Beat", "Character", "Concept", "Dialog", "Joke",  "Location",
        "Phrase",      "Scene",     "Setting", "Theme",  "Title", "Website",
    };
    return kinds;
}

std::string NoteWithLineEnds(std::string_view memoText)
{
    std::string note;
    std::size_t start = 0;
    while (start < memoText.size()) {
        const std::size_t lineEnd = std::min(memoText.find_first_of("\r\n", start), memoText.size());
        note.append(memoText.substr(start, lineEnd - start)).append("\r\n");
        start = lineEnd;
        // CR LF counts as one break, and a lone CR or LF as one each: "a\rb\r\n" gives
        // "a\r\nb\r\n", and a trailing break adds no empty line.
        if (start < memoText.size() && memoText.compare(start, 2, "\r\n") == 0)
            start += 2;
        else if (start < memoText.size())
            ++start;
    }
    return note;
}

std::string EscapeIdeaText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        char code = 0;
        for (const auto &[plain, letter] : kEscapes)
            if (c == plain)
                code = letter;
        if (code == 0) {
            escaped += c;
        } else {
            escaped += '\\';
            escaped += code;
        }
    }
    return escaped;
}

std::string UnescapeIdeaText(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        // A backslash at the end, or before a letter not in the table, is kept as it is, and the
        // next character is read normally; "\N" reads like "\n".
        if (c == '\\' && at + 1 < text.size()) {
            char code = text[at + 1];
            if (code >= 'A' && code <= 'Z') // a letter in either case
                code = static_cast<char>(code - 'A' + 'a');
            for (const auto &[original, letter] : kEscapes) {
                if (code == letter) {
                    c = original;
                    ++at;
                    break;
                }
            }
        }
        plain += c;
    }
    return plain;
}

std::string IdeaLineText(const IdeaLine &idea)
{
    return EscapeIdeaText(idea.id) + "|" + EscapeIdeaText(idea.kind) + "|" + EscapeIdeaText(idea.date) + "|"
           + EscapeIdeaText(idea.notes);
}

IdeaLine ParseIdeaLine(std::string_view line)
{
    std::string rest(line);
    IdeaLine idea;
    for (std::string *field : {&idea.id, &idea.kind, &idea.date})
        *field = UnescapeIdeaText(SplitAtSeparator(rest, "|"));
    idea.notes = UnescapeIdeaText(rest);
    return idea;
}

std::string IdeaLinesText(const std::vector<IdeaLine> &ideas)
{
    std::string text;
    for (const IdeaLine &idea : ideas)
        text += IdeaLineText(idea) + "\r\n";
    return text;
}

std::vector<IdeaLine> ParseIdeaLines(std::string_view text)
{
    std::vector<IdeaLine> ideas;
    // Skipping empty lines means the CR LF after the last idea adds no empty idea.
    for (std::string_view line : SplitLines(text))
        if (!line.empty())
            ideas.push_back(ParseIdeaLine(line));
    return ideas;
}

} // namespace pv
