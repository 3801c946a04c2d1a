/*
 * Keeps a registry hive in one text file in a folder and serves every read and change on it. Each
 * read parses the whole file afresh through Load. Each change goes through Modify, which takes an
 * exclusive flock on a lock file beside the store, loads the tree, applies a Change callback to a
 * copy and writes the copy atomically only when it differs. A file that does not parse is renamed
 * aside under the lock, and messages about it gather in a per-hive list, guarded by its own mutex,
 * until TakeProblems empties it. HiveInFolder hands out one hive object per folder for the life of
 * the process.
 */
#include "platform/RegistryStore.h"

#include "platform/Clock.h"
#include "platform/PlatformRoot.h"
#include "platform/RegistryFormat.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

// Appends to the file name itself rather than adding a path element: "registry.txt" with ".lock"
// gives "registry.txt.lock".
fs::path WithSuffix(const fs::path &file, std::string_view suffix)
{
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

fs::path LockFileOf(const fs::path &storeFile)
{
    return WithSuffix(storeFile, ".lock");
}

// Held for the whole read-modify-write, so writers in any process take turns.
class FileLock
{
public:
    explicit FileLock(const fs::path &lockFile)
    {
        // Creates the lock file when it is missing; the 0666 mode is further narrowed by the
        // process umask.
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // An existing lock file this user may not write can still be opened read-only, because
        // flock needs no write access.
        if (m_fd < 0 && (errno == EACCES || errno == EROFS))
            m_fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // Blocks until the exclusive lock is granted and retries when a signal interrupts the
        // wait. Any other failure closes the descriptor, so the object tests false.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }

    // True only while the lock is held; Reason means something only when this is false.
    explicit operator bool() const { return m_fd >= 0; }
    std::string Reason() const { return std::generic_category().message(m_error); }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Local time as YYYYMMDD-HHMMSS, 15 characters, used in the damaged file's name.
std::string TimeStamp()
{
    const LocalDateTime now = CurrentClock().Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

// "registry.txt.damaged-20250314-093000", with "-2", "-3"... when that is taken.
fs::path FreeDamagedName(const fs::path &file)
{
    const fs::path base = WithSuffix(file, ".damaged-" + TimeStamp());
    fs::path candidate = base;
    std::error_code error;
    // symlink_status makes a dangling link with the name count as taken. The loop stops at the
    // first name with nothing there. attempt starts at 2, so the first clash gives "-2".
    for (int attempt = 2; fs::exists(fs::symlink_status(candidate, error)); ++attempt)
        candidate = WithSuffix(base, "-" + std::to_string(attempt));
    return candidate;
}

std::string FaultInKeyPath(std::string_view key)
{
    return "The registry key \"" + std::string(key)
           + "\" cannot be used: a key name holds a control character.";
}

// Gives nothing both for a path that cannot be split and for a missing key, so readers treat both
// as absent.
const RegistryKey *FindKey(const RegistryKey &root, std::string_view key)
{
    const std::optional<std::vector<std::string>> path = SplitKeyPath(key);
    return path ? root.Find(*path) : nullptr;
}

} // namespace

RegistryHive::RegistryHive(fs::path folder)
    : m_folder(std::move(folder))
{}

fs::path RegistryHive::StoreFile() const
{
    return m_folder / kFileName;
}

// A missing file is an empty hive. A file that exists but cannot be read gives an unusable
// snapshot and queues a message. A file that parses gives its tree. A file that does not parse is
// set aside at once when the caller holds the lock; otherwise LoadUnderLock takes the lock first.
RegistryHive::Snapshot RegistryHive::Load(bool holdingLock) const
{
    std::string readError;
    const std::optional<std::string> bytes = ReadFileBytes(StoreFile(), &readError);
    // Only a truly absent store reads as empty. Any other read failure must block writes, or
    // Modify would write over settings it could not read.
    if (!bytes) {
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(StoreFile(), ignored)))
            return {};
        Snapshot unreadable{{}, readError + " Nothing is saved to it until it can be read."};
        Report(unreadable.unusable);
        return unreadable;
    }
    std::string fault;
    if (std::optional<RegistryKey> root = ParseHive(*bytes, &fault))
        return {std::move(*root), {}};
    // Setting the file aside must not race a writer, who might just have mended it.
    return holdingLock ? SetAsideDamaged(fault) : LoadUnderLock();
}

// Loads again under the lock, so the file is set aside only if it is still damaged once no writer
// is active. The recursion ends because Load(true) never comes back here.
RegistryHive::Snapshot RegistryHive::LoadUnderLock() const
{
    const FileLock lock(LockFileOf(StoreFile()));
    if (lock)
        return Load(true);
    Snapshot locked{{}, "The registry file " + Quoted(StoreFile())
                            + " is damaged and could not be locked to set it aside ("
                            + lock.Reason() + "); it is left as it is and not used."};
    Report(locked.unusable);
    return locked;
}

// A damaged file is a user's settings all the same: it is kept under a new
// name for them to mend, and never overwritten.
RegistryHive::Snapshot RegistryHive::SetAsideDamaged(const std::string &fault) const
{
    const std::string damaged = "The registry file " + Quoted(StoreFile()) + " is damaged ("
                                + fault + ")";
    const fs::path keptAs = FreeDamagedName(StoreFile());
    // On failure the file stays in place and the snapshot is marked unusable, so Modify refuses to
    // write over it.
    if (::rename(StoreFile().c_str(), keptAs.c_str()) != 0) {
        const std::string reason = std::generic_category().message(errno);
        Snapshot stuck{{}, damaged + " and could not be set aside (" + reason
                               + "); it is left as it is and not used."};
        Report(stuck.unusable);
        return stuck;
    }
    Report(damaged + ". It was kept as " + Quoted(keptAs)
           + " and Plotvane goes on without the values it held.");
    // After the rename the store is absent, so the hive reads as empty and the next change writes
    // a fresh file.
    return {};
}

// A problem still waiting to be taken is not queued twice.
void RegistryHive::Report(std::string problem) const
{
    // Several threads may hit the same damaged or unreadable file, so a message equal to one still
    // queued is dropped. Once taken, the same message can be queued again.
    const std::lock_guard lock(m_problemsMutex);
    if (std::find(m_problems.begin(), m_problems.end(), problem) == m_problems.end())
        m_problems.push_back(std::move(problem));
}

std::vector<std::string> RegistryHive::TakeProblems()
{
    const std::lock_guard lock(m_problemsMutex);
    // Hands over the messages in the order they were reported and leaves the list empty.
    return std::exchange(m_problems, {});
}

std::optional<RegistryValue> RegistryHive::ReadValue(std::string_view key,
                                                     std::string_view name) const
{
    // An unusable file reads here as an empty hive, so the value is simply missing.
    const Snapshot current = Load(false);
    const RegistryKey *found = FindKey(current.root, key);
    const RegistryValue *value = found != nullptr ? found->FindValue(name) : nullptr;
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

bool RegistryHive::KeyExists(std::string_view key) const
{
    return FindKey(Load(false).root, key) != nullptr;
}

std::vector<std::string> RegistryHive::SubKeyNames(std::string_view key) const
{
    std::vector<std::string> names;
    const Snapshot current = Load(false);
    if (const RegistryKey *found = FindKey(current.root, key)) {
        for (const RegistryKey &sub : found->SubKeys())
            names.push_back(sub.Name());
    }
    return names;
}

std::vector<std::string> RegistryHive::ValueNames(std::string_view key) const
{
    std::vector<std::string> names;
    const Snapshot current = Load(false);
    if (const RegistryKey *found = FindKey(current.root, key)) {
        for (const NamedValue &value : found->Values())
            names.push_back(value.name);
    }
    return names;
}

// The lock is held until return, through the atomic write, because it is released only when `lock`
// goes out of scope.
WriteResult RegistryHive::Modify(std::string_view key, const Change &change)
{
    const std::optional<std::vector<std::string>> path = SplitKeyPath(key);
    if (!path)
        return {false, FaultInKeyPath(key)};
    std::error_code folderError;
    // create_directories reports no error when the folder already exists.
    fs::create_directories(m_folder, folderError);
    if (folderError)
        return {false, "Could not save " + Quoted(StoreFile()) + ": its folder could not be made ("
                           + folderError.message() + ")."};
    const FileLock lock(LockFileOf(StoreFile()));
    if (!lock)
        return {false, "Could not save " + Quoted(StoreFile()) + ": it could not be locked ("
                           + lock.Reason() + ")."};

    // Loading under the lock means no other writer's change can land between this read and the
    // write below.
    const Snapshot current = Load(true);
    // A file that is unreadable, or damaged and not set aside, is never written over.
    if (!current.unusable.empty())
        return {false, current.unusable};
    RegistryKey updated = current.root;
    if (std::string refusal = change(updated, *path); !refusal.empty())
        return {false, std::move(refusal)};
    // A change that leaves the tree equal, such as deleting a missing value or creating an
    // existing key, succeeds and writes nothing.
    if (updated == current.root)
        return {true, {}};
    return WriteFileAtomically(StoreFile(), FormatHive(updated));
}

WriteResult RegistryHive::WriteValue(std::string_view key, std::string_view name,
                                     RegistryValue value)
{
    // name and value are captured by reference; Modify runs the change before it returns.
    return Modify(key, [&](RegistryKey &root, const std::vector<std::string> &path) {
        // Create makes each missing key on the path before the value is set.
        root.Create(path).SetValue(name, std::move(value));
        return std::string();
    });
}

WriteResult RegistryHive::CreateKey(std::string_view key)
{
    return Modify(key, [](RegistryKey &root, const std::vector<std::string> &path) {
        root.Create(path);
        return std::string();
    });
}

WriteResult RegistryHive::DeleteValue(std::string_view key, std::string_view name)
{
    return Modify(key, [&](RegistryKey &root, const std::vector<std::string> &path) {
        // A missing key or value leaves the tree unchanged, so nothing is written.
        if (RegistryKey *found = root.Find(path))
            found->RemoveValue(name);
        return std::string();
    });
}

WriteResult RegistryHive::DeleteKeyTree(std::string_view key)
{
    return DeleteKey(key, false);
}

WriteResult RegistryHive::DeleteKeyTreeAndEmptyParents(std::string_view key)
{
    return DeleteKey(key, true);
}

WriteResult RegistryHive::DeleteKey(std::string_view key, bool emptyParentsToo)
{
    return Modify(key, [&](RegistryKey &root, const std::vector<std::string> &path) {
        if (path.empty())
            return "The root of the registry file " + Quoted(StoreFile()) + " cannot be deleted.";
        const auto prefix = [&](std::size_t depth) {
            return std::vector<std::string>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
        };
        // prefix(n) is the first n names of the path; for \A\B\C, prefix(2) is {A, B}, the parent
        // of C.
        RegistryKey *parent = root.Find(prefix(path.size() - 1));
        // A missing key changes nothing, so nothing is written; when parents are to be kept, the
        // work ends here.
        if (parent == nullptr || !parent->RemoveSubKey(path.back()) || !emptyParentsToo)
            return std::string();
        // The nearest parent first, up to the first one that still holds something.
        for (std::size_t depth = path.size() - 1; depth > 0; --depth) {
            const RegistryKey *emptied = root.Find(prefix(depth));
            if (emptied == nullptr || !emptied->SubKeys().empty() || !emptied->Values().empty())
                break;
            // The parent one level up was walked through on the way down, so Find returns it;
            // path[depth - 1] is the emptied key's name.
            root.Find(prefix(depth - 1))->RemoveSubKey(path[depth - 1]);
        }
        return std::string();
    });
}

WriteResult RegistryHive::RemoveFilesWhenEmpty()
{
    const fs::path store = StoreFile();
    std::error_code error;
    // A first write cut short leaves the lock file and its temp file, and no hive.
    const bool hasStore = fs::exists(fs::symlink_status(store, error));
    // With neither file present there is nothing to remove. A lock file without a store is what a
    // cut-short first write leaves, and it is cleaned up below.
    if (!hasStore && !fs::exists(fs::symlink_status(LockFileOf(store), error)))
        return {true, {}};
    {
        const FileLock lock(LockFileOf(store));
        if (!lock)
            return {false, "Could not remove " + Quoted(store) + ": it could not be locked (" + lock.Reason() + ")."};
        if (hasStore) {
            const Snapshot current = Load(true);
            if (!current.unusable.empty())
                return {false, current.unusable};
            // A hive with any key or value is left as it is, and the call still reports success.
            if (!current.root.SubKeys().empty() || !current.root.Values().empty())
                return {true, {}};
        }
        // The store and the file named by SavingPathFor are removed under the lock, so no writer
        // is mid-write. A file that is already gone is not an error.
        for (const fs::path &file : {store, SavingPathFor(store)}) {
            if (::unlink(file.c_str()) != 0 && errno != ENOENT)
                return {false, "Could not remove " + Quoted(file) + " (" + std::generic_category().message(errno) + ")."};
        }
    }
    // The lock file is removed only after the block above has closed it and released the lock.
    if (::unlink(LockFileOf(store).c_str()) != 0 && errno != ENOENT)
        return {false, "Could not remove " + Quoted(LockFileOf(store)) + " ("
                           + std::generic_category().message(errno) + ")."};
    // Only an empty folder goes; one that holds anything else stays.
    ::rmdir(m_folder.c_str());
    return {true, {}};
}

namespace {

// One hive object per folder for the life of the process, so a test that moves
// the platform root gets fresh hives while earlier references stay valid.
RegistryHive &HiveInFolder(const fs::path &folder)
{
    // The mutex guards the map. Entries are never erased, so returned references stay valid for
    // the process's life.
    static std::mutex mutex;
    static std::map<fs::path, std::unique_ptr<RegistryHive>> hives;
    const std::lock_guard lock(mutex);
    // operator[] inserts an empty pointer for a new folder, and it is filled just below.
    std::unique_ptr<RegistryHive> &hive = hives[folder];
    if (!hive)
        hive = std::make_unique<RegistryHive>(folder);
    return *hive;
}

} // namespace

RegistryHive &DefaultUserHive()
{
    // UserHiveFolder is asked on every call, so a changed platform root gives another folder and
    // so another hive.
    return HiveInFolder(UserHiveFolder());
}

RegistryHive &DefaultMachineHive()
{
    return HiveInFolder(MachineHiveFolder());
}

} // namespace pv::platform
