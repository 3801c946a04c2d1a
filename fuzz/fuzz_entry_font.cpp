// The setting "font" is text the writer (or a hand edit of the settings file)
// may have left in any shape. Reading it must never crash, and a font read
// from it must be written back as a text that reads as the same font.

#include "FuzzSupport.h"
#include "app/editing/EntryFont.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using pv::fuzz::Visible;

    const std::string_view text(reinterpret_cast<const char *>(data), size);
    pv::EntryFontSpec read = pv::DefaultEntryFont();
    if (!pv::FontFromSetting(text, read) || read.name.find('"') != std::string::npos)
        return 0;
    const std::string written = pv::FontToSetting(read);
    pv::EntryFontSpec again = pv::DefaultEntryFont();
    PV_FUZZ_CHECK(pv::FontFromSetting(written, again), "could not read back " + Visible(written) + " from " + Visible(text));
    PV_FUZZ_CHECK(again == read, "reading " + Visible(text) + " and writing it as " + Visible(written)
                                     + " changed the font");
    return 0;
}
