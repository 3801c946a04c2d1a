#pragma once

#include <string>
#include <string_view>

// The installer's shortcuts (the program, "Uninstall", the users' guide and
// the optional one on the desktop), written as freedesktop launchers:
// ".desktop" files that menus and desktops show.
namespace pv {

// One shortcut. Launchers have no working folder or icon index; those fields
// are kept so that a parsed link text reads back whole.
struct tPvcSShellLink
{
    std::string sTarget;    // the file or folder the shortcut opens
    std::string sWorking;   // the working folder
    std::string sIcon;      // the file that holds the icon
    std::string sIconIndex; // the icon's index, as text
    std::string sComment;   // the shortcut's description
    std::string sParams;    // the program's parameters, separated by spaces

    bool operator==(const tPvcSShellLink &other) const = default;
};

// Reads a link text, "target*working*icon*iconindex*comment*params". The
// defaults come from the whole text: target and icon the text, working folder
// its part up to and including the last "/", icon index "0", no comment,
// parameters `params`. Fields are taken from the left; working, icon, icon
// index and comment are each taken only when a "*" follows them, and what is
// left after the last "*" taken is the parameters (when not empty).
// Linux paths may hold "*": the installer fills tPvcSShellLink directly.
tPvcSShellLink ParseLinkSpec(std::string_view linkText);
tPvcSShellLink ParseLinkSpec(std::string_view linkText, std::string_view params);

// Where a standard accessory that the target names ("/NOTEPAD.EXE" anywhere in
// it, without case) is kept; "" when the target names none. `ntFamily` picks
// the newer systems' places. The folders end in "/".
std::string FindAccessoryPath(std::string_view target, bool ntFamily,
                              std::string_view systemFolder, std::string_view windowsFolder);

inline constexpr std::string_view kLauncherSuffix = ".desktop";

// The launcher file of a shortcut path: ".desktop" added unless the name
// already ends with it in any case, which is then written in small letters
// (menus see no other spelling).
std::string LauncherFilePath(std::string_view linkPath);

// Desktop launchers must be executable before file managers start them.
enum class ShortcutPlace { Menu, Desktop };

enum class ShortcutStatus {
    Created,
    TargetMissing, // neither the target nor an accessory it names exists; no file made
    RefusedText,   // a text no launcher can hold (a control character, not UTF-8, no name)
    FolderNotMade,
    WriteFailed,
};

struct ShortcutResult
{
    ShortcutStatus status = ShortcutStatus::WriteFailed;
    std::string file;  // the launcher's path
    std::string error; // for the user: which shortcut and why; "" when created
    explicit operator bool() const { return status == ShortcutStatus::Created; }
};

// How a launcher shows in menus: the name they show (by default the
// launcher file's name), the categories a menu files it under, and the name
// of its icon in the desktop's icon theme (none when empty; an icon file that
// sIcon names is used then).
struct LauncherLook
{
    std::string name;
    std::string categories = "Office;";
    std::string iconName;
};

// Writes the launcher of `linkPath` (see LauncherFilePath), creating its
// folders, when the target exists; a missing target that names an accessory
// uses the accessory. A program target is started with the parameters; any
// other file or a folder is opened with xdg-open, else "gio open". Mode 0644, 0755 on the
// desktop. A launcher already there is replaced.
ShortcutResult CreateShortcut(std::string_view linkPath, const tPvcSShellLink &link,
                              ShortcutPlace place = ShortcutPlace::Menu, const LauncherLook &look = {});

} // namespace pv
