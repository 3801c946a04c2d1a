#pragma once

#include "common/uPvcDate.h"
#include "platform/Clock.h"
#include "tests/support/FixedClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// What the fuzz targets share: stopping on a broken property, showing the texts
// involved so that a crash report alone says what went wrong, and a fixed
// "today", so that an input found once gives the same run every day.
namespace pv::fuzz {

// A leap day, so that a date text without a year may name 29 February.
inline void UseFixedToday()
{
    static const test::FixedClock clock({2024, 2, 29, 10, 20, 30, 0});
    platform::SetClockForTesting(&clock);
}

// The fixed day, with dates written as a United States user writes them.
inline void UseFixedTodayInTheUs()
{
    UseFixedToday();
    SetShortDateFormat("M/d/yyyy");
}

// A folder of the target's own for its whole run, in memory when the machine
// has /dev/shm, so that the saves' fsyncs cost next to nothing; removed when
// the run ends. Call it first from LLVMFuzzerInitialize.
inline const std::filesystem::path &RunFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code ignored;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "plotvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignoredToo;
            std::filesystem::remove_all(RunFolder(), ignoredToo);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A text with every byte outside printable ASCII as \xHH, cut after `limit`
// bytes, so that line breaks and stray bytes are visible in a report.
inline std::string Visible(std::string_view text, std::size_t limit = 400)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' || byte == '"') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    out += '"';
    if (text.size() > limit)
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// A trap rather than an exception or a return code: libFuzzer and the
// regression runner both treat it as a crash and keep the input.
[[noreturn]] inline void Broken(const char *property, const std::string &detail, const char *file,
                                int line)
{
    std::fprintf(stderr, "\n*** property broken at %s:%d: %s\n", file, line, property);
    if (!detail.empty())
        std::fprintf(stderr, "%s\n", detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

} // namespace pv::fuzz

// PV_FUZZ_CHECK(condition, detail): `detail` is a std::string expression,
// evaluated only when the condition fails.
#define PV_FUZZ_CHECK(condition, detail)                                             \
    do {                                                                             \
        if (!(condition))                                                            \
            ::pv::fuzz::Broken(#condition, (detail), __FILE__, __LINE__);            \
    } while (false)
