/*
 * Checks the text form of an entry font setting: a quoted name, a size, bracketed styles joined by
 * "|" and a bracketed colour. FontFromSetting reads such a text into the spec it is given and
 * returns false where it stops, leaving the fields it had not reached as they were. FontToSetting
 * writes a spec back, naming the colour where the cases show a name and otherwise writing "$" and
 * hex digits. The tests cover reading with write-back, stopping on bad input, and round trips of
 * fonts the writer can choose.
 */
#include "app/editing/EntryFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

// Builds a spec in the order its initializer needs: name, size, the four styles, then colour; the
// styles default to off, so most cases give only name, size and colour.
EntryFontSpec Font(std::string name, int size, LibraryColour colour, bool bold = false, bool italic = false,
                   bool underline = false, bool strikeout = false)
{
    return {std::move(name), size, bold, italic, underline, strikeout, colour};
}

// One stored text, the spec it must read as, and the text FontToSetting must then give, which can
// differ from the input: "[255]" reads as 0xFF and is written back as clRed.
struct ReadCase
{
    const char *what;
    std::string text;
    EntryFontSpec read;
    std::string writtenBack;
};

// What a stored text reads as, and how the font read is written again.
TEST(EntryFontText, ReadsAndWritesBack)
{
    // Write-back normalises: colour names take their stored capitals, an older name becomes the
    // current one, decimal colours become names, and styles come out as Bold, Italic, Underline,
    // Strikeout whatever order they were read in.
    const std::vector<ReadCase> cases{
        {"the first stored font", "\"Tahoma\", 10, [], [clWindowText]", DefaultEntryFont(),
         "\"Tahoma\", 10, [], [clWindowText]"},
        {"three styles and a colour without a name", "\"Arial\", 12, [Bold|Italic|Underline], [$00123456]",
         Font("Arial", 12, 0x123456, true, true, true), "\"Arial\", 12, [Bold|Italic|Underline], [$00123456]"},
        {"a colour as a decimal number", "\"Arial\", 12, [], [255]", Font("Arial", 12, 0xFF),
         "\"Arial\", 12, [], [clRed]"},
        {"a colour by name", "\"Arial\", 12, [], [clRed]", Font("Arial", 12, 0xFF), "\"Arial\", 12, [], [clRed]"},
        {"a colour name in other capitals", "\"Arial\", 12, [], [CLNAVY]", Font("Arial", 12, 0x800000),
         "\"Arial\", 12, [], [clNavy]"},
        {"the older name of silver", "\"Arial\", 12, [], [clLtGray]", Font("Arial", 12, 0xC0C0C0),
         "\"Arial\", 12, [], [clSilver]"},
        {"no blank after the comma loses the size's first digit", "\"Arial\",12, [], [clRed]", Font("Arial", 2, 0xFF),
         "\"Arial\", 2, [], [clRed]"},
        {"style words count with their capitals only", "\"Arial\", 12, [bold|ITALIC], [clRed]",
         Font("Arial", 12, 0xFF), "\"Arial\", 12, [], [clRed]"},
        {"styles in any order", "\"Arial\", 12, [Strikeout|Bold], [clRed]",
         Font("Arial", 12, 0xFF, true, false, false, true), "\"Arial\", 12, [Bold|Strikeout], [clRed]"},
        {"a comma in the name", "\"Foo, Bar\", 9, [Italic], [clBtnFace]", Font("Foo, Bar", 9, 0xFF00000F, false, true),
         "\"Foo, Bar\", 9, [Italic], [clBtnFace]"},
        {"a system colour without a name", "\"Arial\", 12, [], [$FF000019]", Font("Arial", 12, 0xFF000019),
         "\"Arial\", 12, [], [$FF000019]"},
    };
    for (const ReadCase &each : cases) {
        SCOPED_TRACE(each.what);
        // Each read starts from a default spec; ASSERT ends the test at the first text that fails
        // to read.
        EntryFontSpec read;
        ASSERT_TRUE(FontFromSetting(each.text, read));
        EXPECT_EQ(read, each.read);
        EXPECT_EQ(FontToSetting(read), each.writtenBack);
    }
}

struct FailureCase
{
    const char *what;
    std::string text;
    EntryFontSpec kept; // read into a bold Courier 8 in clGreen
};

// Reading stops at the first part it cannot read; what it read before stays.
TEST(EntryFontText, StopsAtThePartItCannotRead)
{
    // In these cases the size is applied when the text after it fails, but Italic is not applied
    // when the colour after it fails, so bold and the colour stay as they were before.
    const EntryFontSpec before = Font("Courier", 8, 0x008000, true);
    const std::vector<FailureCase> cases{
        {"no comma", "garbage", before},
        {"empty", "", before},
        {"a size that is no number", "\"Arial\", big, [], [clRed]", Font("Arial", 8, 0x008000, true)},
        {"a size of no points", "\"Arial\", 0, [], [clRed]", Font("Arial", 8, 0x008000, true)},
        {"no comma after the size", "\"Arial\", 12", Font("Arial", 8, 0x008000, true)},
        {"no colour", "\"Arial\", 12, [Italic]", Font("Arial", 12, 0x008000, true)},
        {"an unknown colour name", "\"Arial\", 12, [Italic], [clSunset]", Font("Arial", 12, 0x008000, true)},
        {"hexadecimal that is not", "\"Arial\", 12, [Italic], [$12G4]", Font("Arial", 12, 0x008000, true)},
    };
    for (const FailureCase &each : cases) {
        SCOPED_TRACE(each.what);
        // Each read starts from `before`, so what a failed read leaves can be compared with the
        // case's expected spec.
        EntryFontSpec read = before;
        EXPECT_FALSE(FontFromSetting(each.text, read));
        EXPECT_EQ(read, each.kept);
    }
}

// Every font the writer can choose comes back from its text as it was.
TEST(EntryFontText, ChosenFontsRoundTrip)
{
    // Covers quote marks and commas inside names, sizes 1 and 1638, all styles on, and the
    // kColourNone and kColourDefault values.
    const std::vector<EntryFontSpec> fonts{
        DefaultEntryFont(),
        Font("DejaVu Sans", 72, 0x00FFFFFF, false, false, true, true),
        Font("A \"quoted\" name", 11, 0x00ABCDEF, true),
        Font("Name, with, commas", 1, kColourNone),
        Font("Sans", 1638, kColourDefault, true, true, true, true),
    };
    for (const EntryFontSpec &font : fonts) {
        SCOPED_TRACE(font.name);
        EntryFontSpec read;
        // Written and read back; ASSERT stops at a written text that cannot be read at all.
        ASSERT_TRUE(FontFromSetting(FontToSetting(font), read));
        EXPECT_EQ(read, font);
    }
}

} // namespace
} // namespace pv
