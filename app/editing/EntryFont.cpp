/*
 * Converts the entry font between EntryFontSpec and its setting text, and colours between values
 * and names or "$" hexadecimal. FontToSetting joins the parts with kSeparator. FontFromSetting
 * walks them by position, with NameAndComma, Inner and ColourFromText. Styles go both ways through
 * kStyleWords, colour names through kNamedColours.
 */
#include "app/editing/EntryFont.h"

#include "common/uPvcStr.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

namespace pv {
namespace {

struct NamedColour
{
    std::string_view name;
    LibraryColour value;
};

// System(8) gives 0xFF000008, the window text colour, which IsSystemColour recognises by its high
// byte.
constexpr LibraryColour System(std::uint32_t index)
{
    return kSystemColourFlag | index;
}

// In the class library's order: where two names share a value (clSilver and
// clLtGray), the first is the one written.
constexpr std::array kNamedColours{
    NamedColour{"clBlack", 0x000000},
    NamedColour{"clMaroon", 0x000080},
    NamedColour{"clGreen", 0x008000},
    NamedColour{"clOlive", 0x008080},
    NamedColour{"clNavy", 0x800000},
    NamedColour{"clPurple", 0x800080},
    NamedColour{"clTeal", 0x808000},
    NamedColour{"clGray", 0x808080},
    NamedColour{"clSilver", 0xC0C0C0},
    NamedColour{"clRed", 0x0000FF},
    NamedColour{"clLime", 0x00FF00},
    NamedColour{"clYellow", 0x00FFFF},
    NamedColour{"clBlue", 0xFF0000},
    NamedColour{"clFuchsia", 0xFF00FF},
    NamedColour{"clAqua", 0xFFFF00},
    NamedColour{"clWhite", 0xFFFFFF},
    NamedColour{"clMoneyGreen", 0xC0DCC0},
    NamedColour{"clSkyBlue", 0xF0CAA6},
    NamedColour{"clCream", 0xF0FBFF},
    NamedColour{"clMedGray", 0xA4A0A0},
    NamedColour{"clActiveBorder", System(10)},
    NamedColour{"clActiveCaption", System(2)},
    NamedColour{"clAppWorkSpace", System(12)},
    NamedColour{"clBackground", System(1)},
    NamedColour{"clBtnFace", System(15)},
    NamedColour{"clBtnHighlight", System(20)},
    NamedColour{"clBtnShadow", System(16)},
    NamedColour{"clBtnText", System(18)},
    NamedColour{"clCaptionText", System(9)},
    NamedColour{"clDefault", kColourDefault},
    NamedColour{"clGradientActiveCaption", System(27)},
    NamedColour{"clGradientInactiveCaption", System(28)},
    NamedColour{"clGrayText", System(17)},
    NamedColour{"clHighlight", System(13)},
    NamedColour{"clHighlightText", System(14)},
    NamedColour{"clHotLight", System(26)},
    NamedColour{"clInactiveBorder", System(11)},
    NamedColour{"clInactiveCaption", System(3)},
    NamedColour{"clInactiveCaptionText", System(19)},
    NamedColour{"clInfoBk", System(24)},
    NamedColour{"clInfoText", System(23)},
    NamedColour{"clMenu", System(4)},
    NamedColour{"clMenuBar", System(30)},
    NamedColour{"clMenuHighlight", System(29)},
    NamedColour{"clMenuText", System(7)},
    NamedColour{"clNone", kColourNone},
    NamedColour{"clScrollBar", System(0)},
    NamedColour{"cl3DDkShadow", System(21)},
    NamedColour{"cl3DLight", System(22)},
    NamedColour{"clWindow", System(5)},
    NamedColour{"clWindowFrame", System(6)},
    NamedColour{"clWindowText", System(8)},
    // Older spellings, read but never written.
    NamedColour{"clLtGray", 0xC0C0C0},
    NamedColour{"clDkGray", 0x808080},
};

constexpr std::string_view kSeparator = ", ";

struct StyleWord
{
    std::string_view word;
    // A pointer to the spec's flag, so StylesText and FontFromSetting read and set each style
    // through the one table.
    bool EntryFontSpec::*flag;
};

constexpr std::array kStyleWords{
    StyleWord{"Bold", &EntryFontSpec::bold},
    StyleWord{"Italic", &EntryFontSpec::italic},
    StyleWord{"Underline", &EntryFontSpec::underline},
    StyleWord{"Strikeout", &EntryFontSpec::strikeout},
};

std::string StylesText(const EntryFontSpec &font)
{
    std::string text;
    for (const StyleWord &style : kStyleWords) {
        if (!(font.*style.flag))
            continue;
        // Bold and underline set give "Bold|Underline"; none set gives an empty text.
        if (!text.empty())
            text += '|';
        text += style.word;
    }
    return text;
}

// `text` without `front` characters at its start and `back` at its end;
// empty when it is shorter than that.
std::string_view Inner(std::string_view text, std::size_t front, std::size_t back)
{
    if (text.size() < front + back)
        return {};
    return text.substr(front, text.size() - front - back);
}

// Where the name ends: at the quote that closes it when there is one before a
// comma, else, as the text form was always read, one character before the
// first comma. Gives the name and the position of the comma after it.
std::optional<std::pair<std::string_view, std::size_t>> NameAndComma(std::string_view text)
{
    if (StartsWith(text, "\"")) {
        // Searching from 1 skips the opening quote; a quote not followed by a comma stays in the
        // name.
        const std::size_t closing = text.find("\",", 1);
        if (closing != std::string_view::npos)
            return std::pair{text.substr(1, closing - 1), closing + 1};
    }
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    // Worked: "Ar"x, 10 (with a leading quote) has no quote followed by a comma, so the first
    // comma at 5 gives Inner over "Ar"x, the name Ar".
    return std::pair{Inner(text.substr(0, comma), 1, 1), comma};
}

} // namespace

EntryFontSpec DefaultEntryFont()
{
    EntryFontSpec font;
    font.name = "Tahoma";
    font.size = 10;
    font.colour = kColourWindowText;
    return font;
}

std::string FontToSetting(const EntryFontSpec &font)
{
    // The default font gives "Tahoma", 10, [], [clWindowText].
    return "\"" + font.name + "\"" + std::string(kSeparator) + std::to_string(font.size) + std::string(kSeparator)
           + "[" + StylesText(font) + "]" + std::string(kSeparator) + "[" + ColourToText(font.colour) + "]";
}

bool FontFromSetting(std::string_view text, EntryFontSpec &font)
{
    const auto name = NameAndComma(text);
    if (!name)
        return false;
    font.name = std::string(name->first);

    std::string_view rest = text.substr(name->second + 1);
    const std::size_t sizeEnd = rest.find(',');
    if (sizeEnd == std::string_view::npos)
        return false;
    // For "Tahoma", 10, [], [clWindowText] the rest here is " 10, [], [clWindowText]", and the
    // size part " 10" loses its first character to give "10".
    const auto size = ParseInt64(Inner(rest.substr(0, sizeEnd), 1, 0));
    if (!size || *size < 1 || *size > kLargestFontSize)
        return false;
    font.size = static_cast<int>(*size);

    rest = rest.substr(sizeEnd + 1);
    const std::size_t stylesEnd = rest.find(',');
    if (stylesEnd == std::string_view::npos)
        return false;
    // Two characters, the blank and the opening bracket, come off the front and the closing
    // bracket off the end: " [Bold]" gives "Bold".
    const std::string_view styles = Inner(rest.substr(0, stylesEnd), 2, 1);
    // The colour part runs to the text's end, so " [clWindowText]" gives "clWindowText".
    const auto colour = ColourFromText(Inner(rest.substr(stylesEnd + 1), 2, 1));
    if (!colour)
        return false;
    font.colour = *colour;

    // The leading bar lets every word, the first included, be looked for as "|" plus the word.
    const std::string marked = "|" + std::string(styles);
    for (const StyleWord &style : kStyleWords)
        font.*style.flag = Contains(marked, "|" + std::string(style.word));
    return true;
}

std::optional<LibraryColour> ColourFromName(std::string_view name)
{
    for (const NamedColour &named : kNamedColours)
        if (EqualsNoCase(name, LowerText(named.name)))
            return named.value;
    return std::nullopt;
}

std::optional<std::string_view> ColourName(LibraryColour colour)
{
    // The first entry with the value wins, so 0xC0C0C0 gives clSilver and the older spellings at
    // the table's end are never returned.
    for (const NamedColour &named : kNamedColours)
        if (named.value == colour)
            return named.name;
    return std::nullopt;
}

std::string ColourToText(LibraryColour colour)
{
    if (const auto name = ColourName(colour))
        return std::string(*name);
    // Room for "$", eight digits and the terminating null: 0x123456, which has no name, is written
    // "$00123456".
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

std::optional<LibraryColour> ColourFromText(std::string_view text)
{
    // Names are tried first, then the "$" form, then a plain decimal number.
    if (const auto named = ColourFromName(text))
        return named;
    if (StartsWith(text, "$")) {
        const std::string_view digits = text.substr(1);
        LibraryColour value = 0;
        // More than eight digits cannot fit 32 bits, so they are refused before parsing; a bare
        // "$" is refused too.
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // The whole text must be digits: "$FFG" stops at G and is refused.
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return value;
    }
    const auto number = ParseInt64(text);
    // Negative numbers down to the 32-bit signed minimum are taken and wrap on the cast: -1
    // becomes 0xFFFFFFFF.
    if (!number || *number < std::numeric_limits<std::int32_t>::min()
        || *number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<LibraryColour>(*number);
}

bool IsSystemColour(LibraryColour colour)
{
    // Only the exact high byte 0xFF counts, so kColourNone and kColourDefault are not system
    // colours.
    return (colour & 0xFF000000u) == kSystemColourFlag;
}

int SystemColourIndex(LibraryColour colour)
{
    return static_cast<int>(colour & 0xFFu);
}

} // namespace pv
