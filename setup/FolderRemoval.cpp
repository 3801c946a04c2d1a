/*
 * Carries out the installer's deletions through folders opened one name at a time without
 * following links. CheckFolder refuses a path through FolderRemovalRefusal, then opens its
 * canonical form; ClearFolder and DeleteFolderTree then act only through that open folder with
 * fstatat and unlinkat, so a name later swapped for a link leads nowhere else. DeleteContents goes
 * depth first, stays on the top folder's device and gathers each failure as a text line.
 * RemoveListed handles one path from a manifest, and Below lists files or folders, sorted. errno
 * is read straight after each failing call, so no other call may come between them.
 */
#include "setup/FolderRemoval.h"

#include "platform/PlatformRoot.h"
#include "setup/InstallFolderRules.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace pv {
namespace {

namespace fs = std::filesystem;

// A folder opened for deletions relative to it; closed when it goes.
class OpenFolder
{
public:
    OpenFolder() = default;
    explicit OpenFolder(int fd) : m_fd(fd) {}
    // The moved-from object is left at -1, so only one of the two ever closes the descriptor.
    OpenFolder(OpenFolder &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OpenFolder &operator=(OpenFolder &&other) noexcept
    {
        // Swapping hands the old descriptor to `other`, which closes it when it goes; a self-move
        // changes nothing.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~OpenFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// O_NOFOLLOW makes the open fail when the last name is a link, and O_DIRECTORY makes it fail when
// that name is not a folder; O_CLOEXEC keeps the descriptor out of programs this process starts.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Opens the absolute, normal `folder` one name at a time from the top, so no
// link anywhere on the way is followed; errno tells why when it fails.
OpenFolder OpenFolderWithoutLinks(const fs::path &folder)
{
    // Each step replaces `current`, closing its parent; a failed openat leaves `current` invalid,
    // the loop stops and errno is still that call's. Empty parts come from a trailing separator
    // and are skipped.
    OpenFolder current(::open("/", kFolderFlags));
    for (const fs::path &part : folder.relative_path()) {
        if (!current)
            break;
        if (part.empty())
            continue;
        current = OpenFolder(::openat(current.fd(), part.c_str(), kFolderFlags));
    }
    return current;
}

std::string Upper(std::string text)
{
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool SameIgnoringCase(const fs::path &a, const fs::path &b)
{
    // "/USR" and "/usr" compare equal, so a protected folder is matched whatever the case of the
    // given path.
    return Upper(a.string()) == Upper(b.string());
}

bool WithinIgnoringCase(const fs::path &path, const fs::path &tree)
{
    return IsWithinFolder(fs::path(Upper(path.string())), fs::path(Upper(tree.string())));
}

std::size_t Depth(const fs::path &path)
{
    // Counts names below the root: "/opt" gives 1, "/opt/app" gives 2; callers pass paths without
    // a trailing separator, which would add an empty name.
    return static_cast<std::size_t>(std::distance(path.relative_path().begin(), path.relative_path().end()));
}

std::optional<std::string> RefusalOfPath(const fs::path &folder, const fs::path &shown)
{
    // `shown` is the path as the caller gave it, so the message names what was asked for, not the
    // form that was checked.
    if (folder == folder.root_path())
        return "the folder " + Quoted(shown) + " is the top of the file system";
    // "/home" (depth 1) is refused here; "/home/ann" (depth 2) passes this test.
    if (Depth(folder) < 2)
        return "the folder " + Quoted(shown) + " lies directly below the top of the file system";
    for (const fs::path &entry : ProtectedFolders())
        if (SameIgnoringCase(folder, entry))
            return "the folder " + Quoted(shown) + " is protected";
    for (const fs::path &tree : ProtectedFolderTrees())
        if (WithinIgnoringCase(folder, tree))
            return "the folder " + Quoted(shown) + " lies in the protected folder " + Quoted(tree);
    if (!platform::IsInsidePlatformRoot(folder))
        return "the folder " + Quoted(shown) + " lies outside the platform root";
    return std::nullopt;
}

bool IsFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode);
}

// The names in an opened folder, without "." and "..".
std::vector<std::string> NamesIn(const OpenFolder &folder)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's folder stays open.
    const int listing = ::dup(folder.fd());
    if (listing < 0)
        return names;
    DIR *stream = ::fdopendir(listing);
    if (!stream) {
        ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(stream);
    // Sorting fixes the order of deletions and of the lines reported.
    std::ranges::sort(names);
    return names;
}

void NoteFailure(std::vector<std::string> &left, const fs::path &path, int error)
{
    left.push_back(path.string() + " (" + ErrorText(error) + ")");
}

// Deletes what `folder` holds, deepest first, without leaving its file system.
void DeleteContents(const OpenFolder &folder, const fs::path &shown, dev_t device, std::vector<std::string> &left)
{
    for (const std::string &name : NamesIn(folder)) {
        const fs::path path = shown / name;
        struct stat info{};
        // ENOENT means the entry went after the listing; it counts as gone.
        if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                NoteFailure(left, path, errno);
            continue;
        }
        if (IsFolder(info)) {
            // A folder on another device is a mount point: neither entered nor removed.
            if (info.st_dev != device) {
                left.push_back(path.string() + " (another file system)");
                continue;
            }
            // Opened without following links, so a name replaced by a link since the fstatat fails
            // here instead of leading elsewhere.
            const OpenFolder inner(::openat(folder.fd(), name.c_str(), kFolderFlags));
            if (!inner) {
                NoteFailure(left, path, errno);
                continue;
            }
            DeleteContents(inner, path, device, left);
        }
        // A folder that stays non-empty while `left` already has a line is not reported a second
        // time; a vanished entry is no failure.
        if (::unlinkat(folder.fd(), name.c_str(), IsFolder(info) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT
            && !(IsFolder(info) && errno == ENOTEMPTY && !left.empty()))
            NoteFailure(left, path, errno);
    }
}

struct CheckedFolder
{
    fs::path canonical;
    OpenFolder opened;
};

// The folder, checked and opened, or why it is refused.
std::variant<CheckedFolder, std::string> CheckFolder(const fs::path &folder)
{
    if (const std::optional<std::string> refusal = FolderRemovalRefusal(folder))
        return *refusal;
    // The canonical path is opened, not the given one, so it is the form that passed
    // RefusalOfPath.
    CheckedFolder checked{CanonicalPath(folder), {}};
    checked.opened = OpenFolderWithoutLinks(checked.canonical);
    // A missing folder returns a CheckedFolder with no open folder; UsableFolder turns that into
    // an outcome with nothing to do and no refusal.
    if (!checked.opened && errno == ENOENT)
        return checked; // nothing to delete
    if (!checked.opened)
        return "the folder " + Quoted(folder) + " cannot be opened (" + ErrorText(errno) + ")";
    return checked;
}

} // namespace

std::optional<std::string> FolderRemovalRefusal(const fs::path &folder)
{
    if (folder.empty())
        return std::string("no folder was given");
    if (!folder.is_absolute())
        return "the folder " + Quoted(folder) + " is not a full path";
    // Both the lexical form and the form with links resolved must pass: "/opt/app/../.." becomes
    // "/" and is refused, and a link that leads into a protected folder is caught by the canonical
    // form.
    for (const fs::path &form : {WithoutTrailingSeparator(folder), CanonicalPath(folder)})
        if (std::optional<std::string> refusal = RefusalOfPath(form, folder))
            return refusal;
    struct stat info{};
    // lstat, so a link named as the marker keeps the folder too.
    if (::lstat((CanonicalPath(folder) / kProtectionMarkerFileName).c_str(), &info) == 0)
        return "the folder " + Quoted(folder) + " holds the file " + kProtectionMarkerFileName
             + " that keeps it";
    return std::nullopt;
}

namespace {

// The checked folder when it is there to work on; a refusal goes into `outcome`.
const CheckedFolder *UsableFolder(std::variant<CheckedFolder, std::string> &checked, RemovalOutcome &outcome)
{
    if (std::string *refusal = std::get_if<std::string>(&checked)) {
        outcome.refusal = std::move(*refusal);
        return nullptr;
    }
    const CheckedFolder &opened = std::get<CheckedFolder>(checked);
    // No open folder means the folder is missing: nullptr without a refusal, so the caller's
    // outcome stays Complete.
    return opened.opened ? &opened : nullptr;
}

} // namespace

RemovalOutcome ClearFolder(const fs::path &folder)
{
    RemovalOutcome outcome;
    std::variant<CheckedFolder, std::string> checked = CheckFolder(folder);
    const CheckedFolder *usable = UsableFolder(checked, outcome);
    if (!usable)
        return outcome;
    const CheckedFolder &opened = *usable;
    for (const std::string &name : NamesIn(opened.opened)) {
        struct stat info{};
        // Folders are kept; an entry that cannot be examined is passed over without a line.
        if (::fstatat(opened.opened.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || IsFolder(info))
            continue;
        if (::unlinkat(opened.opened.fd(), name.c_str(), 0) != 0 && errno != ENOENT)
            NoteFailure(outcome.left, opened.canonical / name, errno);
    }
    return outcome;
}

RemovalOutcome DeleteFolderTree(const fs::path &folder)
{
    RemovalOutcome outcome;
    std::variant<CheckedFolder, std::string> checked = CheckFolder(folder);
    const CheckedFolder *usable = UsableFolder(checked, outcome);
    if (!usable)
        return outcome;
    const CheckedFolder &opened = *usable;
    struct stat info{};
    // The top folder's device bounds the whole descent in DeleteContents.
    if (::fstat(opened.opened.fd(), &info) != 0) {
        NoteFailure(outcome.left, opened.canonical, errno);
        return outcome;
    }
    DeleteContents(opened.opened, opened.canonical, info.st_dev, outcome.left);
    // The top folder is removed only when nothing was left inside it.
    if (!outcome.left.empty())
        return outcome;
    // Removed by its last name relative to its parent opened without links: "/opt/app" opens
    // "/opt" and removes "app".
    const OpenFolder parent = OpenFolderWithoutLinks(opened.canonical.parent_path());
    if (!parent || ::unlinkat(parent.fd(), opened.canonical.filename().c_str(), AT_REMOVEDIR) != 0)
        NoteFailure(outcome.left, opened.canonical, errno);
    return outcome;
}

namespace {

SingleRemoval RemoveListed(const fs::path &listed, bool folder)
{
    const fs::path path = WithoutTrailingSeparator(listed);
    // Only the depth and the platform root are checked here, not the protected folders.
    if (!path.is_absolute() || Depth(path) < 2)
        return {RemovalResult::Failed, Quoted(listed) + " is not a path that may be removed"};
    if (!platform::IsInsidePlatformRoot(path))
        return {RemovalResult::Failed, Quoted(listed) + " lies outside the platform root"};
    const OpenFolder parent = OpenFolderWithoutLinks(path.parent_path());
    if (!parent) {
        // A missing parent means the path itself is gone, which counts as Missing.
        if (errno == ENOENT)
            return {RemovalResult::Missing, {}};
        return {RemovalResult::Failed, Quoted(listed) + ": its folder cannot be opened without following a link ("
                                           + ErrorText(errno) + ")"};
    }
    const fs::path leaf = path.filename();
    const char *name = leaf.c_str();
    struct stat info{};
    if (::fstatat(parent.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SingleRemoval{RemovalResult::Missing, {}}
                               : SingleRemoval{RemovalResult::Failed, Quoted(listed) + ": " + ErrorText(errno)};
    // What stands there must match what the manifest listed; a folder where a file was listed, or
    // the reverse, is kept.
    if (IsFolder(info) != folder)
        return {RemovalResult::Failed,
                Quoted(listed) + (folder ? " is not a folder" : " is a folder, not a file") + "; it was kept"};
    if (::unlinkat(parent.fd(), name, folder ? AT_REMOVEDIR : 0) == 0)
        return {RemovalResult::Removed, {}};
    if (errno == ENOENT)
        return {RemovalResult::Missing, {}};
    // POSIX lets rmdir report a non-empty folder with either ENOTEMPTY or EEXIST.
    if (folder && (errno == ENOTEMPTY || errno == EEXIST))
        return {RemovalResult::NotEmpty, {}};
    return {RemovalResult::Failed, Quoted(listed) + ": " + ErrorText(errno)};
}

// The files (links among them), or the folders, below the opened folder.
void CollectBelow(const OpenFolder &folder, const fs::path &shown, bool folders, std::vector<fs::path> &found)
{
    for (const std::string &name : NamesIn(folder)) {
        struct stat info{};
        if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // With AT_SYMLINK_NOFOLLOW a link is not a folder, so it is listed among files and never
        // entered.
        if (IsFolder(info) == folders)
            found.push_back(shown / name);
        if (!IsFolder(info))
            continue;
        // Folders are entered whatever is collected; one that cannot be opened is skipped without
        // notice.
        if (const OpenFolder inner(::openat(folder.fd(), name.c_str(), kFolderFlags)); inner)
            CollectBelow(inner, shown / name, folders, found);
    }
}

std::vector<fs::path> Below(const fs::path &folder, bool folders)
{
    std::vector<fs::path> found;
    const fs::path normal = WithoutTrailingSeparator(folder);
    // A folder that is missing or reached through a link yields an empty list.
    if (const OpenFolder opened = OpenFolderWithoutLinks(normal); opened)
        CollectBelow(opened, normal, folders, found);
    std::ranges::sort(found);
    return found;
}

} // namespace

fs::path WithoutTrailingSeparator(const fs::path &path)
{
    fs::path normal = path.lexically_normal();
    // "/a/b/" normalizes to a path with an empty last name, and parent_path gives "/a/b"; the root
    // keeps its separator.
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

fs::path CanonicalPath(const fs::path &path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    // weakly_canonical resolves the part of the path that exists; when it fails, the path is only
    // normalized.
    return WithoutTrailingSeparator(error ? path : canonical);
}

SingleRemoval RemoveListedFile(const fs::path &file)
{
    return RemoveListed(file, false);
}

SingleRemoval RemoveEmptyFolder(const fs::path &folder)
{
    return RemoveListed(folder, true);
}

std::vector<fs::path> FilesBelow(const fs::path &folder)
{
    return Below(folder, false);
}

std::vector<fs::path> FoldersBelow(const fs::path &folder)
{
    return Below(folder, true);
}

} // namespace pv
