#pragma once

#include "tests/support/roads/RoadTest.h"

#include <chrono>
#include <filesystem>
#include <string>

// What the roads through the main program share: starting it as a person does
// and finding its main window.
namespace pv::test {

inline const std::string kMainWindowTitle = "Plotvane for Windows";

class PlotvaneRoadTest : public RoadTest
{
protected:
    // Starts the program and waits until its main window lists the screenplays.
    RunningProgram &StartPlotvane() { return StartPlotvaneIn(Root()); }

    // The same under another platform root, as a second login starts it.
    RunningProgram &StartPlotvaneIn(const std::filesystem::path &root)
    {
        RunningProgram &program = StartIn(root, PV_MAIN_PROGRAM);
        program.WaitFor(MainWindow(program, kShowLimit), {"table cell", "Verbatim"}, kShowLimit);
        return program;
    }

    static UiElement MainWindow(RunningProgram &program, std::chrono::milliseconds limit = kReactLimit)
    {
        return program.WaitForWindow({"frame", kMainWindowTitle}, limit);
    }
};

} // namespace pv::test
