#include "setup/InstallEngine.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/RegistryTree.h"
#include "setup/FolderRemoval.h"
#include "setup/InstallFiles.h"
#include "setup/InstallFolderRules.h"
#include "setup/InstallManifest.h"
#include "setup/InstallPlaces.h"
#include "setup/PackageExtraction.h"
#include "setup/PackedNames.h"
#include "setup/PakPacker.h"
#include "setup/RemoveEngine.h"
#include "setup/SetupIni.h"
#include "setup/SetupRunLock.h"
#include "setup/uPvcShlnk.h"
#include "storydb/StoryFolder.h"
#include "platform/Quoted.h"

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

// `lines` (one entry a line) with `line` at the end, unless it is there.
std::string WithLineAdded(std::string lines, std::string_view line)
{
    if (("\n" + lines + "\n").find("\n" + std::string(line) + "\n") == std::string::npos)
        lines += (lines.empty() ? "" : "\n") + std::string(line);
    return lines;
}

bool SameKeyPath(std::string_view a, std::string_view b)
{
    const std::optional<std::vector<std::string>> first = platform::SplitKeyPath(a);
    const std::optional<std::vector<std::string>> second = platform::SplitKeyPath(b);
    return first && second
        && std::ranges::equal(*first, *second, [](const std::string &x, const std::string &y) {
               return platform::SameNameIgnoringCase(x, y);
           });
}

// What the installer itself writes and later reads back: "setup.ini" may add
// settings, never change where the product is or what the remover deletes.
std::optional<std::string> InstallersOwnValue(const SetupIniValue &value)
{
    if (value.hive != Hive::LocalMachine)
        return std::nullopt;
    const std::string_view ownValues[] = {kRunPathSetting, kInstallManifestSetting, kSetupIniValuesSetting,
                                          kFoldersMadeSetting};
    const bool own = SameKeyPath(value.key, kUninstallEntryKey)
                  || (SameKeyPath(value.key, kPlotvaneSettingsKey)
                      && std::ranges::any_of(ownValues, [&](std::string_view name) {
                             return platform::SameNameIgnoringCase(name, value.name);
                         }));
    if (!own)
        return std::nullopt;
    return "Setup writes this setting itself.";
}

// A copy in the story folder that the user changed is theirs: it is replaced
// only while it holds what an install put there (`installed`, the copy the
// earlier install left in the install folder) and nothing else.
bool KeepUsersCopy(const fs::path &target, std::string_view newBytes, const std::optional<std::string> &installed)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error)))
        return false;
    const std::optional<std::string> current = platform::ReadFileBytes(target);
    return !current || *current == newBytes || !installed || *current != *installed;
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
    bool AcceptInstallFolder(const fs::path &folder);
    bool SettleEarlierInstall();
    std::optional<PackageExtraction> Unpack();
    void RollBackCreatedFolders();
    void InstallFiles(const fs::path &stagingFolder);
    void InstallPackedFile(const fs::path &file);
    void PlaceStagedFile(const fs::path &file, const fs::path &target, unsigned mode);
    bool InstallInto(const fs::path &source, const fs::path &target, unsigned mode, const fs::path &base);
    void InstallForUser(const fs::path &source, const InstallPlace &place);
    void CopyRemover();
    void InstallIcons();
    void MakeMenuShortcuts();
    void MakeShortcut(const fs::path &menu, const fs::path &folder, const LauncherRole &role,
                      const tPvcSShellLink &link);
    LauncherLook LookOf(const LauncherRole &role) const;
    void ApplySettingsFile();
    bool WriteUserValue(const SetupIniValue &value);
    void WriteUninstallEntry();
    void RemoveStaging(const fs::path &stagingFolder);
    void OfferDesktopShortcut();
    void ShowOutcomeStatus();
    bool BeginRecord();
    void RemoveLeftoverStaging();
    bool RecordAhead(const std::vector<fs::path> &files);
    bool WriteManifest();
    bool MakeInstallFolders(const fs::path &folder, const fs::path &base);
    bool WriteMachineValue(std::string_view key, std::string_view name, std::string_view text);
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
    bool m_iconInstalled = false;
    // The unpacked files bound for the install folder, put in place together.
    platform::FilePlacement m_placement;
};

bool InstallRun::AcceptChoices()
{
    if (std::optional<std::string> refusal = InstallChoicesRefusal(m_choices)) {
        Fail(*refusal);
        return false;
    }
    return AcceptInstallFolder(*CanonicalInstallFolder(m_choices.installFolder));
}

// An earlier install's manifest is kept for the remover, unless it lists the
// files of another folder (the folder was moved): the remover would refuse it.
// A desktop launcher it lists that no longer lies on its user's desktop is
// left out; this install makes the desktop's anew when asked to. The folders
// an install cut short made before its manifest was written are its own too.
bool InstallRun::AcceptInstallFolder(const fs::path &folder)
{
    m_installFolder = folder;
    m_manifest = {};
    if (std::optional<InstallManifest> earlier = ReadInstallManifest(m_installFolder);
        earlier && !ManifestRefusal(*earlier, m_installFolder)) {
        for (const std::string &entry : earlier->Entries())
            if (KindOfManifestEntry(entry, m_installFolder) == ManifestEntryKind::Ours)
                m_manifest.AddEntry(entry);
    }
    if (CanonicalInstallFolder(ReadMachineSetting(kRunPathSetting)) == m_installFolder)
        for (const fs::path &made : FoldersMadeBeforeTheManifest(m_installFolder))
            m_manifest.AddFolder(made);
    return true;
}

// The product lives in one folder at a time: installed elsewhere already, it
// is updated there or removed from there first, never left behind unseen.
bool InstallRun::SettleEarlierInstall()
{
    const std::string stored = ReadMachineSetting(kRunPathSetting);
    if (stored.empty())
        return true;
    const std::optional<fs::path> earlier = CanonicalInstallFolder(stored);
    if (!earlier || *earlier == m_installFolder)
        return true;
    if (!ReadInstallManifest(*earlier)) {
        // An install elsewhere cut short before its manifest was written:
        // the empty folders and the settings it left go first.
        RemoveInstalledProduct({.settleTime = std::chrono::milliseconds(0), .keepUsersSettings = true});
        return true;
    }
    if (m_conversation.Ask(setup_text::UpdateEarlierInstallQuestion(FolderText(*earlier), FolderText(m_installFolder)))) {
        if (std::optional<std::string> refusal = InstallFolderRefusal(earlier->string())) {
            Fail(*refusal);
            return false;
        }
        return AcceptInstallFolder(*earlier);
    }
    if (!m_conversation.Ask(setup_text::RemoveEarlierInstallQuestion(FolderText(*earlier), FolderText(m_installFolder))))
        return false;
    // The writer's settings stay as they were, their story folder's place
    // among them, and they are told where their work is.
    const RemoveReport removed =
        RemoveInstalledProduct({.settleTime = std::chrono::milliseconds(0), .keepUsersSettings = true});
    if (removed.removed) {
        if (!removed.keptStoryFolder.empty())
            m_conversation.Tell(std::string(remove_text::kKeptStoryFolder) + "\n" + removed.keptStoryFolder);
        return AcceptInstallFolder(m_installFolder);
    }
    Fail(std::string(setup_text::kEarlierInstallNotRemoved));
    if (!removed.refusal.empty())
        Fail(removed.refusal);
    for (const std::string &line : removed.stayed)
        Fail(line);
    return false;
}

InstallReport InstallRun::Run()
{
    // Refused choices are named first, then looked at again once no other
    // Setup can change what they depend on.
    if (std::optional<std::string> refusal = InstallChoicesRefusal(m_choices)) {
        Fail(*refusal);
        return m_report;
    }
    const SetupRunLock alone;
    if (!alone.Held()) {
        m_conversation.Tell(alone.Problem());
        return m_report;
    }
    if (!AcceptChoices())
        return m_report;
    if (!m_conversation.Ask(setup_text::kConfirmInstall))
        return m_report;
    m_report.confirmed = true;
    if (!SettleEarlierInstall())
        return m_report;

    m_conversation.SetStatus(setup_text::kStatusCreatingFolders);
    std::optional<PackageExtraction> staged = Unpack();
    if (!staged)
        return Close();
    ResetProgress();

    m_conversation.SetStatus(setup_text::kStatusReading);
    if (StagedFiles(staged->folder).empty()) {
        RemoveStaging(staged->folder);
        WriteManifest();
        m_conversation.Tell(setup_text::kNoInstallationFiles);
        return Close();
    }
    InstallFiles(staged->folder);
    CopyRemover();
    InstallIcons();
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
        m_conversation.Tell(setup_text::kNoProgramFile);
        return Close();
    }
    // The question comes when all else is done, and the status line says so.
    ShowOutcomeStatus();
    if (m_conversation.Ask(setup_text::kOfferDesktopShortcut))
        OfferDesktopShortcut();
    WriteManifest();

    m_report.finished = m_report.failures.empty();
    m_report.programPath = ProgramPath().string();
    ShowOutcomeStatus();
    // With steps failed the window lists them; it does not offer to start a
    // program that may be incomplete.
    if (m_report.finished)
        m_report.runProgram = m_conversation.Ask(setup_text::kOfferRun);
    return Close();
}

void InstallRun::ShowOutcomeStatus()
{
    m_conversation.SetStatus(m_report.failures.empty() ? setup_text::kStatusFinished : setup_text::kStatusIncomplete);
}

InstallReport InstallRun::Close()
{
    m_report.closeWindow = true;
    return std::move(m_report);
}

// The package is checked whole before the first folder is made: a package
// that cannot be read, or an item name that could leave its folder, stops the
// install with nothing written. From the first folder on, whatever the install
// makes is in its manifest before it is made.
std::optional<PackageExtraction> InstallRun::Unpack()
{
    const fs::path package = m_setupFolder / kPackageFileName;
    if (!FileExists(package.string())) {
        m_conversation.Tell(setup_text::kNoDataFile);
        return std::nullopt;
    }
    try {
        const TkwoPak pak(package, PakAccess::ReadOnly);
        if (const std::string problem = PackageProblem(pak); !problem.empty()) {
            Fail(problem);
            return std::nullopt;
        }
        if (!BeginRecord()) {
            RollBackCreatedFolders();
            return std::nullopt;
        }
        RemoveLeftoverStaging();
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

// Where the install goes is in the machine's settings, with the folders it is
// about to make for it, before the first of them is made; then the manifest
// is written into the install folder. An install cut short at any moment can
// so be finished by Setup run again, or taken away by the remover.
bool InstallRun::BeginRecord()
{
    std::string made = ReadMachineSetting(kFoldersMadeSetting);
    for (const fs::path &folder : MissingFolders(m_installFolder))
        made = WithLineAdded(made, folder.string());
    if (!WriteMachineValue(kPlotvaneSettingsKey, kRunPathSetting, FolderText(m_installFolder))
        || !WriteMachineValue(kPlotvaneSettingsKey, kFoldersMadeSetting, made)
        || !WriteMachineValue(kPlotvaneSettingsKey, kInstallManifestSetting, InstallManifestPath(m_installFolder).string()))
        return false;
    return MakeInstallFolders(m_installFolder, m_installFolder) && WriteManifest();
}

// What an unpacking cut short left in the install folder is this install's
// to clear: only root could make it there.
void InstallRun::RemoveLeftoverStaging()
{
    for (const fs::path &leftover : StagingFolders(m_installFolder))
        for (const std::string &left : DeleteFolderTree(leftover).left)
            Fail(left);
}

// Adds the files, and the folders still to be made for them, to the manifest
// and writes it, before any of them is made.
bool InstallRun::RecordAhead(const std::vector<fs::path> &files)
{
    for (const fs::path &file : files) {
        for (const fs::path &folder : MissingFolders(file.parent_path()))
            m_manifest.AddFolder(folder);
        m_manifest.AddFile(file);
    }
    return WriteManifest();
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

bool InstallRun::WriteMachineValue(std::string_view key, std::string_view name, std::string_view text)
{
    if (WriteRegString(Hive::LocalMachine, key, name, text))
        return true;
    Fail("The machine's setting \"" + std::string(name) + "\" could not be stored.");
    return false;
}

void InstallRun::InstallFiles(const fs::path &stagingFolder)
{
    m_conversation.SetStatus(setup_text::kStatusCopying);
    const std::vector<fs::path> files = StagedFiles(stagingFolder);
    std::vector<fs::path> targets;
    for (const fs::path &file : files)
        for (const InstallPlace &place : InstallPlacesFor(file.filename().string()))
            if (place.base == InstallBase::Install)
                targets.push_back(m_installFolder / place.RelativePath());
    if (!RecordAhead(targets))
        return;
    for (std::size_t i = 0; i < files.size(); ++i) {
        m_conversation.SetProgress(static_cast<int>(i), static_cast<int>(files.size()));
        InstallPackedFile(files[i]);
    }
    const platform::FilePlacement::Outcome placed = m_placement.Commit();
    for (const fs::path &target : placed.placed)
        m_manifest.AddFile(target);
    for (const std::string &failure : placed.failures)
        Fail(failure);
}

void InstallRun::InstallPackedFile(const fs::path &file)
{
    for (const InstallPlace &place : InstallPlacesFor(file.filename().string())) {
        if (place.base == InstallBase::Install)
            PlaceStagedFile(file, m_installFolder / place.RelativePath(), place.Mode());
        else
            InstallForUser(file, place);
    }
}

// The unpacked file itself takes the target's name, as the staging folder lies
// in the install folder: nothing is copied, and the files are flushed together.
// A file of two places in the install folder would be taken by the first; the
// table gives none two.
void InstallRun::PlaceStagedFile(const fs::path &file, const fs::path &target, unsigned mode)
{
    if (!MakeInstallFolders(target.parent_path(), m_installFolder))
        return;
    if (const platform::WriteResult prepared = PrepareFileToPlace(file, target, mode); !prepared) {
        Fail(prepared.error);
        return;
    }
    m_placement.Add(file, target);
}

bool InstallRun::InstallInto(const fs::path &source, const fs::path &target, unsigned mode, const fs::path &base)
{
    if (!MakeInstallFolders(target.parent_path(), base))
        return false;
    if (const platform::WriteResult written = InstallFileCopy(source, target, mode); !written) {
        Fail(written.error);
        return false;
    }
    m_manifest.AddFile(target);
    return true;
}

// The user's copies are theirs to change and keep: they are made with the
// user's rights, the manifest leaves them out, and a copy the user changed is
// not replaced. The unpacked file and the earlier install's copy are read
// with the installer's rights first, as the user may not read them.
void InstallRun::InstallForUser(const fs::path &source, const InstallPlace &place)
{
    std::string readError;
    const std::optional<std::string> bytes = platform::ReadFileBytes(source, &readError);
    if (!bytes) {
        Fail(readError);
        return;
    }
    // The earlier install's copy of a sample is read before this install
    // replaces it: the table puts the user's row first.
    const std::optional<std::string> installed = platform::ReadFileBytes(m_installFolder / place.RelativePath());
    const InstallUserScope user(m_user);
    if (!user.Problem().empty()) {
        Fail(user.Problem());
        return;
    }
    if (StoryFolder().empty())
        return;
    const fs::path target = fs::path(StoryFolder()) / place.RelativePath();
    if (KeepUsersCopy(target, *bytes, installed))
        return;
    if (FolderCreation made = MakeFolders(target.parent_path(), StoryFolder()); !made) {
        Fail(made.error);
        return;
    }
    if (const platform::WriteResult written = InstallFileBytes(*bytes, target, place.Mode()); !written)
        Fail(written.error);
}

// Looked up once, as the user the install is for; the lookup makes the
// default story folder when the user has none.
const std::string &InstallRun::StoryFolder()
{
    if (!m_storyFolder) {
        const InstallUserScope user(m_user);
        m_storyFolder = user.Problem().empty() ? GetPlotvaneFolder() : std::string();
        if (m_storyFolder->empty())
            Fail("The story folder could not be found or made; the sample screenplays were not copied into it.");
    }
    return *m_storyFolder;
}

void InstallRun::CopyRemover()
{
    const fs::path remover = RemoverFile();
    const fs::path setupProgram = SetupProgramFile(m_setupFolder);
    if (!FileExists(setupProgram.string())) {
        Fail("The remover was not made: \"" + setupProgram.string() + "\" is missing.");
        return;
    }
    if (RecordAhead({remover}))
        InstallInto(setupProgram, remover, 0755, remover.parent_path());
}

// The package's pictures of the program go into the icon theme that every
// desktop falls back on, one for each size desktops show.
void InstallRun::InstallIcons()
{
    const fs::path base = GetCommonShellFolder(kShellFolderCommonIcons);
    std::vector<int> sizes;
    std::vector<fs::path> icons;
    for (const int size : kIconSizes) {
        if (FileExists(PackedIconFile(m_installFolder, size).string())) {
            sizes.push_back(size);
            icons.push_back(IconThemeFile(size));
        }
    }
    if (icons.empty() || !RecordAhead(icons))
        return;
    for (const int size : sizes)
        if (InstallInto(PackedIconFile(m_installFolder, size), IconThemeFile(size), 0644, base))
            m_iconInstalled = true;
}

LauncherLook InstallRun::LookOf(const LauncherRole &role) const
{
    return {std::string(role.shownName), std::string(role.categories),
            m_iconInstalled ? std::string(kIconName) : std::string()};
}

void InstallRun::MakeMenuShortcuts()
{
    const std::string menu = GetCommonShellFolder(kShellFolderCommonPrograms);
    if (menu.empty())
        return; // no menu to put them in; a relative place would land anywhere
    const fs::path productMenu = menu + StartMenuFolderOnDisk(DefaultStartMenuFolder());
    const fs::path chosenMenu = menu + StartMenuFolderOnDisk(m_choices.startMenuFolder);
    if (!RecordAhead({chosenMenu / kProgramLauncher.fileName, productMenu / kUninstallLauncher.fileName,
                      productMenu / kGuideLauncher.fileName}))
        return;
    MakeShortcut(menu, chosenMenu, kProgramLauncher, ParseLinkSpec(ProgramPath().string()));
    MakeShortcut(menu, productMenu, kUninstallLauncher,
                 ParseLinkSpec((m_installFolder / platform::kUninstallProgramName).string(), kRemoveModeArgument));
    MakeShortcut(menu, productMenu, kGuideLauncher, ParseLinkSpec((m_installFolder / platform::kUserGuideDocumentName).string()));
}

void InstallRun::MakeShortcut(const fs::path &menu, const fs::path &folder, const LauncherRole &role,
                              const tPvcSShellLink &link)
{
    if (!MakeInstallFolders(folder, menu))
        return;
    const ShortcutResult made =
        CreateShortcut((folder / role.fileName).string(), link, ShortcutPlace::Menu, LookOf(role));
    if (made)
        m_manifest.AddFile(made.file);
    else
        Fail(made.error);
}

// What "setup.ini" is about to store is recorded first, so that the remover
// takes it away again.
void InstallRun::ApplySettingsFile()
{
    const auto recordAhead = [this](const std::vector<SetupIniValue> &values) {
        std::string records = ReadMachineSetting(kSetupIniValuesSetting);
        for (const SetupIniValue &value : values)
            records = WithLineAdded(records, SetupIniRecord(value));
        return WriteMachineValue(kPlotvaneSettingsKey, kSetupIniValuesSetting, records);
    };
    const SetupIniOutcome applied =
        ApplySetupIni(m_setupFolder / kSetupIniFileName,
                      [this](const SetupIniValue &value) { return WriteUserValue(value); }, InstallersOwnValue,
                      recordAhead);
    for (const std::string &failure : applied.failures)
        Fail(failure);
}

bool InstallRun::WriteUserValue(const SetupIniValue &value)
{
    const InstallUserScope user(m_user);
    return user.Problem().empty() && WriteRegString(Hive::CurrentUser, value.key, value.name, value.value);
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

// The desktop is the user's: its launcher is made with their rights, once
// the manifest names it.
void InstallRun::OfferDesktopShortcut()
{
    const fs::path program =
        fs::path(AppendBackslash(ReadMachineSetting(kRunPathSetting))) / platform::kMainProgramName;
    std::string desktop;
    {
        const InstallUserScope user(m_user);
        if (!user.Problem().empty()) {
            Fail(user.Problem());
            return;
        }
        desktop = GetUserShellFolder(kShellFolderDesktop);
    }
    if (desktop.empty()) {
        Fail("The desktop shortcut was not made: there is no desktop folder.");
        return;
    }
    const fs::path launcher = desktop + std::string(kDesktopLauncher.fileName);
    m_manifest.AddFile(launcher);
    if (!WriteManifest())
        return;
    const InstallUserScope user(m_user);
    if (!user.Problem().empty()) {
        Fail(user.Problem());
        return;
    }
    const ShortcutResult made =
        CreateShortcut(launcher.string(), ParseLinkSpec(program.string()), ShortcutPlace::Desktop, LookOf(kDesktopLauncher));
    if (!made)
        Fail(made.error);
}

bool InstallRun::WriteManifest()
{
    const platform::WriteResult written = WriteInstallManifest(m_installFolder, m_manifest);
    if (!written)
        Fail(written.error);
    return written.ok;
}

} // namespace

namespace setup_text {

std::string UpdateEarlierInstallQuestion(const std::string &earlierFolder, const std::string &chosenFolder)
{
    return "Plotvane for Windows is already installed in " + Quoted(earlierFolder)
         + ".  Would you like to update it there?  (Choose No to install into " + Quoted(chosenFolder)
         + " instead.)";
}

std::string RemoveEarlierInstallQuestion(const std::string &earlierFolder, const std::string &chosenFolder)
{
    return "Setup will remove Plotvane for Windows from " + Quoted(earlierFolder) + " first, and then install it "
         "into " + Quoted(chosenFolder) + ".  Would you like to go on?  (Choose No to install nothing.)";
}

} // namespace setup_text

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
