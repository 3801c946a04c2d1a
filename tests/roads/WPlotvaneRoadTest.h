#pragma once

#include "tests/roads/PlotvaneRoadTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

// The main program's roads as a person takes them: the program started on the
// test's desktop, a screenplay opened and changed, the menus, the save question
// and what lands in the story database.
namespace pv::roads {

namespace fs = std::filesystem;
using test::RunningProgram;
using test::UiElement;
using test::UiQuery;

inline const std::string kProgramName = "WPlotvane";
using test::kMainWindowTitle;
inline const std::string kSaveQuestion = "Would you like to save your changes?";
inline const std::string kFirstEntry = "Who is the main character?";
inline const std::string kTyped = " Qzx";

inline std::string ReadFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class WPlotvaneRoadTest : public test::PlotvaneRoadTest
{
protected:

    UiElement FirstEntry(RunningProgram &program) { return program.WaitFor(MainWindow(program), {"text", kFirstEntry}); }

    // Clicks the screenplay in the list and waits until its first entry shows its text.
    void OpenScreenplay(RunningProgram &program, const std::string &name)
    {
        ClickOn(program, MainWindow(program), {"table cell", name});
        const UiElement entry = FirstEntry(program);
        EXPECT_TRUE(test::WaitFor([&] { return !entry.Text().empty(); }, test::kReactLimit))
            << name << " did not open";
    }

    // Opens a screenplay and types at the end of its first entry, so that the
    // screen differs from the file.
    void OpenAndChange(RunningProgram &program)
    {
        OpenScreenplay(program, "Verbatim");
        const UiElement entry = FirstEntry(program);
        ASSERT_TRUE(Input().Click(entry));
        ASSERT_TRUE(Input().Key("ctrl+End"));
        ASSERT_TRUE(Input().Type(kTyped));
        EXPECT_TRUE(test::WaitFor([&] { return entry.Text().ends_with(kTyped); }, test::kReactLimit));
    }

    void ChooseMainMenu(RunningProgram &program, std::initializer_list<const char *> path)
    {
        const UiElement main = MainWindow(program);
        for (const char *item : path)
            ClickOn(program, main, {"menu item", item});
    }

    // The save question once it shows, checked by its text.
    UiElement SaveQuestion(RunningProgram &program)
    {
        const UiElement question = program.WaitForWindow({"alert", "Plotvane"});
        EXPECT_TRUE(question && question.Find({"label", kSaveQuestion})) << "not the save question";
        return question;
    }

    void Answer(RunningProgram &program, const std::string &button)
    {
        ClickOn(program, SaveQuestion(program), {"push button", button});
    }

    // The story database as it is on disk now (empty when there is none).
    std::string Database()
    {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Root()))
            if (entry.path().filename() == "Plotvane.xml")
                return ReadFile(entry.path());
        return {};
    }

    bool DatabaseHoldsTheTypedText() { return Database().find(kTyped) != std::string::npos; }

    // A later start of the program shows its window and ends again.
    void ALaterStartShowsTheWindow()
    {
        RunningProgram &later = StartPlotvane();
        ASSERT_TRUE(Input().CloseWindow(later.Pid(), kMainWindowTitle));
        EXPECT_TRUE(later.EndsCleanly());
    }

    // The roads that close the main window as a person does.
    static void CloseByExit(WPlotvaneRoadTest &test, RunningProgram &program)
    {
        test.ChooseMainMenu(program, {"File", "Exit"});
    }

    static void CloseByCloseBox(WPlotvaneRoadTest &test, RunningProgram &program)
    {
        ASSERT_TRUE(test.Input().CloseWindow(program.Pid(), kMainWindowTitle));
    }
};

using CloseRoad = void (*)(WPlotvaneRoadTest &, RunningProgram &);

} // namespace pv::roads
