#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which Windows the program believes it runs on, as one small number that
// callers compare against thresholds. This system is never Windows: it reports
// Windows 10 or later on a 64-bit system, so every caller takes its newest
// branch. The table behind the number is kept as a pure function so its rows
// stay checked and a test can ask for any other answer.
//
// PLOTVANE_OS_VERSION, when set and not empty, replaces the running system's
// answer. Its format is blank-separated words:
//   MAJOR.MINOR[.BUILD] [9x] [server] [wow64] [sp=TEXT]
// "9x" names the Windows 95 family (the NT family otherwise), "server" a server
// product (a workstation otherwise), "wow64" a 32-bit program on a 64-bit
// system, "sp=TEXT" the service-pack text (no blanks inside). Examples: "6.1",
// "10.0.19045", "4.10.2222 9x", "4.0.1111 9x sp=C", "5.2 server".
// A value that does not follow this format makes the version query fail.
namespace pv {

// Callers only compare the code against these.
inline constexpr int kOsCodeFirstNt = 6;      // below: the Windows 95 family
inline constexpr int kOsCodeFirstVista = 10;  // this and above: Vista and later
inline constexpr int kOsCodeWindows10 = 14;

enum class OsPlatform { Windows95Family, Nt };

// The platform's answer to "which version are you", taken as received.
struct OsVersionInfo
{
    OsPlatform platform = OsPlatform::Nt;
    int major = 0;
    int minor = 0;
    long long build = 0;       // the whole reported number
    std::string servicePack;   // e.g. " C " on Windows 95 OSR2.5
    bool workstation = true;   // product type; decides 5.2 between XP x64 and Server 2003
    bool wow64 = false;        // a 32-bit program on 64-bit Windows
};

// The code of the version table for one answer:
//   95 family: minor < 10: 0, 1 (build 1111), 2 (service pack "C", wins over
//   the build); minor 10-89: 3, 4 (build 2222); minor 90 and above: 5.
//   NT: major < 5: 6; 5.0: 7; 5.2: 9, or 8 for a workstation under WOW64;
//   other 5.x: 8; major 6-9 with minor 1: 11, minor 2 or 3: 13, else 12;
//   major 10 and above: 14. Code 10 is never produced.
int OsVersionCodeFrom(const OsVersionInfo &version);

// Reads the PLOTVANE_OS_VERSION format above; nothing when it does not follow it.
std::optional<OsVersionInfo> ParseOsVersion(std::string_view text);

// The answer the program receives: the override when set, else Windows 10 on
// a 64-bit system. Nothing when the query fails (an override that does not parse).
std::optional<OsVersionInfo> QueryOsVersion();

// The code of the table for this run; 0 when the version query fails. Worked
// out on every call: it is cheap, a failure is never remembered, and a test
// may change the override between calls.
int GetOSVersionCode();

// True for a 32-bit program on a 64-bit system (or when the override says "wow64").
bool IsWow64();

} // namespace pv
