#pragma once

#include "platform/Launcher.h"

#include <string>
#include <string_view>

// Opening documents and web addresses, through an optional browser program of
// our own when one lies in the program folder.
namespace pv {

// The optional program in the program folder that opens documents and
// addresses in place of the desktop's choice.
inline constexpr std::string_view kBrowserProgramName = "Browser";

// Opens a web address or document. The browser program in the program folder
// (GetProgramFolder) gets it as its one argument (a document by its absolute path), unless that
// program is missing or Shift is held, which sends it to the desktop opener.
// Targets the desktop opener would refuse (see CheckDesktopTarget) start
// nothing anywhere.
platform::LaunchResult OpenDocument(const std::string &target);

} // namespace pv
