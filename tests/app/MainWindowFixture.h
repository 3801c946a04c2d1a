#pragma once

#include "app/mainwindow/uWPlotvane.h"
#include "app/program/MainWindowFactory.h"

#include "tests/support/TempPlatformRoot.h"
#include "common/uPvcDir.h"
#include "platform/Clock.h"
#include "tests/support/ScriptedDialogs.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The main window on a program folder with the shipped data (samples, guidance
// pages, pictures), a first run behind it, scripted dialogs and a fake clock.
namespace pv::test {

namespace fs = std::filesystem;

inline const QString kSaveQuestion = QStringLiteral("Would you like to save your changes?");

class FakeClock final : public platform::Clock
{
public:
    platform::LocalDateTime Now() const override { return {2026, 6, 15, 10, 0, 0, 0}; }
    std::int64_t MonotonicMilliseconds() const override { return milliseconds; }
    std::int64_t milliseconds = 1000;
};

// The program's windows as the program's factory makes them, the forms handed
// to the main window; destroyed last made first, as at the program's end (the
// other windows are the main window's children).
class ProgramWindowsUnderTest
{
public:
    ProgramWindowsUnderTest() : m_windows(CreateProgramWindows()) {}
    ProgramWindowsUnderTest(ProgramWindowsUnderTest &&) = default;
    ~ProgramWindowsUnderTest()
    {
        while (!m_windows.otherWindows.empty())
            m_windows.otherWindows.pop_back();
        m_windows.mainWindow.reset();
    }

    TfWPlotvane *get() const { return static_cast<TfWPlotvane *>(m_windows.mainWindow.get()); }
    TfWPlotvane *operator->() const { return get(); }
    TfWPlotvane &operator*() const { return *get(); }

private:
    ProgramWindows m_windows;
};

class MainWindowFixture : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        test::TempPlatformRoot::SetUp();
        platform::SetClockForTesting(&m_clock);
        const fs::path program = Root() / "opt" / "Plotvane";
        fs::create_directories(program);
        fs::copy(fs::path(PV_DATA_DIR), program, fs::copy_options::recursive);
        SetProgramFolderForTesting(program.string() + "/");
        m_dialogs = std::make_unique<test::ScriptedDialogs>(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
        StartWindow();
        Window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }

    void TearDown() override
    {
        m_windows.reset();
        m_dialogs.reset();
        platform::SetClockForTesting(nullptr);
        SetProgramFolderForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    // A new start of the program's windows on the same story folder.
    void RestartWindow()
    {
        m_windows.reset();
        StartWindow();
    }

    TfWPlotvane &Window() { return **m_windows; }
    test::ScriptedDialogs &Dialogs() { return *m_dialogs; }
    FakeClock &Clock() { return m_clock; }

    QTreeWidget *List() { return Window().findChild<QTreeWidget *>("lvScreenPlays"); }

    // Clicks the list item of a screenplay, as the writer does to open it.
    void Open(const QString &name)
    {
        const QList<QTreeWidgetItem *> items = List()->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(items.first()).center());
    }

    QTextEdit *EntryNamed(const char *name) { return Window().findChild<QTextEdit *>(name); }

    // Types into an entry: two lines.
    void TypeTwoLines(QTextEdit *entry, const QString &first, const QString &second)
    {
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, first);
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClicks(entry, second);
    }

    // The named screenplay as the file holds it now.
    TPlotvane_Data Stored(const std::string &name)
    {
        const LoadedStoryDatabase loaded = LoadStoryDatabase(GetPlotvaneFolder());
        const std::string id = FindScreenplayByName(loaded.text, name);
        TPlotvane_Data record;
        ParseScreenplayObject(GetScreenplayObject(loaded.text, id), id, record);
        return record;
    }

    std::string StoredMainCharacter(const std::string &name) { return Stored(name).sMainCharacter; }

    std::string EditorTextOf(const char *name)
    {
        return EntryNamed(name)->toPlainText().replace('\n', "\r\n").toStdString();
    }

    std::string DatabaseBytes() { return test::ReadWholeFile(StoryDatabasePath(GetPlotvaneFolder())); }

private:
    // The program's windows as the program makes them, the main window shown.
    void StartWindow()
    {
        m_windows.emplace();
        Window().show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Window().StoryDatabaseOpened(); }));
    }

    FakeClock m_clock;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    std::optional<ProgramWindowsUnderTest> m_windows;
};

} // namespace pv::test
