#pragma once

#include <string>
#include <vector>

// Setup's main routine and the steps it takes before the window shows.
namespace pv {

// The whole program: its exit code.
int RunSetup(int argc, char **argv);

// When the main program's window is open, tells the user to end it first and
// returns true: Setup must not replace files the program has open.
bool RefuseWhileMainProgramRuns();

// When installing into `installFolder` needs rights this process lacks, offers
// to start `ownProgram` again with administrator rights and the same
// arguments, the display handed on; true once the elevation helper has
// handed over to that copy, and this one should end.
bool OfferElevatedRestart(const std::string &ownProgram, const std::vector<std::string> &arguments,
                          const std::string &installFolder, bool runningAsRoot);

// The full path of the running program file; "" when the system cannot tell.
std::string OwnProgramPath();

} // namespace pv
