/*
 * Checks that ShellOpen starts a program directly, with its parameter as a single argument, and
 * hands any other file to the desktop opener with the file as the only argument. FakeOpenerRoot
 * supplies the temp root and the opener path. A RecordingLauncher in each scope captures the
 * launch requests, so the tests compare recorded calls instead of watching processes.
 */
#include "common/uPvcRun.h"

#include "platform/Launcher.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/RecordingLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using Call = test::RecordingLauncher::Call;

class ShellOpenTest : public test::FakeOpenerRoot
{
};

TEST_F(ShellOpenTest, ProgramsRunWithTheParameterAsOneArgumentAndDocumentsGoToTheOpener)
{
    const std::string splash = (Root() / "program folder" / "PvSplash").string();
    test::WriteFakeProgram(splash);
    const std::string readMe = (Root() / "program folder" / "ReadMe.rtf").string();
    test::WriteWholeFile(readMe, "{\\rtf1}");

    // The parameter is never split on blanks or quotes. "/REMOVE \"all of it\"" arrives as one
    // argument, an empty parameter as no argument, and a document's parameter is dropped.
    const struct
    {
        std::string file;
        std::string parameter;
        Call started;
    } cases[] = {
        {splash, "SPLASH", {splash, {"SPLASH"}}},
        {splash, "", {splash, {}}},
        {splash, "/REMOVE \"all of it\"", {splash, {"/REMOVE \"all of it\""}}},
        {readMe, "ignored", {Opener().string(), {readMe}}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.file + " " + each.parameter);
        test::RecordingLauncher recorder;
        EXPECT_TRUE(ShellOpen(each.file, each.parameter));
        EXPECT_EQ(recorder.calls, std::vector<Call>{each.started});
    }
}

// An empty name and a name that does not exist both fail with a message and launch nothing.
TEST_F(ShellOpenTest, MissingFilesStartNothing)
{
    test::RecordingLauncher recorder;
    for (const std::string &file : {std::string(), (Root() / "PvSplash").string()}) {
        const platform::LaunchResult result = ShellOpen(file, "SPLASH");
        EXPECT_FALSE(result) << file;
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_TRUE(recorder.calls.empty());
}

// Unlike ShellOpen, this passes the argument list exactly as given, including empty entries.
TEST_F(ShellOpenTest, ProgramsGetAnyNumberOfArgumentsUnsplit)
{
    const std::string tool = (Root() / "tool").string();
    test::WriteFakeProgram(tool);
    test::RecordingLauncher recorder;
    EXPECT_TRUE(ShellOpenWithArguments(tool, {"a b", "", "c"}));
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{tool, {"a b", "", "c"}}}));
}

} // namespace
} // namespace pv
