/*
 * Checks a typed destination for the story folder and carries out the copy with its undo.
 * CheckStoryFolderDestination sorts the typed path into usable, same, inside the old folder or
 * unusable. A StoryFolderMove then runs KeepDatabaseAside, CopyFolderTree and VerifyCopy in that
 * order, then SwitchSetting; a failure at any of these calls PutDatabaseBack. m_keptAside and
 * m_absentBefore carry, from KeepDatabaseAside to PutDatabaseBack, which destination database
 * files were renamed and which names were free, and both calls clear them.
 */
#include "app/files/StoryFolderMove.h"

#include "common/uPvFileOp.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

// A failure that touches many files is told with its first few problems.
constexpr std::size_t kProblemsShown = 10;

// With 13 problems the text is the first 10, one per line, then "... and 3 more."; an empty list
// gives an empty text.
std::string ProblemList(const std::vector<std::string> &problems)
{
    std::string text;
    const std::size_t shown = std::min(problems.size(), kProblemsShown);
    for (std::size_t index = 0; index < shown; ++index) {
        if (!text.empty())
            text += '\n';
        text += problems[index];
    }
    if (problems.size() > shown)
        text += "\n... and " + std::to_string(problems.size() - shown) + " more.";
    return text;
}

// The folder without its trailing "/", through every link and mount that
// exists of it; lexically normal where it cannot be resolved.
fs::path ResolvedFolder(std::string_view folder)
{
    // lexically_normal keeps a trailing separator as an empty file name, so "/a/b/" becomes "/a/b"
    // here; the root "/" itself is left alone.
    fs::path path = fs::path(folder).lexically_normal();
    if (!path.has_filename() && path != path.root_path())
        path = path.parent_path();
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    // weakly_canonical resolves the part of the path that exists and appends the rest, so a
    // destination not created yet still compares with links resolved.
    return error ? path : resolved;
}

bool IsSameFolder(std::string_view first, std::string_view second)
{
    std::error_code error;
    // equivalent only succeeds when both folders exist; otherwise the resolved spellings decide.
    return fs::equivalent(fs::path(first), fs::path(second), error)
           || ResolvedFolder(first) == ResolvedFolder(second);
}

// Links are resolved in the paths; a bind mount of `outer` shows only as the
// same folder, so every existing folder above `inner` is compared with it too.
bool LiesInside(std::string_view outer, std::string_view inner)
{
    const fs::path innerPath = ResolvedFolder(inner);
    const fs::path relative = innerPath.lexically_relative(ResolvedFolder(outer));
    // Relative to the old folder, "sub/x" lies inside, "../x" or an empty result (no common root)
    // does not, and "." is the same folder, which is left to IsSameFolder.
    if (!relative.empty() && *relative.begin() != ".." && relative != ".")
        return true;
    // The walk stops below the root, so the root itself is never compared; a missing ancestor only
    // makes equivalent fail for that step.
    for (fs::path above = innerPath.parent_path(); above != above.root_path(); above = above.parent_path()) {
        std::error_code error;
        if (fs::equivalent(above, fs::path(outer), error))
            return true;
    }
    return false;
}

bool Exists(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Why ForceFolders could not make `folder`: a file standing where a folder must be, mostly.
std::string WhyNotCreated(const std::string &folder)
{
    // Walks from the folder up to just below the root and names the first part FileExists reports;
    // when none does, the generic refusal is given.
    for (fs::path part = ResolvedFolder(folder); part != part.root_path(); part = part.parent_path()) {
        if (FileExists(part.string()))
            return Quoted(part.string()) + " is a file, not a folder.";
    }
    return "The system did not allow the folder " + Quoted(folder) + " to be made.";
}

// The suffix goes after the whole file name, extension included, so it never replaces it.
fs::path WithSuffix(const fs::path &file, std::string_view suffix)
{
    fs::path named = file;
    named += std::string(suffix);
    return named;
}

} // namespace

std::string ProposedStoryFolder(std::string_view chosenFolder)
{
    // The default name is added unless it already appears anywhere in the chosen path, so picking
    // a folder that already carries it does not nest a second one.
    std::string proposal = AppendBackslash(chosenFolder);
    if (proposal.find(kDefaultStoryFolderName) == std::string::npos)
        proposal += kDefaultStoryFolderName;
    return proposal;
}

DestinationCheck CheckStoryFolderDestination(std::string_view oldFolder, std::string_view typed)
{
    if (typed.empty())
        return {DestinationVerdict::Unusable, {}, "No location was given."};
    const fs::path path{std::string(typed)};
    // A relative path would depend on the program's working folder, so it is refused before any
    // comparison.
    if (!path.is_absolute())
        return {DestinationVerdict::Unusable, {},
                "The location must be a full path, starting with \"/\"."};
    // The returned folder is normalized and ends with a separator, the form StoryFolderMove
    // stores.
    std::string folder = AppendBackslash(path.lexically_normal().string());
    // Tested before LiesInside so the writer gets the specific "already there" refusal for the
    // same folder under another spelling.
    if (IsSameFolder(oldFolder, folder))
        return {DestinationVerdict::SameFolder, std::move(folder), {}};
    if (LiesInside(oldFolder, folder))
        return {DestinationVerdict::InsideOld, std::move(folder), {}};
    return {DestinationVerdict::Usable, std::move(folder), {}};
}

std::string NotCreatedMessage(std::string_view reason)
{
    return std::string(folder_move::kNotCreated) + "\n\n" + std::string(reason);
}

std::string InsideOldFolderMessage(std::string_view oldFolder)
{
    return "Your \"My Plotvane\" folder cannot be moved into itself. Please choose a location "
           "outside "
           + Quoted(oldFolder) + ". Nothing has been changed.";
}

std::string NotMovedMessage(std::string_view whatFailed, std::string_view oldFolder)
{
    return std::string(folder_move::kNotMoved) + "\n\n" + std::string(whatFailed)
           + "\n\nPlotvane goes on using " + Quoted(oldFolder) + "; nothing there has been changed.";
}

std::string ReplaceDatabaseQuestion(std::string_view keptAsideSuffix)
{
    const std::string database(kStoryDatabaseFileName);
    return "The selected location already holds a story database with screenplays of its own. "
           "Copying replaces those screenplays with yours; the database files found there are kept "
           "under new names ending in "
           + Quoted(keptAsideSuffix) + ", such as " + Quoted(database + std::string(keptAsideSuffix))
           + ".  Replace them?";
}

// Both folders are normalized alike so VerifyCopy can swap the old prefix of each entry for the
// new one.
StoryFolderMove::StoryFolderMove(std::string oldFolder, std::string newFolder)
    : m_old(AppendBackslash(oldFolder)), m_new(AppendBackslash(newFolder))
{}

bool StoryFolderMove::DestinationExists() const
{
    return FolderExists(m_new);
}

bool StoryFolderMove::DestinationHoldsDatabase() const
{
    return Exists(StoryDatabasePath(m_new));
}

std::vector<fs::path> StoryFolderMove::DestinationDatabaseFiles() const
{
    // The database first, then backups 0 to kBackupCount - 1, the same set IsStoryDatabaseFile
    // guards.
    std::vector<fs::path> files{StoryDatabasePath(m_new)};
    for (int generation = 0; generation < kBackupCount; ++generation)
        files.push_back(StoryBackupPath(m_new, generation));
    return files;
}

std::string StoryFolderMove::KeepAsideSuffix() const
{
    const std::vector<fs::path> files = DestinationDatabaseFiles();
    // Tries the plain suffix, then "-2", "-3" and so on, and returns the first for which no file
    // of the set exists under that name; it returns only once such a number is found.
    for (int number = 1;; ++number) {
        std::string suffix(folder_move::kKeptAsideSuffix);
        if (number > 1)
            suffix += "-" + std::to_string(number);
        const bool free = std::none_of(files.begin(), files.end(), [&](const fs::path &file) {
            return Exists(WithSuffix(file, suffix));
        });
        if (free)
            return suffix;
    }
}

MoveStep StoryFolderMove::CreateDestination()
{
    if (ForceFolders(m_new))
        return {};
    return {false, WhyNotCreated(m_new)};
}

MoveStep StoryFolderMove::KeepDatabaseAside()
{
    // Cleared first so a second call does not undo files of an earlier attempt.
    m_keptAside.clear();
    m_absentBefore.clear();
    const std::string suffix = KeepAsideSuffix();
    for (const fs::path &file : DestinationDatabaseFiles()) {
        if (!Exists(file)) {
            // Recorded so PutDatabaseBack can delete what the copy puts under this name; it held
            // nothing of the destination's.
            m_absentBefore.push_back(file);
            continue;
        }
        const fs::path aside = WithSuffix(file, suffix);
        const platform::WriteResult renamed = platform::RenameDurably(file, aside);
        if (!renamed) {
            std::string problem = "The database files at the new location could not be kept aside. "
                                  + renamed.error;
            // Renames already done are undone before returning, so a failure here leaves the
            // destination as it was found, as far as the renames back succeed.
            const std::string notBack = PutDatabaseBack();
            if (!notBack.empty())
                problem += '\n' + notBack;
            return {false, problem};
        }
        m_keptAside.emplace_back(file, aside);
    }
    return {};
}

std::string StoryFolderMove::PutDatabaseBack()
{
    std::vector<std::string> problems;
    // A name that was free before the copy holds nothing of the destination's own.
    for (const fs::path &copied : m_absentBefore) {
        std::error_code error;
        if (Exists(copied) && !fs::remove(copied, error))
            problems.push_back("Could not remove the copy " + Quoted(copied.string()) + " ("
                               + error.message() + ").");
    }
    // Each rename back is tried even after one fails; every failure is reported with the name the
    // file is left under.
    for (const auto &[original, aside] : m_keptAside) {
        const platform::WriteResult back = platform::RenameDurably(aside, original);
        if (!back)
            problems.push_back(back.error + " It is kept as " + Quoted(aside.string()) + ".");
    }
    // Cleared whatever failed, so a later call has nothing to undo and reports nothing.
    m_keptAside.clear();
    m_absentBefore.clear();
    if (problems.empty())
        return {};
    return "The database files at the new location could not all be put back:\n"
           + ProblemList(problems);
}

MoveStep StoryFolderMove::VerifyCopy() const
{
    std::vector<std::string> problems;
    for (const FolderEntry &entry : ListFolderEntries(m_old, true)) {
        // Relies on each listed path starting with m_old as stored, so the tail after it is the
        // entry's place inside the folder.
        const std::string copy = m_new + entry.path.substr(m_old.size());
        if (entry.isFolder) {
            if (!FolderExists(copy))
                problems.push_back("The folder " + Quoted(copy) + " is missing from the copy.");
            continue;
        }
        std::string error;
        const std::optional<std::string> original = platform::ReadFileBytes(entry.path, &error);
        // The copy is read only when the original was, so `error` holds the reason of the read
        // that failed.
        const std::optional<std::string> copied = original ? platform::ReadFileBytes(copy, &error)
                                                           : std::nullopt;
        if (!original || !copied)
            problems.push_back("Could not compare " + Quoted(copy) + " with its original: " + error);
        else if (*original != *copied)
            problems.push_back(Quoted(copy) + " differs from its original " + Quoted(entry.path) + ".");
    }
    if (problems.empty())
        return {};
    return {false, ProblemList(problems)};
}

MoveStep StoryFolderMove::CopyStoryFolder()
{
    // The destination's own database must be out of the way before the copy writes its names.
    if (MoveStep aside = KeepDatabaseAside(); !aside)
        return aside;
    const FolderCopyReport report = CopyFolderTree(m_old, m_new);
    MoveStep copied;
    if (report.Succeeded()) {
        copied = VerifyCopy();
    } else {
        std::vector<std::string> problems;
        for (const CopyProblem &problem : report.problems)
            problems.push_back(problem.reason);
        copied = {false, ProblemList(problems)};
    }
    // A failed copy or verification undoes the renames and removes copies of formerly free names;
    // the rest of the copied folder stays.
    if (!copied) {
        if (const std::string notBack = PutDatabaseBack(); !notBack.empty())
            copied.problem += "\n\n" + notBack;
    }
    return copied;
}

MoveStep StoryFolderMove::SwitchSetting()
{
    // On failure the destination's database comes back, leaving the old folder in use as
    // NotMovedMessage tells.
    MoveStep switched = StoreSetting();
    if (!switched) {
        if (const std::string notBack = PutDatabaseBack(); !notBack.empty())
            switched.problem += "\n\n" + notBack;
    }
    return switched;
}

MoveStep StoryFolderMove::StoreSetting() const
{
    // Kept as stored so it can be written back if the new value does not read back.
    const std::string before = ReadUserSetting(kStoryFolderSetting);
    if (!SetPlotvaneFolder(m_new))
        return {false, "The new location " + Quoted(m_new) + " could not be stored in Plotvane's settings."};
    // The stored value counts only when GetPlotvaneFolder then names the same folder as m_new,
    // links and spellings aside.
    if (IsSameFolder(GetPlotvaneFolder(), m_new))
        return {};
    WriteUserSetting(kStoryFolderSetting, before);
    return {false, "The new location " + Quoted(m_new)
                       + " was stored, but Plotvane's settings do not give it back."};
}

} // namespace pv
