#pragma once

#include <string_view>

// The texts of the installer's window and main routine, defined once for the
// window, the main routine and the tests. The procedure's own questions and
// messages are in setup_text (setup/InstallEngine.h).
namespace pv::setup_window_text {

inline constexpr std::string_view kCaption = "Plotvane for Windows Installer";
inline constexpr std::string_view kIntroduction =
    "This program will install Plotvane for Windows on your system.  Please verify the entries "
    "below and press the Install button.";
inline constexpr std::string_view kInstallDirectory = "Install Directory:";
inline constexpr std::string_view kStartMenuFolder = "Start Menu Folder:";
inline constexpr std::string_view kReadMeLink = "Click here to view the Plotvane Read Me File";
inline constexpr std::string_view kInstall = "Install";
inline constexpr std::string_view kCancel = "Cancel";
inline constexpr std::string_view kBrowse = "Browse...";
inline constexpr std::string_view kBrowseCaption = "Choose the Install Directory";
inline constexpr std::string_view kBanner = "Plotvane for Windows";
inline constexpr std::string_view kStatus = "Status";
inline constexpr std::string_view kProgress = "Progress";

// The read-me document beside Setup.
inline constexpr std::string_view kReadMeFileName = "ReadMe.rtf";
inline constexpr std::string_view kReadMeNotOpened = "The Read Me file could not be opened: ";

inline constexpr std::string_view kNotInstalledCompletely =
    "Plotvane for Windows was not installed completely.  These steps failed:";
inline constexpr std::string_view kInstallStopped = "Setup stopped: ";
inline constexpr std::string_view kProgramNotStarted = "Plotvane for Windows could not be started: ";

// %1 is the install folder.
inline constexpr std::string_view kOfferElevation =
    "Setup needs administrator rights to install into %1.  Would you like to start Setup again "
    "with administrator rights?";
inline constexpr std::string_view kElevationFailed = "Setup could not be started with administrator rights: ";

// The installer's look, when the theme table carries it.
inline constexpr std::string_view kStyleName = "Carbon";

} // namespace pv::setup_window_text
