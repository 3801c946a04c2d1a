/*
 * Works out whom the install is for, makes folders and installed files without following links
 * placed where root would write, and lets root act for the invoking user for a while. InvokingUser
 * and OwnerOf fill an InstallUser, which InstallUserScope uses. The scope first points the
 * environment at that user's folders, then takes their effective identity; its destructor gives
 * the identity back before it restores the environment. InstallFileBytes and InstallFileCopy
 * refuse any target that is not a plain file, stage the bytes with platform::PendingFile, set the
 * mode on the staged file and only then commit it.
 */
#include "setup/InstallFiles.h"

#include "platform/PlatformRoot.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0755;

std::string SystemReason(int errorNumber)
{
    return std::generic_category().message(errorNumber);
}

// Unset, empty, partly numeric (such as "1000x"), out-of-range or above 0xFFFFFFFE values all give
// nothing, so a malformed variable falls back to the next source.
std::optional<unsigned> NumberFromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    char *end = nullptr;
    // strtoul leaves errno alone on success, so it is cleared first to tell a real ERANGE from a
    // leftover one.
    errno = 0;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (errno != 0 || *end != '\0' || number > 0xFFFFFFFEul)
        return std::nullopt;
    return static_cast<unsigned>(number);
}

// The runtime folder the system made for the user's session, when it is theirs.
fs::path UsersRuntimeFolder(unsigned uid)
{
    const fs::path runtime = fs::path("/run/user") / std::to_string(uid);
    struct stat info{};
    // lstat keeps a link at this path from passing as the user's folder, and the owner check
    // refuses a folder that belongs to someone else.
    if (::lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid)
        return runtime;
    return {};
}

} // namespace

InstallUser InvokingUser()
{
    InstallUser user;
    user.uid = static_cast<unsigned>(getuid());
    user.gid = static_cast<unsigned>(getgid());
    // pkexec names the user who asked for root's rights; sudo does the same.
    const std::optional<unsigned> invoker = NumberFromEnvironment("PKEXEC_UID")
                                                ? NumberFromEnvironment("PKEXEC_UID")
                                                : NumberFromEnvironment("SUDO_UID");
    // PKEXEC_UID wins over SUDO_UID; with neither, the real uid stays. For example, sudo from uid
    // 1000 gives uid 1000 and sameAsProcess false.
    if (invoker)
        user.uid = *invoker;
    if (const passwd *entry = getpwuid(static_cast<uid_t>(user.uid)); entry != nullptr) {
        user.gid = static_cast<unsigned>(entry->pw_gid);
        if (entry->pw_dir != nullptr)
            user.home = entry->pw_dir;
    } else if (const std::optional<unsigned> group = NumberFromEnvironment("SUDO_GID"); invoker && group) {
        user.gid = *group;
    }
    // The process's own home is borrowed only when the install is for the process's real user,
    // never for someone else.
    if (user.home.empty() && user.uid == static_cast<unsigned>(getuid()))
        user.home = platform::HomeFolder();
    user.sameAsProcess = user.uid == static_cast<unsigned>(getuid());
    return user;
}

// Walks the normalised absolute path from the root, one component at a time, and lists in
// `created` only the folders it made, outermost first.
FolderCreation MakeFolders(const fs::path &folder, const fs::path &base)
{
    FolderCreation result;
    if (!folder.is_absolute()) {
        result.error = "The folder \"" + folder.string() + "\" is not a full path.";
        return result;
    }
    const fs::path normalBase = base.lexically_normal();
    fs::path current;
    for (const fs::path &part : folder.lexically_normal()) {
        if (part.empty())
            continue;
        current /= part;
        struct stat info{};
        if (::lstat(current.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            // Links above the base are the system's business (/opt may be one);
            // a link inside it could lead root's writes anywhere.
            const bool aboveBase = base.empty() || current.string().size() <= normalBase.string().size();
            if (S_ISLNK(info.st_mode) && aboveBase && result.created.empty() && fs::is_directory(current))
                continue;
            result.error = "The folder \"" + current.string() + "\" could not be made: "
                         + (S_ISLNK(info.st_mode) ? "a link" : "a file") + " stands in its place.";
            return result;
        }
        // EEXIST covers a folder made by someone else between the lstat and here; the chmod
        // afterwards sets 0755 exactly, since mkdir's mode is reduced by the umask.
        if (::mkdir(current.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            result.error = "The folder \"" + current.string() + "\" could not be made (" + SystemReason(errno) + ").";
            return result;
        }
        ::chmod(current.c_str(), kFolderMode);
        result.created.push_back(current);
    }
    result.ok = true;
    return result;
}

// Returns the missing ancestors, outermost first, stopping at the first that exists or at the
// root. With /a present, /a/b/c gives {/a/b, /a/b/c}; a dangling link counts as present.
std::vector<fs::path> MissingFolders(const fs::path &folder)
{
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path current = folder.lexically_normal();
         !fs::exists(fs::symlink_status(current, error)) && current.has_relative_path();
         current = current.parent_path())
        missing.insert(missing.begin(), current);
    return missing;
}

platform::WriteResult InstallFileCopy(const fs::path &source, const fs::path &target, unsigned mode)
{
    std::string readError;
    const std::optional<std::string> bytes = platform::ReadFileBytes(source, &readError);
    if (!bytes)
        return {false, readError};
    return InstallFileBytes(*bytes, target, mode);
}

namespace {

// A link or a folder at the target is left alone.
std::optional<std::string> TargetRefusal(const fs::path &target)
{
    struct stat info{};
    // A missing target is fine; lstat makes a link count as "something other than a file" instead
    // of being followed.
    if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "Could not install \"" + target.string() + "\": something other than a file stands in its place.";
    return std::nullopt;
}

// `file` is the new content of `target`.
platform::WriteResult GiveMode(const fs::path &file, const fs::path &target, unsigned mode)
{
    if (::chmod(file.c_str(), static_cast<mode_t>(mode)) != 0)
        return {false, "Could not install \"" + target.string() + "\": its permissions could not be set ("
                           + SystemReason(errno) + ")."};
    return {true, {}};
}

} // namespace

// The mode is given to the staged file at SavingPathFor(target) before Commit, and any failure
// returns without committing, so the target is never replaced by a file with the wrong mode.
platform::WriteResult InstallFileBytes(std::string_view bytes, const fs::path &target, unsigned mode)
{
    if (const std::optional<std::string> refusal = TargetRefusal(target))
        return {false, *refusal};
    platform::PendingFile pending(target, bytes);
    if (!pending.Prepared())
        return pending.Prepared();
    if (const platform::WriteResult moded = GiveMode(platform::SavingPathFor(target), target, mode); !moded)
        return moded;
    return pending.Commit();
}

// Same refusal and mode as InstallFileBytes, but for a file the caller has already written; it is
// not moved here.
platform::WriteResult PrepareFileToPlace(const fs::path &file, const fs::path &target, unsigned mode)
{
    if (const std::optional<std::string> refusal = TargetRefusal(target))
        return {false, *refusal};
    return GiveMode(file, target, mode);
}

InstallUserScope::InstallUserScope(const InstallUser &user) : m_user(user)
{
    if (m_user.sameAsProcess)
        return;
    // Under a platform root the user's folders lie in the root already.
    if (!platform::PlatformRoot() && !m_user.home.empty()) {
        // Clearing XDG_CONFIG_HOME and XDG_DATA_HOME makes programs fall back to the defaults
        // under the new HOME; a runtime folder that is missing or not the user's is unset instead.
        Set("HOME", m_user.home.c_str());
        // These name the folders of the user the installer runs as.
        Set("XDG_CONFIG_HOME", nullptr);
        Set("XDG_DATA_HOME", nullptr);
        const fs::path runtime = UsersRuntimeFolder(m_user.uid);
        Set("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
    }
    TakeIdentity();
}

InstallUserScope::~InstallUserScope()
{
    // Identity comes back first, while environment changes cannot matter; restoring the saved
    // values in reverse means a name set twice ends with its oldest value.
    GiveIdentityBack();
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        if (saved->value)
            ::setenv(saved->name.c_str(), saved->value->c_str(), 1);
        else
            ::unsetenv(saved->name.c_str());
    }
}

void InstallUserScope::Set(const char *name, const char *value)
{
    const char *previous = std::getenv(name);
    // The previous value, or its absence, is recorded before the change so the destructor can undo
    // it exactly.
    m_saved.push_back({name, previous ? std::optional<std::string>(previous) : std::nullopt});
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

// Only the effective identity changes: the real and saved ones stay root's,
// so the identity comes back afterwards, and the user can neither signal nor
// trace the process meanwhile.
void InstallUserScope::TakeIdentity()
{
    const auto uid = static_cast<uid_t>(m_user.uid);
    const auto gid = static_cast<gid_t>(m_user.gid);
    // An earlier InstallUserScope may have switched already; m_identityTaken stays false, so this
    // scope's destructor leaves that identity alone.
    if (::geteuid() == uid)
        return; // an outer scope acts for this user already
    if (::geteuid() != 0) {
        m_problem = "Setup cannot act for the user it installs for (user " + std::to_string(m_user.uid)
                  + ") without administrator rights.";
        return;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> saved(static_cast<std::size_t>(std::max(count, 0)));
    if (count < 0 || ::getgroups(count, saved.data()) != count) {
        m_problem = "Setup's own groups could not be read (" + SystemReason(errno) + ").";
        return;
    }
    const std::vector<unsigned> listed = GroupsOfUser(m_user);
    const std::vector<gid_t> groups(listed.begin(), listed.end());
    m_savedGroup = ::getegid();
    // Groups and group change first, because setgroups and setegid need root's effective uid,
    // which seteuid gives up. On failure the group and the list are put back; m_savedGroups is
    // only filled on success.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setegid(gid) != 0 || ::seteuid(uid) != 0) {
        m_problem = "Setup could not act for the user it installs for (user " + std::to_string(m_user.uid) + "): "
                  + SystemReason(errno) + ".";
        ::setegid(m_savedGroup);
        ::setgroups(saved.size(), saved.data());
        return;
    }
    m_savedGroups.assign(saved.begin(), saved.end());
    m_identityTaken = true;
}

void InstallUserScope::GiveIdentityBack()
{
    if (!m_identityTaken)
        return;
    const std::vector<gid_t> saved(m_savedGroups.begin(), m_savedGroups.end());
    // Should root's identity not come back, nothing more may be done with it.
    if (::seteuid(0) != 0 || ::setegid(m_savedGroup) != 0 || ::setgroups(saved.size(), saved.data()) != 0)
        std::abort();
    m_identityTaken = false;
}

std::vector<unsigned> GroupsOfUser(const InstallUser &user)
{
    std::vector<unsigned> groups{user.gid};
    const passwd *entry = getpwuid(static_cast<uid_t>(user.uid));
    if (entry == nullptr || entry->pw_name == nullptr)
        return groups;
    const std::string name = entry->pw_name;
    // getgrouplist returns -1 and puts the needed size into count when the buffer is too small, so
    // the buffer grows to that size; after four tries only the primary group remains.
    std::vector<gid_t> found(64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = static_cast<int>(found.size());
        if (::getgrouplist(name.c_str(), static_cast<gid_t>(user.gid), found.data(), &count) >= 0)
            return {found.begin(), found.begin() + count};
        found.resize(static_cast<std::size_t>(count));
    }
    return groups;
}

bool IsWritableForUser(const fs::path &folder)
{
    std::error_code error;
    fs::path existing = fs::absolute(folder, error).lexically_normal();
    if (error)
        return false;
    while (!fs::exists(fs::symlink_status(existing, error))) {
        if (!existing.has_relative_path())
            return false;
        existing = existing.parent_path();
    }
    // The nearest existing ancestor is checked with the effective ids (AT_EACCESS) for writing and
    // searching; for a missing /opt/new/app that is /opt.
    return fs::is_directory(existing, error) && ::faccessat(AT_FDCWD, existing.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

InstallUser OwnerOf(const fs::path &path)
{
    std::error_code error;
    fs::path existing = path.lexically_normal();
    while (!fs::exists(fs::symlink_status(existing, error)) && existing.has_relative_path())
        existing = existing.parent_path();
    struct stat info{};
    InstallUser owner;
    // If even the nearest path cannot be read, uid and gid stay 0.
    if (::lstat(existing.c_str(), &info) == 0) {
        owner.uid = static_cast<unsigned>(info.st_uid);
        owner.gid = static_cast<unsigned>(info.st_gid);
    }
    if (const passwd *entry = getpwuid(static_cast<uid_t>(owner.uid)); entry != nullptr) {
        owner.gid = static_cast<unsigned>(entry->pw_gid);
        if (entry->pw_dir != nullptr)
            owner.home = entry->pw_dir;
    }
    // Compared with the effective uid, unlike InvokingUser, which compares with the real one.
    owner.sameAsProcess = owner.uid == static_cast<unsigned>(::geteuid());
    return owner;
}

} // namespace pv
