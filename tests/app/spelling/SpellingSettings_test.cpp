/*
 * Tests how a spelling dictionary is found, chosen and stored. The free functions list the DCT
 * folder's dictionaries, map a stored name to a list row and build the engine's file path.
 * SpellingSession applies a choice by writing the name setting, the engine's registry value and
 * the as-you-type flag. It restarts the fake library only when the dictionary changes. The window
 * tests drive the same path through the modal dialog behind the SpellCheckOptions1 action,
 * scripted by the fixture's dialogs. The session and window fixtures install the fake library in
 * SetUp and clear it in TearDown.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeSpellLibrary.h"
#include "tests/support/ScriptedDialogs.h"

#include "app/spelling/DictionaryChoice.h"
#include "app/spelling/SpellingSession.h"
#include "app/spelling/uWSpellConfig.h"
#include "common/Settings.h"
#include "common/SpellExports.h"
#include "common/upvcReg.h"
#include "common/uPvcDir.h"
#include "common/uPvReg.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::ModalResult;

using test::FakeSpellLibrary;

// Reads the main dictionary path handed to the engine, from the user registry under the engine's
// files key. Tests compare it with the program folder followed by DCT/ and the file name.
std::string EngineDictionary()
{
    return ReadUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue);
}

// A program folder's "DCT/" with dictionaries in mixed case, a file that is no
// dictionary and a sub-folder that is not listed.
void InstallDictionaries(const fs::path &programFolder)
{
    const fs::path folder = programFolder / "DCT";
    fs::create_directories(folder / "sub");
    // The .aff and readme.txt files and the sub-folder's X.dct must all be left out of the list,
    // while both upper-case and lower-case .dct extensions count.
    for (const char *file : {"ENGLISH.DCT", "ENGLISH.aff", "german.dct", "german.aff", "readme.txt", "sub/X.dct"})
        test::WriteWholeFile(folder / file, "x");
}

// No members: each test gets the temporary root of its base, under which Root() places the program
// and story folders.
class DictionaryChoiceTest : public test::TempPlatformRoot
{
};

TEST_F(DictionaryChoiceTest, TheListHoldsTheDictionaryFilesUpperCasedWithTheirRealNames)
{
    // The program folder is passed with a trailing slash, and the expected path below is that
    // folder followed directly by DCT/german.dct.
    const std::string program = (Root() / "program").string() + "/";
    EXPECT_TRUE(InstalledDictionaries(program).empty()) << "no DCT folder";
    InstallDictionaries(Root() / "program");
    const std::vector<InstalledDictionary> dictionaries = InstalledDictionaries(program);
    // Each entry pairs the upper-cased display name with the file name as it lies on disk, and
    // ENGLISH comes before GERMAN.
    EXPECT_EQ(dictionaries, (std::vector<InstalledDictionary>{{"ENGLISH", "ENGLISH.DCT"}, {"GERMAN", "german.dct"}}));
    EXPECT_EQ(MainDictionaryPath(program, dictionaries[1]), program + "DCT/german.dct");

    struct Case
    {
        const char *stored;
        std::optional<std::size_t> selected;
    };
    // An empty or unknown stored name falls back to ENGLISH at row 0, and a stored name matches in
    // any case: german finds row 1.
    for (const Case &each : {Case{"", 0}, Case{"GERMAN", 1}, Case{"german", 1}, Case{"FRENCH", 0}})
        EXPECT_EQ(DictionaryToSelect(dictionaries, each.stored), each.selected) << each.stored;
    EXPECT_EQ(DictionaryToSelect({{"GERMAN", "german.dct"}}, "FRENCH"), std::nullopt) << "no ENGLISH to fall back on";

    // A name beyond ASCII is shown in capitals of every letter and found in any case.
    test::WriteWholeFile(Root() / "program" / "DCT" / "fran\xC3\xA7" "ais.dct", "x");
    const std::vector<InstalledDictionary> withFrench = InstalledDictionaries(program);
    // Three entries now, and the new one falls between ENGLISH and GERMAN at row 1.
    ASSERT_EQ(withFrench.size(), 3u);
    EXPECT_EQ(withFrench[1], (InstalledDictionary{"FRAN\xC3\x87" "AIS", "fran\xC3\xA7" "ais.dct"}));
    // A stored name in mixed case still selects that row.
    EXPECT_EQ(DictionaryToSelect(withFrench, "Fran\xC3\xA7" "ais"), 1u);
}

// The fake library is bound before any session call, so Start and Apply reach it. SetUp asserts
// exactly two dictionaries, so Apply's rows 0 and 1 are ENGLISH and GERMAN.
class SpellingSessionTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        SetSpellLibraryForTesting(&library);
        program = (Root() / "program").string() + "/";
        story = (Root() / "story").string() + "/";
        InstallDictionaries(Root() / "program");
        dictionaries = InstalledDictionaries(program);
        ASSERT_EQ(dictionaries.size(), 2u);
    }
    void TearDown() override
    {
        // Cleared so no later test reaches this fixture's fake, which is destroyed with the
        // fixture.
        SetSpellLibraryForTesting(nullptr);
        test::TempPlatformRoot::TearDown();
    }

    // Builds a Choice from a row of the installed list, or with no dictionary for nullopt, and
    // returns the session's message, empty on success. E.g. Apply(1) chooses GERMAN with
    // as-you-type checking on.
    std::string Apply(std::optional<std::size_t> dictionary, bool checkAsYouType = true)
    {
        SpellingSession::Choice choice;
        if (dictionary)
            choice.dictionary = dictionaries[*dictionary];
        choice.checkAsYouType = checkAsYouType;
        return session.Apply(choice, program, story);
    }

    FakeSpellLibrary library;
    SpellingSession session;
    std::string program;
    std::string story;
    std::vector<InstalledDictionary> dictionaries;
};

// The first confirmation stores the dictionary and, the stored name being
// empty, restarts the library; confirming it again rewrites "DCT0" only.
TEST_F(SpellingSessionTest, AChangedDictionaryIsStoredAndRestartsTheLibraryOnce)
{
    EXPECT_TRUE(session.Start(story));
    EXPECT_EQ(library.boundFolder, story);
    // No name was stored before, so ENGLISH counts as a change: the library is unbound and bound
    // again, taking binds from 1 to 2 and unbinds to 1.
    EXPECT_EQ(Apply(0), "");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "ENGLISH");
    EXPECT_EQ(EngineDictionary(), program + "DCT/ENGLISH.DCT");
    EXPECT_EQ(library.binds, 2);
    EXPECT_EQ(library.unbinds, 1);

    // Emptying the engine value while the name stays ENGLISH shows that a repeated choice rewrites
    // the path without a restart.
    WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, "");
    EXPECT_EQ(Apply(0), "");
    EXPECT_EQ(EngineDictionary(), program + "DCT/ENGLISH.DCT") << "written again";
    EXPECT_EQ(library.binds, 2) << "the same dictionary: no restart";

    // GERMAN differs from the stored ENGLISH, so the library restarts and binds rises to 3.
    EXPECT_EQ(Apply(1), "");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "GERMAN");
    EXPECT_EQ(EngineDictionary(), program + "DCT/german.dct") << "the file as the folder has it";
    EXPECT_EQ(library.binds, 3);
}

TEST_F(SpellingSessionTest, NothingSelectedEmptiesTheNameAndLeavesTheEngineAlone)
{
    WriteSetting(settings::kSpellerLang, "GERMAN");
    WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, "kept");
    // With nothing chosen, only the name setting is emptied; the engine value stays "kept" and the
    // library is never bound.
    EXPECT_EQ(Apply(std::nullopt), "");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "");
    EXPECT_EQ(EngineDictionary(), "kept");
    EXPECT_EQ(library.binds, 0);
}

// A dictionary the engine cannot start gives way to the previous one, and the writer is told.
TEST_F(SpellingSessionTest, ADictionaryThatDoesNotStartGivesWayToThePreviousOne)
{
    WriteSetting(settings::kSpellerLang, "ENGLISH");
    WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, program + "DCT/ENGLISH.DCT");
    // Only GERMAN fails here, so the session returns to ENGLISH, leaves both stored values on it
    // and ends with the library bound.
    library.failing = "german";
    EXPECT_EQ(Apply(1), "The dictionary GERMAN could not be started. The previous dictionary stays in use.");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "ENGLISH");
    EXPECT_EQ(EngineDictionary(), program + "DCT/ENGLISH.DCT");
    EXPECT_TRUE(library.bound);

    // Now the previous dictionary fails as well, and the message changes to say spelling is off.
    library.failing = "DCT/";
    EXPECT_EQ(Apply(1),
              "The dictionary GERMAN could not be started. Spelling is not checked until a dictionary that starts is "
              "chosen.");
}

// After an uninstall and an install elsewhere the engine's setting still
// names the old program folder's file: the dictionary is found again by the
// name the writer chose, in the running program's folder.
TEST_F(SpellingSessionTest, TheChosenDictionaryIsFoundByItsNameWhereverTheProgramNowLies)
{
    // The program folder is pointed at the temporary one so Start looks for dictionaries there;
    // the override is cleared at the end.
    SetProgramFolderForTesting(program);
    // Any unexpected dialog fails the test with the problem's text.
    test::ScriptedDialogs dialogs([](const QString &problem) { ADD_FAILURE() << problem.toStdString(); });
    WriteSetting(settings::kSpellerLang, "GERMAN");
    WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, "/opt/Removed/DCT/german.dct");
    // The stored path fails to start. Start then finds german.dct by the stored name GERMAN in the
    // current program folder and rewrites the engine path to it.
    library.failing = "/opt/Removed/";

    EXPECT_TRUE(session.Start(story));
    EXPECT_TRUE(library.bound);
    EXPECT_EQ(EngineDictionary(), program + "DCT/german.dct");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "GERMAN");

    // A dictionary that is no longer installed gives way to the default, and the writer is told.
    SpellingSession again;
    // FRENCH is not installed, so Start falls back to ENGLISH, stores both its name and path, and
    // shows one warning.
    WriteSetting(settings::kSpellerLang, "FRENCH");
    WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, "/opt/Removed/DCT/FRENCH.dct");
    dialogs.ExpectMessage(platform::DialogKind::Warning, QStringLiteral("Plotvane"),
                          QStringLiteral("The dictionary FRENCH is no longer installed"), test::TextMatch::Contains);
    EXPECT_TRUE(again.Start(story));
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(library.bound);
    EXPECT_EQ(EngineDictionary(), program + "DCT/ENGLISH.DCT");
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "ENGLISH");
    // Clears the override for later tests.
    SetProgramFolderForTesting(std::nullopt);
}

// The spelling settings stay usable while a dictionary is installed, even
// when the library did not start: choosing one is how the writer mends it.
TEST_F(SpellingSessionTest, SpellingSettingsStayUsableWhileADictionaryIsInstalled)
{
    SetProgramFolderForTesting(program);
    WriteSetting(settings::kSpellerLang, "ENGLISH");
    // The library does not start, yet Start returns true because a dictionary is installed, while
    // Started reports false.
    library.starts = false;
    EXPECT_TRUE(session.Start(story));
    EXPECT_FALSE(session.Started());

    library.starts = true;
    EXPECT_EQ(Apply(0), "");
    EXPECT_TRUE(library.bound) << "confirming the stored dictionary starts the library again";
    // A folder with no DCT inside; together with a library that does not start, Start now returns
    // false.
    SetProgramFolderForTesting((Root() / "empty").string() + "/");
    library.starts = false;
    SpellingSession none;
    EXPECT_FALSE(none.Start(story)) << "no dictionary to choose";
    SetProgramFolderForTesting(std::nullopt);
}

TEST_F(SpellingSessionTest, CheckingAsYouTypeIsStoredAndTakesEffectAtOnce)
{
    // The flag is stored off first, so the first Apply with true shows the change both in the
    // session and as "1" in the user registry.
    WriteSetting(settings::kInplaceSpelling, false);
    session.Start(story);
    EXPECT_FALSE(session.InPlaceSpelling());
    EXPECT_EQ(Apply(0, true), "");
    EXPECT_TRUE(session.InPlaceSpelling());
    EXPECT_EQ(ReadUserRegString(kPlotvaneSettingsKey, "inplace_spelling"), "1");
    EXPECT_EQ(Apply(0, false), "");
    EXPECT_FALSE(session.InPlaceSpelling());
    EXPECT_EQ(ReadUserRegString(kPlotvaneSettingsKey, "inplace_spelling"), "0");

    // With the next writes failing, Apply reports the failure, yet the session still takes the new
    // flag.
    platform::FailNextWrites(10);
    EXPECT_EQ(Apply(1, true), "The spelling settings could not all be stored; they hold until Plotvane closes.");
    platform::ResetWriteFailures();
    EXPECT_TRUE(session.InPlaceSpelling());
}

// The dialog as the writer meets it through Tools > Spelling Settings.
class SpellingSettingsWindowTest : public test::MainWindowFixture
{
protected:
    // The fake is installed before the window is built because the window binds the library while
    // it starts; TearDown undoes the two steps in reverse order.
    void SetUp() override
    {
        SetSpellLibraryForTesting(&library);
        test::MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        test::MainWindowFixture::TearDown();
        SetSpellLibraryForTesting(nullptr);
    }

    // The Tools menu action that opens the dialog; its enabled state shows whether the library
    // started.
    QAction *SpellingSettings() { return Window().findChild<QAction *>("SpellCheckOptions1"); }

    // Queues the script for the next modal dialog named fSpellConfig, triggers the action, and
    // checks that the script was used.
    void InDialog(std::function<void(QDialog &)> script)
    {
        Dialogs().ExpectModal("fSpellConfig", std::move(script));
        SpellingSettings()->trigger();
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    static QComboBox *List(QDialog &dialog) { return dialog.findChild<QComboBox *>("cmbDict"); }
    static QCheckBox *CheckBox(QDialog &dialog) { return dialog.findChild<QCheckBox *>("cbInplaceSpell"); }
    // Clicks the named button with the left mouse button, as the writer would.
    static void Press(QDialog &dialog, const char *button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    }

    FakeSpellLibrary library;
};

TEST_F(SpellingSettingsWindowTest, TheDialogListsChoosesAndStores)
{
    ASSERT_TRUE(SpellingSettings()->isEnabled()) << "the library started";
    EXPECT_EQ(library.boundFolder, GetPlotvaneFolder());
    // Dictionaries are installed only after the window started, so the list below is read when the
    // dialog opens.
    InstallDictionaries(GetProgramFolder());

    // Cancel stores nothing, not even the check box.
    InDialog([&](QDialog &dialog) {
        EXPECT_EQ(List(dialog)->count(), 2);
        EXPECT_EQ(List(dialog)->currentText(), "ENGLISH");
        EXPECT_TRUE(CheckBox(dialog)->isChecked());
        CheckBox(dialog)->setChecked(false);
        Press(dialog, "btnCancel");
    });
    EXPECT_FALSE(SettingIsStored("inplace_spelling"));
    EXPECT_FALSE(SettingIsStored("speller_lang"));

    // OK with GERMAN and the box cleared stores the name and the engine path with the file's own
    // case. It also turns as-you-type checking off at once and restarts the library, so binds goes
    // from 1 to 2.
    InDialog([&](QDialog &dialog) {
        List(dialog)->setCurrentIndex(1);
        CheckBox(dialog)->setChecked(false);
        Press(dialog, "btnOK");
    });
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "GERMAN");
    EXPECT_EQ(EngineDictionary(), GetProgramFolder() + "DCT/german.dct");
    EXPECT_FALSE(Window().Spelling().InPlaceSpelling());
    EXPECT_EQ(library.binds, 2);

    // Shown again, it holds what was stored.
    InDialog([&](QDialog &dialog) {
        EXPECT_EQ(List(dialog)->currentText(), "GERMAN");
        EXPECT_FALSE(CheckBox(dialog)->isChecked());
        Press(dialog, "btnCancel");
    });
}

// With no dictionary installed the list says so, and that line cannot be chosen.
TEST_F(SpellingSettingsWindowTest, NoneFoundCannotBeChosen)
{
    InDialog([&](QDialog &dialog) {
        ASSERT_EQ(List(dialog)->count(), 1);
        EXPECT_EQ(List(dialog)->itemText(0), "None found");
        EXPECT_EQ(List(dialog)->currentIndex(), -1);
        // The row's disabled state is read from the combo box's standard item model.
        auto *items = qobject_cast<QStandardItemModel *>(List(dialog)->model());
        EXPECT_FALSE(items->item(0)->isEnabled());
        // OK with nothing selected stores an empty name and no engine path, and binds stays at the
        // one from start.
        Press(dialog, "btnOK");
    });
    EXPECT_EQ(ReadSetting(settings::kSpellerLang), "");
    EXPECT_TRUE(EngineDictionary().empty());
    EXPECT_EQ(library.binds, 1) << "no restart";
}

// The fake is told to refuse before the base SetUp builds the window, so the window starts without
// a working library.
class SpellingLibraryMissingTest : public SpellingSettingsWindowTest
{
protected:
    void SetUp() override
    {
        library.starts = false;
        SpellingSettingsWindowTest::SetUp();
    }
};

TEST_F(SpellingLibraryMissingTest, TheMenuItemStaysDisabledWhenTheLibraryDoesNotStart)
{
    // The window tried to bind once and left the settings action disabled.
    EXPECT_EQ(library.binds, 1);
    EXPECT_FALSE(SpellingSettings()->isEnabled());
}

} // namespace
} // namespace pv
