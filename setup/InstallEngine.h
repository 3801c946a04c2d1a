#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The install procedure without a window: the installer's window gives it the
// folders the user confirmed and a conversation to ask and tell through, and
// it unpacks "setup.pkg", puts every file in its place, writes the machine's
// settings, the shortcuts, the uninstall entry and the install manifest.
namespace pv {

// The texts the installer shows; defined once, used by the window and the tests.
namespace setup_text {
inline constexpr std::string_view kQuestionCaption = "Setup";
inline constexpr std::string_view kConfirmInstall = "This program will install Plotvane for Windows";
inline constexpr std::string_view kOfferDesktopShortcut =
    "Would you like to create a shortcut to Plotvane for Windows on your desktop?";
inline constexpr std::string_view kOfferRun =
    "Plotvane for Windows has been installed.  Would you like to run the program now?";
inline constexpr std::string_view kNoDataFile = "Setup cannot find it's data file, setup will now exit.";
inline constexpr std::string_view kNoInstallationFiles =
    "Setup cannot find it's installation files.  Setup will now exit.";
inline constexpr std::string_view kNoProgramFile = "Setup cannot find it's program file.  Setup will now exit.";
inline constexpr std::string_view kExitMainProgram = "Please exit Plotvane for Windows, and try again.";

// The status line, step by step.
inline constexpr std::string_view kStatusCreatingFolders = "Creating folders";
inline constexpr std::string_view kStatusExtracting = "Extracting files";
inline constexpr std::string_view kStatusReading = "Reading files";
inline constexpr std::string_view kStatusCopying = "Copying files";
inline constexpr std::string_view kStatusShortcuts = "Creating shortcuts";
inline constexpr std::string_view kStatusCleaningUp = "Cleaning up";
inline constexpr std::string_view kStatusFinished = "Finished";
inline constexpr std::string_view kStatusIncomplete = "Not everything was installed";

// The product as menus and the list of installed programs name it.
inline constexpr std::string_view kDisplayName = "Plotvane for Windows";

// An install already in another folder than the one chosen: updated there,
// or removed first.
std::string UpdateEarlierInstallQuestion(const std::string &earlierFolder, const std::string &chosenFolder);
std::string RemoveEarlierInstallQuestion(const std::string &earlierFolder, const std::string &chosenFolder);
inline constexpr std::string_view kEarlierInstallNotRemoved =
    "Plotvane for Windows could not be removed from the folder it was installed in first, so nothing was "
    "installed. These stayed:";
} // namespace setup_text

// What the install writes into the machine's settings: the install folder
// ("runpath", ending in "/") under the product's key, and the uninstall entry.
inline constexpr std::string_view kRunPathSetting = "runpath";
// The values "setup.ini" stored, one record a line (SetupIniRecord), so the
// remover takes them away again.
inline constexpr std::string_view kSetupIniValuesSetting = "setup_values";
inline constexpr std::string_view kUninstallEntryKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Plotvane";
inline constexpr std::string_view kUninstallDisplayNameValue = "DisplayName";
inline constexpr std::string_view kUninstallStringValue = "UninstallString";
// The argument that starts Setup (and Uninstall) in the remove mode.
inline constexpr std::string_view kRemoveModeArgument = "/REMOVE";

// Who the install is for: the user who started the installer, also when it
// runs with root's rights through pkexec or sudo. Their story folder, desktop
// and settings get the per-user files, made with their rights.
struct InstallUser
{
    unsigned uid = 0;
    unsigned gid = 0;
    std::filesystem::path home;
    bool sameAsProcess = true; // the installer runs as this user
};

// The invoking user (PKEXEC_UID, else SUDO_UID, else the process's own user).
InstallUser InvokingUser();

struct InstallChoices
{
    std::string installFolder;   // as typed in the window
    std::string startMenuFolder; // as typed, relative to the machine's menu folder
};

// The window's side of the procedure. Every question is a Yes/No captioned
// setup_text::kQuestionCaption.
class InstallConversation
{
public:
    virtual ~InstallConversation() = default;
    virtual bool Ask(std::string_view question) = 0;
    virtual void Tell(std::string_view message) = 0;
    virtual void SetStatus(std::string_view status) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
};

struct InstallReport
{
    bool confirmed = false;   // the user said Yes to the first question
    bool finished = false;    // everything was installed
    std::vector<std::string> failures; // one line each, for the user
    std::string programPath;  // the installed main program, when there is one
    bool runProgram = false;  // the user asked to start it now (as the invoking user)
    bool closeWindow = false; // the procedure has ended; the window closes
};

// The default folders of the window.
std::string DefaultInstallFolder();    // GetProgramFilesFolder() + "BrennikSoftware/Plotvane/"
std::string DefaultStartMenuFolder();  // "Brennik Software/Plotvane for Windows/"

// Why the typed install folder cannot be used, or nothing when it can.
std::optional<std::string> InstallFolderRefusal(std::string_view typed);
// Why the typed Start-menu folder cannot be used, or nothing when it can.
std::optional<std::string> StartMenuFolderRefusal(std::string_view typed);
// Why this process cannot install into the typed folder for everyone: it may
// not write the machine's places (the install folder, the machine's settings,
// menu and icons, the remover's folder). Nothing when it may.
std::optional<std::string> InstallRightsRefusal(std::string_view typed);
// The first of the three refusals above, or nothing.
std::optional<std::string> InstallChoicesRefusal(const InstallChoices &choices);

// Runs the whole procedure; `setupFolder` is where Setup, "setup.pkg" and
// "setup.ini" lie.
InstallReport RunInstall(const InstallChoices &choices, const std::filesystem::path &setupFolder,
                         const InstallUser &user, InstallConversation &conversation);

} // namespace pv
