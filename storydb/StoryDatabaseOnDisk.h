#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The story database as another hand may have left it: another copy of the
// program on the same story folder (a second login, a network home), a sync
// tool or an edit by hand. A copy that keeps the database in memory checks,
// before it saves, that the file is still the one it last read or wrote.
namespace pv {

// What tells one database file from another without reading it: the file
// itself (device and inode, which every save renews, for it renames a new file
// into place), its size, and the times its bytes and its entry last changed
// (which an edit in place moves, and which tell a reused inode from the old).
struct StoryFileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const StoryFileIdentity &) const = default;
};

// The identity of the database file of `folder` (a link is followed); nothing
// when there is no such file or it cannot be looked at.
std::optional<StoryFileIdentity> StoryDatabaseIdentity(const std::filesystem::path &folder);

// Whether the database file of `folder` holds `heldText`, the loaded form of
// what this copy last read or wrote, whose file had the identity `known`. The
// identity answers at a glance; a file with another one (the same bytes copied
// back, a touch) is read and compared.
bool StoryDatabaseHolds(const std::filesystem::path &folder, const std::optional<StoryFileIdentity> &known,
                        std::string_view heldText);

// Keeps other copies of the program from the story folder's database while
// this one reads, compares and saves it, so that no save falls between another
// copy's check and its own. A lock on the folder itself: no file is added. A
// file system that keeps no such locks (some network shares) is used without.
class StoryFolderLock
{
public:
    // The longest any save is expected to hold the folder, on a slow share too.
    static constexpr std::chrono::milliseconds kPatience{20000};

    explicit StoryFolderLock(const std::filesystem::path &folder,
                             std::chrono::milliseconds patience = kPatience);
    ~StoryFolderLock();
    StoryFolderLock(const StoryFolderLock &) = delete;
    StoryFolderLock &operator=(const StoryFolderLock &) = delete;

    // False when another copy held the folder for longer than a save takes.
    bool Acquired() const { return m_error.empty(); }
    // For the user: why the folder was not had.
    const std::string &Error() const { return m_error; }

private:
    int m_descriptor = -1;
    std::string m_error;
};

} // namespace pv
