#include "setup/InstallEngine.h"

#include "app/files/HelpDocuments.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"
#include "setup/PackageExtraction.h"
#include "setup/PackedNames.h"
#include "setup/PakPacker.h"
#include "setup/SetupIni.h"
#include "setup/uPvcShlnk.h"
#include "storydb/StoryFolder.h"

#include <algorithm>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

std::string FolderText(const fs::path &folder)
{
    return AppendBackslash(folder.string());
}

// The installer copies its own program file as the remover: the running
// program when it lies in the setup folder, else the Setup beside the package.
fs::path SetupProgramFile(const fs::path &setupFolder)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path folder = fs::weakly_canonical(setupFolder, error);
    if (!self.empty() && self.parent_path() == folder)
        return self;
    return setupFolder / platform::kSetupProgramName;
}

// The package's files, without its sub-folders, sorted as the package lists
// them to the user.
std::vector<fs::path> StagedFiles(const fs::path &folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && !entry.is_symlink(error))
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

// One run of the install procedure, step by step; every step that fails adds
// a line to the report and the procedure goes on where it can.
class InstallRun
{
public:
    InstallRun(const InstallChoices &choices, const fs::path &setupFolder, const InstallUser &user,
               InstallConversation &conversation)
        : m_choices(choices), m_setupFolder(setupFolder), m_user(user), m_conversation(conversation)
    {
    }

    InstallReport Run();

private:
    bool AcceptChoices();
    std::optional<PackageExtraction> Unpack();
    void RollBackCreatedFolders();
    void InstallFiles(const fs::path &stagingFolder);
    void InstallPackedFile(const fs::path &file);
    void InstallInto(const fs::path &source, const fs::path &target, unsigned mode, const fs::path &base);
    void InstallForUser(const fs::path &source, const fs::path &target, unsigned mode);
    void CopyRemover();
    void MakeMenuShortcuts();
    void MakeShortcut(const fs::path &menu, const fs::path &linkPath, const tPvcSShellLink &link);
    void ApplySettingsFile();
    bool WriteUserValue(const SetupIniValue &value);
    void WriteUninstallEntry();
    void RemoveStaging(const fs::path &stagingFolder);
    void OfferDesktopShortcut();
    void WriteManifest();
    bool MakeInstallFolders(const fs::path &folder, const fs::path &base);
    void WriteMachineValue(std::string_view key, std::string_view name, std::string_view text);
    void HandOverToUser(const InstallUserScope &scope, const fs::path &path);
    const std::string &StoryFolder();
    InstallReport Close();

    void ResetProgress() { m_conversation.SetProgress(0, 1); }
    void Fail(std::string line) { m_report.failures.push_back(std::move(line)); }
    fs::path ProgramPath() const { return m_installFolder / platform::kMainProgramName; }

    const InstallChoices &m_choices;
    fs::path m_setupFolder;
    InstallUser m_user;
    InstallConversation &m_conversation;
    InstallReport m_report;

    fs::path m_installFolder; // canonical, without a trailing "/"
    InstallManifest m_manifest;
    std::vector<fs::path> m_createdFolders;
    std::optional<std::string> m_storyFolder;
};

bool InstallRun::AcceptChoices()
{
    for (const std::optional<std::string> &refusal :
         {InstallFolderRefusal(m_choices.installFolder), StartMenuFolderRefusal(m_choices.startMenuFolder)}) {
        if (refusal) {
            Fail(*refusal);
            return false;
        }
    }
    m_installFolder = *CanonicalInstallFolder(m_choices.installFolder);
    if (std::optional<InstallManifest> earlier = ReadInstallManifest(m_installFolder))
        m_manifest = std::move(*earlier);
    return true;
}

InstallReport InstallRun::Run()
{
    if (!AcceptChoices())
        return m_report;
    if (!m_conversation.Ask(setup_text::kConfirmInstall))
        return m_report;
    m_report.confirmed = true;

    m_conversation.SetStatus(setup_text::kStatusCreatingFolders);
    std::optional<PackageExtraction> staged = Unpack();
    if (!staged)
        return Close();
    ResetProgress();
    WriteMachineValue(kPlotvaneSettingsKey, kRunPathSetting, FolderText(m_installFolder));

    m_conversation.SetStatus(setup_text::kStatusReading);
    if (StagedFiles(staged->folder).empty()) {
        RemoveStaging(staged->folder);
        WriteManifest();
        m_conversation.Tell(setup_text::kNoInstallationFiles);
        return Close();
    }
    InstallFiles(staged->folder);
    CopyRemover();
    ResetProgress();
    m_conversation.SetStatus(setup_text::kStatusShortcuts);
    MakeMenuShortcuts();
    ApplySettingsFile();
    WriteUninstallEntry();
    m_conversation.SetStatus(setup_text::kStatusCleaningUp);
    RemoveStaging(staged->folder);

    if (!FileExists(ProgramPath().string())) {
        WriteManifest();
        m_conversation.SetStatus(setup_text::kStatusIncomplete);
        Fail("The program \"" + ProgramPath().string() + "\" was not installed.");
        m_conversation.Tell(setup_text::kNoProgramFile);
        return Close();
    }
    if (m_conversation.Ask(setup_text::kOfferDesktopShortcut))
        OfferDesktopShortcut();
    WriteManifest();

    m_report.finished = m_report.failures.empty();
    m_report.programPath = ProgramPath().string();
    m_conversation.SetStatus(m_report.finished ? setup_text::kStatusFinished : setup_text::kStatusIncomplete);
    // With steps failed the window lists them; it does not offer to start a
    // program that may be incomplete.
    if (m_report.finished)
        m_report.runProgram = m_conversation.Ask(setup_text::kOfferRun);
    return Close();
}

InstallReport InstallRun::Close()
{
    m_report.closeWindow = true;
    return std::move(m_report);
}

// The package is checked whole before the first folder is made: a package
// that cannot be read, or an item name that could leave its folder, stops the
// install with nothing written.
std::optional<PackageExtraction> InstallRun::Unpack()
{
    const fs::path package = m_setupFolder / kPackageFileName;
    if (!FileExists(package.string())) {
        m_conversation.Tell(setup_text::kNoDataFile);
        Fail("The package \"" + package.string() + "\" is missing.");
        return std::nullopt;
    }
    try {
        const TkwoPak pak(package, PakAccess::ReadOnly);
        for (std::size_t i = 0; i < pak.Count(); ++i) {
            const std::string name = pak.Directory().GetItems(i).Itemname();
            if (const std::string problem = ItemNameProblem(name); !problem.empty()) {
                Fail("The package \"" + package.string() + "\" is refused: item " + std::to_string(i + 1) + ": "
                     + problem + ".");
                return std::nullopt;
            }
        }
        if (!MakeInstallFolders(m_installFolder, m_installFolder)) {
            RollBackCreatedFolders();
            return std::nullopt;
        }
        m_conversation.SetStatus(setup_text::kStatusExtracting);
        const auto progress = [this](std::size_t index, std::size_t count) {
            m_conversation.SetProgress(static_cast<int>(index), static_cast<int>(count));
        };
        PackageExtraction extraction = ExtractPackage(pak, m_installFolder, progress);
        if (extraction.Refused()) {
            Fail(extraction.error);
            RollBackCreatedFolders();
            return std::nullopt;
        }
        for (const ItemExtractionFailure &failure : extraction.failures)
            Fail("The package's item " + std::to_string(failure.index + 1) + " (\"" + failure.name
                 + "\") could not be unpacked: " + failure.reason + ".");
        return extraction;
    } catch (const PakError &error) {
        Fail(error.what());
        RollBackCreatedFolders();
        return std::nullopt;
    }
}

// Only folders this run made, and only while they are empty.
void InstallRun::RollBackCreatedFolders()
{
    for (auto folder = m_createdFolders.rbegin(); folder != m_createdFolders.rend(); ++folder) {
        std::error_code ignored;
        fs::remove(*folder, ignored);
    }
    m_createdFolders.clear();
}

bool InstallRun::MakeInstallFolders(const fs::path &folder, const fs::path &base)
{
    FolderCreation made = MakeFolders(folder, base);
    for (const fs::path &created : made.created) {
        m_manifest.AddFolder(created);
        m_createdFolders.push_back(created);
    }
    if (!made)
        Fail(made.error);
    return made.ok;
}

void InstallRun::WriteMachineValue(std::string_view key, std::string_view name, std::string_view text)
{
    if (!WriteRegString(Hive::LocalMachine, key, name, text))
        Fail("The machine's setting \"" + std::string(name) + "\" could not be stored.");
}

void InstallRun::InstallFiles(const fs::path &stagingFolder)
{
    m_conversation.SetStatus(setup_text::kStatusCopying);
    const std::vector<fs::path> files = StagedFiles(stagingFolder);
    for (std::size_t i = 0; i < files.size(); ++i) {
        m_conversation.SetProgress(static_cast<int>(i), static_cast<int>(files.size()));
        InstallPackedFile(files[i]);
    }
}

void InstallRun::InstallPackedFile(const fs::path &file)
{
    for (const InstallPlace &place : InstallPlacesFor(file.filename().string())) {
        if (place.base == InstallBase::Install)
            InstallInto(file, m_installFolder / place.RelativePath(), place.Mode(), m_installFolder);
        else if (!StoryFolder().empty())
            InstallForUser(file, fs::path(StoryFolder()) / place.RelativePath(), place.Mode());
    }
}

void InstallRun::InstallInto(const fs::path &source, const fs::path &target, unsigned mode, const fs::path &base)
{
    if (!MakeInstallFolders(target.parent_path(), base))
        return;
    if (const platform::WriteResult written = InstallFileCopy(source, target, mode); !written)
        Fail(written.error);
    else
        m_manifest.AddFile(target);
}

// The user's copies are theirs to change and keep: the manifest leaves them out.
void InstallRun::InstallForUser(const fs::path &source, const fs::path &target, unsigned mode)
{
    const InstallUserScope scope(m_user);
    FolderCreation made = MakeFolders(target.parent_path(), StoryFolder());
    if (!made) {
        Fail(made.error);
        return;
    }
    if (const platform::WriteResult written = InstallFileCopy(source, target, mode); !written) {
        Fail(written.error);
        return;
    }
    HandOverToUser(scope, target);
}

void InstallRun::HandOverToUser(const InstallUserScope &scope, const fs::path &path)
{
    std::string error;
    if (!scope.HandOver(path, error))
        Fail(error);
}

// Looked up once, as the user the install is for; the lookup makes the
// default story folder when the user has none.
const std::string &InstallRun::StoryFolder()
{
    if (!m_storyFolder) {
        const InstallUserScope scope(m_user);
        m_storyFolder = GetPlotvaneFolder();
        if (m_storyFolder->empty()) {
            Fail("The story folder could not be found or made; the sample screenplays were not copied into it.");
            return *m_storyFolder;
        }
        if (const std::optional<std::string> refusal = scope.FolderRefusal(*m_storyFolder)) {
            Fail(*refusal);
            m_storyFolder->clear();
        } else {
            HandOverToUser(scope, RemoveBackslash(*m_storyFolder));
        }
    }
    return *m_storyFolder;
}

void InstallRun::CopyRemover()
{
    const fs::path windowsFolder = GetWindowsFolder();
    const fs::path remover = windowsFolder / platform::kUninstallCopyName;
    const fs::path setupProgram = SetupProgramFile(m_setupFolder);
    if (!FileExists(setupProgram.string())) {
        Fail("The remover was not made: \"" + setupProgram.string() + "\" is missing.");
        return;
    }
    InstallInto(setupProgram, remover, 0755, windowsFolder);
}

void InstallRun::MakeMenuShortcuts()
{
    const std::string menu = GetCommonShellFolder(kShellFolderCommonPrograms);
    if (menu.empty())
        return; // no menu to put them in; a relative place would land anywhere
    const std::string productMenu = menu + DefaultStartMenuFolder();
    const std::string chosenMenu = menu + StartMenuRelativeFolder(m_choices.startMenuFolder);
    MakeShortcut(menu, chosenMenu + std::string(setup_text::kDisplayName), ParseLinkSpec(ProgramPath().string()));
    MakeShortcut(menu, productMenu + std::string(setup_text::kUninstallShortcutName),
                 ParseLinkSpec((m_installFolder / platform::kUninstallProgramName).string(), kRemoveModeArgument));
    MakeShortcut(menu, productMenu + std::string(setup_text::kGuideShortcutName),
                 ParseLinkSpec((m_installFolder / kUserGuideDocumentName).string()));
}

void InstallRun::MakeShortcut(const fs::path &menu, const fs::path &linkPath, const tPvcSShellLink &link)
{
    if (!MakeInstallFolders(linkPath.parent_path(), menu))
        return;
    const ShortcutResult made = CreateShortcut(linkPath.string(), link, ShortcutPlace::Menu);
    if (made)
        m_manifest.AddFile(made.file);
    else
        Fail(made.error);
}

void InstallRun::ApplySettingsFile()
{
    const SetupIniOutcome applied = ApplySetupIni(
        m_setupFolder / kSetupIniFileName, [this](const SetupIniValue &value) { return WriteUserValue(value); });
    for (const std::string &failure : applied.failures)
        Fail(failure);
}

bool InstallRun::WriteUserValue(const SetupIniValue &value)
{
    const InstallUserScope scope(m_user);
    if (!WriteRegString(Hive::CurrentUser, value.key, value.name, value.value))
        return false;
    const fs::path hiveFolder = platform::UserHiveFolder();
    HandOverToUser(scope, hiveFolder);
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(hiveFolder, error))
        HandOverToUser(scope, entry.path());
    return true;
}

void InstallRun::WriteUninstallEntry()
{
    WriteMachineValue(kUninstallEntryKey, kUninstallDisplayNameValue, setup_text::kDisplayName);
    const std::string remover = (m_installFolder / platform::kUninstallProgramName).string();
    WriteMachineValue(kUninstallEntryKey, kUninstallStringValue,
                      "\"" + remover + "\" " + std::string(kRemoveModeArgument));
}

// The staging folder is the fresh one the unpacking made inside the install
// folder; nothing else is ever deleted here.
void InstallRun::RemoveStaging(const fs::path &stagingFolder)
{
    const bool ours = stagingFolder.parent_path() == m_installFolder
                   && stagingFolder.filename().string().starts_with(kStagingFolderPrefix)
                   && platform::IsInsidePlatformRoot(stagingFolder);
    std::error_code error;
    if (ours)
        fs::remove_all(stagingFolder, error);
    if (!ours || error)
        Fail("The unpacked files in \"" + stagingFolder.string() + "\" could not be removed"
             + (error ? " (" + error.message() + ")." : "."));
}

void InstallRun::OfferDesktopShortcut()
{
    const fs::path program =
        fs::path(AppendBackslash(ReadMachineSetting(kRunPathSetting))) / platform::kMainProgramName;
    const InstallUserScope scope(m_user);
    const std::string desktop = GetUserShellFolder(kShellFolderDesktop);
    if (desktop.empty()) {
        Fail("The desktop shortcut was not made: there is no desktop folder.");
        return;
    }
    if (const std::optional<std::string> refusal = scope.FolderRefusal(desktop)) {
        Fail(*refusal);
        return;
    }
    const ShortcutResult made = CreateShortcut(desktop + std::string(setup_text::kDisplayName),
                                               ParseLinkSpec(program.string()), ShortcutPlace::Desktop);
    if (!made) {
        Fail(made.error);
        return;
    }
    HandOverToUser(scope, made.file);
    m_manifest.AddFile(made.file);
}

void InstallRun::WriteManifest()
{
    if (const platform::WriteResult written = WriteInstallManifest(m_installFolder, m_manifest); !written) {
        Fail(written.error);
        return;
    }
    WriteMachineValue(kPlotvaneSettingsKey, kInstallManifestSetting, InstallManifestPath(m_installFolder).string());
}

} // namespace

std::string DefaultInstallFolder()
{
    return GetProgramFilesFolder() + "BrennikSoftware/Plotvane/";
}

std::string DefaultStartMenuFolder()
{
    return "Brennik Software/Plotvane for Windows/";
}

InstallReport RunInstall(const InstallChoices &choices, const fs::path &setupFolder, const InstallUser &user,
                         InstallConversation &conversation)
{
    InstallRun run(choices, setupFolder, user, conversation);
    return run.Run();
}

} // namespace pv
