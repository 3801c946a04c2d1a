#pragma once

// The names of the deliverables and of the main window as other programs look
// for them, defined once: the installer, the splash program and the main
// program must agree on every one.
namespace pv::platform {

// Program files in the program folder.
inline constexpr char kMainProgramName[] = "WPlotvane";
inline constexpr char kSplashProgramName[] = "PvSplash";
// The argument the main program starts the splash with; any other start shows nothing.
inline constexpr char kSplashArgument[] = "SPLASH";
inline constexpr char kSetupProgramName[] = "Setup";
inline constexpr char kUninstallProgramName[] = "Uninstall";
// The copy of the uninstaller that runs from elsewhere while the program
// folder is removed.
inline constexpr char kUninstallCopyName[] = "Plotvane_Uninstall";
inline constexpr char kSpellLibraryFileName[] = "pvSpeller.so";
// The help documents: the Help menu opens them, the installer puts a shortcut
// to the guide on the desktop's menu.
inline constexpr char kHelpDocumentName[] = "Plotvane_Help.pdf";
inline constexpr char kUserGuideDocumentName[] = "Plotvane_User_Guide.pdf";

// How the main window is found from outside (window registry): its class and
// the caption it carries from its first show on.
inline constexpr char kMainWindowClass[] = "TfWPlotvane";
inline constexpr char kMainWindowCaption[] = "Plotvane for Windows";

// The product's name: the caption of the main program's questions and error box.
inline constexpr char kProductCaption[] = "Plotvane";

} // namespace pv::platform
