#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The entries' font as the setting "font" holds it: a short text such as
// "\"Tahoma\", 10, [], [clWindowText]" with the name, the size in points, the
// styles and the colour. Colours are values of the old class library: an
// RGB colour as 0x00BBGGRR, or a system colour (the high byte 0xFF, the low
// byte the system colour's index), which only a palette can turn into RGB.
namespace pv {

using LibraryColour = std::uint32_t;

inline constexpr LibraryColour kSystemColourFlag = 0xFF000000u;
inline constexpr LibraryColour kColourNone = 0x1FFFFFFFu;
inline constexpr LibraryColour kColourDefault = 0x20000000u;
inline constexpr LibraryColour kColourWindowText = kSystemColourFlag | 8u;

// The largest size in points the font may take.
inline constexpr int kLargestFontSize = 1638;

struct EntryFontSpec
{
    std::string name;
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    LibraryColour colour = kColourWindowText;

    bool operator==(const EntryFontSpec &) const = default;
};

// The font the choice starts from before the writer made one: Tahoma, 10
// points, no style, the window text colour. Where Tahoma is not installed the
// system's font matching stands in for it; the name stays as chosen.
EntryFontSpec DefaultEntryFont();

// "\"%s\", %d, [%s], [%s]": the name, the size, the set styles joined by "|"
// ("Bold|Italic|Underline|Strikeout", in that order) and the colour's name,
// or "$" and eight upper-case hexadecimal digits when it has none.
std::string FontToSetting(const EntryFontSpec &font);

// Reads a text that FontToSetting wrote into `font`: name, size, colour, then
// styles. Each part is found by its place: the blank after a comma and the
// brackets are skipped without being looked at, so ",12" reads as size 2, and
// a style counts only when its word is written with its capitals. The name
// runs to its closing quote, so a comma in it is kept. Stops with false at the
// first part that cannot be read (no separating comma, a size that is not a
// whole number of points, an unknown colour); the parts read before stay in
// `font`.
bool FontFromSetting(std::string_view text, EntryFontSpec &font);

// The class library's colour names ("clRed", "clWindowText", ...), letter
// case ignored when read.
std::optional<LibraryColour> ColourFromName(std::string_view name);
// The name of a colour value; none for a colour without one.
std::optional<std::string_view> ColourName(LibraryColour colour);
// A colour's name, or "$" and eight upper-case hexadecimal digits.
std::string ColourToText(LibraryColour colour);
// A colour's name, a decimal number or "$" and hexadecimal digits; none for
// anything else.
std::optional<LibraryColour> ColourFromText(std::string_view text);

bool IsSystemColour(LibraryColour colour);
// The index of a system colour (its low byte).
int SystemColourIndex(LibraryColour colour);

} // namespace pv
