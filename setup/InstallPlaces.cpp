/*
 * Names the machine-wide places the installer writes to (icon theme files, the remover's copy, the
 * menu folder) and sorts each manifest entry into ours, a stale desktop launcher or foreign. File
 * entries are ours when they lie in the install folder or are one of the fixed files. Folder
 * entries are ours when they lie inside one of the places or on the way to one. ManifestRefusal
 * turns the first foreign entry into a message. FoldersMadeBeforeTheManifest reads the folder list
 * kept in the machine settings, normalises it through an InstallManifest and keeps only the
 * folders that are ours.
 */
#include "setup/InstallPlaces.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "setup/FolderRemoval.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"

#include <algorithm>

namespace pv {
namespace {

namespace fs = std::filesystem;

// What a desktop-file ID may hold besides letters and digits.
bool FitsAnId(char c)
{
    // Only ASCII letters and digits pass, so every byte of a multi-byte character is replaced.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

// A run of bytes that do not fit becomes a single "-", and so does a "-" that follows one: "My
// Tools!" gives "My-Tools-", and "a--b" gives "a-b". An empty part gives "".
std::string IdPart(std::string_view part)
{
    std::string written;
    for (const char c : part) {
        const char kept = FitsAnId(c) ? c : '-';
        if (kept != '-' || written.empty() || written.back() != '-')
            written.push_back(kept);
    }
    return written;
}

// The places as the installer names them when it writes the manifest; only
// the install folder is named by its canonical path there.
fs::path Place(const fs::path &folder)
{
    return WithoutTrailingSeparator(folder);
}

fs::path MenuFolder()
{
    return Place(GetCommonShellFolder(kShellFolderCommonPrograms));
}

bool IsLauncherName(const fs::path &file)
{
    // Only the file name is compared; IsFileOfInstall also requires the file to lie in the menu
    // folder.
    return std::ranges::any_of(std::array{kProgramLauncher, kUninstallLauncher, kGuideLauncher},
                               [&](const LauncherRole &role) { return file.filename() == role.fileName; });
}

bool IsIconFile(const fs::path &file)
{
    // Only the exact theme file for each size in kIconSizes counts.
    return std::ranges::any_of(kIconSizes, [&](int size) { return file == Place(IconThemeFile(size)); });
}

// The desktop launcher of the user whose folder holds it: the desktop
// folder is theirs to name, so it is looked up as them.
bool IsDesktopLauncher(const fs::path &file)
{
    // The name check comes first, so the owner's identity is taken only for files with the
    // launcher's name.
    if (file.filename() != kDesktopLauncher.fileName)
        return false;
    const InstallUserScope owner(OwnerOf(file.parent_path()));
    // When the owner's identity cannot be taken, the file is not ours; KindOfManifestEntry then
    // calls it a stale launcher rather than foreign.
    if (!owner.Problem().empty())
        return false;
    const std::string desktop = GetUserShellFolder(kShellFolderDesktop);
    return !desktop.empty() && file == Place(desktop) / kDesktopLauncher.fileName;
}

// A folder the install may have made: one inside these places, or one on the
// way to them.
bool IsFolderOfPlaces(const fs::path &folder, const fs::path &installFolder)
{
    // The test runs both ways: a folder below a place counts, and so does a folder above one, such
    // as a parent made on the way to it.
    const fs::path places[] = {installFolder, MenuFolder(), Place(IconThemeFolder()), Place(GetWindowsFolder())};
    return std::ranges::any_of(places, [&](const fs::path &place) {
        return IsWithinFolder(folder, place) || IsWithinFolder(place, folder);
    });
}

bool IsFileOfInstall(const fs::path &file, const fs::path &installFolder)
{
    // The remover counts only at its exact path, and launcher names only inside the menu folder.
    return IsWithinFolder(file, installFolder) || file == Place(RemoverFile())
        || (IsWithinFolder(file, MenuFolder()) && IsLauncherName(file)) || IsIconFile(file)
        || IsDesktopLauncher(file);
}

} // namespace

fs::path PackedIconFile(const fs::path &installFolder, int size)
{
    // For size 48 this gives installFolder/kIconFolderName/kIconName + "-48.png".
    return installFolder / kIconFolderName / (std::string(kIconName) + "-" + std::to_string(size) + ".png");
}

fs::path IconThemeFolder()
{
    return fs::path(GetCommonShellFolder(kShellFolderCommonIcons)) / "hicolor";
}

fs::path IconThemeFile(int size)
{
    // For size 48 this gives IconThemeFolder()/48x48/apps/kIconName + ".png".
    const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
    return IconThemeFolder() / sizeFolder / "apps" / (std::string(kIconName) + ".png");
}

fs::path RemoverFile()
{
    return fs::path(GetWindowsFolder()) / platform::kUninstallCopyName;
}

std::string StartMenuFolderOnDisk(std::string_view typed)
{
    // Each part goes through IdPart and is followed by "/": "My Tools\Extra" gives
    // "My-Tools/Extra/", and "" gives "". Empty parts, such as the last one after a trailing
    // separator, are skipped.
    std::string onDisk;
    for (const fs::path &part : fs::path(StartMenuRelativeFolder(typed)))
        if (!part.empty())
            onDisk += IdPart(part.string()) + "/";
    return onDisk;
}

ManifestEntryKind KindOfManifestEntry(std::string_view entry, const fs::path &installFolder)
{
    // A file that has the desktop launcher's name but is not the owner's current launcher counts
    // as stale rather than foreign.
    const bool folder = !entry.empty() && entry.back() == '/';
    const fs::path path = WithoutTrailingSeparator(fs::path(entry));
    if (folder ? IsFolderOfPlaces(path, installFolder) : IsFileOfInstall(path, installFolder))
        return ManifestEntryKind::Ours;
    if (!folder && path.filename() == kDesktopLauncher.fileName)
        return ManifestEntryKind::StaleDesktopLauncher;
    return ManifestEntryKind::Foreign;
}

std::optional<std::string> ManifestEntryRefusal(std::string_view entry, const fs::path &installFolder)
{
    // Stale desktop launchers are not refused; only foreign entries are.
    if (KindOfManifestEntry(entry, installFolder) != ManifestEntryKind::Foreign)
        return std::nullopt;
    return "it lists \"" + std::string(entry) + "\", which is not a file Setup makes";
}

std::optional<std::string> ManifestRefusal(const InstallManifest &manifest, const fs::path &installFolder)
{
    // Only the first foreign entry is reported.
    for (const std::string &entry : manifest.Entries())
        if (std::optional<std::string> refusal = ManifestEntryRefusal(entry, installFolder))
            return refusal;
    return std::nullopt;
}

std::vector<fs::path> FoldersMadeBeforeTheManifest(const fs::path &installFolder)
{
    InstallManifest listed;
    std::string lines = ReadMachineSetting(kFoldersMadeSetting);
    // Turning "\r" into "\n" lets both CRLF and lone CR end a line.
    std::ranges::replace(lines, '\r', '\n');
    for (std::size_t begin = 0; begin < lines.size();) {
        // When no further "\n" is found, find gives npos and min clamps it to the size, so a last
        // line without a newline is still read.
        const std::size_t end = std::min(lines.find('\n', begin), lines.size());
        // AddFolder drops relative and repeated lines and gives each remaining one a trailing "/".
        listed.AddFolder(lines.substr(begin, end - begin));
        begin = end + 1;
    }
    std::vector<fs::path> folders;
    // The folders come back without their trailing "/", and only those judged ours for this
    // install folder.
    for (const std::string &folder : listed.Folders())
        if (KindOfManifestEntry(folder, installFolder) == ManifestEntryKind::Ours)
            folders.push_back(WithoutTrailingSeparator(folder));
    return folders;
}

} // namespace pv
