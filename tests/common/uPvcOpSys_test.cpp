/*
 * Checks how an OS version record maps to an integer code and how a text override is parsed into
 * such a record. The small builders make OsVersionInfo values for the table in the first test. The
 * parse test passes text through ParseOsVersion and then OsVersionCodeFrom, so the two must agree
 * on one format. The last two tests drive GetOSVersionCode and IsWow64 through an environment
 * variable set with a test::ScopedEnvironment.
 */
#include "common/uPvcOpSys.h"

#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

// Sets only major and minor; every other field keeps its OsVersionInfo default, and the NT rows of
// the table depend on those defaults for platform, build and both flags.
OsVersionInfo Nt(int major, int minor)
{
    OsVersionInfo version;
    version.major = major;
    version.minor = minor;
    return version;
}

// Major is fixed at 4 for the 95 family, so the cases differ only in minor, build and service pack
// text.
OsVersionInfo Win9x(int minor, long long build = 0, std::string servicePack = {})
{
    OsVersionInfo version;
    version.platform = OsPlatform::Windows95Family;
    version.major = 4;
    version.minor = minor;
    version.build = build;
    version.servicePack = std::move(servicePack);
    return version;
}

// In the table, a 5.2 version gives the same code as 5.1 only when it is a workstation and also
// under WOW64; either flag alone gives the server code.
OsVersionInfo Nt52(bool workstation, bool wow64)
{
    OsVersionInfo version = Nt(5, 2);
    version.workstation = workstation;
    version.wow64 = wow64;
    return version;
}

// Each row names its situation, and that name goes into the failure message so a failing row can
// be found without counting.
TEST(OsVersionCode, FollowsTheVersionTable)
{
    struct Case {
        const char *what;
        OsVersionInfo version;
        int code;
    };
    // Boundaries to keep when editing: in the 95 family, build 1111 raises minor 0 but not minor
    // 10, and build 2222 raises minor 10 but not minor 90. A service pack of "C", after its blanks
    // are trimmed, gives 2 even with build 1111, while pack "B" leaves the base code. For NT, 6.4
    // falls back to the 6.0 code, 9.1 to the 6.1 code, and majors 10 and 11 both give 14.
    const std::vector<Case> cases = {
        {"95", Win9x(0), 0},
        {"95 OSR2", Win9x(0, 1111), 1},
        {"95 OSR2.5", Win9x(0, 0, "C"), 2},
        {"OSR2.5's service pack wins over the build, blanks trimmed", Win9x(0, 1111, " C "), 2},
        {"another service pack", Win9x(0, 0, "B"), 0},
        {"98", Win9x(10), 3},
        {"98 SE", Win9x(10, 2222), 4},
        {"build 1111 counts below minor 10 only", Win9x(10, 1111), 3},
        {"last minor of 98", Win9x(89), 3},
        {"Me", Win9x(90), 5},
        {"Me ignores the build", Win9x(90, 2222), 5},
        {"NT 3.51", Nt(3, 51), 6},
        {"NT 4", Nt(4, 0), 6},
        {"2000", Nt(5, 0), 7},
        {"XP", Nt(5, 1), 8},
        {"XP x64: 5.2 workstation under WOW64", Nt52(true, true), 8},
        {"Server 2003 under WOW64", Nt52(false, true), 9},
        {"5.2 workstation, 64-bit program", Nt52(true, false), 9},
        {"other 5.x", Nt(5, 3), 8},
        {"Vista", Nt(6, 0), 12},
        {"7", Nt(6, 1), 11},
        {"8", Nt(6, 2), 13},
        {"8.1", Nt(6, 3), 13},
        {"6.4", Nt(6, 4), 12},
        {"major 9, minor 1", Nt(9, 1), 11},
        {"10", Nt(10, 0), 14},
        {"11 reports 10.0 too; any later major", Nt(11, 5), 14},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OsVersionCodeFrom(c.version), c.code) << c.what;
}

// The override is "major.minor" with an optional ".build", then optional words. "9x" selects the
// 95 family and "sp=" gives the service pack. "wow64" sets that flag, and "server" makes 5.2 a
// server; otherwise 5.2 counts as a workstation. Blanks around the text are allowed.
TEST(OsVersionCode, ParsesTheOverrideFormat)
{
    struct Case {
        const char *text;
        int code;
    };
    const std::vector<Case> cases = {
        {"10.0.19045", 14},
        {"6.1", 11},
        {"  6.2  ", 13},
        {"4.10.2222 9x", 4},
        {"4.0.1111 9x sp=C", 2},
        {"5.2 wow64", 8},
        {"5.2 wow64 server", 9},
    };
    for (const Case &c : cases) {
        // ASSERT ends the test at the first text that fails to parse, because the next line
        // dereferences the optional.
        const std::optional<OsVersionInfo> version = ParseOsVersion(c.text);
        ASSERT_TRUE(version) << c.text;
        EXPECT_EQ(OsVersionCodeFrom(*version), c.code) << c.text;
    }
    // Rejected texts: empty text, a missing or empty minor, letters in the major, an unknown
    // trailing word, a negative major and a build that is not a number.
    for (const char *bad : {"", "10", "10.", "ten.0", "10.0 beta", "-1.0", "6.1.x"})
        EXPECT_FALSE(ParseOsVersion(bad)) << "'" << bad << "'";
}

// With the override cleared, the code comes from the running system, which this test expects to
// report kOsCodeWindows10; that value must also be at least kOsCodeFirstVista.
TEST(OsVersionCode, RunningSystemIsWindows10On64Bit)
{
    test::ScopedEnvironment environment;
    environment.Set("PLOTVANE_OS_VERSION", nullptr);
    EXPECT_EQ(GetOSVersionCode(), kOsCodeWindows10);
    EXPECT_GE(GetOSVersionCode(), kOsCodeFirstVista);
    // Only a 64-bit program is checked here, since a pointer size of 8 rules out running as a
    // 32-bit process under WOW64.
    if (sizeof(void *) == 8) {
        EXPECT_FALSE(IsWow64());
    }
}

// The variable is read again at every call. An unparsable value gives code 0 and no WOW64, and the
// next good value is honored rather than the failure being kept.
TEST(OsVersionCode, OverrideIsReadOnEveryCallAndAFailureIsNotRemembered)
{
    test::ScopedEnvironment environment;
    environment.Set("PLOTVANE_OS_VERSION", "6.2");
    EXPECT_EQ(GetOSVersionCode(), 13);

    environment.Set("PLOTVANE_OS_VERSION", "not a version");
    EXPECT_EQ(GetOSVersionCode(), 0);
    EXPECT_FALSE(IsWow64());

    environment.Set("PLOTVANE_OS_VERSION", "5.2 wow64");
    EXPECT_EQ(GetOSVersionCode(), 8);
    EXPECT_TRUE(IsWow64());
}

} // namespace
} // namespace pv
