// The settings store's hive files are meant to be edited by hand, so any text
// may reach the parser. A text that parses is written back as the store would
// write it, and that must read as the same tree; writing that tree again gives
// the same text, so a hive once rewritten stays byte for byte as it is.

#include "FuzzSupport.h"
#include "platform/RegistryFormat.h"
#include "platform/RegistryTree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using pv::fuzz::Visible;
    namespace platform = pv::platform;

    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string problem;
    const std::optional<platform::RegistryKey> tree = platform::ParseHive(text, &problem);
    if (!tree) {
        PV_FUZZ_CHECK(problem.starts_with("line "), "a refused text gave the reason " + Visible(problem));
        return 0;
    }

    const std::string formatted = platform::FormatHive(*tree);
    problem.clear();
    const std::optional<platform::RegistryKey> reread = platform::ParseHive(formatted, &problem);
    PV_FUZZ_CHECK(reread.has_value(), "the written hive does not read: " + problem + "\n" + Visible(formatted, 2000));
    PV_FUZZ_CHECK(*reread == *tree, "the written hive reads as another tree:\n" + Visible(formatted, 2000));
    const std::string reformatted = platform::FormatHive(*reread);
    PV_FUZZ_CHECK(reformatted == formatted,
                  "written " + Visible(formatted, 2000) + "\nrewritten " + Visible(reformatted, 2000));
    return 0;
}
