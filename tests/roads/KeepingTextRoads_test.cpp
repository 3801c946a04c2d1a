#include "tests/roads/WPlotvaneRoadTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The questions that stand between the writer and the loss of their text, as
// a person meets them with the keyboard: Escape and the question's close box
// go back to the text, Enter never throws it away.
namespace pv {
namespace {

using namespace roads;

const std::string kEditorQuestion = "You have made changes to this text, save changes?";
const std::string kGuideQuestion = "The script has changed.  Save changes?";
const std::string kCloseAnywayQuestion = "Your changes could not be saved. Close Plotvane anyway and lose them?";

class KeepingTextRoadTest : public WPlotvaneRoadTest
{
protected:
    // The question once it shows, checked by its caption and text.
    UiElement Question(RunningProgram &program, const std::string &caption, const std::string &text)
    {
        const UiElement question = program.WaitForWindow({"alert", caption});
        EXPECT_TRUE(question && question.Find({"label", text})) << "not the question \"" << text << "\"";
        return question;
    }

    // The two ways of leaving a question without an answer.
    struct Unanswered
    {
        const char *how;
        std::function<bool(KeepingTextRoadTest &, RunningProgram &, const std::string &caption)> leave;
    };
    static std::vector<Unanswered> UnansweredWays()
    {
        return {
            {"Escape", [](KeepingTextRoadTest &test, RunningProgram &, const std::string &) {
                 return test.Input().Key("Escape");
             }},
            {"the question's close box", [](KeepingTextRoadTest &test, RunningProgram &program,
                                            const std::string &caption) {
                 return test.Input().CloseWindow(program.Pid(), caption);
             }},
        };
    }

    static bool EndsWithTheTypedText(const UiElement &field)
    {
        return test::WaitFor([&] { return field.Text().ends_with(kTyped); }, test::kReactLimit);
    }

    // Types at the end of the first text field of the window once it shows;
    // gives the field.
    UiElement TypeInto(RunningProgram &program, const UiQuery &window)
    {
        const UiElement shown = program.WaitForWindow(window);
        const UiElement field = shown ? program.WaitFor(shown, {"text"}) : UiElement();
        EXPECT_TRUE(field && Input().Click(field) && Input().Key("ctrl+End") && Input().Type(kTyped)
                    && EndsWithTheTypedText(field))
            << "nothing typed in " << window.name.value_or(window.role);
        return field;
    }

    // The question shows over `window`, which still shows; left without an
    // answer in `way`, it gives `window` back with the typed text in `field`.
    void LeaveUnanswered(RunningProgram &program, const Unanswered &way, const std::string &caption,
                         const std::string &text, const std::string &window, const UiElement &field)
    {
        ASSERT_TRUE(Question(program, caption, text));
        ASSERT_TRUE(program.WaitForWindow({"dialog", window})) << window << " closed before it asked";
        ASSERT_TRUE(way.leave(*this, program, caption));
        EXPECT_TRUE(program.WaitUntilWindowGone({"alert"}));
        ASSERT_TRUE(program.WaitForWindow({"dialog", window})) << window << " closed";
        EXPECT_TRUE(EndsWithTheTypedText(field));
    }

    // Enter on the question that shows: the answer it opens on.
    void EnterOn(RunningProgram &program, const std::string &caption, const std::string &text)
    {
        ASSERT_TRUE(Question(program, caption, text));
        ASSERT_TRUE(Input().Key("Return"));
    }

    void EndWithoutSaving(RunningProgram &program)
    {
        CloseByExit(*this, program);
        Answer(program, "No");
        EXPECT_TRUE(program.EndsCleanly());
    }

    fs::path StoryFolder() { return Root() / "home/Documents/My Plotvane"; }
};

// The large editor: typed text survives Escape and the close box on the
// question, and Enter on it takes the text into the entry.
TEST_F(KeepingTextRoadTest, TheLargeEditorsQuestionNeverThrowsTheTextAway)
{
    RunningProgram &program = StartPlotvane();
    OpenScreenplay(program, "Verbatim");
    ASSERT_TRUE(Input().DoubleClick(FirstEntry(program)));
    const UiElement text = TypeInto(program, {"dialog", "Editor"});
    ASSERT_TRUE(text);

    for (const Unanswered &way : UnansweredWays()) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(Input().Key("Escape"));
        LeaveUnanswered(program, way, "Save Changes", kEditorQuestion, "Editor", text);
    }

    ASSERT_TRUE(Input().Key("Escape"));
    EnterOn(program, "Save Changes", kEditorQuestion);
    EXPECT_TRUE(program.WaitUntilWindowGone({"dialog", "Editor"}));
    EXPECT_TRUE(EndsWithTheTypedText(FirstEntry(program))) << "Enter took the text into the entry";
    EndWithoutSaving(program);
}

// The Guide asks before it closes, so Escape and the close box on its question
// go back to the Guide's texts; Enter takes them into the screenplay.
TEST_F(KeepingTextRoadTest, TheGuidesQuestionComesBeforeTheWindowClosesAndNeverThrowsTheTextAway)
{
    RunningProgram &program = StartPlotvane();
    OpenScreenplay(program, "Verbatim");
    ClickOn(program, MainWindow(program), {"push button", "View Guide"});
    const UiElement beat = TypeInto(program, {"dialog", "Plotvane Guide"});
    ASSERT_TRUE(beat);

    const struct
    {
        const char *how;
        std::function<bool()> close;
    } closings[] = {
        {"Escape", [this] { return Input().Key("Escape"); }},
        {"the Guide's close box", [&] { return Input().CloseWindow(program.Pid(), "Plotvane Guide"); }},
    };
    for (const auto &closing : closings) {
        for (const Unanswered &way : UnansweredWays()) {
            SCOPED_TRACE(std::string(closing.how) + ", then " + way.how);
            ASSERT_TRUE(closing.close());
            LeaveUnanswered(program, way, "Plotvane", kGuideQuestion, "Plotvane Guide", beat);
        }
    }

    ASSERT_TRUE(Input().Key("Escape"));
    EnterOn(program, "Plotvane", kGuideQuestion);
    EXPECT_TRUE(program.WaitUntilWindowGone({"dialog", "Plotvane Guide"}));
    EXPECT_TRUE(EndsWithTheTypedText(program.WaitFor(MainWindow(program), {"text", "1"})))
        << "Enter took the beat into its entry";
    EndWithoutSaving(program);
}

// A store that fails as the program closes (here a folder stands where the
// database's new copy is written) offers to close anyway: Enter, Escape and the
// close box all keep the program open with the text.
TEST_F(KeepingTextRoadTest, AFailedStoreAtClosingKeepsTheProgramOpenUnlessTheWriterSaysYes)
{
    RunningProgram &program = StartPlotvane();
    const std::string before = Database();
    OpenAndChange(program);
    const fs::path obstacle = StoryFolder() / "Plotvane.xml.saving";
    fs::create_directories(obstacle / "in the way");

    const struct
    {
        const char *how;
        std::function<bool()> leave;
    } ways[] = {
        {"Enter", [this] { return Input().Key("Return"); }},
        {"Escape", [this] { return Input().Key("Escape"); }},
        {"the question's close box", [&] { return Input().CloseWindow(program.Pid(), "Plotvane"); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        CloseByExit(*this, program);
        Answer(program, "Yes");
        const UiElement told = program.WaitForWindow({"alert", "Dialog"});
        ASSERT_TRUE(told) << "the failure was not told";
        bool saysSo = false;
        for (const UiElement &label : told.FindAll({"label"}))
            saysSo = saysSo || label.Name().find("could not be saved") != std::string::npos;
        EXPECT_TRUE(saysSo) << told.Describe();
        ASSERT_TRUE(Input().Key("Return"));
        ASSERT_TRUE(Question(program, "Plotvane", kCloseAnywayQuestion));
        ASSERT_TRUE(way.leave());
        EXPECT_TRUE(program.WaitUntilWindowGone({"alert"}));
        ASSERT_TRUE(program.Running());
        ASSERT_TRUE(MainWindow(program)) << "the window closed";
        EXPECT_TRUE(EndsWithTheTypedText(FirstEntry(program)));
        EXPECT_EQ(Database(), before);
    }

    fs::remove_all(obstacle);
    CloseByExit(*this, program);
    Answer(program, "Yes");
    EXPECT_TRUE(program.EndsCleanly());
    EXPECT_TRUE(DatabaseHoldsTheTypedText());
}

// A toolbar tool that prints or imports asks about unsaved changes once: after
// No its own window follows, not the same question again.
TEST_F(KeepingTextRoadTest, APrintingOrImportingToolAsksOnce)
{
    const struct
    {
        const char *tool;
        const char *window;
    } tools[] = {
        {"Beat Sheet", "Beat Sheet - Print Preview"},
        {"Structure", "Structure - Print Preview"},
        {"Import", "Import Plotvane File"},
    };
    RunningProgram &program = StartPlotvane();
    const std::string before = Database();
    OpenAndChange(program);
    for (const auto &each : tools) {
        SCOPED_TRACE(each.tool);
        ClickOn(program, MainWindow(program), {"push button", each.tool});
        Answer(program, "No");
        EXPECT_TRUE(program.WaitUntilWindowGone({"alert"})) << "the question came again";
        ASSERT_TRUE(program.WaitForWindow({"dialog", each.window}));
        ASSERT_TRUE(Input().CloseWindow(program.Pid(), each.window));
        EXPECT_TRUE(program.WaitUntilWindowGone({"dialog", each.window}));
        EXPECT_TRUE(EndsWithTheTypedText(FirstEntry(program)));
    }
    EXPECT_EQ(Database(), before);
    EndWithoutSaving(program);
}

// Without a window manager nobody gives the main window the keyboard back
// when a dialog closes: the program does, so its shortcuts work at once.
TEST_F(KeepingTextRoadTest, MenuShortcutsWorkAfterADialogCloses)
{
    const struct
    {
        const char *button;
        const char *dialog;
        const char *shortcut;
        const char *entryShown; // the first entry of the section the shortcut goes to
    } cases[] = {
        {"View Ideas", "Ideas", "ctrl+F4", "1"},
        {"Edit Screenplay Information", "Screenplay Info", "ctrl+F7", "Big Yes"},
    };
    RunningProgram &program = StartPlotvane();
    OpenScreenplay(program, "Verbatim");
    for (const auto &each : cases) {
        SCOPED_TRACE(each.dialog);
        ClickOn(program, MainWindow(program), {"push button", each.button});
        ASSERT_TRUE(program.WaitForWindow({"dialog", each.dialog}));
        ASSERT_TRUE(Input().Key("Escape"));
        ASSERT_TRUE(program.WaitUntilWindowGone({"dialog", each.dialog}));
        ASSERT_TRUE(Input().Key(each.shortcut));
        EXPECT_TRUE(program.WaitFor(MainWindow(program), {"text", each.entryShown}))
            << each.shortcut << " did nothing";
    }
    CloseByExit(*this, program);
    EXPECT_TRUE(program.EndsCleanly());
}

} // namespace
} // namespace pv
