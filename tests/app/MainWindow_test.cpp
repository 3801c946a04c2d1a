/*
 * Tests of the main window's start and end: a first run that builds the story database from the
 * samples, the layout stored in user settings and read back, layout settings bypassed or broken,
 * old XML story files renamed, the list search, a damaged database and the style kept at a first
 * start. Each test gets a temporary root whose program folder holds only the shipped samples, and
 * scripted dialogs whose reported faults fail the test. A test starts its own window with Start
 * and owns it, so the window is destroyed when the test ends.
 */
#include "app/program/MainWindowFactory.h"
#include "app/mainwindow/StatusBox.h"
#include "app/mainwindow/uWPlotvane.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"

#include "tests/support/TempPlatformRoot.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/qt/KeyState.h"
#include "tests/support/ScriptedDialogs.h"
#include "platform/qt/Themes.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace pv {
namespace {

namespace fs = std::filesystem;

class MainWindowTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        // The program folder lies under the temporary root, so every test starts with no story
        // folder and no user settings of its own.
        m_programFolder = Root() / "opt" / "Plotvane";
        fs::create_directories(m_programFolder);
        fs::copy(fs::path(PV_DATA_DIR) / "Samples", m_programFolder / "Samples");
        // The folder is passed as a string ending in a separator.
        SetProgramFolderForTesting(m_programFolder.string() + "/");
        // Every fault the scripted dialogs report, such as a dialog no test expected, becomes a
        // test failure here.
        m_dialogs = std::make_unique<test::ScriptedDialogs>(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    }

    // Undoes SetUp in reverse order; the held modifiers are cleared too, since
    // CtrlHeldAtStartKeepsTheDefaultLayout sets them and a later test would otherwise start with
    // Ctrl held.
    void TearDown() override
    {
        m_dialogs.reset();
        platform::SetHeldModifiersForTesting(std::nullopt);
        SetProgramFolderForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    // Builds the main window directly, not through the program's factory, and shows it; the caller
    // owns it.
    std::unique_ptr<TfWPlotvane> Start()
    {
        auto window = std::make_unique<TfWPlotvane>();
        window->show();
        return window;
    }

    static QTreeWidget *List(TfWPlotvane &window)
    {
        return window.findChild<QTreeWidget *>("lvScreenPlays");
    }

    // The first-column text of each top-level item of the screenplay list, in list order.
    static QStringList Names(TfWPlotvane &window)
    {
        QStringList names;
        for (int i = 0; i < List(window)->topLevelItemCount(); ++i)
            names << List(window)->topLevelItem(i)->text(0);
        return names;
    }

    test::ScriptedDialogs &Dialogs() { return *m_dialogs; }
    fs::path StoryFolder() const { return GetPlotvaneFolder(); }

private:
    fs::path m_programFolder;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
};

// With no story folder, the first start builds the database, archives the samples, writes the
// setup settings and selects no screenplay.
TEST_F(MainWindowTest, AFirstStartBuildsTheDatabaseFromTheSamplesAndListsThem)
{
    auto window = Start();
    EXPECT_EQ(window->windowTitle(), "Plotvane for Windows");
    EXPECT_EQ(Names(*window), (QStringList{"Open House", "The Weigh-Off", "Verbatim"}));
    EXPECT_TRUE(fs::exists(StoryDatabasePath(StoryFolder())));
    EXPECT_TRUE(fs::exists(StoryFolder() / "Archive" / "Verbatim.plotvane"));
    EXPECT_EQ(ReadUserSetting("user_setup"), "4");
    EXPECT_EQ(ReadUserSetting("renamed"), "1");
    EXPECT_EQ(ReadUserSetting("version"), "1.0.1");
    EXPECT_TRUE(List(*window)->selectedItems().isEmpty());

    // With nothing open, every entry is read-only and only entry 0 is enabled.
    EXPECT_EQ(window->StatusBoxes().size(), 54u);
    for (int index = 0; index < kEntryCount; ++index) {
        EXPECT_TRUE(window->Entry(index)->isReadOnly()) << index;
        EXPECT_EQ(window->Entry(index)->isEnabled(), index == 0) << index;
    }
    // No dialog appeared that the test had not scripted.
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty());
}

// The main window can be found by its class and caption only once it has been shown; the factory
// also makes 16 other windows.
TEST_F(MainWindowTest, TheProgramsWindowsPublishTheMainWindowAtItsFirstShow)
{
    const auto find = [] {
        return platform::FindWindow(QLatin1String(platform::kMainWindowClass),
                                    QLatin1String(platform::kMainWindowCaption));
    };
    ProgramWindows windows = CreateProgramWindows();
    EXPECT_EQ(windows.otherWindows.size(), 16u);
    EXPECT_FALSE(find());
    windows.mainWindow->show();
    EXPECT_TRUE(find());
    windows.mainWindow->close();
}

// setGeometry(40, 30, 700, 520) is stored as "30,40,520,700,": top, left, height, width. The
// columns store 120 for the resized first section and 60 for the second, and the panels begin with
// the sizes of the first and third panes.
TEST_F(MainWindowTest, TheLayoutIsStoredAtCloseAndRestoredAtTheNextStart)
{
    {
        // The inner scope destroys this window before the stored settings are read.
        auto window = Start();
        window->setGeometry(40, 30, 700, 520);
        window->findChild<QSplitter *>("sSplitter1")->setSizes({210, 300, 170});
        List(*window)->header()->resizeSection(0, 120);
        window->close();
    }
    EXPECT_EQ(ReadUserSetting("pos"), "30,40,520,700,");
    EXPECT_EQ(ReadUserSetting("columns"), "120,60,");
    EXPECT_EQ(ReadUserSetting("panels").substr(0, 8), "210,170,");

    auto window = Start();
    EXPECT_EQ(window->geometry(), QRect(40, 30, 700, 520));
    EXPECT_EQ(List(*window)->header()->sectionSize(0), 120);
    const QList<int> sides = window->findChild<QSplitter *>("sSplitter1")->sizes();
    EXPECT_EQ(sides.value(0), 210);
    EXPECT_EQ(sides.value(2), 170);
}

// With Ctrl held at start, the stored position and columns are ignored: the window stays near the
// top left, and the columns keep their widths of 100 and 60.
TEST_F(MainWindowTest, CtrlHeldAtStartKeepsTheDefaultLayout)
{
    WriteUserSetting("pos", "30,40,520,700,");
    WriteUserSetting("columns", "120,99,");
    platform::SetHeldModifiersForTesting(Qt::ControlModifier);
    auto window = Start();
    EXPECT_LT(window->geometry().left(), 10);
    EXPECT_LT(window->geometry().top(), 10);
    EXPECT_EQ(List(*window)->header()->sectionSize(0), 100);
    EXPECT_EQ(List(*window)->header()->sectionSize(1), 60);
}

// Settings that are not numbers, or that are far too large, fall back to defaults: the window
// keeps a positive width and a height of at most 800, and the first panel is 230 wide.
TEST_F(MainWindowTest, BrokenLayoutSettingsNeverStopTheStart)
{
    WriteUserSetting("pos", "abc,,99999999999,5000,");
    WriteUserSetting("panels", "x,");
    WriteUserSetting("autosave_timeout", "abc");
    auto window = Start();
    EXPECT_GT(window->width(), 0);
    EXPECT_LE(window->height(), 800);
    EXPECT_EQ(window->findChild<QSplitter *>("sSplitter1")->sizes().value(0), 230);
}

// Only old.XML is renamed; kept.xml stays, since kept.plotvane already has the name it would take.
TEST_F(MainWindowTest, OldXmlFilesAreRenamedOnceAndTheDatabaseIsLeftAlone)
{
    fs::create_directories(StoryFolder());
    const fs::path sample = fs::path(PV_DATA_DIR) / "Samples" / "Verbatim.plotvane";
    fs::copy_file(sample, StoryFolder() / "old.XML");
    fs::copy_file(sample, StoryFolder() / "kept.plotvane");
    fs::copy_file(sample, StoryFolder() / "kept.xml");
    auto window = Start();
    // Renamed, then taken into the new database and archived.
    EXPECT_TRUE(fs::exists(StoryFolder() / "Archive" / "old.plotvane"));
    EXPECT_FALSE(fs::exists(StoryFolder() / "old.XML"));
    EXPECT_TRUE(fs::exists(StoryFolder() / "kept.xml"));
    EXPECT_TRUE(fs::exists(StoryDatabasePath(StoryFolder())));
    // A second call renames nothing and reports false.
    EXPECT_FALSE(window->RenameLegacyXmlFiles());
}

// "pumpkin" leaves only the screenplay that matches; an empty search lists all three again.
TEST_F(MainWindowTest, ASearchListsOnlyTheMatchingScreenplays)
{
    auto window = Start();
    window->PopulateScreenPlays("pumpkin", {});
    EXPECT_EQ(Names(*window), QStringList{"The Weigh-Off"});
    window->PopulateScreenPlays({}, {});
    EXPECT_EQ(Names(*window).size(), 3);
}

TEST_F(MainWindowTest, ADamagedDatabaseWithoutBackupIsReportedAndListsNothing)
{
    fs::create_directories(StoryFolder());
    // A database cut off inside its first object tag.
    std::ofstream(StoryDatabasePath(StoryFolder())) << "<database>\r\n<object type=\"PROJECTS\"";
    Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "is damaged",
                            test::TextMatch::Contains);
    // AllAnswered below confirms that the expected "is damaged" message was shown during this
    // start.
    auto window = Start();
    EXPECT_TRUE(Names(*window).isEmpty());
    EXPECT_TRUE(window->StoryDatabaseText().empty());
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// The style applied before the start stays on screen, while a start without settings stores
// "Light" as the visual style.
TEST_F(MainWindowTest, AFirstStartWithoutSettingsKeepsTheStartLookAndNamesIt)
{
    platform::ApplyStyle("Lucky Point");
    auto window = Start();
    EXPECT_EQ(ReadUserSetting("visual_style"), "Light");
    EXPECT_EQ(platform::CurrentStyleName(), "Lucky Point");
}

} // namespace
} // namespace pv
