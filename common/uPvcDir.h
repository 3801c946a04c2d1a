#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where things are, and the path operations every file-handling unit uses.
// Paths are UTF-8 texts with "/" as the separator. Every folder these routines
// return is absolute and ends in "/". While PLOTVANE_PLATFORM_ROOT is set, the
// Windows folder, Program Files and the user's folders lie under it (see
// platform/PlatformRoot.h); the program folder is where the running program is.
namespace pv {

// The user's folders as the store names them: values of this key in the user's
// hive, under the names below, take precedence over the desktop's own folders.
inline constexpr std::string_view kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr std::string_view kShellFolderDocuments = "Personal";
inline constexpr std::string_view kShellFolderDesktop = "Desktop";
inline constexpr std::string_view kShellFolderPrograms = "Programs";

// The folder of the running program file (also when asked from inside a shared
// library: the program that loaded it). "" only when the system cannot tell.
std::string GetProgramFolder();
// Test seam: the folder GetProgramFolder gives while set; nothing restores the real one.
void SetProgramFolderForTesting(std::optional<std::string> folder);

// A folder private to the product that stands in for the Windows folder.
std::string GetWindowsFolder();
// Where programs are installed for everyone (/opt).
std::string GetProgramFilesFolder();

// The user's folder of that name:
//   1. the text value of that name under kShellFoldersKey, when it is an
//      absolute path (and, while a platform root is set, lies inside it);
//   2. else the desktop's folder: "Personal" the documents folder
//      (XDG_DOCUMENTS_DIR of user-dirs.dirs in the XDG config folder, else
//      ~/Documents), "Desktop" the desktop folder (XDG_DESKTOP_DIR, else
//      ~/Desktop), "Programs" the menu's launchers ($XDG_DATA_HOME/applications,
//      else ~/.local/share/applications);
//   3. "" for any other name without a stored value.
// Names are compared without case, as the store compares them.
std::string GetUserShellFolder(std::string_view name);
std::string GetDocumentsFolder();
std::string GetDesktopFolder();
std::string GetProgramsMenuFolder();

// The machine-wide folders the installer needs. Values of kShellFoldersKey in
// the machine's hive name them the way the user's hive names the user's folders.
inline constexpr std::string_view kShellFolderCommonPrograms = "Common Programs";
// The icon themes of every user; Windows has no such folder, the desktop does.
inline constexpr std::string_view kShellFolderCommonIcons = "Common Icons";

// The folder of the system's programs (/usr/bin).
std::string GetSystemFolder();
// The folder that holds the users' home folders (/home).
std::string GetProfilesFolder();
// The machine's folder of that name:
//   1. the text value of that name under kShellFoldersKey in the machine's
//      hive, its placeholders expanded (ExpandFolderVariables), when it is an
//      absolute path (and, while a platform root is set, lies inside it);
//   2. else "Common Programs" the applications menu of every user
//      (/usr/local/share/applications), "Common Icons" their icon themes
//      (/usr/local/share/icons);
//   3. "" for any other name without a stored value.
std::string GetCommonShellFolder(std::string_view name);

// The text without its last character when that is "/"; else unchanged.
std::string RemoveBackslash(std::string_view text);

// What the placeholders at the start of a stored folder stand for, each
// without a trailing "/".
struct FolderVariables
{
    std::string allUsersProfile; // %ALLUSERSPROFILE%: the profiles folder
    std::string systemDrive;     // %SYSTEMDRIVE%: the top of the file system ("" for "/")
    std::string systemRoot;      // %SYSTEMROOT%: the Windows folder
};
FolderVariables CurrentFolderVariables();
// Three steps in this order, each only at the start of the text as it stands
// after the step before: "%ALLUSERSPROFILE%" written exactly so, then
// "%SYSTEMDRIVE%" and "%SYSTEMROOT%" in any case, each replaced by its folder.
std::string ExpandFolderVariables(std::string_view text, const FolderVariables &folders);
std::string ExpandFolderVariables(std::string_view text);

// Linux has no short names: the path unchanged.
std::string GetShortPath(std::string_view path);

// The text with "/" added when it is not empty and does not end in "/"; "" stays "".
std::string AppendBackslash(std::string_view text);

// The path without the extension of its file-name part (from the last "." on,
// the dot included); unchanged when there is none. A leading dot does not
// start an extension: ".notes" is a hidden file's whole name.
std::string StripExtension(std::string_view path);

// True when the path names an existing folder (a link to one counts); false for
// a file, a missing path, "" and on any error.
bool FolderExists(std::string_view path);
// True when the path names something that exists and is not a folder.
bool FileExists(std::string_view path);

// Creates the folder and its missing parents; true when the folder exists
// afterwards. Refuses (false, nothing created) "", a relative path (it would
// land wherever the current folder happens to be) and a path holding any of
// * ? < > " | or NUL (wildcards, and names the desktop's other systems refuse).
bool ForceFolders(std::string_view path);

} // namespace pv
