#include "setup/InstallFiles.h"

#include "platform/PlatformRoot.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

std::optional<unsigned> NumberFromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (errno != 0 || *end != '\0' || number > 0xFFFFFFFEul)
        return std::nullopt;
    return static_cast<unsigned>(number);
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
    if (invoker)
        user.uid = *invoker;
    if (const passwd *entry = getpwuid(static_cast<uid_t>(user.uid)); entry != nullptr) {
        user.gid = static_cast<unsigned>(entry->pw_gid);
        if (entry->pw_dir != nullptr)
            user.home = entry->pw_dir;
    } else if (const std::optional<unsigned> group = NumberFromEnvironment("SUDO_GID"); invoker && group) {
        user.gid = *group;
    }
    if (user.home.empty() && user.uid == static_cast<unsigned>(getuid()))
        user.home = platform::HomeFolder();
    user.sameAsProcess = user.uid == static_cast<unsigned>(getuid());
    return user;
}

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

platform::WriteResult InstallFileCopy(const fs::path &source, const fs::path &target, unsigned mode)
{
    struct stat info{};
    if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return {false, "Could not install \"" + target.string()
                           + "\": something other than a file stands in its place."};
    std::string readError;
    const std::optional<std::string> bytes = platform::ReadFileBytes(source, &readError);
    if (!bytes)
        return {false, readError};
    platform::PendingFile pending(target, *bytes);
    if (!pending.Prepared())
        return pending.Prepared();
    if (::chmod(platform::SavingPathFor(target).c_str(), static_cast<mode_t>(mode)) != 0)
        return {false, "Could not install \"" + target.string() + "\": its permissions could not be set ("
                           + SystemReason(errno) + ")."};
    return pending.Commit();
}

InstallUserScope::InstallUserScope(const InstallUser &user) : m_user(user)
{
    // Under a platform root the user's folders lie in the root already.
    if (m_user.sameAsProcess || platform::PlatformRoot() || m_user.home.empty())
        return;
    Set("HOME", m_user.home.c_str());
    // These name the folders of the user the installer runs as.
    Set("XDG_CONFIG_HOME", nullptr);
    Set("XDG_DATA_HOME", nullptr);
}

InstallUserScope::~InstallUserScope()
{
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
    m_saved.push_back({name, previous ? std::optional<std::string>(previous) : std::nullopt});
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

bool InstallUserScope::InUserHome(const fs::path &path) const
{
    const fs::path relative = path.lexically_normal().lexically_relative(platform::HomeFolder());
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

bool InstallUserScope::OwnedByUser(const fs::path &path) const
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == static_cast<uid_t>(m_user.uid);
}

// Root must not write into a folder of someone else's because the user's
// settings name it: only the user's home, or a folder the user owns, takes
// the per-user files.
std::optional<std::string> InstallUserScope::FolderRefusal(const fs::path &folder) const
{
    if (m_user.sameAsProcess || InUserHome(folder))
        return std::nullopt;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(folder, error);
    if (!error && OwnedByUser(resolved) && fs::is_directory(resolved, error))
        return std::nullopt;
    return "\"" + folder.string() + "\" is neither in the home folder of the user Plotvane is installed for nor "
           "theirs; nothing was written there for them.";
}

// What root made inside the user's home on the way to `path` (the story
// folder, the desktop, the settings folder) is handed over with it; outside
// the home only the item itself, in a folder the user owns.
std::vector<fs::path> InstallUserScope::OwnedPath(const fs::path &path) const
{
    std::vector<fs::path> items{path};
    if (!InUserHome(path))
        return items;
    for (fs::path folder = path.parent_path(); InUserHome(folder); folder = folder.parent_path()) {
        struct stat info{};
        if (::lstat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid())
            items.push_back(folder);
    }
    return items;
}

bool InstallUserScope::HandOver(const fs::path &path, std::string &error) const
{
    if (m_user.sameAsProcess)
        return true;
    if (!InUserHome(path) && !OwnedByUser(path.parent_path())) {
        error = "\"" + path.string() + "\" was not given to its user: its folder is not theirs.";
        return false;
    }
    for (const fs::path &item : OwnedPath(path)) {
        if (::lchown(item.c_str(), static_cast<uid_t>(m_user.uid), static_cast<gid_t>(m_user.gid)) != 0) {
            error = "\"" + item.string() + "\" could not be given to its user (" + SystemReason(errno) + ").";
            return false;
        }
    }
    return true;
}

} // namespace pv
