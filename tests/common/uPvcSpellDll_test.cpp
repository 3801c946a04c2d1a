/*
 * Tests the binding that loads the spelling library, resolves its exports and forwards calls to
 * it. The tests use stub libraries whose call counters and canned answers live in a
 * SpellStubState. StubView opens the same stub to read and set that state. SpellLibraryBindingTest
 * points the program folder at an empty temp folder and clears any path override. Each test then
 * installs a stub in that folder or names one with SetSpellLibraryPathForTesting before calling
 * BindSpellLibrary; while nothing is bound, the accessors answer as if every word were correct.
 */
#include "common/uPvcSpellDll.h"

#include "common/SpellExports.h"
#include "common/uPvcDir.h"
#include "platform/DynamicLibrary.h"
#include "platform/ProgramNames.h"
#include "tests/common/SpellLibraryStub.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DynamicLibrary;
using Words = std::vector<std::string>;

// These are the two stub libraries; the second lacks the add-word export, so binding to it must
// fail.
const std::string kCompleteStub = PV_SPELL_STUB;
const std::string kStubWithoutAddWord = PV_SPELL_STUB_WITHOUT_ADD_WORD;

// The test's own reference to a stub: it keeps the stub loaded, and with it
// the stub's counts, across the binding's unloads, and reads them.
class StubView
{
public:
    // Opening the stub a second time reaches the copy the binding has loaded, so the state read
    // here is the state the binding's calls change. A missing control export is reported but only
    // leaves the view not Ready, instead of ending the test.
    explicit StubView(const std::string &path) : m_library(DynamicLibrary::Open(path))
    {
        const auto control = m_library.Function<decltype(&SpellStubControl)>("SpellStubControl");
        EXPECT_NE(control, nullptr) << path << ": " << m_library.Error();
        m_state = control ? control() : nullptr;
    }

    // Null unless Ready, which is why each test asserts Ready before using the arrow.
    SpellStubState *operator->() const { return m_state; }
    bool Ready() const { return m_state != nullptr; }
    // Lets the stub go; the binding's references are all that may keep it loaded.
    void Close()
    {
        m_state = nullptr;
        // The pointer is cleared first, so the view cannot reach state in a library that this
        // Close may unload.
        m_library.Close();
    }

private:
    // The view's own reference is what keeps the counters alive while UnbindSpellLibrary drops the
    // binding's reference.
    DynamicLibrary m_library;
    SpellStubState *m_state = nullptr;
};

// Every test starts unbound, with an empty program folder and no path
// override, and leaves nothing bound behind.
class SpellLibraryBindingTest : public test::TempPlatformRoot
{
protected:
    // Unbinding last removes any binding an earlier test left, so every test starts from the
    // unbound answers.
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        m_programFolder = Root() / "program/";
        fs::create_directories(m_programFolder);
        SetProgramFolderForTesting(m_programFolder.string());
        SetSpellLibraryPathForTesting(std::nullopt);
        UnbindSpellLibrary();
    }

    // Both overrides are cleared only after the binding is gone.
    void TearDown() override
    {
        UnbindSpellLibrary();
        SetSpellLibraryPathForTesting(std::nullopt);
        SetProgramFolderForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    const fs::path &ProgramFolder() const { return m_programFolder; }
    std::string StoryFolder() const { return (Root() / "home/Documents/My Plotvane/").string(); }

    // The words include a misspelling, an empty word and a non-ASCII word, so the unbound answer
    // must not depend on the text.
    static void ExpectEveryWordAccepted()
    {
        for (const char *word : {"wrod", "Plotvane", "", "ünbekannt"})
            EXPECT_EQ(SpellLibraryInDictionary(word), 1) << word;
    }

private:
    fs::path m_programFolder;
};

TEST_F(SpellLibraryBindingTest, WithoutAUsableLibraryNothingIsBoundAndEveryWordIsAccepted)
{
    struct Case {
        const char *what;
        std::optional<std::string> programFolder; // the test's empty one when unset
        std::optional<std::string> libraryPath;
        std::string fileInProgramFolder; // written as the library file when not empty
    };
    // The four ways a bind fails: no library file, no known folder to look in, an override naming
    // a missing file, and a file that is not a shared library.
    const std::vector<Case> cases = {
        {"no library file in the program folder", {}, {}, {}},
        {"the program folder unknown", std::string(), {}, {}},
        {"a library path naming nothing", {}, (Root() / "missing/pvSpeller.so").string(), {}},
        {"a damaged library file", {}, {}, "not a shared library\n"},
    };
    // Each case is undone at its end by unbinding and removing the written file, so the next case
    // sees the empty folder again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetProgramFolderForTesting(c.programFolder.value_or(ProgramFolder().string()));
        SetSpellLibraryPathForTesting(c.libraryPath);
        if (!c.fileInProgramFolder.empty())
            test::WriteWholeFile(ProgramFolder() / platform::kSpellLibraryFileName,
                                 c.fileInProgramFolder);

        EXPECT_EQ(BindSpellLibrary(StoryFolder()), 0);
        EXPECT_FALSE(SpellLibraryBound());
        EXPECT_NE(SpellLibraryBindFailure(), "");
        ExpectEveryWordAccepted();

        // The accessors answer as the library would without an engine.
        const SpellSuggestions suggestions = SpellLibrarySuggest("wrod", 5);
        EXPECT_TRUE(suggestions.nothingToSuggest);
        EXPECT_EQ(suggestions.words, Words());
        // While unbound, adding a word reports 0, whereas the dictionary check reports 1.
        EXPECT_EQ(SpellLibraryAddWord("wrod"), 0);
        SpellLibraryIgnoreWord("wrod");
        UnbindSpellLibrary();
        fs::remove(ProgramFolder() / platform::kSpellLibraryFileName);
    }
}

// With no path override, the library is looked up in the program folder under
// platform::kSpellLibraryFileName, and the story folder reaches the create call unchanged.
TEST_F(SpellLibraryBindingTest, LoadsTheLibraryFileOfTheProgramFolder)
{
    const fs::path installed = ProgramFolder() / platform::kSpellLibraryFileName;
    fs::copy_file(kCompleteStub, installed);
    // The view opens the installed copy so that it shares the copy the binding loads.
    StubView stub(installed.string());
    ASSERT_TRUE(stub.Ready());

    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 1);
    EXPECT_TRUE(SpellLibraryBound());
    EXPECT_EQ(SpellLibraryBindFailure(), "");
    EXPECT_EQ(stub->createCalls, 1);
    EXPECT_EQ(std::string(stub->folder), StoryFolder());
}

// All exports are resolved before the engine is started. One missing export means no create call,
// no forwarded calls, a failure message naming that export, and no reference left on the library.
TEST_F(SpellLibraryBindingTest, LibraryMissingAnExportIsNeitherStartedNorAsked)
{
    SetSpellLibraryPathForTesting(kStubWithoutAddWord);
    StubView stub(kStubWithoutAddWord);
    ASSERT_TRUE(stub.Ready());
    // Setting the answer to 0 makes any forwarded dictionary check break ExpectEveryWordAccepted.
    stub->inDictionaryAnswer = 0; // would mark every word, were it asked

    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 0);
    EXPECT_FALSE(SpellLibraryBound());
    EXPECT_NE(SpellLibraryBindFailure().find(spelling::kAddWordExport), std::string::npos)
        << SpellLibraryBindFailure();
    ExpectEveryWordAccepted();
    EXPECT_TRUE(SpellLibrarySuggest("wrod", 5).nothingToSuggest);
    SpellLibraryIgnoreWord("wrod");
    UnbindSpellLibrary();

    EXPECT_EQ(stub->createCalls, 0);
    EXPECT_EQ(stub->inDictionaryCalls, 0);
    EXPECT_EQ(stub->suggestCalls, 0);
    EXPECT_EQ(stub->ignoreWordCalls, 0);
    EXPECT_EQ(stub->releaseCalls, 0);
    // Once the view lets go, the library can still be loaded only if the failed bind kept a
    // reference.
    stub.Close();
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kStubWithoutAddWord)) << "the failed bind kept a reference";
}

// Folder names and words reach the stub with every byte unchanged and no code page conversion,
// including blanks and non-Latin letters.
TEST_F(SpellLibraryBindingTest, TextsReachTheLibraryByteForByte)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());

    // Blanks, Latin letters beyond ASCII and letters of no single-byte code page.
    for (const std::string &folder : {(Root() / "home/ü ser/My Plotvane/").string(),
                                      (Root() / "home/作家 Ωμέγα/My Plotvane/").string()}) {
        EXPECT_EQ(BindSpellLibrary(folder), 1);
        EXPECT_EQ(std::string(stub->folder), folder);
    }
    for (const std::string word : {"Straße", "naïve", "сценарий"}) {
        SpellLibraryInDictionary(word);
        EXPECT_EQ(std::string(stub->lastWord), word);
    }
}

// Only the low byte of each int32 answer counts: 0x101 reads as 1, 0x100 and 0xFFFFFF00 read as 0,
// and -1, whose low byte is 0xFF, reads as 1. Suggest reports nothingToSuggest exactly when that
// byte reads as 1.
TEST_F(SpellLibraryBindingTest, AnswersAreReadFromTheLowByte)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());

    struct Case {
        std::int32_t returned;
        int read;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{0x101, 1}, Case{0x100, 0},
                         Case{static_cast<std::int32_t>(0xFFFFFF00u), 0}, Case{-1, 1}}) {
        SCOPED_TRACE(c.returned);
        stub->createAnswer = c.returned;
        stub->inDictionaryAnswer = c.returned;
        stub->suggestAnswer = c.returned;
        stub->addWordAnswer = c.returned;
        EXPECT_EQ(BindSpellLibrary(StoryFolder()), c.read);
        EXPECT_EQ(SpellLibraryInDictionary("word"), c.read);
        EXPECT_EQ(SpellLibrarySuggest("word", 5).nothingToSuggest, c.read == 1);
        EXPECT_EQ(SpellLibraryAddWord("word"), c.read);
    }
}

// A library that loads with every export stays bound even when its create call returns 0. The bind
// reports 0, but words still go to the library and unbinding still calls release.
TEST_F(SpellLibraryBindingTest, EngineThatDidNotStartStaysBoundAndIsAsked)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());
    stub->createAnswer = 0;

    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 0);
    EXPECT_TRUE(SpellLibraryBound());
    EXPECT_EQ(SpellLibraryInDictionary("wrod"), 1);
    EXPECT_EQ(stub->inDictionaryCalls, 1);
    UnbindSpellLibrary();
    EXPECT_EQ(stub->releaseCalls, 1);
}

// Release is called only for a bound library; unbinding while unbound, or a second time, does
// nothing.
TEST_F(SpellLibraryBindingTest, UnbindCallsReleaseOnlyWhileBoundAndIsSafeToRepeat)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());

    UnbindSpellLibrary();
    UnbindSpellLibrary();
    EXPECT_FALSE(SpellLibraryBound());
    EXPECT_EQ(stub->releaseCalls, 0);
    EXPECT_EQ(stub->createCalls, 0);

    ASSERT_EQ(BindSpellLibrary(StoryFolder()), 1);
    UnbindSpellLibrary();
    UnbindSpellLibrary();
    EXPECT_EQ(stub->releaseCalls, 1);
    EXPECT_FALSE(SpellLibraryBound());
}

// The stub is configured through a view that closes again, which leaves the binding's reference as
// the only one. That lets this test show that unbinding unloads the file and brings back the
// unbound answers.
TEST_F(SpellLibraryBindingTest, AfterUnbindEveryWordIsAcceptedAndTheLibraryIsUnloaded)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    ASSERT_EQ(BindSpellLibrary(StoryFolder()), 1);
    EXPECT_TRUE(DynamicLibrary::IsLoaded(kCompleteStub));
    {
        StubView stub(kCompleteStub);
        ASSERT_TRUE(stub.Ready());
        stub->inDictionaryAnswer = 0;
        stub->suggestAnswer = 0;
        stub->addWordAnswer = 1;
    }
    // With the stub answering 0, the word is reported missing and suggestions are offered, which
    // shows the calls reached the library.
    EXPECT_EQ(SpellLibraryInDictionary("wrod"), 0);
    EXPECT_FALSE(SpellLibrarySuggest("wrod", 5).nothingToSuggest);

    UnbindSpellLibrary();
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kCompleteStub));
    ExpectEveryWordAccepted();
    EXPECT_TRUE(SpellLibrarySuggest("wrod", 5).nothingToSuggest);
    EXPECT_EQ(SpellLibraryAddWord("wrod"), 0);
}

// The create and release counts show that every bind after the first releases the previous engine.
// Closing the view at the end checks that no bind left the library loaded.
TEST_F(SpellLibraryBindingTest, BindingAgainReleasesTheEngineAndLeaksNoReference)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());

    // Bind, unbind, bind: as when the writer picks another dictionary.
    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 1);
    UnbindSpellLibrary();
    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 1);
    EXPECT_EQ(stub->createCalls, 2);
    EXPECT_EQ(stub->releaseCalls, 1);

    // Bind while bound: the engine is released before it is started again.
    EXPECT_EQ(BindSpellLibrary(StoryFolder()), 1);
    EXPECT_EQ(stub->createCalls, 3);
    EXPECT_EQ(stub->releaseCalls, 2);
    EXPECT_TRUE(SpellLibraryBound());

    UnbindSpellLibrary();
    EXPECT_EQ(stub->releaseCalls, 3);
    stub.Close();
    EXPECT_FALSE(DynamicLibrary::IsLoaded(kCompleteStub)) << "a bind kept a reference";
}

TEST_F(SpellLibraryBindingTest, SuggestTellsItsCapacityAndReadsTheLines)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());
    ASSERT_EQ(BindSpellLibrary(StoryFolder()), 1);
    stub->suggestAnswer = 0;
    // The stub returns CRLF-terminated lines, one of them with a non-ASCII letter, and the binding
    // must split them into words.
    std::snprintf(stub->suggestions, sizeof stub->suggestions, "sight\r\nsite\r\ncité\r\n");

    // The capacity given to the library is count times (kSuggestionCap + 2) plus 1, which fits
    // each suggestion with a two-byte CRLF plus one more byte; a count of 0 gives a capacity of 1.
    const auto capacityFor = [](int count) { return count * (spelling::kSuggestionCap + 2) + 1; };
    struct Case {
        int asked;
        int passed; // the count the library is given
        Words words;
    };
    // Requests above kMaxSuggestions are cut down to it, and zero or negative requests become 0.
    // No more words come back than the count passed: 2 keeps the first two lines, and 3 or more
    // keeps all three.
    for (const Case &c : {Case{5, 5, {"sight", "site", "cité"}}, Case{2, 2, {"sight", "site"}},
                          Case{kMaxSuggestions + 50, kMaxSuggestions, {"sight", "site", "cité"}},
                          Case{0, 0, {}}, Case{-3, 0, {}}}) {
        SCOPED_TRACE(c.asked);
        const SpellSuggestions suggestions = SpellLibrarySuggest("sihgt", c.asked);
        EXPECT_FALSE(suggestions.nothingToSuggest);
        EXPECT_EQ(suggestions.words, c.words);
        EXPECT_EQ(stub->lastMaxCount, c.passed);
        EXPECT_EQ(stub->lastLengthOnEntry, capacityFor(c.passed));
        EXPECT_EQ(std::string(stub->lastWord), "sihgt");
    }

    // A length beyond the buffer is not believed: only what the buffer holds is read.
    stub->reportedLength = 1 << 20;
    EXPECT_EQ(SpellLibrarySuggest("sihgt", 5).words, Words({"sight", "site", "cité"}));
}

// AddWord passes an empty second text and kind 0 along with the word, and IgnoreWord forwards only
// the word.
TEST_F(SpellLibraryBindingTest, AddAndIgnoreReachTheLibrary)
{
    SetSpellLibraryPathForTesting(kCompleteStub);
    StubView stub(kCompleteStub);
    ASSERT_TRUE(stub.Ready());
    ASSERT_EQ(BindSpellLibrary(StoryFolder()), 1);

    EXPECT_EQ(SpellLibraryAddWord("Plotvane"), 1);
    EXPECT_EQ(stub->addWordCalls, 1);
    EXPECT_EQ(std::string(stub->lastWord), "Plotvane");
    EXPECT_EQ(std::string(stub->lastSecond), "");
    EXPECT_EQ(stub->lastKind, 0);

    SpellLibraryIgnoreWord("Zorgon");
    EXPECT_EQ(stub->ignoreWordCalls, 1);
    EXPECT_EQ(std::string(stub->lastWord), "Zorgon");
}

} // namespace
} // namespace pv
