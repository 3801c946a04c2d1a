#pragma once

// The desktop opener's last resort: when neither xdg-open nor gio is on PATH,
// checked targets go to QDesktopServices (which may reach a desktop portal).
namespace pv::platform {

// The program calls it once at start, after the QApplication exists.
void InstallQtDesktopFallback();

} // namespace pv::platform
