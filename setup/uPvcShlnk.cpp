#include "setup/uPvcShlnk.h"

#include "common/uPvcDir.h"
#include "common/uPvcOpSys.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr char kLinkSpecSeparator = '*';

// The path up to and including its last "/"; "" when it has none.
std::string FolderPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// ---- Accessories -------------------------------------------------------------

enum class AccessoryFolder { System, Windows, Fixed };

struct AccessoryPlace
{
    AccessoryFolder folder;
    std::string_view file;
    std::string_view fixedFolder = {}; // only for AccessoryFolder::Fixed
};

struct AccessoryRow
{
    std::string_view name;
    AccessoryPlace ntFamily;
    AccessoryPlace otherSystems;
};

constexpr std::string_view kAccessoriesFolder = "/opt/Accessories/";

constexpr AccessoryRow kAccessories[] = {
    {"CALC.EXE", {AccessoryFolder::System, "CALC.EXE"}, {AccessoryFolder::Windows, "CALC.EXE"}},
    {"CMD.EXE", {AccessoryFolder::System, "CMD.EXE"}, {AccessoryFolder::Windows, "COMMAND.COM"}},
    {"COMMAND.COM", {AccessoryFolder::System, "CMD.EXE"}, {AccessoryFolder::Windows, "COMMAND.COM"}},
    {"FREECELL.EXE", {AccessoryFolder::System, "FREECELL.EXE"}, {AccessoryFolder::Windows, "FREECELL.EXE"}},
    {"MPLAY32.EXE", {AccessoryFolder::System, "MPLAY32.EXE"}, {AccessoryFolder::Windows, "MPLAYER.EXE"}},
    {"MPLAYER.EXE", {AccessoryFolder::System, "MPLAY32.EXE"}, {AccessoryFolder::Windows, "MPLAYER.EXE"}},
    {"NOTEPAD.EXE", {AccessoryFolder::System, "NOTEPAD.EXE"}, {AccessoryFolder::Windows, "NOTEPAD.EXE"}},
    {"SOL.EXE", {AccessoryFolder::System, "SOL.EXE"}, {AccessoryFolder::Windows, "SOL.EXE"}},
    {"SNDREC32.EXE", {AccessoryFolder::System, "SNDREC32.EXE"}, {AccessoryFolder::Windows, "SNDREC32.EXE"}},
    {"SNDVOL32.EXE", {AccessoryFolder::System, "SNDVOL32.EXE"}, {AccessoryFolder::Windows, "SNDVOL32.EXE"}},
    {"WRITE.EXE", {AccessoryFolder::System, "WRITE.EXE"}, {AccessoryFolder::Windows, "WRITE.EXE"}},
    {"WORDPAD.EXE",
     {AccessoryFolder::Fixed, "WORDPAD.EXE", "/opt/Windows NT/Accessories/"},
     {AccessoryFolder::Fixed, "WORDPAD.EXE", kAccessoriesFolder}},
    {"MSPAINT.EXE",
     {AccessoryFolder::System, "MSPAINT.EXE"},
     {AccessoryFolder::Fixed, "MSPAINT.EXE", kAccessoriesFolder}},
    {"EXPLORER.EXE", {AccessoryFolder::System, "EXPLORER.EXE"}, {AccessoryFolder::Windows, "EXPLORER.EXE"}},
    {"SPIDER", {AccessoryFolder::System, "SPIDER"}, {AccessoryFolder::Fixed, "SPIDER", "/opt/Plus!/Spider/"}},
    {"WINMINE.EXE", {AccessoryFolder::System, "WINMINE.EXE"}, {AccessoryFolder::Windows, "WINMINE.EXE"}},
    {"MSHEARTS.EXE", {AccessoryFolder::System, "MSHEARTS.EXE"}, {AccessoryFolder::Windows, "MSHEARTS.EXE"}},
};

std::string AccessoryPath(const AccessoryPlace &place, std::string_view systemFolder,
                          std::string_view windowsFolder)
{
    std::string_view folder = place.fixedFolder;
    if (place.folder == AccessoryFolder::System)
        folder = systemFolder;
    else if (place.folder == AccessoryFolder::Windows)
        folder = windowsFolder;
    return std::string(folder) + std::string(place.file);
}

// ---- The launcher's text -------------------------------------------------------

// Absolute, so a launcher never depends on where the menu happens to start it.
bool TargetExists(std::string_view target)
{
    return fs::path(target).is_absolute() && (FileExists(target) || FolderExists(target));
}

bool IsProgram(std::string_view target)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(target), error);
    constexpr fs::perms kAnyExecute = fs::perms::owner_exec | fs::perms::group_exec
                                    | fs::perms::others_exec;
    return !error && fs::is_regular_file(status)
        && (status.permissions() & kAnyExecute) != fs::perms::none;
}

bool HoldsControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

bool FitsALauncher(std::string_view text)
{
    return !HoldsControlCharacter(text) && platform::IsValidUtf8(text);
}

// A value of the string types: a backslash is written "\\", and a leading
// blank "\s", since blanks around "=" are dropped when the file is read.
std::string EscapedValue(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            escaped += "\\\\";
        else if (text[i] == ' ' && i == 0)
            escaped += "\\s";
        else
            escaped.push_back(text[i]);
    }
    return escaped;
}

// One word of the Exec key. A word holding a reserved character is quoted,
// with " ` $ and \ escaped inside; "%" is doubled, since a single one starts
// a field code the menu would replace.
std::string ExecWord(std::string_view word)
{
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    constexpr std::string_view kEscapedInQuotes = "\"`$\\";
    const std::string percentSafe = ReplaceAll(word, "%", "%%");
    if (!word.empty() && word.find_first_of(kReserved) == std::string_view::npos)
        return percentSafe;
    std::string quoted = "\"";
    for (const char c : percentSafe) {
        if (kEscapedInQuotes.find(c) != std::string_view::npos)
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

// Windows gave a program its parameters as one command line; here they are
// words separated by spaces.
std::vector<std::string> ParameterWords(std::string_view params)
{
    std::vector<std::string> words;
    std::size_t begin = 0;
    while ((begin = params.find_first_not_of(' ', begin)) != std::string_view::npos) {
        const std::size_t end = std::min(params.find(' ', begin), params.size());
        words.emplace_back(params.substr(begin, end - begin));
        begin = end;
    }
    return words;
}

// Documents and folders open in the desktop's program for them through its
// opener, xdg-open, else "gio open", as the program's own opener does; the
// path reaches the opener as an argument of the shell, never inside its
// command, and the opener takes the one path and no parameters.
constexpr std::string_view kShell = "/bin/sh";
constexpr std::string_view kOpenerCommand =
    "if command -v xdg-open >/dev/null; then exec xdg-open \"$1\"; else exec gio open \"$1\"; fi";

// A program starts with its parameters.
std::string ExecValue(const tPvcSShellLink &link)
{
    std::vector<std::string> words;
    if (IsProgram(link.sTarget)) {
        words.push_back(link.sTarget);
        for (std::string &word : ParameterWords(link.sParams))
            words.push_back(std::move(word));
    } else {
        words = {std::string(kShell), "-c", std::string(kOpenerCommand), "sh", link.sTarget};
    }
    std::string command;
    for (const std::string &word : words) {
        if (!command.empty())
            command.push_back(' ');
        command += ExecWord(word);
    }
    return EscapedValue(command);
}

// Icon= takes an image file; by default sIcon is the target itself.
bool IsIconFile(std::string_view icon, std::string_view target)
{
    if (icon.empty() || icon == target || !fs::path(icon).is_absolute() || !FileExists(icon)
        || !FitsALauncher(icon))
        return false;
    const std::string extension = LowerText(fs::path(icon).extension().string());
    return extension == ".png" || extension == ".svg" || extension == ".xpm";
}

// The launcher's name is its file's name without the suffix.
std::string LauncherName(std::string_view launcherFile)
{
    const std::string fileName = fs::path(launcherFile).filename().string();
    return fileName.substr(0, fileName.size() - kLauncherSuffix.size());
}

// An icon theme's name for a picture: a name, not a path.
bool IsIconName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos && FitsALauncher(name);
}

// The file's content, or nothing with the reason in `refusal`.
std::optional<std::string> DesktopEntry(std::string_view name, const tPvcSShellLink &link, const LauncherLook &look,
                                        std::string &refusal)
{
    if (name.empty()) {
        refusal = "it has no name";
        return std::nullopt;
    }
    const struct
    {
        std::string_view label;
        std::string_view text;
    } texts[] = {
        {"name", name},
        {"target", link.sTarget},
        {"parameters", link.sParams},
        {"description", link.sComment},
        {"categories", look.categories},
    };
    for (const auto &[label, text] : texts) {
        if (!FitsALauncher(text)) {
            refusal = "its " + std::string(label)
                    + " holds a control character or is not UTF-8 text, which no shortcut can hold";
            return std::nullopt;
        }
    }
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        // 1.4 covers every key written here, and validators that predate 1.5 accept it.
                        "Version=1.4\n";
    entry += "Name=" + EscapedValue(name) + "\n";
    entry += "Exec=" + ExecValue(link) + "\n";
    if (!link.sComment.empty())
        entry += "Comment=" + EscapedValue(link.sComment) + "\n";
    if (IsIconName(look.iconName))
        entry += "Icon=" + EscapedValue(look.iconName) + "\n";
    else if (IsIconFile(link.sIcon, link.sTarget))
        entry += "Icon=" + EscapedValue(link.sIcon) + "\n";
    entry += "Categories=" + EscapedValue(look.categories) + "\n";
    return entry;
}

// A missing target that names a standard accessory is replaced by it.
tPvcSShellLink WithAccessoryFallback(tPvcSShellLink link)
{
    if (TargetExists(link.sTarget))
        return link;
    const std::string accessory = FindAccessoryPath(link.sTarget, GetOSVersionCode() > 5,
                                                    GetSystemFolder(), GetWindowsFolder());
    if (accessory.empty())
        return link;
    if (link.sIcon == link.sTarget)
        link.sIcon = accessory;
    link.sTarget = accessory;
    link.sWorking = FolderPart(accessory);
    return link;
}

ShortcutResult Failure(ShortcutStatus status, const std::string &file, const std::string &reason)
{
    return {status, file, "The shortcut \"" + file + "\" was not made: " + reason + "."};
}

} // namespace

tPvcSShellLink ParseLinkSpec(std::string_view linkText)
{
    return ParseLinkSpec(linkText, {});
}

tPvcSShellLink ParseLinkSpec(std::string_view linkText, std::string_view params)
{
    // The defaults come from the whole text, parameters included; so a text
    // "program*/REMOVE" has "program*/" as its working folder. Launchers use no
    // working folder, and a target or icon that is no file is never used.
    tPvcSShellLink link{std::string(linkText), FolderPart(linkText), std::string(linkText), "0", "",
                        std::string(params)};
    std::string_view rest = linkText;
    const std::size_t targetEnd = rest.find(kLinkSpecSeparator);
    link.sTarget = std::string(rest.substr(0, targetEnd));
    rest = targetEnd == std::string_view::npos ? std::string_view() : rest.substr(targetEnd + 1);
    for (std::string *field : {&link.sWorking, &link.sIcon, &link.sIconIndex, &link.sComment}) {
        const std::size_t end = rest.find(kLinkSpecSeparator);
        if (end == std::string_view::npos)
            break;
        *field = std::string(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (!rest.empty())
        link.sParams = std::string(rest);
    return link;
}

std::string FindAccessoryPath(std::string_view target, bool ntFamily,
                              std::string_view systemFolder, std::string_view windowsFolder)
{
    const std::string upperTarget = UpperText(target);
    std::string found;
    for (const AccessoryRow &row : kAccessories) {
        if (Contains(upperTarget, "/" + std::string(row.name)))
            found = AccessoryPath(ntFamily ? row.ntFamily : row.otherSystems, systemFolder,
                                  windowsFolder);
    }
    return found;
}

std::string LauncherFilePath(std::string_view linkPath)
{
    const std::size_t length = linkPath.size();
    const std::size_t suffixLength = kLauncherSuffix.size();
    if (length >= suffixLength && LowerText(linkPath.substr(length - suffixLength)) == kLauncherSuffix)
        return std::string(linkPath.substr(0, length - suffixLength)) + std::string(kLauncherSuffix);
    return std::string(linkPath) + std::string(kLauncherSuffix);
}

ShortcutResult CreateShortcut(std::string_view linkPath, const tPvcSShellLink &link,
                              ShortcutPlace place, const LauncherLook &look)
{
    const std::string file = LauncherFilePath(linkPath);
    if (!fs::path(file).is_absolute())
        return Failure(ShortcutStatus::RefusedText, file, "its place is not an absolute path");
    const tPvcSShellLink used = WithAccessoryFallback(link);
    if (!TargetExists(used.sTarget))
        return Failure(ShortcutStatus::TargetMissing, file,
                       "its target \"" + used.sTarget + "\" does not exist");
    std::string refusal;
    const std::optional<std::string> entry =
        DesktopEntry(look.name.empty() ? LauncherName(file) : look.name, used, look, refusal);
    if (!entry)
        return Failure(ShortcutStatus::RefusedText, file, refusal);
    const std::string folder = fs::path(file).parent_path().string();
    if (!ForceFolders(folder))
        return Failure(ShortcutStatus::FolderNotMade, file,
                       "its folder \"" + folder + "\" could not be made");
    if (const platform::WriteResult written = platform::WriteFileAtomically(file, *entry); !written)
        return {ShortcutStatus::WriteFailed, file, written.error};
    const fs::perms mode = place == ShortcutPlace::Desktop ? fs::perms(0755) : fs::perms(0644);
    std::error_code modeError;
    fs::permissions(file, mode, fs::perm_options::replace, modeError);
    if (modeError)
        return Failure(ShortcutStatus::WriteFailed, file,
                       "its permissions could not be set (" + modeError.message() + ")");
    return {ShortcutStatus::Created, file, {}};
}

} // namespace pv
