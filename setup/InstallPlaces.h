#pragma once

#include "setup/InstallManifest.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files an install makes outside its install folder, by their exact
// places: the launchers in the machine's menu and on the user's desktop, the
// program's icon in the icon theme, and the remover. The installer makes them
// here, and the remover deletes outside the install folder nothing but these.
namespace pv {

// One launcher: its file name (its desktop-file ID, without blanks, as menus
// and desktops want it), the name the menu shows, and where a desktop files it.
struct LauncherRole
{
    std::string_view fileName;
    std::string_view shownName;
    std::string_view categories;
};

inline constexpr LauncherRole kProgramLauncher{"plotvane.desktop", "Plotvane for Windows", "Office;"};
inline constexpr LauncherRole kUninstallLauncher{"plotvane-uninstall.desktop", "Uninstall Plotvane for Windows",
                                                 "Settings;PackageManager;"};
inline constexpr LauncherRole kGuideLauncher{"plotvane-guide.desktop", "Plotvane Users Guide",
                                             "Utility;Documentation;"};
// The desktop's launcher starts the program as the menu's does.
inline constexpr const LauncherRole &kDesktopLauncher = kProgramLauncher;

// The program's icon: its name in the icon theme, the sizes desktops show it
// at, and where the package puts the pictures in the install folder.
inline constexpr std::string_view kIconName = "plotvane";
inline constexpr std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr std::string_view kIconFolderName = "Icons/";
std::filesystem::path PackedIconFile(const std::filesystem::path &installFolder, int size);
// The theme every desktop falls back on, in the machine's icon folder.
std::filesystem::path IconThemeFolder();
std::filesystem::path IconThemeFile(int size);

// The remover: Setup's own copy in the Windows folder.
std::filesystem::path RemoverFile();

// The Start-menu folder as the installer writes it below the menu: each part
// of StartMenuRelativeFolder with every character a desktop-file ID cannot
// hold (blanks among them) written as "-" ("Brennik Software/" becomes
// "Brennik-Software/"); the launchers' IDs are made of these parts.
std::string StartMenuFolderOnDisk(std::string_view typed);

// What the manifest's `entry` is to a remover of the install in
// `installFolder` (canonical): everything inside the install folder is the
// install's, but outside it only the exact files above are, with the folders
// that hold them. A desktop launcher that no longer lies on the desktop of
// the user whose folder holds it (the user was deleted, or their desktop
// folder renamed) is stale: it is not removed, and the rest of the install
// still is. Anything else is foreign, and a manifest that lists it is not
// followed at all.
enum class ManifestEntryKind { Ours, StaleDesktopLauncher, Foreign };
ManifestEntryKind KindOfManifestEntry(std::string_view entry, const std::filesystem::path &installFolder);
// Why a remover must not follow the manifest's `entry` (a foreign one);
// nothing when it may.
std::optional<std::string> ManifestEntryRefusal(std::string_view entry, const std::filesystem::path &installFolder);
std::optional<std::string> ManifestRefusal(const InstallManifest &manifest,
                                           const std::filesystem::path &installFolder);

// The folders kFoldersMadeSetting lists for the install in `installFolder`,
// each one a folder such an install may make.
std::vector<std::filesystem::path> FoldersMadeBeforeTheManifest(const std::filesystem::path &installFolder);

} // namespace pv
