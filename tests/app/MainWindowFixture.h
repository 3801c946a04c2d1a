#pragma once

#include "app/mainwindow/uWPlotvane.h"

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
        m_window = std::make_unique<TfWPlotvane>();
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->StoryDatabaseOpened(); }));
    }

    void TearDown() override
    {
        m_window.reset();
        m_dialogs.reset();
        platform::SetClockForTesting(nullptr);
        SetProgramFolderForTesting(std::nullopt);
        test::TempPlatformRoot::TearDown();
    }

    // A new start of the program's window on the same story folder.
    void RestartWindow()
    {
        m_window.reset();
        m_window = std::make_unique<TfWPlotvane>();
        m_window->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->StoryDatabaseOpened(); }));
    }

    TfWPlotvane &Window() { return *m_window; }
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
    FakeClock m_clock;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfWPlotvane> m_window;
};

} // namespace pv::test
