/*
 * Turns the spelling service's HTML page into plain-text suggestions. SuggestionsFromServicePage
 * recognises the page by two fixed phrases and cuts out the blockquote that follows the
 * suggestions phrase. SuggestionsOfBlock splits that block into pieces at line breaks and breaking
 * tags, dropping other tags. Each piece passes through Keep, which decodes entities, tidies blanks
 * and throws away empty pieces and any holding '<' or '>'.
 */
#include "app/spelling/SpellServiceAnswer.h"

#include "common/uPvcStr.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pv {
namespace {

constexpr std::string_view kCorrectPhrase = "is spelled correctly.";
constexpr std::string_view kSuggestionsPhrase = "Here are some suggestions:";

// Tags that end one suggestion and start the next.
constexpr std::string_view kBreakingTags[] = {"br", "p", "/p", "div", "/div", "li", "/li"};

// Code points that UTF-8 may not carry become U+FFFD.
void AppendCodePoint(std::string &out, std::uint32_t code)
{
    // Zero, values past U+10FFFF and the surrogates U+D800 to U+DFFF cannot be written as UTF-8
    // text, so they are replaced.
    const bool carried = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code >= 0xE000);
    AppendUtf8(out, carried ? static_cast<char32_t>(code) : U'\uFFFD');
}

// The character an entity's name stands for; none for a name we do not know.
bool DecodeEntity(std::string_view name, std::string &out)
{
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
    };
    for (const auto &[entity, text] : kNamed) {
        if (name == entity) {
            out += text;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // At most 8 digits keeps code within 32 bits: 8 hex digits reach at most 0xFFFFFFFF and 8
    // decimal ones 99999999, so the loop cannot overflow. Example: "#233" gives 233, appended as
    // U+00E9.
    if (digits.empty() || digits.size() > 8)
        return false;
    std::uint32_t code = 0;
    for (const char c : digits) {
        const auto byte = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(byte) : !std::isdigit(byte))
            return false;
        const int value = std::isdigit(byte) ? byte - '0' : std::tolower(byte) - 'a' + 10;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    AppendCodePoint(out, code);
    return true;
}

std::string DecodeEntities(std::string_view text)
{
    constexpr std::size_t kLongestName = 10;
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&') {
            // A missing ';', a name longer than 10 characters or an unknown name leaves the '&' as
            // text, and scanning goes on from the next character. Ten characters fit "#x" and 8
            // hex digits.
            const auto end = text.find(';', at + 1);
            if (end != std::string_view::npos && end - at - 1 <= kLongestName
                && DecodeEntity(text.substr(at + 1, end - at - 1), out)) {
                at = end;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

// Blanks and control characters at the ends dropped, runs inside made one blank.
std::string Tidied(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes at or below 0x20 and DEL count as blank, while bytes from 0x80 up, such as UTF-8
        // sequences, are kept. Example: two blanks, "a", a blank and a tab, "b", two blanks
        // becomes "a b".
        if (byte <= 0x20 || byte == 0x7F) {
            blank = true;
            continue;
        }
        // A blank is written only before the next kept character and never at the start, so blanks
        // at either end vanish.
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

void Keep(std::string_view piece, std::vector<std::string> &suggestions)
{
    std::string suggestion = Tidied(DecodeEntities(piece));
    // Entities are decoded first, so a '<' written as an entity still rules the piece out.
    if (!suggestion.empty() && suggestion.find_first_of("<>") == std::string::npos)
        suggestions.push_back(std::move(suggestion));
}

bool IsBreakingTag(std::string_view tag)
{
    // The name runs up to the first blank or '/' after its first character: "/p" keeps its slash,
    // and "br/" and "BR /" both become "br".
    const std::string name = LowerText(tag.substr(0, tag.find_first_of(" \t\r\n/", 1)));
    return std::find(std::begin(kBreakingTags), std::end(kBreakingTags), name) != std::end(kBreakingTags);
}

// The suggestions of a block: split at line breaks and breaking tags, other tags dropped.
std::vector<std::string> SuggestionsOfBlock(std::string_view block)
{
    std::vector<std::string> suggestions;
    std::string piece;
    for (std::size_t at = 0; at < block.size(); ++at) {
        const char c = block[at];
        if (c == '<') {
            const auto end = block.find('>', at);
            if (end == std::string_view::npos)
                break; // a tag cut off: what follows is no text
            // A tag that is not breaking, such as b, is skipped without splitting the piece, so
            // "wo<b>rd" gives "word".
            if (IsBreakingTag(block.substr(at + 1, end - at - 1))) {
                Keep(piece, suggestions);
                piece.clear();
            }
            at = end;
        } else if (c == '\r' || c == '\n') {
            Keep(piece, suggestions);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The piece left at the end, or before a cut-off tag, is kept too.
    Keep(piece, suggestions);
    return suggestions;
}

} // namespace

std::vector<std::string> SuggestionsFromServicePage(std::string_view page, std::string_view word)
{
    // The correct-spelling phrase wins over any suggestions. The word still goes through Keep, so
    // it comes back tidied, or not at all when nothing is left.
    if (page.find(kCorrectPhrase) != std::string_view::npos) {
        std::vector<std::string> correct;
        Keep(word, correct);
        return correct;
    }
    const auto phrase = page.find(kSuggestionsPhrase);
    if (phrase == std::string_view::npos)
        return {};
    // Tags are searched for in the lowered copy so that "<BLOCKQUOTE>" is found too, and only
    // after the phrase; the phrase itself must match exactly.
    const std::string lowered = LowerText(page);
    const auto open = lowered.find("<blockquote", phrase + kSuggestionsPhrase.size());
    const auto openEnd = open == std::string::npos ? open : lowered.find('>', open);
    const auto close = openEnd == std::string::npos ? openEnd : lowered.find("</blockquote>", openEnd);
    // A missing opening tag, its '>' or the closing tag carries npos down the chain and gives no
    // suggestions.
    if (close == std::string::npos)
        return {};
    return SuggestionsOfBlock(page.substr(openEnd + 1, close - openEnd - 1));
}

} // namespace pv
