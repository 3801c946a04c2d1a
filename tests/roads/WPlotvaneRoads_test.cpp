#include "tests/roads/PlotvaneRoadTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::RunningProgram;
using test::UiElement;
using test::UiQuery;

const std::string kProgramName = "WPlotvane";
using test::kMainWindowTitle;
const std::string kSaveQuestion = "Would you like to save your changes?";
const std::string kFirstEntry = "Who is the main character?";
const std::string kTyped = " Qzx";

std::string ReadFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// WCAG's relative luminance of a 0xRRGGBB colour.
double Luminance(unsigned long colour)
{
    const auto channel = [](unsigned long value) {
        const double c = static_cast<double>(value & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour >> 16) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour);
}

// How well the text in a field stands out: the contrast ratio between the
// field's ground (its commonest colour) and the pixel furthest from it.
double TextContrast(const std::vector<unsigned long> &pixels)
{
    if (pixels.empty())
        return 0;
    std::map<unsigned long, int> counts;
    for (const unsigned long pixel : pixels)
        ++counts[pixel];
    const unsigned long ground =
        std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; })
            ->first;
    const double groundLight = Luminance(ground);
    double best = 1;
    for (const auto &[pixel, count] : counts) {
        const double light = Luminance(pixel);
        best = std::max(best, (std::max(light, groundLight) + 0.05) / (std::min(light, groundLight) + 0.05));
    }
    return best;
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

TEST_F(WPlotvaneRoadTest, AFirstStartShowsTheSamplesAndExitEndsTheProgram)
{
    RunningProgram &first = StartPlotvane();
    for (const char *sample : {"Open House", "The Weigh-Off", "Verbatim"})
        EXPECT_TRUE(first.WaitFor(MainWindow(first), {"table cell", sample}));
    EXPECT_NE(Database().find("Verbatim"), std::string::npos);
    CloseByExit(*this, first);
    EXPECT_TRUE(first.EndsCleanly());

    RunningProgram &second = StartPlotvane();
    CloseByCloseBox(*this, second);
    EXPECT_TRUE(second.EndsCleanly());
}

// Whatever the answer to the save question, the program ends once its window
// has closed, and the next start opens it again.
TEST_F(WPlotvaneRoadTest, ClosingWithChangesEndsTheProgramWhateverTheAnswer)
{
    const struct
    {
        const char *road;
        CloseRoad close;
        const char *answer;
        bool stored;
    } cases[] = {
        {"File > Exit", CloseByExit, "Yes", true},
        {"File > Exit", CloseByExit, "No", false},
        {"the close box", CloseByCloseBox, "Yes", true},
        {"the close box", CloseByCloseBox, "No", false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.road) + ", " + each.answer);
        fs::remove_all(Root() / "home");
        RunningProgram &program = StartPlotvane();
        OpenAndChange(program);
        each.close(*this, program);
        Answer(program, each.answer);
        ASSERT_TRUE(program.EndsCleanly());
        EXPECT_EQ(DatabaseHoldsTheTypedText(), each.stored);
        ALaterStartShowsTheWindow();
    }
}

// Escape on the save question answers neither Yes nor No: the road that asked
// is left, and the writer stays with the text on screen, unsaved.
TEST_F(WPlotvaneRoadTest, EscapeOnTheSaveQuestionKeepsTheTextOnEveryRoad)
{
    const struct
    {
        const char *road;
        std::function<void(RunningProgram &)> take;
    } roads[] = {
        {"the close box", [this](RunningProgram &program) { CloseByCloseBox(*this, program); }},
        {"File > Exit", [this](RunningProgram &program) { CloseByExit(*this, program); }},
        {"switching screenplay", [this](RunningProgram &program) {
             ClickOn(program, MainWindow(program), {"table cell", "Open House"});
         }},
        {"search", [this](RunningProgram &program) {
             ClickOn(program, MainWindow(program), {"text", "Search Screenplays"});
             ASSERT_TRUE(Input().Type("House"));
             ASSERT_TRUE(Input().Key("Return"));
         }},
        {"a toolbar tool", [this](RunningProgram &program) {
             ClickOn(program, MainWindow(program), {"push button", "Beat Sheet"});
         }},
        {"printing", [this](RunningProgram &program) { ChooseMainMenu(program, {"File", "Print", "Structure"}); }},
        {"adding", [this](RunningProgram &program) {
             ClickOn(program, MainWindow(program), {"push button", "Add Screenplay"});
         }},
        {"importing", [this](RunningProgram &program) { ChooseMainMenu(program, {"File", "Import Plotvane File"}); }},
    };
    RunningProgram &program = StartPlotvane();
    const std::string before = Database();
    OpenAndChange(program);
    for (const auto &each : roads) {
        SCOPED_TRACE(each.road);
        each.take(program);
        ASSERT_TRUE(SaveQuestion(program));
        ASSERT_TRUE(Input().Key("Escape"));
        EXPECT_TRUE(program.WaitUntilWindowGone({"alert"}));
        ASSERT_EQ(program.ShownWindows().size(), 1u) << "the road went on";
        EXPECT_TRUE(FirstEntry(program).Text().ends_with(kTyped));
        EXPECT_TRUE(program.Running());
        EXPECT_EQ(Database(), before);
    }
    CloseByExit(*this, program);
    Answer(program, "No");
    EXPECT_TRUE(program.EndsCleanly());
    EXPECT_EQ(Database(), before);
}

// The session ends (logout, shutdown, kill): the program ends at once, with
// what the writer typed kept, whether or not a question was open.
TEST_F(WPlotvaneRoadTest, SigtermEndsTheProgramAndKeepsTheWork)
{
    const struct
    {
        const char *state;
        bool changed;
        bool questionOpen;
    } cases[] = {
        {"nothing changed", false, false},
        {"changes on screen", true, false},
        {"the save question open", true, true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.state);
        fs::remove_all(Root() / "home");
        RunningProgram &program = StartPlotvane();
        if (each.changed)
            OpenAndChange(program);
        if (each.questionOpen) {
            CloseByExit(*this, program);
            ASSERT_TRUE(SaveQuestion(program));
        }
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.EndsCleanly());
        EXPECT_EQ(DatabaseHoldsTheTypedText(), each.changed);
    }
    ALaterStartShowsTheWindow();
}

// The text of the open screenplay stays readable through every change of the
// look: the chooser's preview, OK, Cancel, and a change back to a dark look.
TEST_F(WPlotvaneRoadTest, TheOpenScreenplayStaysReadableThroughAThemeChange)
{
    constexpr double kReadable = 4.5;
    RunningProgram &program = StartPlotvane();
    OpenScreenplay(program, "Verbatim");
    const UiElement entry = FirstEntry(program);
    const std::string text = entry.Text();
    const auto contrast = [&] {
        const std::optional<test::ScreenBox> box = entry.Extents();
        return box ? TextContrast(Input().Pixels(*box)) : 0.0;
    };
    EXPECT_GE(contrast(), kReadable) << "at start";

    const auto chooseLook = [&](const std::string &look, const std::string &button) {
        SCOPED_TRACE(look + ", " + button);
        ChooseMainMenu(program, {"Tools", "Themes"});
        const UiElement chooser = program.WaitForWindow({"dialog", "Plotvane Skin Chooser"});
        ASSERT_TRUE(chooser);
        ClickOn(program, chooser, {"combo box"});
        ClickOn(program, chooser, {"list item", look});
        // The chooser shows the look at once, before OK.
        EXPECT_TRUE(test::WaitFor([&] { return contrast() >= kReadable; }, test::kReactLimit))
            << "previewed: " << contrast();
        ClickOn(program, chooser, {"push button", button});
        EXPECT_TRUE(program.WaitUntilWindowGone({"dialog", "Plotvane Skin Chooser"}));
        EXPECT_TRUE(test::WaitFor([&] { return contrast() >= kReadable; }, test::kReactLimit))
            << "afterwards: " << contrast();
    };
    chooseLook("Tablet Light", "OK");
    chooseLook("Windows10 Dark", "OK");
    chooseLook("Zircon", "Cancel");

    EXPECT_EQ(entry.Text(), text);
    // The recolouring changed nothing of the screenplay: closing asks nothing.
    CloseByExit(*this, program);
    EXPECT_TRUE(program.EndsCleanly());
}

// Leaving the Ideas window with Cancel after a change asks in a window that
// opens on No: Enter drops the change instead of storing it.
TEST_F(WPlotvaneRoadTest, EnterOnTheIdeasQuestionKeepsTheDatabase)
{
    RunningProgram &program = StartPlotvane();
    const std::string before = Database();
    ChooseMainMenu(program, {"Window", "Ideas"});
    const UiElement ideas = program.WaitForWindow({"dialog", "Ideas"});
    ASSERT_TRUE(ideas);
    ClickOn(program, ideas, {"table cell", "Website"});
    ClickOn(program, ideas, {"push button", "Delete Idea"});
    ClickOn(program, ideas, {"push button", "Cancel"});
    const UiElement question = program.WaitForWindow({"dialog", "Save Changes"});
    ASSERT_TRUE(question);
    EXPECT_TRUE(question.Find({"label", "You have made changes, save changes before closing?"}));
    ASSERT_TRUE(Input().Key("Return"));
    EXPECT_TRUE(program.WaitUntilWindowGone({"dialog", "Ideas"}));
    EXPECT_EQ(Database(), before);
    CloseByExit(*this, program);
    EXPECT_TRUE(program.EndsCleanly());
}

// Moving the story folder ends with the program started again on the new
// folder: the old copy, whose changes were saved on the way, ends through the
// usual close road and the new one shows its window.
TEST_F(WPlotvaneRoadTest, MovingTheStoryFolderRestartsTheProgramOnTheNewFolder)
{
    const fs::path destination = Root() / "Moved here";
    fs::create_directories(destination);
    RunningProgram &program = StartPlotvane();
    OpenAndChange(program);
    ChooseMainMenu(program, {"File", "Set Plotvane Folder"});
    const UiElement picker = program.WaitForWindow({"dialog"});
    ASSERT_TRUE(picker);
    ClickOn(program, picker, {"text", "Directory:"});
    ASSERT_TRUE(Input().Key("ctrl+a"));
    ASSERT_TRUE(Input().Type(destination.string()));
    ASSERT_TRUE(Input().Key("Return"));
    // The place proposed below the chosen folder, taken as it is.
    const UiElement place = program.WaitForWindow({"dialog", "My Plotvane Folder"});
    ASSERT_TRUE(place);
    const std::string proposed = program.WaitFor(place, {"text"}).Text();
    EXPECT_EQ(proposed, (destination / "My Plotvane").string() + "/");
    ASSERT_TRUE(Input().Key("Return"));
    // The typed text goes into the database before it is copied.
    Answer(program, "Yes");
    const UiElement moved = program.WaitForWindow({"dialog", "Dialog"});
    ASSERT_TRUE(moved);
    ASSERT_TRUE(Input().Key("Return"));
    EXPECT_TRUE(program.EndsCleanly());

    // The copy the program started again shows its window on the new folder.
    const pid_t restarted = test::WaitFor(
        [&] {
            for (const pid_t each : test::ApplicationProcesses(kProgramName))
                if (each != program.Pid())
                    return each;
            return pid_t{0};
        },
        test::kShowLimit);
    ASSERT_GT(restarted, 0) << "the program did not start again";
    const UiElement application = test::WaitForApplication(restarted, test::kShowLimit);
    EXPECT_TRUE(test::WaitFor([&] { return application.Find({"table cell", "Verbatim"}); }, test::kShowLimit));
    const std::string movedDatabase = ReadFile(proposed + "Plotvane.xml");
    EXPECT_NE(movedDatabase.find(kTyped), std::string::npos);
    EXPECT_EQ(movedDatabase, ReadFile(Root() / "home/Documents/My Plotvane/Plotvane.xml"));
    ASSERT_TRUE(Input().CloseWindow(restarted, kMainWindowTitle));
    EXPECT_TRUE(test::ProcessEnds(restarted, test::kEndLimit));
}

} // namespace
} // namespace pv
