// Where the program's windows show, read from the X server as a person sees
// them, never from the program: every window's whole frame, title bar and close
// box included, lies in the part of the screen that windows may cover; a window
// reopens where it was closed, start after start; and every control of the main
// window is on the screen. ctest runs these cases under a window manager and
// without one, on a small screen and a larger one (see CMakeLists.txt).
#include "tests/roads/PlotvaneRoadTest.h"
#include "tests/support/roads/DesktopWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::PlacedWindow;
using test::RunningProgram;
using test::ScreenBox;
using test::UiElement;

using test::kMainWindowTitle;
const std::string kGuideTitle = "Plotvane Guide";
const std::string kEditorTitle = "Editor";

class WindowRoadTest : public test::PlotvaneRoadTest
{
protected:
    void SetUp() override
    {
        PlotvaneRoadTest::SetUp();
        // On the test's desktop, which the set-up started.
        m_windows = std::make_unique<test::DesktopWindows>();
        ASSERT_TRUE(m_windows->Ready());
        m_area = m_windows->WorkArea();
    }

    const ScreenBox &Area() const { return m_area; }

    void OpenScreenplay(RunningProgram &program)
    {
        ClickOn(program, MainWindow(program), {"table cell", "Verbatim"});
        const UiElement entry = program.WaitFor(MainWindow(program), {"text", "Who is the main character?"});
        EXPECT_TRUE(test::WaitFor([&] { return !entry.Text().empty(); }, test::kReactLimit));
    }

    // The window's place once it shows and has settled where `settled` says.
    PlacedWindow Placed(RunningProgram &program, const std::string &title,
                        const std::function<bool(const ScreenBox &)> &settled)
    {
        std::optional<PlacedWindow> placed;
        test::WaitFor(
            [&] {
                placed = m_windows->Find(program.Pid(), title);
                return placed && settled(placed->Frame());
            },
            test::kReactLimit);
        if (!placed)
            ADD_FAILURE() << "the window \"" << title << "\" did not show";
        return placed.value_or(PlacedWindow{});
    }

    // The window's frame once it lies at `expected`, or where it lies instead.
    ScreenBox FrameAt(RunningProgram &program, const std::string &title, const ScreenBox &expected)
    {
        return Placed(program, title, [&](const ScreenBox &frame) { return frame == expected; }).Frame();
    }

    // The whole frame lies on the screen, and a window manager has room to draw
    // the whole title beside its buttons.
    void ExpectWhollyShown(RunningProgram &program, const std::string &title)
    {
        SCOPED_TRACE(title);
        const PlacedWindow placed =
            Placed(program, title, [&](const ScreenBox &frame) { return test::Inside(frame, Area()); });
        const ScreenBox frame = placed.Frame();
        EXPECT_TRUE(test::Inside(frame, Area())) << test::Describe(frame) << " on " << test::Describe(Area());
        if (placed.extents.top > 0) {
            EXPECT_LE(m_windows->TitleTextWidth(title) + kTitleBarButtons * placed.extents.top, frame.width)
                << "the title is cut";
        }
    }

    void CloseWindow(RunningProgram &program, const std::string &title, const std::string &role)
    {
        ASSERT_TRUE(Input().CloseWindow(program.Pid(), title)) << title;
        EXPECT_TRUE(program.WaitUntilWindowGone({role, title})) << title;
    }

    fs::path SettingsFile() const { return Root() / "home/.config/Plotvane/registry.txt"; }

    void StoreSettings(const std::map<std::string, std::string> &values)
    {
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream file(SettingsFile());
        file << "[\\SOFTWARE\\Brennik\\Plotvane]\n";
        for (const auto &[name, value] : values)
            file << '"' << name << "\"=sz:\"" << value << "\"\n";
    }

    std::string StoredSetting(const std::string &name) const
    {
        std::ifstream file(SettingsFile());
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        std::smatch found;
        return std::regex_search(text, found, std::regex("\"" + name + "\"=sz:\"([^\"]*)\"")) ? found[1].str()
                                                                                             : std::string();
    }

    // A frame as the settings keep it: Top, Left, Height, Width.
    static std::string SettingText(const ScreenBox &frame)
    {
        return std::to_string(frame.y) + "," + std::to_string(frame.x) + "," + std::to_string(frame.height) + ","
               + std::to_string(frame.width) + ",";
    }

    // What openbox draws beside the title (the icon, three buttons and the
    // room between them), in title bar heights, a little more than it needs.
    static constexpr int kTitleBarButtons = 6;

private:
    std::unique_ptr<test::DesktopWindows> m_windows;
    ScreenBox m_area;
};

// A first start covers the screen's available area with the whole main window,
// title bar and borders included; every button of it and the scroll bars of
// its guidance are on the screen, and the other windows the writer opens show
// whole, with their titles.
TEST_F(WindowRoadTest, AFirstStartShowsEveryWindowWholeOnTheScreen)
{
    RunningProgram &program = StartPlotvane();
    const ScreenBox frame = FrameAt(program, kMainWindowTitle, Area());
    EXPECT_EQ(frame, Area()) << test::Describe(frame) << " on " << test::Describe(Area());
    ExpectWhollyShown(program, kMainWindowTitle);

    OpenScreenplay(program);
    const UiElement main = MainWindow(program);
    std::vector<UiElement> controls = main.FindAll({"push button"});
    for (const char *pane : {"Description", "Example"}) {
        const UiElement guidance = program.WaitFor(main, {"label", pane});
        ASSERT_TRUE(guidance) << pane;
        for (const UiElement &bar : guidance.FindAll({"scroll bar"}))
            controls.push_back(bar);
    }
    for (const UiElement &control : controls) {
        const std::optional<ScreenBox> box = control.Extents();
        ASSERT_TRUE(box);
        EXPECT_TRUE(test::Inside(*box, Area()))
            << control.Role() << " \"" << control.Name() << "\" " << test::Describe(*box) << " is off the screen";
    }

    const struct
    {
        std::vector<const char *> opening;
        std::string title;
    } windows[] = {
        {{"Window", "Ideas"}, "Ideas"},
        {{"Window", "Screenplay Info"}, "Screenplay Info"},
        {{"Tools", "Themes"}, "Plotvane Skin Chooser"},
        {{"Tools", "Spelling Settings"}, "Spelling Configuration"},
    };
    for (const auto &each : windows) {
        for (const char *name : each.opening) {
            // Spelling Settings waits for the spelling library, which starts after the window shows.
            const UiElement item = program.WaitFor(MainWindow(program), {"menu item", name});
            ASSERT_TRUE(test::WaitFor([&] { return item.Enabled(); }, test::kReactLimit)) << name;
            ASSERT_TRUE(Input().Click(item)) << name;
        }
        ExpectWhollyShown(program, each.title);
        CloseWindow(program, each.title, "dialog");
    }

    ASSERT_TRUE(Input().CloseWindow(program.Pid(), kMainWindowTitle));
    EXPECT_TRUE(program.EndsCleanly());
    EXPECT_EQ(StoredSetting("pos"), SettingText(Area()));
}

// Places stored on a larger screen, or on a second screen right of this one,
// come back whole on this screen. From then on the main window, the Guide and
// the large editor show where they were closed, start after start: nothing
// creeps and nothing grows.
TEST_F(WindowRoadTest, EveryWindowReopensWhereItWasClosed)
{
    const ScreenBox onTheRight{Area().x + Area().width + 200, Area().y + 10, Area().width - 40, Area().height + 200};
    const ScreenBox onTheSecond{Area().x + Area().width + 50, Area().y + 40, 600, 450};
    StoreSettings({{"pos", SettingText(onTheRight)}, {"guide_pos", SettingText(onTheSecond)}});
    const ScreenBox main{Area().x + 40, Area().y, Area().width - 40, Area().height};
    const ScreenBox guide{Area().x + Area().width - 600, Area().y + 40, 600, 450};
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        RunningProgram &program = StartPlotvane();
        const ScreenBox mainShown = FrameAt(program, kMainWindowTitle, main);
        EXPECT_EQ(mainShown, main) << test::Describe(mainShown);
        OpenScreenplay(program);

        ClickOn(program, MainWindow(program), {"push button", "Guide"});
        const ScreenBox guideShown = FrameAt(program, kGuideTitle, guide);
        EXPECT_EQ(guideShown, guide) << test::Describe(guideShown);
        CloseWindow(program, kGuideTitle, "dialog");

        const UiElement entry = program.WaitFor(MainWindow(program), {"text", "Who is the main character?"});
        ASSERT_TRUE(Input().DoubleClick(entry));
        const ScreenBox editorShown = FrameAt(program, kEditorTitle, main);
        EXPECT_EQ(editorShown, main) << "the editor covers the main window: " << test::Describe(editorShown);
        CloseWindow(program, kEditorTitle, "dialog");

        ASSERT_TRUE(Input().CloseWindow(program.Pid(), kMainWindowTitle));
        ASSERT_TRUE(program.EndsCleanly());
        EXPECT_EQ(StoredSetting("pos"), SettingText(main));
        EXPECT_EQ(StoredSetting("guide_pos"), SettingText(guide));
    }
}

} // namespace
} // namespace pv
