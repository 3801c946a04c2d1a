/*
 * Decides whether the folders typed for an install are accepted, returning a message for the user
 * or nothing. InstallChoicesRefusal asks three questions in turn and stops at the first refusal:
 * whether the install folder is acceptable, then the Start-menu folder, then whether the process
 * may write where the install goes. The install folder is checked in stages. First its characters,
 * then its place against the protected folders and trees, then the platform root and root's sole
 * ownership, and last what it already holds. Each path is compared only after Resolved, so a link
 * or a trailing "/" cannot slip a protected folder past the comparison.
 */
#include "setup/InstallEngine.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/PlatformRoot.h"
#include "setup/FolderRemoval.h"
#include "platform/TextEncoding.h"
#include "platform/RootTrust.h"
#include "platform/Quoted.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The system's folders by their place on a real machine; under a platform
// root they are looked for inside it as well.
constexpr std::string_view kSystemFolders[] = {
    "/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/media", "/mnt",
    "/opt", "/proc", "/root", "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/usr/bin", "/usr/games",
    "/usr/include", "/usr/lib", "/usr/libexec", "/usr/local", "/usr/local/bin", "/usr/local/lib",
    "/usr/local/sbin", "/usr/local/share", "/usr/sbin", "/usr/share", "/usr/share/applications",
    "/usr/src", "/var", "/var/lib", "/var/tmp",
};
// Unlike kSystemFolders, which refuse only the folder itself, every folder anywhere below one of
// these is refused as well.
constexpr std::string_view kSystemTrees[] = {"/proc", "/sys", "/dev", "/boot", "/etc"};

// The desktop's user folders besides those the platform layer names.
constexpr std::string_view kUserFolderNames[] = {"Downloads", "Music", "Pictures", "Videos", "Templates",
                                                 "Public"};

// weakly_canonical resolves links along the part that exists; on error the lexical form is used. A
// trailing separator leaves an empty filename, so "/opt/x/" becomes "/opt/x", while "/" is kept
// because it is its own root path.
fs::path Resolved(const fs::path &path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        resolved = path.lexically_normal();
    if (!resolved.has_filename() && resolved != resolved.root_path())
        resolved = resolved.parent_path();
    return resolved;
}

// Under a platform root both the real path and its place inside the root are listed, so either one
// is refused.
void AddSystemFolder(std::vector<fs::path> &folders, std::string_view folder)
{
    folders.push_back(Resolved(fs::path(folder)));
    if (platform::PlatformRoot())
        folders.push_back(Resolved(platform::SystemLocation(fs::path(folder))));
}

// Only bytes below 0x20 and DEL are caught here; bytes from 0x80 up are left to the UTF-8 check.
bool HoldsControlCharacter(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

// The list may hold the same folder more than once; callers only search it, so duplicates do no
// harm.
std::vector<fs::path> ProtectedFolders()
{
    std::vector<fs::path> folders;
    for (const std::string_view folder : kSystemFolders)
        AddSystemFolder(folders, folder);
    const fs::path home = platform::HomeFolder();
    const fs::path invokingHome = InvokingUser().home;
    // An empty home is skipped, so it never adds an empty or relative path to the list.
    for (const fs::path &each : {home, invokingHome}) {
        if (each.empty())
            continue;
        folders.push_back(Resolved(each));
        for (const std::string_view name : kUserFolderNames)
            folders.push_back(Resolved(each / name));
    }
    // A lookup that gives "" adds nothing.
    const auto addFolders = [&](std::initializer_list<std::string> named) {
        for (const std::string &folder : named)
            if (!folder.empty())
                folders.push_back(Resolved(folder));
    };
    addFolders({GetDocumentsFolder(), GetDesktopFolder(), GetProgramsMenuFolder(), GetWindowsFolder(),
                GetSystemFolder(), GetProgramFilesFolder(), GetProfilesFolder(),
                GetCommonShellFolder(kShellFolderCommonPrograms)});
    // The user who started the installer has folders of their own.
    const InstallUserScope invokingUser(InvokingUser());
    // The same lookups, made again while the invoking user's scope lives, give that user's
    // folders; the scope is undone when the function returns.
    addFolders({GetDocumentsFolder(), GetDesktopFolder(), GetProgramsMenuFolder()});
    return folders;
}

std::vector<fs::path> ProtectedFolderTrees()
{
    std::vector<fs::path> trees;
    for (const std::string_view tree : kSystemTrees)
        AddSystemFolder(trees, tree);
    return trees;
}

// "/opt/./x/" gives "/opt/x"; "opt/x" gives nothing.
std::optional<fs::path> CanonicalInstallFolder(std::string_view typed)
{
    const fs::path path(typed);
    if (!path.is_absolute())
        return std::nullopt;
    return Resolved(path);
}

std::string StartMenuRelativeFolder(std::string_view typed)
{
    std::string folder(typed);
    std::ranges::replace(folder, '\\', '/');
    return AppendBackslash(folder);
}

// The character checks come before the path is resolved, so the message quotes what the user
// typed.
std::optional<std::string> InstallFolderRefusal(std::string_view typed)
{
    if (typed.empty())
        return "Please enter the folder to install Plotvane into.";
    if (HoldsControlCharacter(typed) || !platform::IsValidUtf8(typed)
        || typed.find_first_of("\"*?<>|") != std::string_view::npos)
        return "The install folder " + Quoted(typed)
             + " holds a character that cannot be used in it (a control character or one of \" * ? < > |).";
    // The desktop's launcher library takes a program's path with "%" in it
    // for a field code, and refuses the launcher.
    if (typed.find('%') != std::string_view::npos)
        return "The install folder " + Quoted(typed)
             + " holds \"%\", which the desktop's menus cannot start a program from. Please choose a folder "
               "without it.";
    // From here on, messages show the resolved path, so the user sees where a link leads.
    const std::optional<fs::path> folder = CanonicalInstallFolder(typed);
    if (!folder)
        return "The install folder " + Quoted(typed) + " is not a full path; it must start with \"/\".";
    const std::string shown = Quoted(folder->string());
    const std::vector<fs::path> protectedFolders = ProtectedFolders();
    // Only an exact match is refused: "/opt" is refused, but "/opt/plotvane" passes this test.
    if (std::ranges::find(protectedFolders, *folder) != protectedFolders.end())
        return "The folder " + shown + " belongs to the system or to your own files. Please choose a folder of "
               "its own for Plotvane, such as " + Quoted(DefaultInstallFolder()) + ".";
    // Here a folder below the tree counts too: "/etc/plotvane" is refused.
    for (const fs::path &tree : ProtectedFolderTrees())
        if (IsWithinFolder(*folder, tree))
            return "The folder " + shown + " lies in the system's folder " + Quoted(tree.string())
                 + ". Please choose another folder.";
    if (!platform::IsInsidePlatformRoot(*folder))
        return "The install folder " + shown + " lies outside the platform root that PLOTVANE_PLATFORM_ROOT names.";

    // What root installs, root's remover deletes later: a folder a user could
    // change in between would let them choose what that is.
    if (::geteuid() == 0) {
        // This check is made only when the effective user is root.
        if (const std::optional<std::string> problem = platform::FolderNotRootsAlone(*folder))
            return "The folder " + shown + " cannot take an install made with administrator rights: " + *problem
                 + ". Please choose a folder only the administrator can change, such as "
                 + Quoted(DefaultInstallFolder()) + ".";
    }
    // fs::status follows links, and a folder that does not exist yet is accepted.
    std::error_code error;
    const fs::file_status status = fs::status(*folder, error);
    if (!fs::exists(status))
        return std::nullopt;
    if (!fs::is_directory(status))
        return "The install folder " + shown + " is a file, not a folder.";
    // A folder that cannot be listed is refused with the system's reason.
    const bool empty = fs::is_empty(*folder, error);
    if (error)
        return "The install folder " + shown + " cannot be read (" + error.message() + ").";
    // An install that was cut short before its manifest was there named its
    // folder in the machine's settings first: it is this install's to finish.
    const bool earlierInstall = ReadInstallManifest(*folder)
                             || CanonicalInstallFolder(ReadMachineSetting(kRunPathSetting)) == *folder;
    // A non-empty folder passes only when it holds a manifest of ours, or when the run-path
    // setting resolves to this same folder. An empty setting is not absolute and never matches.
    if (!empty && !earlierInstall)
        return "The folder " + shown + " already holds other files. Please choose a new or empty folder, or "
               "the folder of an earlier Plotvane install.";
    return std::nullopt;
}

// An empty text passes and stands for the menu's top.
std::optional<std::string> StartMenuFolderRefusal(std::string_view typed)
{
    if (HoldsControlCharacter(typed) || !platform::IsValidUtf8(typed)
        || typed.find_first_of("\"*?<>|") != std::string_view::npos)
        return "The Start-menu folder " + Quoted(typed)
             + " holds a character that cannot be used in it (a control character or one of \" * ? < > |).";
    const std::string relative = StartMenuRelativeFolder(typed);
    // "\" is turned into "/" first, so "\Tools" is refused here as well as "/Tools".
    if (!relative.empty() && relative.front() == '/')
        return "The Start-menu folder " + Quoted(typed) + " must be a folder inside the menu, not a full path.";
    const fs::path path(relative);
    // Any ".." part is refused, even one like "a/../b" that would stay inside the menu.
    if (std::ranges::any_of(path, [](const fs::path &part) { return part == ".."; }))
        return "The Start-menu folder " + Quoted(typed) + " must not hold \"..\".";
    return std::nullopt;
}

std::optional<std::string> InstallRightsRefusal(std::string_view typed)
{
    const std::optional<fs::path> folder = CanonicalInstallFolder(typed);
    // A relative path gives no refusal here, because the folder check already refuses it.
    if (!folder)
        return std::nullopt;
    const fs::path places[] = {*folder, platform::MachineHiveFolder(), platform::WindowsFolder(),
                               GetCommonShellFolder(kShellFolderCommonPrograms),
                               GetCommonShellFolder(kShellFolderCommonIcons)};
    // IsWritableForUser judges a missing place by the nearest folder above it that exists. The
    // first place that cannot be written is the one named.
    for (const fs::path &place : places) {
        if (!IsWritableForUser(place))
            return "Setup installs Plotvane for Windows for everyone on this computer, and without administrator "
                   "rights it may not write to " + Quoted(place.string())
                 + ". Please start Setup again and let it have administrator rights.";
    }
    return std::nullopt;
}

std::optional<std::string> InstallChoicesRefusal(const InstallChoices &choices)
{
    if (std::optional<std::string> refusal = InstallFolderRefusal(choices.installFolder))
        return refusal;
    if (std::optional<std::string> refusal = StartMenuFolderRefusal(choices.startMenuFolder))
        return refusal;
    // The rights check comes last, so a wrongly typed folder is reported before any lack of
    // rights.
    return InstallRightsRefusal(choices.installFolder);
}

} // namespace pv
