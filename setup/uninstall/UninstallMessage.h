#pragma once

#include <string>

// Telling the user that the remover could not be started: always on the error
// stream, and in a message box when there is a screen to show it on.
namespace pv::uninstall {

// A display server is named (DISPLAY or WAYLAND_DISPLAY).
bool HasDisplay();

// The message box; needs a QApplication.
void ShowStartFailure(const std::string &message);

// Prints the message, then shows it when there is a display, making the
// QApplication for that box only.
void TellStartFailure(int &argc, char **argv, const std::string &message);

} // namespace pv::uninstall
