#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

using CountCall = std::int32_t (*)();
constexpr char kCountCall[] = "ProbeCountCall";

const std::string kProbe = PV_DYNAMIC_LIBRARY_PROBE;

TEST(DynamicLibraryTest, OpensByFullPathAndFindsFunctionsByExactName)
{
    ASSERT_FALSE(DynamicLibrary::IsLoaded(kProbe));
    DynamicLibrary library = DynamicLibrary::Open(kProbe);
    ASSERT_TRUE(library.IsOpen()) << library.Error();
    EXPECT_TRUE(DynamicLibrary::IsLoaded(kProbe));

    const auto countCall = library.Function<CountCall>(kCountCall);
    ASSERT_NE(countCall, nullptr) << library.Error();
    EXPECT_EQ(countCall(), 1);
    EXPECT_EQ(countCall(), 2);
    EXPECT_EQ(library.Error(), "");

    for (const char *name : {"probecountcall", "ProbeCountCal", "_ProbeCountCall", ""}) {
        EXPECT_EQ(library.Symbol(name), nullptr) << name;
        EXPECT_NE(library.Error(), "") << name;
    }
}

TEST(DynamicLibraryTest, RefusesWhatIsNotAFullPathToALibrary)
{
    // A relative path to the very file is refused, even though the file is
    // there from the current folder: only a full path reaches the loader.
    const std::string relative = (fs::path(".") / fs::relative(kProbe)).string();
    ASSERT_TRUE(fs::exists(relative)) << relative;
    const std::string withNul = kProbe + std::string(1, '\0') + "tail";
    const std::string missing = (fs::path(kProbe).parent_path() / "no-such-library.so").string();
    const std::string notALibrary = PV_DYNAMIC_LIBRARY_TEST_SOURCE;

    for (const std::string &path :
         {relative, std::string(fs::path(kProbe).filename()), withNul, std::string(), missing,
          notALibrary}) {
        DynamicLibrary library = DynamicLibrary::Open(path);
        EXPECT_FALSE(library.IsOpen()) << path;
        EXPECT_NE(library.Error(), "") << path;
        EXPECT_EQ(library.Symbol(kCountCall), nullptr) << path;
        EXPECT_FALSE(DynamicLibrary::IsLoaded(path)) << path;
    }
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));
}

// A system library is named as a program links it, by its soname alone; any
// folder in the name, even the full path of a real library, is refused.
TEST(DynamicLibraryTest, OpensASystemLibraryByItsSonameOnly)
{
    DynamicLibrary math = DynamicLibrary::OpenSystemLibrary("libm.so.6");
    ASSERT_TRUE(math.IsOpen()) << math.Error();
    EXPECT_NE(math.Symbol("cos"), nullptr) << math.Error();

    const std::string relative = (fs::path(".") / fs::relative(kProbe)).string();
    for (const std::string &name : {kProbe, relative, std::string("libm.so.6") + std::string(1, '\0'),
                                    std::string(), std::string("libno-such-library.so.1")}) {
        DynamicLibrary library = DynamicLibrary::OpenSystemLibrary(name);
        EXPECT_FALSE(library.IsOpen()) << name;
        EXPECT_NE(library.Error(), "") << name;
    }
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));
}

TEST(DynamicLibraryTest, CloseUnloadsOnceAndIsSafeToRepeat)
{
    {
        DynamicLibrary library = DynamicLibrary::Open(kProbe);
        ASSERT_TRUE(library.IsOpen()) << library.Error();
        library.Close();
        EXPECT_FALSE(library.IsOpen());
        EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));
        library.Close();
        EXPECT_EQ(library.Symbol(kCountCall), nullptr);
    }
    {
        DynamicLibrary library = DynamicLibrary::Open(kProbe);
        EXPECT_TRUE(DynamicLibrary::IsLoaded(kProbe));
    }
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));

    // Two opens are two references: closing one leaves the other working, and
    // a fresh load starts the library's state anew.
    DynamicLibrary first = DynamicLibrary::Open(kProbe);
    DynamicLibrary second = DynamicLibrary::Open(kProbe);
    EXPECT_EQ(first.Function<CountCall>(kCountCall)(), 1);
    first.Close();
    ASSERT_TRUE(DynamicLibrary::IsLoaded(kProbe));
    EXPECT_EQ(second.Function<CountCall>(kCountCall)(), 2);
    second.Close();
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));
    DynamicLibrary again = DynamicLibrary::Open(kProbe);
    EXPECT_EQ(again.Function<CountCall>(kCountCall)(), 1);
}

TEST(DynamicLibraryTest, MovingHandsOverTheOneReference)
{
    DynamicLibrary source = DynamicLibrary::Open(kProbe);
    DynamicLibrary moved(std::move(source));
    EXPECT_FALSE(source.IsOpen());
    source.Close(); // the moved-from object no longer holds the library
    ASSERT_TRUE(moved.IsOpen());
    EXPECT_TRUE(DynamicLibrary::IsLoaded(kProbe));

    DynamicLibrary target;
    target = std::move(moved);
    EXPECT_FALSE(moved.IsOpen());
    ASSERT_TRUE(target.IsOpen());
    EXPECT_EQ(target.Function<CountCall>(kCountCall)(), 1);

    // Assigning over an open library lets go of the old reference.
    target = DynamicLibrary::Open(kProbe);
    EXPECT_EQ(target.Function<CountCall>(kCountCall)(), 2) << "one reference kept it loaded";
    target = DynamicLibrary();
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kProbe));
}

} // namespace
} // namespace pv::platform
