#include "setup/RemoveEngine.h"

#include "common/SpellExports.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformRoot.h"
#include "platform/RegistryStore.h"
#include "setup/FolderRemoval.h"
#include "setup/InstallEngine.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"
#include "setup/InstallPlaces.h"
#include "platform/RootTrust.h"
#include "setup/SetupIni.h"
#include "setup/SetupRunLock.h"
#include "setup/PackageExtraction.h"
#include "storydb/StoryFolder.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The company's folder in the user's own Programs menu, removed when empty.
// It is spelt without the space that the machine's menu folder (the first
// part of DefaultStartMenuFolder()) has; installs of old made both spellings,
// so each is looked for where it was made.
constexpr std::string_view kUserMenuCompanyFolder = "BrennikSoftware/";

// The company's folder in the machine's menu, as the installer writes it.
std::string CommonMenuCompanyFolder()
{
    const std::string onDisk = StartMenuFolderOnDisk(DefaultStartMenuFolder());
    return onDisk.substr(0, onDisk.find('/') + 1);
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

// Every deletion is made with the rights of whoever owns the folder it is
// made in: root's files as root, a file in a user's desktop as that user, so
// a folder a user swapped for a link leads nowhere they could not go.
SingleRemoval AsOwnerOfFolder(const fs::path &path, const std::function<SingleRemoval(const fs::path &)> &remove)
{
    const InstallUser owner = OwnerOf(WithoutTrailingSeparator(path).parent_path());
    if (owner.uid == static_cast<unsigned>(::geteuid()))
        return remove(path);
    const InstallUserScope scope(owner);
    if (!scope.Problem().empty())
        return {RemovalResult::Failed, Quoted(path) + ": " + scope.Problem()};
    return remove(path);
}

bool UsersFoldersRemain(const InstallUser &user)
{
    std::error_code error;
    return platform::PlatformRoot() || user.sameAsProcess || fs::is_directory(user.home, error);
}

class RemoveRun
{
public:
    explicit RemoveRun(const RemoveOptions &options) : m_options(options) {}

    RemoveReport Run();

private:
    std::optional<std::string> AcceptInstallFolder();
    std::optional<std::string> AcceptManifest();
    void ClearWhatAnInstallCutShortLeft();
    void NoteStoryFolder();
    void RemoveSampleLeftovers();
    void RemoveStaging();
    void RemoveFiles();
    void RemoveListed(const fs::path &file);
    void RemoveManifest();
    void RemoveFolders();
    void RemoveEmptyFoldersOfInstall();
    void RemoveMenuFolders();
    void DeleteSetupIniValues();
    void DeleteUsersSettings();
    void DeleteMachineSettings();
    void DeleteFromHive(Hive hive, std::string_view key, std::string_view where);
    void RemoveEmptyHive(Hive hive);
    void ListKeptFiles();
    void NoteStayed(const SingleRemoval &removal, const std::string &path);

    RemoveOptions m_options;
    RemoveReport m_report;
    fs::path m_installFolder;
    bool m_installFolderStored = false; // the machine's settings name it
    bool m_notInstalled = false;
    // The user the removal is for still has their folders: one deleted with
    // their home ("userdel -r") left nothing of theirs to remove.
    bool m_usersFoldersRemain = UsersFoldersRemain(InvokingUser());
    InstallManifest m_manifest;
};

RemoveReport RemoveRun::Run()
{
    m_report.confirmed = true;
    if (std::optional<std::string> refusal = AcceptInstallFolder()) {
        m_report.refusal = std::move(*refusal);
        return m_report;
    }
    if (m_notInstalled) {
        ClearWhatAnInstallCutShortLeft();
        m_report.notInstalled = true;
        return m_report;
    }
    NoteStoryFolder();
    RemoveSampleLeftovers();
    RemoveStaging();
    RemoveFiles();
    std::this_thread::sleep_for(m_options.settleTime);
    DeleteSetupIniValues();
    if (!m_options.keepUsersSettings)
        DeleteUsersSettings();
    // What stayed is left listed, so that the remover can be run again.
    const bool allGone = m_report.stayed.empty();
    if (allGone)
        RemoveManifest();
    RemoveFolders();
    RemoveMenuFolders();
    if (allGone)
        DeleteMachineSettings();
    ListKeptFiles();
    m_report.removed = m_report.stayed.empty();
    return m_report;
}

// The install folder is the one the install stored, else the default; it
// must be a folder of its own (no link, nothing protected) holding a manifest
// of ours whose every line names a file Setup makes. Run with root's rights,
// folder and manifest must be root's alone: what a user could have put there
// is not what root deletes. A folder without a manifest holds no install.
std::optional<std::string> RemoveRun::AcceptInstallFolder()
{
    std::string typed = ReadMachineSetting(kRunPathSetting);
    m_installFolderStored = !typed.empty();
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
    m_installFolder = fs::is_directory(status) ? CanonicalPath(folder.string()) : folder;
    m_notInstalled = !fs::is_directory(status);
    return m_notInstalled ? std::nullopt : AcceptManifest();
}

std::optional<std::string> RemoveRun::AcceptManifest()
{
    const fs::path manifestFile = InstallManifestPath(m_installFolder);
    std::optional<InstallManifest> manifest = ReadInstallManifest(m_installFolder);
    if (!manifest) {
        m_notInstalled = true;
        return std::nullopt;
    }
    if (::geteuid() == 0) {
        for (const fs::path &checked : {m_installFolder, manifestFile})
            if (std::optional<std::string> problem = platform::NotRootsAlone(checked))
                return *problem + ", so the install cannot be trusted to be the one Setup made. Ask the "
                       "administrator to look at " + Quoted(m_installFolder) + ".";
    }
    if (ListedLineCount(manifestFile) != manifest->Entries().size())
        return "the install manifest in " + Quoted(m_installFolder) + " holds lines that are not full, plain paths.";
    if (std::optional<std::string> refusal = ManifestRefusal(*manifest, m_installFolder))
        return "the install manifest in " + Quoted(m_installFolder) + " cannot be followed: " + *refusal + ".";
    m_manifest = std::move(*manifest);
    return std::nullopt;
}

// An install cut short before its manifest was written left at most the
// folders the machine's settings name (empty ones, or with an unpacking's
// leftovers and the manifest's temp file in the install folder) and those
// settings; they go. The user's own settings are not the install's to take.
void RemoveRun::ClearWhatAnInstallCutShortLeft()
{
    std::error_code error;
    const bool ownFolder = m_installFolderStored && fs::is_directory(fs::symlink_status(m_installFolder, error))
                        && (::geteuid() != 0 || !platform::NotRootsAlone(m_installFolder));
    if (ownFolder) {
        RemoveStaging();
        RemoveListedFile(platform::SavingPathFor(InstallManifestPath(m_installFolder)));
    }
    if (m_installFolderStored)
        RemoveEmptyFoldersOfInstall();
    DeleteMachineSettings();
}

// Looked up before the user's settings, which may name it, are deleted.
void RemoveRun::NoteStoryFolder()
{
    if (!m_usersFoldersRemain)
        return;
    const InstallUserScope user(InvokingUser());
    if (!user.Problem().empty())
        return;
    std::string folder = ReadUserSetting(kStoryFolderSetting);
    if (folder.empty())
        folder = GetDocumentsFolder() + std::string(kDefaultStoryFolderName);
    if (FolderExists(folder))
        m_report.keptStoryFolder = AppendBackslash(folder);
}

// A sample's write into the story folder cut short left its temp file there;
// it goes, with the user's rights, and the samples stay.
void RemoveRun::RemoveSampleLeftovers()
{
    if (m_report.keptStoryFolder.empty())
        return;
    const InstallUserScope user(InvokingUser());
    if (!user.Problem().empty())
        return;
    std::error_code error;
    for (const fs::directory_entry &entry :
         fs::directory_iterator(m_report.keptStoryFolder + std::string(kSamplesFolderName), error)) {
        if (entry.is_regular_file(error) && !entry.is_symlink(error)
            && entry.path().filename().string().ends_with(platform::kSavingSuffix))
            NoteStayed(RemoveListedFile(entry.path()), entry.path().string());
    }
}

void RemoveRun::NoteStayed(const SingleRemoval &removal, const std::string &path)
{
    if (removal.result == RemovalResult::Failed)
        m_report.stayed.push_back(removal.error.empty() ? path : removal.error);
}

// What an unpacking cut short left in the install folder: only root could
// make it in a folder that is root's alone.
void RemoveRun::RemoveStaging()
{
    for (const fs::path &leftover : StagingFolders(m_installFolder))
        for (const std::string &left : DeleteFolderTree(leftover).left)
            m_report.stayed.push_back(left);
}

// A listed file, and the temp file a write of it cut short may have left.
void RemoveRun::RemoveListed(const fs::path &file)
{
    NoteStayed(AsOwnerOfFolder(file, RemoveListedFile), file.string());
    const fs::path saving = platform::SavingPathFor(file);
    NoteStayed(AsOwnerOfFolder(saving, RemoveListedFile), saving.string());
}

// The listed files, the remover last, so that a run that leaves something can
// be started and repeated. A desktop launcher that no longer lies on its
// user's desktop is left and named.
void RemoveRun::RemoveFiles()
{
    const fs::path manifestFile = InstallManifestPath(m_installFolder);
    const fs::path remover = WithoutTrailingSeparator(RemoverFile());
    for (const std::string &file : m_manifest.Files()) {
        if (fs::path(file) == manifestFile || fs::path(file) == remover)
            continue;
        if (KindOfManifestEntry(file, m_installFolder) == ManifestEntryKind::StaleDesktopLauncher)
            m_report.skippedLaunchers.push_back(file);
        else
            RemoveListed(file);
    }
    if (m_report.stayed.empty() && m_manifest.Lists(remover.string()))
        RemoveListed(remover);
}

void RemoveRun::RemoveManifest()
{
    RemoveListed(InstallManifestPath(m_installFolder));
}

// The folders the install made, deepest first, each only when empty; the
// system's and the user's own folders stay even when an install made them,
// the product's places (its menu, its icons, the remover's folder) go.
void RemoveRun::RemoveFolders()
{
    std::vector<fs::path> folders;
    for (const std::string &folder : m_manifest.Folders())
        folders.push_back(WithoutTrailingSeparator(folder));
    std::ranges::sort(folders, [](const fs::path &a, const fs::path &b) {
        const auto depth = [](const fs::path &p) { return std::distance(p.begin(), p.end()); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a > b;
    });
    std::vector<fs::path> kept = ProtectedFolders();
    const fs::path productPlaces[] = {WithoutTrailingSeparator(GetCommonShellFolder(kShellFolderCommonPrograms)),
                                      WithoutTrailingSeparator(GetWindowsFolder())};
    std::erase_if(kept, [&](const fs::path &folder) {
        return std::ranges::find(productPlaces, WithoutTrailingSeparator(folder)) != std::end(productPlaces);
    });
    for (const fs::path &folder : folders)
        if (std::ranges::find(kept, folder) == kept.end())
            NoteStayed(AsOwnerOfFolder(folder, RemoveEmptyFolder), folder.string());
    // The install folder and the folders in it go when nothing is left in
    // them, also when they were there before the install (the install folder
    // was moved, or made by hand).
    std::vector<fs::path> inside = FoldersBelow(m_installFolder);
    for (auto folder = inside.rbegin(); folder != inside.rend(); ++folder)
        RemoveEmptyFolder(*folder);
    NoteStayed(RemoveEmptyFolder(m_installFolder), m_installFolder.string());
    RemoveEmptyFoldersOfInstall();
}

// The folders the install made for its install folder before its manifest
// was written, deepest first, each when it is empty.
void RemoveRun::RemoveEmptyFoldersOfInstall()
{
    std::vector<fs::path> made = FoldersMadeBeforeTheManifest(m_installFolder);
    std::ranges::sort(made, std::greater<>());
    const std::vector<fs::path> kept = ProtectedFolders();
    for (const fs::path &folder : made)
        if (std::ranges::find(kept, folder) == kept.end())
            NoteStayed(RemoveEmptyFolder(folder), folder.string());
}

void RemoveRun::RemoveMenuFolders()
{
    if (const std::string menu = GetCommonShellFolder(kShellFolderCommonPrograms); !menu.empty())
        NoteStayed(RemoveEmptyFolder(AppendBackslash(menu) + CommonMenuCompanyFolder()), menu);
    if (!m_usersFoldersRemain)
        return;
    const InstallUserScope user(InvokingUser());
    if (!user.Problem().empty())
        return;
    if (const std::string menu = GetUserShellFolder(kShellFolderPrograms); !menu.empty())
        NoteStayed(RemoveEmptyFolder(AppendBackslash(menu) + std::string(kUserMenuCompanyFolder)), menu);
}

// The values "setup.ini" stored go, and the keys they leave empty; the
// user's with the user's rights.
void RemoveRun::DeleteSetupIniValues()
{
    const std::string records = ReadMachineSetting(kSetupIniValuesSetting);
    std::size_t begin = 0;
    while (begin < records.size()) {
        const std::size_t end = std::min(records.find('\n', begin), records.size());
        const std::optional<SetupIniValue> value = SetupIniValueOfRecord(records.substr(begin, end - begin));
        begin = end + 1;
        if (!value)
            continue;
        if (value->hive == Hive::CurrentUser && (m_options.keepUsersSettings || !m_usersFoldersRemain))
            continue;
        std::optional<InstallUserScope> user;
        if (value->hive == Hive::CurrentUser && !user.emplace(InvokingUser()).Problem().empty())
            continue;
        const bool deleted = DeleteRegValue(value->hive, value->key, value->name);
        const platform::RegistryHive &hive = value->hive == Hive::LocalMachine ? platform::DefaultMachineHive()
                                                                               : platform::DefaultUserHive();
        const bool emptied = hive.ValueNames(value->key).empty() && hive.SubKeyNames(value->key).empty();
        if (!deleted || (emptied && !DeleteRegKeyAndEmptyParents(value->hive, value->key)))
            m_report.stayed.push_back("the setting " + SetupIniRecord(*value) + " that setup.ini stored");
    }
}

void RemoveRun::DeleteFromHive(Hive hive, std::string_view key, std::string_view where)
{
    if (!DeleteRegKeyAndEmptyParents(hive, key))
        m_report.stayed.push_back("the settings key " + std::string(key) + " of " + std::string(where));
}

void RemoveRun::RemoveEmptyHive(Hive hive)
{
    if (const std::string problem = RemoveHiveFilesWhenEmpty(hive); !problem.empty())
        m_report.stayed.push_back(problem);
}

// The user's settings are changed with the user's rights, so the file stays theirs.
void RemoveRun::DeleteUsersSettings()
{
    if (!m_usersFoldersRemain)
        return;
    const InstallUserScope user(InvokingUser());
    if (!user.Problem().empty()) {
        m_report.stayed.push_back("the user's settings: " + user.Problem());
        return;
    }
    // The spelling library keeps its settings beside the program's.
    for (const std::string_view key : {kPlotvaneSettingsKey, std::string_view(spelling::kEngineFilesKey),
                                       std::string_view(spelling::kEngineKey)})
        DeleteFromHive(Hive::CurrentUser, key, "the user");
    RemoveEmptyHive(Hive::CurrentUser);
}

void RemoveRun::DeleteMachineSettings()
{
    DeleteFromHive(Hive::LocalMachine, kPlotvaneSettingsKey, "the machine");
    DeleteFromHive(Hive::LocalMachine, kUninstallEntryKey, "the machine");
    RemoveEmptyHive(Hive::LocalMachine);
}

void RemoveRun::ListKeptFiles()
{
    for (const fs::path &file : FilesBelow(m_installFolder))
        if (!m_manifest.Lists(file.string()))
            m_report.keptFiles.push_back(file.string());
}

} // namespace

RemoveReport RemoveInstalledProduct(const RemoveOptions &options)
{
    RemoveRun run(options);
    return run.Run();
}

std::string RemoveMessage(const RemoveReport &report)
{
    if (!report.refusal.empty())
        return std::string(remove_text::kNothingRemoved) + report.refusal;
    if (report.notInstalled)
        return std::string(remove_text::kNotInstalled);
    std::string message(report.removed ? remove_text::kRemoved : remove_text::kNotRemovedCompletely);
    for (const std::string &line : report.stayed)
        message += "\n" + line;
    if (!report.skippedLaunchers.empty()) {
        message += "\n\n" + std::string(remove_text::kSkippedLaunchers);
        for (const std::string &launcher : report.skippedLaunchers)
            message += "\n" + launcher;
    }
    if (!report.keptFiles.empty()) {
        message += "\n\n" + std::string(remove_text::kKeptFiles);
        for (const std::string &file : report.keptFiles)
            message += "\n" + file;
    }
    if (!report.keptStoryFolder.empty())
        message += "\n\n" + std::string(remove_text::kKeptStoryFolder) + "\n" + report.keptStoryFolder;
    return message;
}

RemoveReport RunRemove(RemoveConversation &conversation, const RemoveOptions &options)
{
    const SetupRunLock alone;
    if (!alone.Held()) {
        conversation.Tell(alone.Problem());
        RemoveReport refused;
        refused.refusal = alone.Problem();
        return refused;
    }
    if (!conversation.Ask(remove_text::kConfirmRemove))
        return {};
    RemoveReport report = RemoveInstalledProduct(options);
    conversation.Tell(RemoveMessage(report));
    return report;
}

} // namespace pv
