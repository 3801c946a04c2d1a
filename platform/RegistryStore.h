#pragma once

#include "platform/AtomicFile.h"
#include "platform/RegistryTree.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The registry: one hive per file, shared by every process of the user.
//
// A hive lives in a folder as "registry.txt" (the text form of
// RegistryFormat.h), with "registry.txt.lock" beside it. Every change is a
// read-modify-write under an exclusive flock of the lock file, saved with
// WriteFileAtomically, so concurrent writers lose nothing and a crash leaves the
// old or the new file. Reads take no lock and read the file afresh on every
// call, so they see other processes' writes and hand edits at once. (A cache
// keyed on inode, size and times can miss a change: timestamps are coarse and
// inodes are reused by back-to-back atomic writes. Hive files are small.)
// A hive object may be used from several threads at once.
//
// Key paths use "\"; leading, doubled and trailing "\" are ignored, so "\A\B",
// "A\B" and "A\\B\" are one key, counted from the hive's root.
//
// A file that does not parse is renamed to "registry.txt.damaged-YYYYMMDD-HHMMSS"
// (never emptied), reads go on as if the hive were empty, and the message for
// the user waits in TakeProblems().
namespace pv::platform {

enum class LookupStatus { Found, Missing, WrongKind };

template <typename T>
struct Lookup
{
    LookupStatus status = LookupStatus::Missing;
    T value{};
    explicit operator bool() const { return status == LookupStatus::Found; }
};

class RegistryHive
{
public:
    static constexpr std::string_view kFileName = "registry.txt";

    explicit RegistryHive(std::filesystem::path folder);
    RegistryHive(const RegistryHive &) = delete;
    RegistryHive &operator=(const RegistryHive &) = delete;

    const std::filesystem::path &Folder() const { return m_folder; }
    std::filesystem::path StoreFile() const;

    // Nothing when the key or the value is missing.
    std::optional<RegistryValue> ReadValue(std::string_view key, std::string_view name) const;
    Lookup<std::string> ReadText(std::string_view key, std::string_view name) const
    {
        return ReadAs<std::string>(key, name);
    }
    Lookup<std::uint64_t> ReadNumber(std::string_view key, std::string_view name) const
    {
        return ReadAs<std::uint64_t>(key, name);
    }
    Lookup<std::vector<std::string>> ReadMultiText(std::string_view key, std::string_view name) const
    {
        return ReadAs<std::vector<std::string>>(key, name);
    }

    bool KeyExists(std::string_view key) const;
    // Names as first written, in the order they were first written.
    std::vector<std::string> SubKeyNames(std::string_view key) const;
    std::vector<std::string> ValueNames(std::string_view key) const;

    // Creates the key and its missing parents. The empty name is the key's unnamed value.
    WriteResult WriteValue(std::string_view key, std::string_view name, RegistryValue value);
    WriteResult WriteText(std::string_view key, std::string_view name, std::string_view text)
    {
        return WriteValue(key, name, std::string(text));
    }
    WriteResult WriteNumber(std::string_view key, std::string_view name, std::uint64_t number)
    {
        return WriteValue(key, name, number);
    }
    WriteResult WriteMultiText(std::string_view key, std::string_view name,
                               std::vector<std::string> texts)
    {
        return WriteValue(key, name, std::move(texts));
    }
    WriteResult CreateKey(std::string_view key);
    // Removing what is not there succeeds and writes nothing.
    WriteResult DeleteValue(std::string_view key, std::string_view name);
    // The key with all its subkeys and values; the root cannot be deleted.
    WriteResult DeleteKeyTree(std::string_view key);
    // As DeleteKeyTree, and then each parent that is left without subkeys and
    // values, so a product that goes leaves no empty keys behind.
    WriteResult DeleteKeyTreeAndEmptyParents(std::string_view key);
    // Removes the hive's file, its lock file and what a write cut short left,
    // and the folder when nothing else is in it, once the hive holds no key
    // and no value; a hive with anything in it, or none at all, is left alone.
    WriteResult RemoveFilesWhenEmpty();

    // Messages for the user about the hive's file (damaged, unreadable), oldest
    // first, each given once.
    std::vector<std::string> TakeProblems();

private:
    struct Snapshot
    {
        RegistryKey root;
        std::string unusable; // why the file cannot be used and must not be written; usually empty
    };
    // Changes `root` in place at the key `path`; a non-empty return is why the
    // change is refused.
    using Change = std::function<std::string(RegistryKey &root,
                                             const std::vector<std::string> &path)>;

    template <typename T>
    Lookup<T> ReadAs(std::string_view key, std::string_view name) const
    {
        Lookup<T> result;
        std::optional<RegistryValue> value = ReadValue(key, name);
        if (!value)
            return result;
        if (T *typed = std::get_if<T>(&*value)) {
            result.status = LookupStatus::Found;
            result.value = std::move(*typed);
        } else {
            result.status = LookupStatus::WrongKind;
        }
        return result;
    }

    Snapshot Load(bool holdingLock) const;
    Snapshot LoadUnderLock() const;
    Snapshot SetAsideDamaged(const std::string &fault) const;
    void Report(std::string problem) const;
    WriteResult Modify(std::string_view key, const Change &change);
    WriteResult DeleteKey(std::string_view key, bool emptyParentsToo);

    std::filesystem::path m_folder;
    mutable std::mutex m_problemsMutex;
    mutable std::vector<std::string> m_problems;
};

// The hives of the user and of the machine, at the locations of PlatformRoot.h;
// a different hive object when the platform root has changed since the last call.
RegistryHive &DefaultUserHive();
RegistryHive &DefaultMachineHive();

} // namespace pv::platform
