/*
 * Runs EntrySpelling over the real spelling library loaded from the distribution folder. The
 * engine's main dictionary is chosen through a user registry value, and the library is unbound so
 * that the session's Start binds it again and reads that value. Text is typed key by key as text
 * events, and the marks are read back as [start, end) pairs.
 */
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellingSession.h"
#include "common/SpellExports.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "tests/support/TempPlatformRoot.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

// Spelling as you type over the built spelling library with the program
// folder's dictionaries: what the writer's own words look like to it.
namespace pv {
namespace {

namespace fs = std::filesystem;
using Ranges = std::vector<std::pair<int, int>>;

class SpellAsYouTypeSpellerTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        // The library path must be set before anything binds the library; TearDown unbinds it and
        // clears the path again.
        SetSpellLibraryPathForTesting((fs::path(PV_DIST_DIR) / "pvSpeller.so").string());
        story = Root() / "story";
        fs::create_directories(story);
        editor = std::make_unique<QTextEdit>();
        editor->setAcceptRichText(false);
        spelling = new EntrySpelling(*editor, session);
        editor->show();
    }

    void TearDown() override
    {
        // The editor, and the spelling created on it, is released before the library is unbound.
        editor.reset();
        UnbindSpellLibrary();
        SetSpellLibraryPathForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    static fs::path Dictionary(const char *file) { return fs::path(PV_DIST_DIR) / "DCT" / file; }

    // Starts the library with the dictionary as the engine's main one.
    void StartWith(const fs::path &dictionary)
    {
        // After the dictionary is written, the bound library is dropped so that Start binds it
        // again with that dictionary. A failed Start reports why the binding failed.
        ASSERT_TRUE(WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, dictionary.string()));
        SpellLibraryInUse().Unbind();
        ASSERT_TRUE(session.Start(story.string() + "/")) << SpellLibraryBindFailure();
    }

    // The marks after typing the text into an empty editor.
    Ranges MarksAfterTyping(const QString &text)
    {
        editor->clear();
        // Key by key, as a keyboard with these letters sends them.
        for (const QChar character : text) {
            // Key_unknown carrying the character as text makes each press arrive as typed text,
            // letters beyond ASCII such as ß included.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(editor.get(), &press);
        }
        Ranges ranges;
        for (const QPair<int, int> &range : spelling->MarkedRanges())
            ranges.emplace_back(range.first, range.second);
        return ranges;
    }

    fs::path story;
    SpellingSession session;
    std::unique_ptr<QTextEdit> editor;
    EntrySpelling *spelling = nullptr;
};

TEST_F(SpellAsYouTypeSpellerTest, EnglishWordsAsTheWriterTypesThem)
{
    StartWith(Dictionary("ENGLISH.dct"));
    struct Case
    {
        const char *typed;
        Ranges marks;
    };
    // Contractions, capitalised names, all-capital words and a plural possessive are left
    // unmarked. In the last case "hosue" is at [6, 11) and "wrod" at [16, 20).
    for (const Case &each : {Case{"teh cat ", {{0, 3}}}, Case{"didn't ", {}}, Case{"Paris ", {}},
                             Case{"London on Monday ", {}}, Case{"HOUSE ", {}}, Case{"the dogs' bowls ", {}},
                             Case{"I saw hosue and wrod ", {{6, 11}, {16, 20}}}})
        EXPECT_EQ(MarksAfterTyping(QString::fromUtf8(each.typed)), each.marks) << each.typed;

    // The whole-text pass over two lines marks only "teh".
    editor->setPlainText("teh cat didn't\nsee Paris");
    spelling->UnderlineMisspellings();
    EXPECT_EQ(spelling->MarkedRanges(), (QList<QPair<int, int>>{{0, 3}}));
}

TEST_F(SpellAsYouTypeSpellerTest, GermanWordsWithLettersBeyondAscii)
{
    const fs::path german = Dictionary("GERMAN.dct");
    // The German dictionary file may be absent, in which case the test is skipped.
    if (!fs::exists(german))
        GTEST_SKIP() << "no German dictionary installed (hunspell-de-de)";
    StartWith(german);
    EXPECT_EQ(MarksAfterTyping(QStringLiteral("Straße ")), Ranges{});
    EXPECT_EQ(MarksAfterTyping(QStringLiteral("Die Brücke über den Fluss ")), Ranges{});
    // "Strasze" is marked at [4, 11).
    EXPECT_EQ(MarksAfterTyping(QStringLiteral("Die Strasze ")), (Ranges{{4, 11}}));
}

} // namespace
} // namespace pv
