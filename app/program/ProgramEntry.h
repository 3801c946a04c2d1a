#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The start and the end of the main program: one copy per user, the splash,
// the application's set-up, the windows, the event loop and the restart a
// story-folder move asks for.
namespace pv {

// Every window the program creates at start, each once. The main window is
// created first (its create handler must not reach the others) and its closing
// ends the program; the others follow in the program's order. All of them
// live until the program ends and are destroyed in reverse order.
struct ProgramWindows
{
    std::unique_ptr<QWidget> mainWindow;
    std::vector<std::unique_ptr<QWidget>> otherWindows;
    // What the main window does when the session ends (SIGTERM, SIGINT,
    // SIGHUP): keep the writer's work without asking anything. The program
    // then ends, whatever question or modal window is open.
    std::function<void()> endSession;
};

using MainWindowFactory = std::function<ProgramWindows()>;

// What a second start tells on its own display when the running copy shows on
// another one (%1, its name): a window raised there would show nothing here.
inline constexpr char kOpenOnOtherDisplayMessage[] =
    "Plotvane for Windows is already open on another display (%1). Only one copy can work on your "
    "screenplays at a time: close Plotvane there, or go on working on that display.";

// The main program's whole run: it ends once the main window's close is
// accepted (or the window is gone), or when the session ends. Reads no arguments (argc and argv only reach
// the application object) and gives 0 on every path. When another copy runs
// it only brings that copy's main window to the front, or, when that window
// shows on another display, says so on this one. Uses the running
// QApplication when there is one (tests), else makes a PlotvaneApplication.
int RunProgramEntry(int argc, char **argv, const MainWindowFactory &createWindows);

// Applies the look every start begins with, before any window is made. The
// main window puts the stored choice over it; a first start keeps it, the
// stored default naming no look the program carries. When it cannot be
// applied the writer is told and false comes back.
bool ApplyStartStyle();

// Set when the main window asks for a restart before it closes (the story
// folder has moved; the program's windows connect the two); read once after
// the event loop. False at every start.
void RequestRestart(bool requested);
bool RestartRequested();

// Makes the main window findable by other programs (the installer, the
// splash, a second start) under its class and its current caption. The main
// window calls it at its first show, after taking its caption.
bool PublishMainWindow(QWidget *mainWindow);

// How long a copy that finds the lock taken waits for the other copy's main
// window before it gives up (10 s); tests shorten it. Nothing restores the default.
void SetRunningCopyWaitForTesting(std::optional<std::chrono::milliseconds> wait);

} // namespace pv
