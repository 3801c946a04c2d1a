/*
 * Finds the running program's folder, the system's folders and the user's and machine's named
 * folders, and supplies the path helpers built on them. A named folder is looked up first as a
 * stored value under kShellFoldersKey and kept only if UsableConfiguredFolder accepts it.
 * Otherwise a fixed table answers. User entries read user-dirs.dirs in the config folder before
 * falling back to a folder under home, and machine entries hand a fixed location to
 * platform::SystemLocation. Each folder returned passes through FolderText, which normalizes it
 * and adds the trailing "/". Tests can replace the program folder through a function-local static
 * that GetProgramFolder checks first.
 */
#include "common/uPvcDir.h"

#include "common/upvcReg.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Normalization works on the text alone, without touching the disk: "/a/b/../c" becomes "/a/c",
// then "/a/c/". A path that already ends in "/" keeps it, so AppendBackslash adds nothing.
std::string FolderText(const fs::path &folder)
{
    return AppendBackslash(folder.lexically_normal().string());
}

// A function-local static exists on first use, whatever the order of static initialization; an
// empty optional means no override.
std::optional<std::string> &ProgramFolderOverride()
{
    static std::optional<std::string> folder;
    return folder;
}

// The user hive lives in the XDG config folder, so its parent is that folder
// under the same rules (the platform root, $XDG_CONFIG_HOME, ~/.config).
fs::path ConfigHome()
{
    return platform::UserHiveFolder().parent_path();
}

// The XDG variables name real folders, so they count only without a platform root.
fs::path DataHome()
{
    // An unset or relative XDG_DATA_HOME falls through to ~/.local/share.
    if (!platform::PlatformRoot()) {
        const char *value = std::getenv("XDG_DATA_HOME");
        if (value != nullptr && fs::path(value).is_absolute())
            return value;
    }
    return platform::HomeFolder() / ".local" / "share";
}

// A configured folder is used only when it is absolute, and never leads a test
// out of its platform root.
bool UsableConfiguredFolder(const fs::path &folder)
{
    return folder.is_absolute() && platform::IsInsidePlatformRoot(folder);
}

// The value of a user-dirs.dirs line: a double-quoted shell word, with
// backslash escapes, that is "$HOME/..." or an absolute path.
std::optional<fs::path> UserDirsValue(std::string_view quoted)
{
    // Anything not wrapped in double quotes is rejected, and so is a lone quote character.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    std::string value;
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    // A backslash is dropped and the next character is kept whatever it is, so \" gives a quote; a
    // backslash at the very end is kept as written.
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size())
            ++i;
        value.push_back(inner[i]);
    }
    // $HOME matches only as a whole word: "$HOMEx" is not expanded, and "$HOME" alone gives the
    // home folder itself. relative_path drops the leading "/", so "$HOME/Docs" joins as home/Docs.
    for (const std::string_view home : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
        if (StartsWith(value, home)
            && (value.size() == home.size() || value[home.size()] == '/'))
            return platform::HomeFolder() / fs::path(value.substr(home.size())).relative_path();
    }
    // Any other relative value, such as a bare "Docs", gives nothing.
    if (fs::path(value).is_absolute())
        return fs::path(value);
    return std::nullopt;
}

// The folder that user-dirs.dirs names by `key`; the last assignment wins, as
// when the shell reads the file.
std::optional<fs::path> UserDirsFolder(std::string_view key)
{
    // A file that is missing or cannot be read means no configured folder.
    const std::optional<std::string> file = platform::ReadFileBytes(ConfigHome() / "user-dirs.dirs");
    if (!file)
        return std::nullopt;
    std::optional<fs::path> found;
    ForEachLine(*file, [&](const TextLine &line) {
        const std::string_view text = TrimView(line.text);
        const std::size_t equals = text.find('=');
        // Blank lines, comment lines and lines without "=" are skipped.
        if (text.empty() || text.front() == '#' || equals == std::string_view::npos)
            return;
        if (TrimView(text.substr(0, equals)) != key)
            return;
        // An unreadable value leaves an earlier match in place rather than clearing it.
        if (std::optional<fs::path> folder = UserDirsValue(TrimView(text.substr(equals + 1))))
            found = std::move(folder);
    });
    return found;
}

// One user folder: the shell name it answers to, its user-dirs.dirs key, and the function that
// gives the folder when no configured one is usable.
struct DesktopFolder
{
    std::string_view shellName;
    std::string_view userDirsKey; // "" when user-dirs.dirs does not name it
    fs::path (*fallback)();
};

// Captureless lambdas convert to the plain function pointer, so the table can be constexpr; a
// fallback runs only when chosen, so the home folder is read at lookup time.
constexpr DesktopFolder kDesktopFolders[] = {
    {kShellFolderDocuments, "XDG_DOCUMENTS_DIR", [] { return platform::HomeFolder() / "Documents"; }},
    {kShellFolderDesktop, "XDG_DESKTOP_DIR", [] { return platform::HomeFolder() / "Desktop"; }},
    {kShellFolderPrograms, "", [] { return DataHome() / "applications"; }},
};

std::optional<fs::path> DesktopFolderOf(std::string_view name)
{
    // Both sides are upper-cased, so "personal" matches "Personal".
    const std::string upperName = UpperText(name);
    for (const DesktopFolder &folder : kDesktopFolders) {
        if (UpperText(folder.shellName) != upperName)
            continue;
        if (!folder.userDirsKey.empty()) {
            const std::optional<fs::path> configured = UserDirsFolder(folder.userDirsKey);
            // A configured folder that is relative, or lies outside the platform root, gives way
            // to the default instead of producing "".
            if (configured && UsableConfiguredFolder(*configured))
                return configured;
        }
        return folder.fallback();
    }
    return std::nullopt;
}

// A machine folder's shell name and the fixed location handed to platform::SystemLocation.
struct MachineFolder
{
    std::string_view shellName;
    std::string_view location;
};

constexpr MachineFolder kMachineFolders[] = {
    {kShellFolderCommonPrograms, "/usr/local/share/applications"},
    {kShellFolderCommonIcons, "/usr/local/share/icons"},
};

std::optional<fs::path> MachineFolderOf(std::string_view name)
{
    const std::string upperName = UpperText(name);
    for (const MachineFolder &folder : kMachineFolders) {
        if (UpperText(folder.shellName) == upperName)
            return platform::SystemLocation(fs::path(folder.location));
    }
    return std::nullopt;
}

// The placeholder when the text begins with it; `ignoringCase` compares ASCII letters without case.
std::optional<std::string> ReplacedPrefix(std::string_view text, std::string_view placeholder,
                                          std::string_view folder, bool ignoringCase)
{
    // Only the text is upper-cased, so with ignoringCase the placeholder must be written in upper
    // case. A text shorter than the placeholder fails both ways. Example: "%systemroot%/x" with
    // "%SYSTEMROOT%" gives the folder followed by "/x".
    const bool found = ignoringCase ? UpperText(text.substr(0, placeholder.size())) == placeholder
                                    : StartsWith(text, placeholder);
    if (!found)
        return std::nullopt;
    return std::string(folder) + std::string(text.substr(placeholder.size()));
}

bool HoldsRefusedCharacter(std::string_view path)
{
    // The explicit length 7 keeps the NUL in the set; the literal's own terminator would otherwise
    // end it after six characters.
    return path.find_first_of(std::string_view("*?<>\"|\0", 7)) != std::string_view::npos;
}

} // namespace

std::string GetProgramFolder()
{
    // An override wins even when it is "": AppendBackslash leaves "" unchanged, so a test can make
    // the folder unknown.
    if (const std::optional<std::string> &folder = ProgramFolderOverride())
        return AppendBackslash(*folder);
    // The kernel's link names the program, even inside a shared library it loaded.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // A failed read, for example when /proc is not mounted, gives "".
    if (error || !program.is_absolute())
        return {};
    return FolderText(program.parent_path());
}

void SetProgramFolderForTesting(std::optional<std::string> folder)
{
    ProgramFolderOverride() = std::move(folder);
}

std::string GetWindowsFolder()
{
    return FolderText(platform::WindowsFolder());
}

std::string GetProgramFilesFolder()
{
    return FolderText(platform::ProgramFilesFolder());
}

std::string GetUserShellFolder(std::string_view name)
{
    // The stored value is used as written, without the placeholder expansion that
    // GetCommonShellFolder applies; an empty or unusable value moves on to the desktop's folder.
    const std::string stored = ReadUserRegString(kShellFoldersKey, name);
    if (!stored.empty() && UsableConfiguredFolder(stored))
        return FolderText(stored);
    if (const std::optional<fs::path> folder = DesktopFolderOf(name))
        return FolderText(*folder);
    return {};
}

std::string GetDocumentsFolder()
{
    return GetUserShellFolder(kShellFolderDocuments);
}

std::string GetDesktopFolder()
{
    return GetUserShellFolder(kShellFolderDesktop);
}

std::string GetProgramsMenuFolder()
{
    return GetUserShellFolder(kShellFolderPrograms);
}

std::string GetSystemFolder()
{
    return FolderText(platform::SystemLocation("/usr/bin"));
}

std::string GetProfilesFolder()
{
    return FolderText(platform::SystemLocation("/home"));
}

std::string GetCommonShellFolder(std::string_view name)
{
    // Placeholders are expanded before the checks, so "%SYSTEMROOT%/x" becomes absolute and can
    // pass UsableConfiguredFolder.
    const std::string stored = ExpandFolderVariables(ReadMachineRegString(kShellFoldersKey, name));
    if (!stored.empty() && UsableConfiguredFolder(stored))
        return FolderText(stored);
    if (const std::optional<fs::path> folder = MachineFolderOf(name))
        return FolderText(*folder);
    return {};
}

std::string RemoveBackslash(std::string_view text)
{
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

FolderVariables CurrentFolderVariables()
{
    // Each folder loses its trailing "/" so the "/" that follows a placeholder is not doubled. The
    // top "/" becomes "", so "%SYSTEMDRIVE%/opt" becomes "/opt".
    return {RemoveBackslash(GetProfilesFolder()),
            RemoveBackslash(FolderText(platform::SystemLocation("/"))),
            RemoveBackslash(GetWindowsFolder())};
}

std::string ExpandFolderVariables(std::string_view text, const FolderVariables &folders)
{
    std::string result(text);
    const struct
    {
        std::string_view placeholder;
        const std::string &folder;
        bool ignoringCase;
    } steps[] = {
        {"%ALLUSERSPROFILE%", folders.allUsersProfile, false},
        {"%SYSTEMDRIVE%", folders.systemDrive, true},
        {"%SYSTEMROOT%", folders.systemRoot, true},
    };
    // Each step tests only the start of the result left by the step before it, and replaces at
    // most one placeholder there.
    for (const auto &step : steps) {
        if (std::optional<std::string> expanded =
                ReplacedPrefix(result, step.placeholder, step.folder, step.ignoringCase))
            result = std::move(*expanded);
    }
    return result;
}

std::string ExpandFolderVariables(std::string_view text)
{
    return ExpandFolderVariables(text, CurrentFolderVariables());
}

std::string GetShortPath(std::string_view path)
{
    return std::string(path);
}

std::string AppendBackslash(std::string_view text)
{
    std::string result(text);
    if (!result.empty() && result.back() != '/')
        result.push_back('/');
    return result;
}

std::string StripExtension(std::string_view path)
{
    // "/x/r.tar.gz" gives "/x/r.tar". "/a.b/c" stays whole because its last dot lies before the
    // name begins, and "/x/.notes" stays whole because the dot is the name's first character.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameBegin = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameBegin)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

bool FolderExists(std::string_view path)
{
    std::error_code error;
    // The error_code overload reports a failure as false instead of throwing.
    return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool FileExists(std::string_view path)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    // A failed status call, such as a parent folder that cannot be searched, counts as not
    // existing.
    return !path.empty() && !error && fs::exists(status) && !fs::is_directory(status);
}

bool ForceFolders(std::string_view path)
{
    if (path.empty() || HoldsRefusedCharacter(path) || !fs::path(path).is_absolute())
        return false;
    std::error_code error;
    // The creation's own error is ignored and the check afterwards decides: a folder that already
    // existed counts as success, and a path naming a file fails.
    fs::create_directories(fs::path(path), error);
    return FolderExists(path);
}

} // namespace pv
