/*
 * Tests folder placement under the platform root. While PLOTVANE_PLATFORM_ROOT is set, every
 * location function must give a path under it, whatever the XDG variables say. The root itself
 * must be absolute and normal, and IsInsidePlatformRoot must refuse paths that leave it through
 * "..", through a symlink or by sharing only a name prefix. Without the variable nothing is
 * refused, and locations come from HOME and the XDG variables.
 */
#include "tests/support/TempPlatformRoot.h"

#include "platform/PlatformRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

using PlatformRootTest = test::TempPlatformRoot;

TEST_F(PlatformRootTest, EveryLocationLiesUnderTheRootWhateverXdgSays)
{
    // These name real folders and must not leak through while a root is set.
    Environment().Set("XDG_CONFIG_HOME", "/elsewhere/config");
    Environment().Set("XDG_RUNTIME_DIR", "/elsewhere/run");

    const struct
    {
        const char *what;
        std::function<fs::path()> location;
        fs::path expected;
    } cases[] = {
        {"home", HomeFolder, "home"},
        {"user hive", UserHiveFolder, "home/.config/Plotvane"},
        {"machine hive", MachineHiveFolder, "etc/Plotvane"},
        {"runtime", RuntimeFolder, "run/plotvane"},
        // The same for every user: root's remover is found by whoever asks.
        {"Windows folder", WindowsFolder, "usr/local/libexec/Plotvane"},
        {"Program Files", ProgramFilesFolder, "opt"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.location(), Root() / c.expected) << c.what;
        EXPECT_TRUE(IsInsidePlatformRoot(c.location())) << c.what;
    }
}

TEST_F(PlatformRootTest, RootIsAbsoluteAndNormal)
{
    // "/./sub/../" and the trailing slash all collapse, so the value compares equal to the root
    // itself.
    Environment().Set("PLOTVANE_PLATFORM_ROOT", (Root().string() + "/./sub/../").c_str());
    EXPECT_EQ(PlatformRoot(), Root());

    const fs::path before = fs::current_path();
    // A relative root is resolved against the current folder at the time of the call. EXPECT does
    // not abort the test, so the folder is always restored.
    fs::current_path(Root());
    Environment().Set("PLOTVANE_PLATFORM_ROOT", "relative");
    EXPECT_EQ(PlatformRoot(), Root() / "relative");
    fs::current_path(before);

    // An empty value counts the same as no value.
    Environment().Set("PLOTVANE_PLATFORM_ROOT", "");
    EXPECT_EQ(PlatformRoot(), std::nullopt);
}

TEST_F(PlatformRootTest, DeletionGuardRefusesEverythingOutsideTheRoot)
{
    fs::create_directories(Root() / "inside");
    // "escape/passwd" looks inside the root by its text but resolves into /etc, so the guard must
    // follow symlinks.
    fs::create_symlink("/etc", Root() / "escape");
    // This path shares the root as a string prefix, as /tmp/r does with /tmp/r-sibling, so a plain
    // prefix comparison would accept it.
    const fs::path sibling = Root().string() + "-sibling";

    const struct
    {
        fs::path path;
        bool inside;
    } cases[] = {
        {Root(), true},
        {Root() / "inside" / "not yet made", true},
        {Root() / "inside" / ".." / "inside", true},
        {Root() / "..", false},
        {Root() / "inside" / ".." / ".." / "etc", false},
        {Root() / "escape" / "passwd", false},
        {sibling / "file", false},
        {"/etc/Plotvane", false},
    };
    // A path that does not exist yet is judged by where it would lie, so the "not yet made" case
    // counts as inside.
    for (const auto &c : cases)
        EXPECT_EQ(IsInsidePlatformRoot(c.path), c.inside) << c.path;
}

TEST(PlatformRootUnset, NothingIsRefusedWithoutARoot)
{
    test::ScopedEnvironment environment;
    // Passing nullptr removes the variable rather than setting it empty.
    environment.Set("PLOTVANE_PLATFORM_ROOT", nullptr);
    EXPECT_EQ(PlatformRoot(), std::nullopt);
    EXPECT_TRUE(IsInsidePlatformRoot("/etc/Plotvane"));
    EXPECT_EQ(MachineHiveFolder(), fs::path("/etc/Plotvane"));

    // Only paths are computed here; nothing is read or written.
    environment.Set("HOME", "/h/writer");
    environment.Set("XDG_CONFIG_HOME", "/h/writer/cfg/");
    EXPECT_EQ(UserHiveFolder(), fs::path("/h/writer/cfg/Plotvane"));
    // A relative XDG_CONFIG_HOME is ignored, and the location falls back to HOME/.config.
    environment.Set("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(UserHiveFolder(), fs::path("/h/writer/.config/Plotvane"));
    environment.Set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(RuntimeFolder(), fs::path("/run/user/1000/plotvane"));
}

} // namespace
} // namespace pv::platform
