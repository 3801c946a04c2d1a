/*
 * Tests how OpenDocument picks a launcher. A program named Browser in the program folder gets the
 * target as its one argument, unless the key-state query reports Shift held, in which case the
 * desktop opener gets it. The query is installed with SetKeyStateQuery and reset in TearDown, and
 * the program folder points into the temp root. Some targets are refused whichever launcher would
 * have taken them.
 */
#include "common/uPvcUrl.h"
#include "platform/KeyStateHook.h"

#include "common/uPvcDir.h"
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
using platform::ModifierKey;
using platform::KeyStateQuery;
using platform::SetKeyStateQuery;
using Call = test::RecordingLauncher::Call;

// Each of these key-state queries reports exactly one modifier as held.
bool ShiftHeld(ModifierKey key)
{
    return key == ModifierKey::Shift;
}

bool CtrlHeld(ModifierKey key)
{
    return key == ModifierKey::Ctrl;
}

class OpenDocumentTest : public test::FakeOpenerRoot
{
protected:
    // The Browser path is only recorded here; tests that need the program write it themselves. The
    // document name holds a blank and quotes, which checks that it is passed as a single argument.
    void SetUp() override
    {
        test::FakeOpenerRoot::SetUp();
        SetProgramFolderForTesting((Root() / "program").string());
        m_browser = Root() / "program" / "Browser";
        m_document = Root() / "my scripts" / "act \"one\".pdf";
        test::WriteWholeFile(m_document, "%PDF");
    }

    void TearDown() override
    {
        SetKeyStateQuery(nullptr);
        SetProgramFolderForTesting(std::nullopt);
        test::FakeOpenerRoot::TearDown();
    }

    fs::path m_browser;
    fs::path m_document;
};

// Neither the blank and quotes in the address nor a document path breaks the single-argument rule,
// and only Shift, not Ctrl, sends the target to the opener.
TEST_F(OpenDocumentTest, BrowserProgramGetsExactlyOneArgumentUnlessShiftIsHeld)
{
    test::WriteFakeProgram(m_browser);
    const std::string address = "https://example.org/lookup?word=plot twist&x=\"y\"";
    const struct
    {
        const char *situation;
        KeyStateQuery keys;
        std::string target;
        Call started;
    } cases[] = {
        {"address to Browser", nullptr, address, {m_browser.string(), {address}}},
        {"document to Browser", nullptr, m_document.string(), {m_browser.string(), {m_document.string()}}},
        {"Ctrl changes nothing", &CtrlHeld, address, {m_browser.string(), {address}}},
        {"Shift bypasses Browser", &ShiftHeld, address, {Opener().string(), {address}}},
        {"Shift, document", &ShiftHeld, m_document.string(), {Opener().string(), {m_document.string()}}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.situation);
        SetKeyStateQuery(each.keys);
        test::RecordingLauncher recorder;
        EXPECT_TRUE(OpenDocument(each.target));
        EXPECT_EQ(recorder.calls, std::vector<Call>{each.started});
    }
}

// A missing Browser, or one present without execute permission, sends the target to the desktop
// opener.
TEST_F(OpenDocumentTest, WithoutAUsableBrowserProgramTheDesktopOpens)
{
    const std::string address = "https://example.org/";
    {
        test::RecordingLauncher recorder;
        EXPECT_TRUE(OpenDocument(address));
        EXPECT_EQ(recorder.calls, (std::vector<Call>{{Opener().string(), {address}}}));
    }
    // Present but not a program, as a copied-over file might be.
    test::WriteFakeProgram(m_browser, fs::perms::owner_read | fs::perms::owner_write);
    test::RecordingLauncher recorder;
    EXPECT_TRUE(OpenDocument(address));
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{Opener().string(), {address}}}));
}

// Refused even with Browser present: a leading dash, a javascript: scheme, a file: URL and an
// executable file. Each fails with a message and launches nothing.
TEST_F(OpenDocumentTest, RefusedTargetsReachNeitherBrowserNorDesktop)
{
    test::WriteFakeProgram(m_browser);
    const fs::path script = Root() / "notes.sh";
    test::WriteFakeProgram(script);
    for (const std::string &target : {std::string("-x"), std::string("javascript:alert(1)"),
                                     std::string("file:///etc/shadow"), script.string()}) {
        SCOPED_TRACE(target);
        test::RecordingLauncher recorder;
        const platform::LaunchResult result = OpenDocument(target);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(recorder.calls.empty());
    }
}

} // namespace
} // namespace pv
