/*
 * Turns a Windows version answer into the small code the header describes. QueryOsVersion takes
 * the override from the environment when it is set and not empty; otherwise it builds a fixed NT
 * 10.0 answer whose wow64 flag comes from uname. ParseOsVersion splits the override into
 * blank-separated words, reading the first as the numbers and the rest as flags. OsVersionCodeFrom
 * walks kVersionTable and returns the code of the first row that matches. GetOSVersionCode and
 * IsWow64 each run the query again, so no answer or failure is kept between calls.
 */
#include "common/uPvcOpSys.h"

#include "common/uPvcStr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sys/utsname.h>
#include <vector>

namespace pv {
namespace {

constexpr const char *kOverrideVariable = "PLOTVANE_OS_VERSION";

// The tests a row adds to its version ranges.
enum class Extra { None, Build1111, ServicePackC, Build2222, WorkstationUnderWow64 };

// One row of the table. Both ends of each range are inclusive, and kLow or kHigh leave that end
// open.
struct VersionRow
{
    OsPlatform platform;
    int majorFrom, majorTo;
    int minorFrom, minorTo;
    Extra extra;
    int code;
};

// The first row that matches gives the code, so a row with an extra test comes
// before the plain row of the same range.
constexpr int kLow = INT_MIN;
constexpr int kHigh = INT_MAX;
constexpr VersionRow kVersionTable[] = {
    {OsPlatform::Windows95Family, kLow, kHigh, kLow, 9, Extra::ServicePackC, 2},  // 95 OSR2.5
    {OsPlatform::Windows95Family, kLow, kHigh, kLow, 9, Extra::Build1111, 1},     // 95 OSR2
    {OsPlatform::Windows95Family, kLow, kHigh, kLow, 9, Extra::None, 0},          // 95
    {OsPlatform::Windows95Family, kLow, kHigh, 10, 89, Extra::Build2222, 4},      // 98 SE
    {OsPlatform::Windows95Family, kLow, kHigh, 10, 89, Extra::None, 3},           // 98
    {OsPlatform::Windows95Family, kLow, kHigh, 90, kHigh, Extra::None, 5},        // Me
    {OsPlatform::Nt, 10, kHigh, kLow, kHigh, Extra::None, kOsCodeWindows10},      // 10 and later
    {OsPlatform::Nt, 6, 9, 1, 1, Extra::None, 11},                                // 7
    {OsPlatform::Nt, 6, 9, 2, 3, Extra::None, 13},                                // 8, 8.1
    {OsPlatform::Nt, 6, 9, kLow, kHigh, Extra::None, 12},                         // Vista
    {OsPlatform::Nt, 5, 5, 0, 0, Extra::None, 7},                                 // 2000
    {OsPlatform::Nt, 5, 5, 2, 2, Extra::WorkstationUnderWow64, 8},                // XP x64
    {OsPlatform::Nt, 5, 5, 2, 2, Extra::None, 9},                                 // Server 2003
    {OsPlatform::Nt, 5, 5, kLow, kHigh, Extra::None, 8},                          // XP
    {OsPlatform::Nt, kLow, 4, kLow, kHigh, Extra::None, kOsCodeFirstNt},          // NT 4 and older
};

// The service pack is compared after Trim, so the reported " C " matches "C".
bool ExtraHolds(Extra extra, const OsVersionInfo &version)
{
    switch (extra) {
    case Extra::None:
        return true;
    case Extra::Build1111:
        return version.build == 1111;
    case Extra::ServicePackC:
        return Trim(version.servicePack) == "C";
    case Extra::Build2222:
        return version.build == 2222;
    case Extra::WorkstationUnderWow64:
        return version.workstation && version.wow64;
    }
    // Reached only for a value outside the enum, which counts as not holding.
    return false;
}

bool RowMatches(const VersionRow &row, const OsVersionInfo &version)
{
    return row.platform == version.platform
           && version.major >= row.majorFrom && version.major <= row.majorTo
           && version.minor >= row.minorFrom && version.minor <= row.minorTo
           && ExtraHolds(row.extra, version);
}

// Splits on spaces and tabs only. A run of blanks yields no empty words, and empty or all-blank
// text yields no words.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        // For the last word find_first_of gives npos, and min clamps it to the size. For "6.1
        // wow64" the words are [0,3) "6.1" and then [4,9) "wow64".
        const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        words.emplace_back(text.substr(begin, end - begin));
        at = end;
    }
    return words;
}

// Refuses negative numbers and numbers above INT_MAX, so the cast below cannot overflow an int.
std::optional<int> SmallNumber(std::string_view text)
{
    const std::optional<std::int64_t> number = ParseInt64(text);
    if (!number || *number < 0 || *number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*number);
}

// "MAJOR.MINOR[.BUILD]"
bool ParseVersionNumbers(std::string text, OsVersionInfo &version)
{
    const std::optional<int> major = SmallNumber(SplitAtSeparator(text, "."));
    const std::optional<int> minor = SmallNumber(SplitAtSeparator(text, "."));
    if (!major || !minor)
        return false;
    version.major = *major;
    version.minor = *minor;
    // With nothing left after major and minor, as in "6.1", build keeps its default of 0.
    if (text.empty())
        return true;
    // The build is kept as a 64-bit number, so a value above INT_MAX is accepted; only a negative
    // or unreadable build fails.
    const std::optional<std::int64_t> build = ParseInt64(text);
    if (!build || *build < 0)
        return false;
    version.build = *build;
    return true;
}

// The "sp=" prefix is matched in any case, but the text after it keeps the case it was written in.
// A word that is not a known flag returns false, and that fails the whole parse. A repeated flag
// just sets the same field again.
bool ParseFlag(const std::string &word, OsVersionInfo &version)
{
    constexpr std::string_view kServicePack = "sp=";
    if (StartsWith(LowerText(word), kServicePack)) {
        version.servicePack = word.substr(kServicePack.size());
        return true;
    }
    const std::string flag = LowerText(word);
    if (flag == "9x")
        version.platform = OsPlatform::Windows95Family;
    else if (flag == "server")
        version.workstation = false;
    else if (flag == "wow64")
        version.wow64 = true;
    else
        return false;
    return true;
}

std::optional<std::string> Override()
{
    const char *value = std::getenv(kOverrideVariable);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// A 64-bit build always answers false. A 32-bit build asks uname for the machine name, and a
// 64-bit kernel name means it runs under emulation. If uname fails, the answer is false.
bool RunningAs32BitOn64BitKernel()
{
    if constexpr (sizeof(void *) != 4)
        return false;
    utsname system{};
    if (uname(&system) != 0)
        return false;
    const std::string_view machine = system.machine;
    return machine == "x86_64" || machine == "aarch64";
}

} // namespace

int OsVersionCodeFrom(const OsVersionInfo &version)
{
    for (const VersionRow &row : kVersionTable)
        if (RowMatches(row, version))
            return row.code;
    return 0; // the table covers every answer; kept for the compiler
}

// The first word must be the version numbers. Empty text, or any later word that is not a flag,
// gives nothing rather than a partial answer.
std::optional<OsVersionInfo> ParseOsVersion(std::string_view text)
{
    const std::vector<std::string> words = Words(text);
    OsVersionInfo version;
    if (words.empty() || !ParseVersionNumbers(words.front(), version))
        return std::nullopt;
    for (std::size_t i = 1; i < words.size(); ++i)
        if (!ParseFlag(words[i], version))
            return std::nullopt;
    return version;
}

// An override that does not parse makes the query fail. It does not fall back to the fixed answer.
std::optional<OsVersionInfo> QueryOsVersion()
{
    if (const std::optional<std::string> text = Override())
        return ParseOsVersion(*text);
    OsVersionInfo version;
    // NT 10.0 matches the first NT row, so this fixed answer always gives kOsCodeWindows10.
    version.platform = OsPlatform::Nt;
    version.major = 10;
    version.minor = 0;
    version.wow64 = RunningAs32BitOn64BitKernel();
    return version;
}

int GetOSVersionCode()
{
    const std::optional<OsVersionInfo> version = QueryOsVersion();
    // A failed query gives 0, the same number the table gives to plain Windows 95.
    return version ? OsVersionCodeFrom(*version) : 0;
}

bool IsWow64()
{
    const std::optional<OsVersionInfo> version = QueryOsVersion();
    return version && version->wow64;
}

} // namespace pv
