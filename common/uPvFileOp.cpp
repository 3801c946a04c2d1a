/*
 * Lists folder trees and copies files and folder trees. ListFolderEntries drives FolderWalk, which
 * gathers entries depth-first while remembering the device and inode of each folder it enters, and
 * SortListing then orders them; ListFolder turns that list into CR LF text. CopyFileAtomically
 * runs SourceRefusal and TargetRefusal before anything is read or written, then reads the whole
 * file and hands it to the platform's atomic writer. TreeCopy checks both folders once, records
 * how each lies inside the other, and then walks the sorted listing, creating folders and copying
 * files into one report. The reboot-replacement calls return empty or false.
 */
#include "common/uPvFileOp.h"

#include "common/TextCase.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <utility>

namespace pv {
namespace {

namespace fs = std::filesystem;

using FolderIdentity = std::pair<dev_t, ino_t>;

// stat follows a link to its target while lstat describes the link itself; a path that cannot be
// examined yields nothing, and EnterOnce then refuses to enter it.
std::optional<FolderIdentity> IdentityOf(const std::string &path, bool followLink)
{
    struct stat info{};
    const int result = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0)
        return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

// Collects entries into m_entries in walk order; sorting is left to SortListing. m_entered holds
// the identity of every folder entered so far, so that no folder is entered twice.
class FolderWalk
{
public:
    explicit FolderWalk(bool recurse) : m_recurse(recurse) {}

    // `folder` ends in "/". The folder named by the caller is entered even when
    // it is a link; below it, links are never entered.
    void Start(const std::string &folder)
    {
        if (const std::optional<FolderIdentity> identity = IdentityOf(folder, true))
            m_entered.insert(*identity);
        Walk(folder);
    }

    std::vector<FolderEntry> Take() { return std::move(m_entries); }

private:
    // An error opening or advancing the iterator stops this folder's loop, but the entries already
    // pushed are kept, and the caller's walk carries on with its next entry.
    void Walk(const std::string &folder)
    {
        std::error_code error;
        for (fs::directory_iterator it(fs::path(folder), error);
             !error && it != fs::directory_iterator(); it.increment(error)) {
            std::error_code typeError;
            // symlink_status does not follow links, so a link to a folder has type symlink here
            // and is listed as a file and never entered.
            const bool isFolder = it->symlink_status(typeError).type() == fs::file_type::directory;
            // The name is joined straight onto the folder text, which is why Start and the
            // recursive call both pass a folder ending in "/".
            std::string path = folder + it->path().filename().string();
            m_entries.push_back({path, isFolder});
            if (isFolder && m_recurse && EnterOnce(path))
                Walk(path + "/");
        }
    }

    // A folder reached twice (a bind mount of one of its parents) is listed but
    // not walked again, which would never end.
    bool EnterOnce(const std::string &folder)
    {
        const std::optional<FolderIdentity> identity = IdentityOf(folder, false);
        // insert's second is false when the identity is already in the set, so a second path to
        // the same folder is listed but not walked.
        return identity && m_entered.insert(*identity).second;
    }

    bool m_recurse;
    std::set<FolderIdentity> m_entered;
    std::vector<FolderEntry> m_entries;
};

// Each case-folded key is computed once per entry rather than once per comparison, then the
// entries are moved back out in sorted order.
void SortListing(std::vector<FolderEntry> &entries)
{
    struct Keyed
    {
        std::string key;
        FolderEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (FolderEntry &entry : entries) {
        std::string key = FoldCaseForCompare(entry.path);
        keyed.push_back({std::move(key), std::move(entry)});
    }
    // The first pair of the ties is swapped, so a folder (true) sorts before a file (false); then
    // the folded key ascends, and the raw path breaks ties between names that fold alike. A parent
    // such as "/x/a" is a prefix of "/x/a/b", so it sorts first.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::tie(b.entry.isFolder, a.key, a.entry.path)
               < std::tie(a.entry.isFolder, b.key, b.entry.path);
    });
    entries.clear();
    for (Keyed &item : keyed)
        entries.push_back(std::move(item.entry));
}

// Builds the failed result with a sentence naming both paths, for example Could not copy "a" to
// "b": the target is a folder.
platform::WriteResult CopyRefused(std::string_view source, std::string_view target,
                                  std::string_view reason)
{
    return {false, "Could not copy " + Quoted(source) + " to " + Quoted(target) + ": "
                       + std::string(reason) + "."};
}

std::optional<std::string> SourceRefusal(const fs::path &source)
{
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    // Not-found is tested first because a missing path has no other type to check.
    if (status.type() == fs::file_type::not_found)
        return "does not exist";
    if (fs::is_directory(status))
        return "is a folder";
    // A status error other than not-found leaves a type that is not regular, so the error text is
    // given instead of the generic reason.
    if (!fs::is_regular_file(status))
        return error ? "cannot be read (" + error.message() + ")" : "is not a regular file";
    return std::nullopt;
}

std::optional<std::string> TargetRefusal(const fs::path &source, const fs::path &target,
                                         bool failIfExists)
{
    std::error_code error;
    // symlink_status counts a dangling link at the target as existing, so failIfExists refuses it
    // too.
    if (!fs::exists(fs::symlink_status(target, error)))
        return std::nullopt;
    if (failIfExists)
        return "the target already exists";
    // Caught before anything is written: copying a file onto itself through a
    // temporary file would be harmless, but onto a hard link of itself not.
    if (fs::equivalent(source, target, error))
        return "the source and the target are the same file";
    if (fs::is_directory(fs::status(target, error)))
        return "the target is a folder";
    return std::nullopt;
}

// A copy is meant to be edited, whatever the flags of the file it replaced.
void MakeWritable(const fs::path &target)
{
    struct stat info{};
    // Only when the owner write bit is missing; the 07777 mask keeps the permission and special
    // bits and drops the file-type bits before owner write is added.
    if (::stat(target.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0)
        ::chmod(target.c_str(), (info.st_mode & 07777) | S_IWUSR);
}

// Folder texts without the trailing "/", resolved through links as far as they exist.
std::optional<fs::path> ResolvedFolder(std::string_view folder)
{
    std::error_code error;
    // With an error code, a path whose leading part cannot be resolved yields nothing, and
    // PlaceInside then reports no relation.
    fs::path resolved = fs::weakly_canonical(fs::path(folder), error);
    if (error)
        return std::nullopt;
    // A folder text ending in "/" can come back with an empty filename; the parent path drops that
    // trailing separator, while "/" itself has no filename and is kept as it is.
    if (!resolved.has_filename() && resolved != resolved.root_path())
        resolved = resolved.parent_path();
    return resolved;
}

// Where `inner` lies inside `outer`, as a relative path ("." for the folder
// itself); nothing when it lies elsewhere.
std::optional<std::string> PlaceInside(std::string_view outer, std::string_view inner)
{
    const std::optional<fs::path> outerPath = ResolvedFolder(outer);
    const std::optional<fs::path> innerPath = ResolvedFolder(inner);
    if (!outerPath || !innerPath)
        return std::nullopt;
    // For example, outer "/a/" and inner "/a/b/c/" resolve to "/a" and "/a/b/c" and give "b/c";
    // the same folder gives ".", a folder elsewhere begins with "..", and an unrelated root gives
    // an empty path.
    const fs::path relative = innerPath->lexically_relative(*outerPath);
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative.string();
}

bool IsAtOrBelow(std::string_view relative, const std::optional<std::string> &place)
{
    // The added "/" keeps a sibling out: with place "b", both "b" and "b/c" match but "bc" does
    // not. An absent place matches nothing.
    return place && (relative == *place || StartsWith(relative, *place + "/"));
}

// Needs both answers: the entry itself is a link, and what it points to is a folder; a dangling
// link is neither.
bool IsLinkToFolder(const std::string &path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error)) && fs::is_directory(fs::status(path, error));
}

// Run checks once, in StartRefusal, and then copies in CopyEntries; every failure goes into
// m_report through Problem. Both folder texts already end in "/", so the relative parts of listed
// paths have no leading separator.
class TreeCopy
{
public:
    TreeCopy(std::string source, std::string destination)
        : m_source(std::move(source)), m_destination(std::move(destination))
    {}

    FolderCopyReport Run()
    {
        if (!StartRefusal())
            CopyEntries();
        return std::move(m_report);
    }

private:
    // True when the whole copy is refused (and reported).
    bool StartRefusal()
    {
        // An empty text fails here too; it is tested before is_absolute so that its reason reads
        // plainly.
        if (m_source.empty() || !fs::path(m_source).is_absolute())
            return Problem(m_source, "The folder to copy must be given as an absolute path.");
        if (m_destination.empty() || !fs::path(m_destination).is_absolute())
            return Problem(m_destination, "The destination must be given as an absolute path.");
        if (!FolderExists(m_source))
            return Problem(m_source, "The folder " + Quoted(m_source) + " does not exist.");
        std::error_code error;
        m_destinationInSource = PlaceInside(m_source, m_destination);
        // The lexical test catches the same folder reached by another path through links;
        // fs::equivalent also catches the same folder under an unrelated path. With an error code,
        // equivalent is false when the destination does not exist yet.
        if (m_destinationInSource == "." || fs::equivalent(m_source, m_destination, error))
            return Problem(m_destination, "The destination is the folder being copied.");
        // Kept for CopyEntries, which skips the copy itself and reports any entry that would land
        // back inside the source.
        m_sourceInDestination = PlaceInside(m_destination, m_source);
        return false;
    }

    void CopyEntries()
    {
        // Listed before the destination is made, so a destination inside the
        // source is not part of the listing when it is new.
        const std::vector<FolderEntry> entries = ListFolderEntries(m_source, true);
        // Only the destination is created here; the folders below it come from the listing through
        // CopyFolder.
        if (!ForceFolders(m_destination)) {
            Problem(m_destination, "The folder " + Quoted(m_destination) + " could not be created.");
            return;
        }
        // Folders sort first, parents before children, so every folder exists
        // before anything is copied into it.
        for (const FolderEntry &entry : entries) {
            // The listed path past the source text, so source "/a/" and entry "/a/b/c" give "b/c",
            // the same form PlaceInside returns.
            const std::string relative = entry.path.substr(m_source.size());
            if (IsAtOrBelow(relative, m_destinationInSource))
                continue; // the copy itself
            if (IsAtOrBelow(relative, m_sourceInDestination)) {
                Problem(entry.path, "Not copied: " + Quoted(m_destination + relative)
                                        + " lies inside the folder being copied.");
                continue;
            }
            if (entry.isFolder)
                CopyFolder(entry.path, m_destination + relative);
            else
                CopyFile(entry.path, m_destination + relative);
        }
    }

    // Folder names come from the disk here, so they need not pass ForceFolders' checks.
    void CopyFolder(const std::string &from, const std::string &to)
    {
        std::error_code error;
        // create_directory is not an error when the folder already exists; the existence test that
        // follows decides, so an existing folder is counted too, while a file of that name fails.
        fs::create_directory(fs::path(to), error);
        if (!FolderExists(to)) {
            Problem(from, "The folder " + Quoted(to) + " could not be created ("
                              + (error ? error.message() : "a file of that name is in the way")
                              + ").");
            return;
        }
        ++m_report.foldersCreated;
    }

    void CopyFile(const std::string &from, const std::string &to)
    {
        std::error_code error;
        // symlink_status, so a dangling link is not mistaken for a deleted entry; it reaches
        // CopyFileAtomically, whose source check follows the link and reports it missing.
        if (fs::symlink_status(fs::path(from), error).type() == fs::file_type::not_found)
            return; // deleted since it was listed: nothing left to copy
        if (IsLinkToFolder(from)) {
            Problem(from, "Not copied: " + Quoted(from)
                              + " is a link to a folder, and links to folders are not followed.");
            return;
        }
        // failIfExists is false so that files of the same name in the destination are replaced.
        const platform::WriteResult copied = CopyFileAtomically(from, to, false);
        if (!copied) {
            Problem(from, copied.error);
            return;
        }
        ++m_report.filesCopied;
    }

    // Always returns true so that StartRefusal can report and refuse in one return statement.
    bool Problem(const std::string &path, std::string reason)
    {
        m_report.problems.push_back({path, std::move(reason)});
        return true;
    }

    std::string m_source;
    std::string m_destination;
    std::optional<std::string> m_destinationInSource;
    std::optional<std::string> m_sourceInDestination;
    FolderCopyReport m_report;
};

} // namespace

std::vector<FolderEntry> ListFolderEntries(std::string_view folder, bool recurse)
{
    // Handled before AppendBackslash, so an empty text never becomes a folder to walk.
    if (folder.empty())
        return {};
    FolderWalk walk(recurse);
    // Start expects the folder text to end in "/", which this call supplies.
    walk.Start(AppendBackslash(folder));
    std::vector<FolderEntry> entries = walk.Take();
    SortListing(entries);
    return entries;
}

std::string ListFolder(std::string_view folder, bool recurse)
{
    std::string text;
    for (const FolderEntry &entry : ListFolderEntries(folder, recurse)) {
        // Such a name would break the one-line-per-entry format, so it is left out of the text
        // only.
        if (entry.path.find_first_of("\r\n") != std::string::npos)
            continue;
        if (entry.isFolder)
            text += '*';
        text += entry.path;
        text += "\r\n";
    }
    return text;
}

std::string GetPendingRenames()
{
    return {};
}

bool IsRenamePending(std::string_view)
{
    return false;
}

bool ScheduleReplaceAtReboot(std::string_view, std::string_view, std::string_view)
{
    return false;
}

platform::WriteResult CopyFileAtomically(std::string_view source, std::string_view target,
                                         bool failIfExists)
{
    const fs::path from(source);
    const fs::path to(target);
    if (const std::optional<std::string> refusal = SourceRefusal(from))
        return CopyRefused(source, target, "the source " + *refusal);
    if (const std::optional<std::string> refusal = TargetRefusal(from, to, failIfExists))
        return CopyRefused(source, target, *refusal);

    std::string readError;
    // The whole file is held in memory; a read failure returns the reader's error text, and the
    // target is still untouched.
    const std::optional<std::string> bytes = platform::ReadFileBytes(from, &readError);
    if (!bytes)
        return {false, readError};
    platform::WriteResult written = platform::WriteFileAtomically(to, *bytes);
    // Only after a successful write, so a failed copy never changes the permissions of the old
    // target.
    if (written)
        MakeWritable(to);
    return written;
}

bool CopyFileOrSchedule(std::string_view source, std::string_view target, bool failIfExists)
{
    std::error_code error;
    // fs::status follows links, so a dangling link also counts as nothing to copy; any other
    // status error falls through to CopyFileAtomically, which reports it.
    if (fs::status(fs::path(source), error).type() == fs::file_type::not_found)
        return true;
    return CopyFileAtomically(source, target, failIfExists).ok;
}

FolderCopyReport CopyFolderTree(std::string_view source, std::string_view destination)
{
    // Both texts gain their trailing separator here, before TreeCopy measures relative parts from
    // them.
    return TreeCopy(AppendBackslash(source), AppendBackslash(destination)).Run();
}

} // namespace pv
