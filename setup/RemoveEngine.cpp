#include "setup/RemoveEngine.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramNames.h"
#include "setup/FolderRemoval.h"
#include "setup/InstallEngine.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The company's folder in the user's own Programs menu, removed when empty.
// It is spelt without the space that the machine's menu folder (the first
// part of DefaultStartMenuFolder()) has; installs of old made both spellings,
// so each is looked for where it was made.
constexpr std::string_view kUserMenuCompanyFolder = "BrennikSoftware/";

// The company's folder in the machine's menu, "Brennik Software/".
std::string CommonMenuCompanyFolder()
{
    return fs::path(DefaultStartMenuFolder()).begin()->string() + "/";
}

std::string Quoted(const fs::path &path)
{
    return "\"" + path.string() + "\"";
}

// The number of paths a manifest file names, counted on its raw lines: when
// the reader left a line out, the file was not written by an install.
std::size_t ListedLineCount(const fs::path &manifestFile)
{
    const std::optional<std::string> text = platform::ReadFileBytes(manifestFile);
    if (!text)
        return 0;
    std::size_t count = 0;
    std::size_t begin = text->find('\n');
    while (begin != std::string::npos && begin + 1 < text->size()) {
        const std::size_t end = text->find('\n', begin + 1);
        const std::size_t length = (end == std::string::npos ? text->size() : end) - begin - 1;
        if (length > 0)
            ++count;
        begin = end;
    }
    return count;
}

// The places an install puts things in: the install folder, the machine's
// menu folder, the invoking user's desktop and the folder of the remover.
std::vector<fs::path> InstallPlaces(const fs::path &installFolder)
{
    std::vector<fs::path> places{installFolder};
    const auto add = [&](const std::string &folder) {
        if (!folder.empty())
            places.push_back(CanonicalPath(folder));
    };
    add(GetCommonShellFolder(kShellFolderCommonPrograms));
    add(GetWindowsFolder());
    const InstallUserScope user(InvokingUser());
    add(GetUserShellFolder(kShellFolderDesktop));
    return places;
}

// A file entry lies in one of the places; a folder entry may also be a folder
// the install made above one of them.
bool IsInPlaces(const fs::path &entry, bool folder, const std::vector<fs::path> &places)
{
    return std::ranges::any_of(places, [&](const fs::path &place) {
        return IsWithinFolder(entry, place) || (folder && IsWithinFolder(place, entry));
    });
}

class RemoveRun
{
public:
    RemoveRun(RemoveConversation &conversation, const RemoveOptions &options)
        : m_conversation(conversation), m_options(options)
    {
    }

    RemoveReport Run();

private:
    std::optional<std::string> AcceptInstallFolder();
    void RemoveFiles();
    void RemoveFolders();
    void RemoveMenuFolders();
    void DeleteSettings();
    void ListKeptFiles();
    void Tell();
    void NoteStayed(const SingleRemoval &removal, const std::string &path);

    RemoveConversation &m_conversation;
    RemoveOptions m_options;
    RemoveReport m_report;
    fs::path m_installFolder;
    InstallManifest m_manifest;
};

RemoveReport RemoveRun::Run()
{
    if (!m_conversation.Ask(remove_text::kConfirmRemove))
        return m_report;
    m_report.confirmed = true;
    if (std::optional<std::string> refusal = AcceptInstallFolder()) {
        m_report.refusal = std::move(*refusal);
        m_conversation.Tell(std::string(remove_text::kNothingRemoved) + m_report.refusal);
        return m_report;
    }
    RemoveFiles();
    std::this_thread::sleep_for(m_options.settleTime);
    RemoveFolders();
    RemoveMenuFolders();
    DeleteSettings();
    ListKeptFiles();
    m_report.removed = m_report.stayed.empty();
    Tell();
    return m_report;
}

// The install folder is the one the install stored, else the default; it
// must be a folder of its own (no link, nothing protected) holding a manifest
// of ours whose every line names a place an install uses.
std::optional<std::string> RemoveRun::AcceptInstallFolder()
{
    std::string typed = ReadMachineSetting(kRunPathSetting);
    if (typed.empty())
        typed = DefaultInstallFolder();
    const fs::path folder = WithoutTrailingSeparator(typed);
    if (!folder.is_absolute())
        return "the install folder " + Quoted(typed) + " is not a full path.";
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status))
        return "the install folder " + Quoted(folder) + " is a link, not a folder of its own.";
    if (std::optional<std::string> refusal = FolderRemovalRefusal(folder))
        return *refusal + ".";
    if (!fs::is_directory(status))
        return "Plotvane for Windows is not installed in " + Quoted(folder) + ".";
    m_installFolder = CanonicalPath(folder.string());
    std::optional<InstallManifest> manifest = ReadInstallManifest(m_installFolder);
    if (!manifest)
        return "the folder " + Quoted(folder) + " holds no install manifest of Plotvane, so it is not known "
               "which files are Plotvane's.";
    if (ListedLineCount(InstallManifestPath(m_installFolder)) != manifest->Entries().size())
        return "the install manifest in " + Quoted(folder) + " holds lines that are not full, plain paths.";
    const std::vector<fs::path> places = InstallPlaces(m_installFolder);
    for (const std::string &entry : manifest->Entries()) {
        const bool isFolder = entry.back() == '/';
        if (!IsInPlaces(WithoutTrailingSeparator(entry), isFolder, places))
            return "the install manifest in " + Quoted(folder) + " lists " + Quoted(entry)
                 + ", which is not a place Setup installs to.";
    }
    m_manifest = std::move(*manifest);
    return std::nullopt;
}

void RemoveRun::NoteStayed(const SingleRemoval &removal, const std::string &path)
{
    if (removal.result == RemovalResult::Failed)
        m_report.stayed.push_back(removal.error.empty() ? path : removal.error);
}

// The listed files, the manifest last so that a run that leaves something
// can be repeated; the remover copy stays, as it always did.
void RemoveRun::RemoveFiles()
{
    const fs::path manifestFile = InstallManifestPath(m_installFolder);
    const fs::path removerCopy = CanonicalPath(GetWindowsFolder()) / platform::kUninstallCopyName;
    for (const std::string &file : m_manifest.Files())
        if (fs::path(file) != manifestFile && fs::path(file) != removerCopy)
            NoteStayed(RemoveListedFile(file), file);
    if (m_report.stayed.empty())
        NoteStayed(RemoveListedFile(manifestFile), manifestFile.string());
}

// The folders the install made, deepest first, each only when empty; the
// shared folders of the system stay even when an install made them.
void RemoveRun::RemoveFolders()
{
    std::vector<fs::path> folders;
    for (const std::string &folder : m_manifest.Folders())
        folders.push_back(WithoutTrailingSeparator(folder));
    std::ranges::sort(folders, [](const fs::path &a, const fs::path &b) {
        const auto depth = [](const fs::path &p) { return std::distance(p.begin(), p.end()); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a > b;
    });
    const std::vector<fs::path> protectedFolders = ProtectedFolders();
    for (const fs::path &folder : folders)
        if (std::ranges::find(protectedFolders, folder) == protectedFolders.end())
            NoteStayed(RemoveEmptyFolder(folder), folder.string());
}

void RemoveRun::RemoveMenuFolders()
{
    if (const std::string menu = GetCommonShellFolder(kShellFolderCommonPrograms); !menu.empty())
        NoteStayed(RemoveEmptyFolder(AppendBackslash(menu) + CommonMenuCompanyFolder()), menu);
    const InstallUserScope user(InvokingUser());
    if (const std::string menu = GetUserShellFolder(kShellFolderPrograms); !menu.empty())
        NoteStayed(RemoveEmptyFolder(AppendBackslash(menu) + std::string(kUserMenuCompanyFolder)), menu);
}

void RemoveRun::DeleteSettings()
{
    const auto remove = [this](Hive hive, std::string_view key, std::string_view where) {
        if (!DeleteRegKey(hive, key))
            m_report.stayed.push_back("the settings key " + std::string(key) + " of " + std::string(where));
    };
    remove(Hive::LocalMachine, kPlotvaneSettingsKey, "the machine");
    {
        const InstallUserScope user(InvokingUser());
        remove(Hive::CurrentUser, kPlotvaneSettingsKey, "the user");
    }
    remove(Hive::LocalMachine, kUninstallEntryKey, "the machine");
}

void RemoveRun::ListKeptFiles()
{
    for (const fs::path &file : FilesBelow(m_installFolder))
        if (!m_manifest.Lists(file.string()))
            m_report.keptFiles.push_back(file.string());
}

void RemoveRun::Tell()
{
    std::string message(m_report.removed ? remove_text::kRemoved : remove_text::kNotRemovedCompletely);
    for (const std::string &line : m_report.stayed)
        message += "\n" + line;
    if (!m_report.keptFiles.empty()) {
        message += "\n\n" + std::string(remove_text::kKeptFiles);
        for (const std::string &file : m_report.keptFiles)
            message += "\n" + file;
    }
    m_conversation.Tell(message);
}

} // namespace

RemoveReport RunRemove(RemoveConversation &conversation, const RemoveOptions &options)
{
    RemoveRun run(conversation, options);
    return run.Run();
}

} // namespace pv
