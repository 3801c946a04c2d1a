/*
 * Tests that drive the program's main window from a fresh temporary platform root and check what
 * the writer sees. Each test's fixture copies the sample screenplays into a program folder and
 * points the program there. Start then shows a window and waits for its story database to open.
 * The checks cover the first start from the samples, the window's other windows, the layout kept
 * between starts, broken settings, renamed XML files, damaged or unreadable databases with their
 * backups, looks and themes, and menu shortcuts. Modal dialogs are answered by ScriptedDialogs,
 * scripted before the start or command that shows them.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/editing/uEditor.h"
#include "app/editing/uWFind.h"
#include "app/ideas/uWIdeas.h"
#include "app/mainwindow/StatusBox.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/program/MainWindowFactory.h"
#include "app/program/ProgramEntry.h"
#include "app/spelling/uSpell.h"
#include "app/spelling/uWOnLine.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"

#include "tests/support/TempPlatformRoot.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/qt/KeyState.h"
#include "tests/support/ScriptedDialogs.h"
#include "platform/qt/Themes.h"
#include "storydb/StoryFolder.h"
#include "storydb/StoryFolderUpkeep.h"
#include "storydb/uWPlotvane_File.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own program folder holding the samples, plus the scripted dialogs
// that answer the windows it starts.
class MainWindowTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        // The base must run first, since Root() is only usable once it has set up the temporary
        // tree.
        test::TempPlatformRoot::SetUp();
        m_programFolder = Root() / "opt" / "Plotvane";
        fs::create_directories(m_programFolder);
        // The samples must be in place before any start, because a first start builds its database
        // from them.
        fs::copy(fs::path(PV_DATA_DIR) / "Samples", m_programFolder / "Samples");
        // The program folder is handed over as a string ending in a slash.
        SetProgramFolderForTesting(m_programFolder.string() + "/");
        // Any message the scripted dialogs report is turned into a test failure, so a dialog no
        // test expected fails the test rather than blocking.
        m_dialogs = std::make_unique<test::ScriptedDialogs>(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    }

    void TearDown() override
    {
        // Steps run in reverse of SetUp. Held modifiers are cleared so a Ctrl set by one test does
        // not reach the next, and the folder override is dropped before the base removes the root.
        m_dialogs.reset();
        platform::SetHeldModifiersForTesting(std::nullopt);
        SetProgramFolderForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    test::ProgramWindowsUnderTest Start()
    {
        // The returned windows must stay alive for as long as a test uses them; ending their scope
        // closes the program's windows, which is how several tests close one start before the
        // next.
        test::ProgramWindowsUnderTest window;
        window->show();
        // EXPECT rather than ASSERT, so a start whose database never opens still hands back its
        // window and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->StoryDatabaseOpened(); }))
            << "the database opens once the window is on screen";
        return window;
    }

    static QTreeWidget *List(TfWPlotvane &window)
    {
        // The screenplay list, found by object name; the helpers below assume it exists.
        return window.findChild<QTreeWidget *>("lvScreenPlays");
    }

    static QStringList Names(TfWPlotvane &window)
    {
        // Top-level item texts of the first column, in display order, so a comparison also checks
        // the list's sort.
        QStringList names;
        for (int i = 0; i < List(window)->topLevelItemCount(); ++i)
            names << List(window)->topLevelItem(i)->text(0);
        return names;
    }

    test::ScriptedDialogs &Dialogs() { return *m_dialogs; }
    // The story folder as the program itself resolves it, not a path built by the test.
    fs::path StoryFolder() const { return GetPlotvaneFolder(); }
    const fs::path &ProgramFolder() const { return m_programFolder; }

private:
    fs::path m_programFolder;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
};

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
    // A first start leaves the list with no selection, so no screenplay is open.
    EXPECT_TRUE(List(*window)->selectedItems().isEmpty());

    // One status box per entry on the navigation bar.
    EXPECT_EQ(window->StatusBoxes().size(), 54u);
    // With no screenplay open, every entry is read-only and only the first is enabled.
    for (int index = 0; index < kEntryCount; ++index) {
        EXPECT_TRUE(window->Entry(index)->isReadOnly()) << index;
        EXPECT_EQ(window->Entry(index)->isEnabled(), index == 0) << index;
    }
    // Only messages nobody scripted land in Unexpected, so an empty list means the first start
    // showed no surprise dialog.
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty());
}

TEST_F(MainWindowTest, TheProgramsWindowsPublishTheMainWindowAtItsFirstShow)
{
    // The window is looked up by class and caption alone, as another process would find it.
    const auto find = [] {
        return platform::FindWindow(QLatin1String(platform::kMainWindowClass),
                                    QLatin1String(platform::kMainWindowCaption));
    };
    ProgramWindows windows = CreateProgramWindows();
    EXPECT_FALSE(find());
    windows.mainWindow->show();
    EXPECT_TRUE(find());
    windows.mainWindow->close();
}

TEST_F(MainWindowTest, TheProgramStartsAgainWhenItsMainWindowAsksForARestart)
{
    // The restart flag outlives the window, so it is cleared here and again at the end to leave
    // the next test a clean flag.
    RequestRestart(false);
    ProgramWindows windows = CreateProgramWindows();
    EXPECT_FALSE(RestartRequested());
    // The signal is emitted directly on the main window, as its own code would, and the program's
    // windows must turn it into a restart request.
    emit static_cast<TfWPlotvane &>(*windows.mainWindow).restartRequested();
    EXPECT_TRUE(RestartRequested());
    RequestRestart(false);
}

// A window the writer never opens is never made, so the start does not pay
// for it; one that is opened is made then, as a window of the main one, and
// the same one comes back each time after.
TEST_F(MainWindowTest, TheProgramsOtherWindowsAreMadeAtTheirFirstOpeningAndKept)
{
    ProgramWindows windows = CreateProgramWindows();
    QWidget &main = *windows.mainWindow;
    EXPECT_TRUE(main.findChildren<TfWFind *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TfWIdeas *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TfEditor *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TfSpell *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TfOnLine *>().isEmpty());

    // Two openings, each cancelled by the script; the count stays at 1 after the second, so the
    // first window was kept and shown again.
    for (int opening = 0; opening < 2; ++opening) {
        Dialogs().ExpectModal("fWFind", [](QDialog &dialog) { dialog.findChild<QPushButton *>("btnCancel")->click(); });
        main.findChild<QAction *>("Find1")->trigger();
        EXPECT_EQ(main.findChildren<TfWFind *>().size(), 1) << opening;
    }
    EXPECT_TRUE(Dialogs().AllAnswered());

    TfSpell *spelling = ProgramSpellDialog();
    ASSERT_NE(spelling, nullptr);
    EXPECT_EQ(spelling->parentWidget(), &main);
    EXPECT_EQ(ProgramSpellDialog(), spelling);
    TfOnLine *onLine = ProgramOnLineDialog();
    ASSERT_NE(onLine, nullptr);
    EXPECT_EQ(onLine->parentWidget(), &main);
    EXPECT_EQ(ProgramOnLineDialog(), onLine);

    // The other windows go first and the main window after, so the spelling dialog goes only when
    // its owner is destroyed.
    windows.otherWindows.clear();
    windows.mainWindow.reset();
    EXPECT_EQ(ProgramSpellDialog(), nullptr) << "the owner is gone, and the dialog with it";
}

TEST_F(MainWindowTest, TheLayoutIsStoredAtCloseAndRestoredAtTheNextStart)
{
    QRect frame;
    {
        auto window = Start();
        // Values are set on the client area; the stored value is checked against the frame around
        // it.
        window->setGeometry(20, 30, 760, 520);
        window->findChild<QSplitter *>("sSplitter1")->setSizes({210, 300, 170});
        List(*window)->header()->resizeSection(0, 120);
        // What is stored is the whole frame, as the window manager draws it.
        frame = window->geometry().marginsAdded(window->windowHandle()->frameMargins());
        window->close();
    }
    // Each value is followed by a comma, in the order top, left, height, width: a frame at top 0,
    // left 10, 560 high and 770 wide would be stored as "0,10,560,770,".
    EXPECT_EQ(ReadUserSetting("pos"), QStringLiteral("%1,%2,%3,%4,")
                                          .arg(frame.top())
                                          .arg(frame.left())
                                          .arg(frame.height())
                                          .arg(frame.width())
                                          .toStdString());
    // Only the first column was resized, so the second keeps the default width of 60.
    EXPECT_EQ(ReadUserSetting("columns"), "120,60,");
    // The stored value starts with the first and last splitter sizes, not the middle one; whatever
    // follows them is not checked.
    EXPECT_EQ(ReadUserSetting("panels").substr(0, 8), "210,170,");

    auto window = Start();
    // The restored geometry is the client rectangle that was set, so the frame stored at close is
    // turned back into it.
    EXPECT_EQ(window->geometry(), QRect(20, 30, 760, 520));
    EXPECT_EQ(List(*window)->header()->sectionSize(0), 120);
    const QList<int> sides = window->findChild<QSplitter *>("sSplitter1")->sizes();
    EXPECT_EQ(sides.value(0), 210);
    EXPECT_EQ(sides.value(2), 170);
}

TEST_F(MainWindowTest, CtrlHeldAtStartKeepsTheDefaultLayout)
{
    WriteUserSetting("pos", "30,40,520,700,");
    WriteUserSetting("columns", "120,99,");
    // Ctrl held at start makes the program ignore the layout that was just written.
    platform::SetHeldModifiersForTesting(Qt::ControlModifier);
    auto window = Start();
    // The stored position is not used, so the window stays near the origin.
    EXPECT_LT(window->geometry().left(), 10);
    EXPECT_LT(window->geometry().top(), 10);
    // The stored 120 and 99 are ignored, and both columns keep their defaults of 100 and 60.
    EXPECT_EQ(List(*window)->header()->sectionSize(0), 100);
    EXPECT_EQ(List(*window)->header()->sectionSize(1), 60);
}

TEST_F(MainWindowTest, BrokenLayoutSettingsNeverStopTheStart)
{
    // Text where numbers belong, an empty field and an oversized value, in one setting.
    WriteUserSetting("pos", "abc,,99999999999,5000,");
    WriteUserSetting("panels", "x,");
    WriteUserSetting("autosave_timeout", "abc");
    auto window = Start();
    // The window still gets a usable size, its height capped, and the first splitter pane keeps
    // its default of 230.
    EXPECT_GT(window->width(), 0);
    EXPECT_LE(window->height(), 800);
    EXPECT_EQ(window->findChild<QSplitter *>("sSplitter1")->sizes().value(0), 230);
}

TEST_F(MainWindowTest, OldXmlFilesAreRenamedOnceAndTheDatabaseIsLeftAlone)
{
    fs::create_directories(StoryFolder());
    const fs::path sample = fs::path(PV_DATA_DIR) / "Samples" / "Verbatim.plotvane";
    fs::copy_file(sample, StoryFolder() / "old.XML");
    fs::copy_file(sample, StoryFolder() / "kept.plotvane");
    // Only the upper-case old.XML is renamed; kept.xml, whose .plotvane name already exists, stays
    // where it is.
    fs::copy_file(sample, StoryFolder() / "kept.xml");
    auto window = Start();
    // Renamed, then taken into the new database and archived.
    EXPECT_TRUE(fs::exists(StoryFolder() / "Archive" / "old.plotvane"));
    EXPECT_FALSE(fs::exists(StoryFolder() / "old.XML"));
    EXPECT_TRUE(fs::exists(StoryFolder() / "kept.xml"));
    EXPECT_TRUE(fs::exists(StoryDatabasePath(StoryFolder())));
    // A second call finds nothing left to rename.
    EXPECT_FALSE(RenameLegacyXmlFiles());
}

TEST_F(MainWindowTest, ASearchListsOnlyTheMatchingScreenplays)
{
    auto window = Start();
    // An empty second argument; the first narrows the list to screenplays matching "pumpkin", of
    // which the samples hold one.
    window->PopulateScreenPlays("pumpkin", {});
    EXPECT_EQ(Names(*window), QStringList{"The Weigh-Off"});
    // An empty search brings back all three samples.
    window->PopulateScreenPlays({}, {});
    EXPECT_EQ(Names(*window).size(), 3);
}

TEST_F(MainWindowTest, ADamagedDatabaseWithoutBackupIsReportedAndListsNothing)
{
    fs::create_directories(StoryFolder());
    // A database cut off in the middle of an element, with no backup beside it.
    std::ofstream(StoryDatabasePath(StoryFolder())) << "<database>\r\n<object type=\"PROJECTS\"";
    // Scripted before the start, since the message comes up while the window opens its database.
    Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "is damaged",
                            test::TextMatch::Contains);
    auto window = Start();
    EXPECT_TRUE(Names(*window).isEmpty());
    // After the failed load the window holds no database text.
    EXPECT_TRUE(window->StoryDatabaseText().empty());
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A zeroed block of the disk makes a screenplay unreadable: the start names it
// and offers the newest backup in which it reads. Escape goes on with the
// database as it is (of which a copy is kept); Yes puts the backup in place.
TEST_F(MainWindowTest, AnUnreadableScreenplayIsNamedAndTheBackupHoldingItOffered)
{
    {
        // The first start builds the database from the samples; leaving the scope closes it.
        auto first = Start();
    }
    const fs::path database = StoryDatabasePath(StoryFolder());
    // Saving the same text again leaves a backup of the intact database.
    ASSERT_TRUE(SaveStoryDatabase(StoryFolder(), LoadStoryDatabase(StoryFolder()).text)) << "a backup of it";
    std::string bytes = *platform::ReadFileBytes(database);
    const std::size_t name = bytes.find(">The Weigh-Off<");
    ASSERT_NE(name, std::string::npos);
    // 64 bytes are zeroed from 4 bytes into the match: ">The" is kept and zeroing starts at the
    // space before "Weigh". The title then reads "The" followed by zeros, which is why the
    // expected message ends at "The.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(name) + 4, 64, '\0');
    test::WriteWholeFile(database, bytes);

    const QString named = QStringLiteral("cannot be read, so it is not shown: the screenplay \"The");
    const QString offered = QStringLiteral("Open that backup in place of the database?");
    // Cancel stands for Escape, meaning go on with the database as it is.
    Dialogs().ExpectQuestion("Plotvane", named, platform::ModalResult::Cancel, test::TextMatch::Contains);
    {
        auto asItIs = Start();
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_EQ(Names(*asItIs), QStringList({"Open House", "Verbatim"}));
        // Going on as it is leaves the damaged file byte for byte as written.
        EXPECT_EQ(test::ReadWholeFile(database), bytes);
    }
    // The next start asks again, and this time the answer is to use the backup.
    Dialogs().ExpectQuestion("Plotvane", offered, platform::ModalResult::Yes, test::TextMatch::Contains);
    auto restored = Start();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Names(*restored).size(), 3);
    // Backup slot 0 now holds the damaged bytes that the restore replaced.
    EXPECT_EQ(test::ReadWholeFile(StoryBackupPath(StoryFolder(), 0)), bytes) << "what it replaced is kept";
}

TEST_F(MainWindowTest, AFirstStartWithoutSettingsKeepsTheStartLookAndNamesIt)
{
    // A style is applied before a start with no look setting.
    platform::ApplyStyle("Lucky Point");
    auto window = Start();
    // The start writes "Light" as the setting's name but leaves the applied style in use.
    EXPECT_EQ(ReadUserSetting("visual_style"), "Light");
    EXPECT_EQ(platform::CurrentStyleName(), "Lucky Point");
}

// The plain look with the desktop's dark theme is dark: the navigation bar
// shows the separators drawn for dark backgrounds.
TEST_F(MainWindowTest, ThePlainLookWithTheDarkThemeShowsTheDarkSeparators)
{
    // The four separator pictures and their dark variants, which the program loads from its
    // folder.
    for (const char *name : {"i1", "i2", "i3", "i4"})
        for (const char *variant : {".bmp", "d.bmp"})
            fs::copy_file(fs::path(PV_DATA_DIR) / (std::string(name) + variant),
                          ProgramFolder() / (std::string(name) + variant));
    struct Case
    {
        const char *darkTheme;
        QImage expected;
    };
    // The dark theme ("1") expects the picture from the "d" variant; "0" expects the plain one.
    const Case cases[] = {{"1", QImage(QString::fromStdString((ProgramFolder() / "i1d.bmp").string()))},
                          {"0", QImage(QString::fromStdString((ProgramFolder() / "i1.bmp").string()))}};
    for (const Case &c : cases) {
        // Written before every start, with the skins turned off so the plain look applies.
        ASSERT_TRUE(WriteUserSetting("use_skins", "0"));
        ASSERT_TRUE(WriteUserSetting("native_win_dark_theme", c.darkTheme));
        auto window = Start();
        const QLabel *separator = window->findChild<QLabel *>("Image1");
        ASSERT_FALSE(separator->pixmap().isNull());
        // The line in the middle of the picture, in the colour of its variant.
        const QImage shown = separator->pixmap().toImage();
        EXPECT_EQ(shown.pixelColor(4, 10), c.expected.pixelColor(4, 10)) << c.darkTheme;
    }
}

// Every shortcut of the menus reads whole, and works.
TEST_F(MainWindowTest, EveryMenuShortcutReadsWholeAndWorks)
{
    auto window = Start();
    // Every action is checked, not only those on menus; any action with a shortcut counts.
    for (const QAction *action : window->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        const QString text = action->shortcut().toString(QKeySequence::NativeText);
        // A key with no printable name would leave the text ending in a bare "+".
        EXPECT_FALSE(text.endsWith(QLatin1Char('+'))) << action->objectName().toStdString();
        EXPECT_EQ(action->shortcut().count(), 1) << action->objectName().toStdString();
        EXPECT_NE(action->shortcut()[0].key(), Qt::Key_unknown) << action->objectName().toStdString();
    }
    EXPECT_EQ(window->findChild<QAction *>("NewScreenplay1")->shortcut().toString(), "Ctrl+Shift+N");

    // The window must be active, or the key click below never reaches the shortcut.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Scripted before the click, since the shortcut opens the screenplay info dialog modally;
    // rejecting it ends the test with no screenplay made.
    Dialogs().ExpectModal("fWScreenPlayInfo", [](QDialog &dialog) { dialog.reject(); });
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
} // namespace pv
