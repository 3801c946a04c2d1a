#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the installer accepts as its install folder and its Start-menu folder.
// The installer runs as root, and the remover later deletes what the install
// folder holds, so a folder the system or the user owns for other things is
// never taken.
namespace pv {

// The folders that never become an install folder: the top of the file
// system, the system's own folders, the folders that hold everyone's
// programs, homes and launchers, the user's home folder itself and the
// desktop's user folders (documents, desktop, downloads, ...).
std::vector<std::filesystem::path> ProtectedFolders();
// Folders whose whole subtree is the system's (/proc, /sys, /dev, /boot, /etc).
std::vector<std::filesystem::path> ProtectedFolderTrees();

// The typed folder as the installer uses it: absolute, with links and "."
// and ".." resolved, without a trailing "/". Nothing when it is not absolute.
std::optional<std::filesystem::path> CanonicalInstallFolder(std::string_view typed);

// The typed Start-menu folder as a relative path with "/" separators ("" for
// the menu's top); "\" counts as a separator, as in the menu texts of old.
std::string StartMenuRelativeFolder(std::string_view typed);

} // namespace pv
