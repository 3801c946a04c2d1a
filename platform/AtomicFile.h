#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// The one way files the user cares about reach the disk: a crash, a full disk
// or a refused write leaves either the old file or the new one, never a mix.
namespace pv::platform {

struct WriteResult
{
    bool ok = false;
    std::string error; // for the user: which file, which step, the system's reason
    explicit operator bool() const { return ok; }
};

// The bytes of a new file handed over a piece at a time, so that a large file
// need not stand whole in memory: each call gives the next piece, valid until
// the next call, and an empty one once every piece has been given.
using FileContent = std::function<std::string_view()>;
// Content whole in memory, given as its only piece.
FileContent OnePiece(std::string_view bytes);

// The permission bits (07777) a new file is to have. Without them a file that
// replaces another keeps that one's, and a file that replaces none gets the
// usual ones (0666 less the umask).
using FileMode = std::optional<mode_t>;

// Writes `bytes` to "<target>.saving" in the target's folder, flushes and
// fsyncs it, renames it over `target` and fsyncs the folder. A target that is a
// symbolic link is replaced where the link points. The temp file has its final
// permissions (`mode`, see FileMode) from its creation, before its first byte,
// so that no one the target keeps out can read the new content meanwhile.
// On failure the temp file is removed and the old target is untouched.
// The temp name is fixed, so two writers of one target must not overlap: the
// caller serialises them (the registry store holds a lock file). A temp file
// that is no longer the one written (a link or another file put in its place)
// never takes the target's place.
WriteResult WriteFileAtomically(const std::filesystem::path &target, std::string_view bytes,
                                FileMode mode = std::nullopt);
WriteResult WriteFileAtomically(const std::filesystem::path &target, const FileContent &content,
                                FileMode mode = std::nullopt);

// A new content of a file, flushed to disk beside it and waiting to take its
// place. Lets a caller act between the two steps (the story database rotates its
// backups there): the target is untouched until Commit, and a pending file that
// is dropped uncommitted leaves no trace.
class PendingFile
{
public:
    PendingFile(const std::filesystem::path &target, std::string_view bytes, FileMode mode = std::nullopt);
    PendingFile(const std::filesystem::path &target, const FileContent &content, FileMode mode = std::nullopt);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Whether the new content is safely on disk, and if not, why.
    const WriteResult &Prepared() const { return m_prepared; }
    // The permission bits the new content was given, once it is prepared.
    mode_t Mode() const { return m_mode; }
    // Renames the new content over the target and flushes the folder.
    WriteResult Commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_destination;
    WriteResult m_prepared;
    mode_t m_mode = 0;
    dev_t m_device = 0; // which file the new content is in
    ino_t m_inode = 0;
    bool m_committed = false;
};

// Renames `from` to `to` (replacing it) and flushes the folder of `to`, so that
// no later step of the caller can reach the disk before this rename does.
WriteResult RenameDurably(const std::filesystem::path &from, const std::filesystem::path &to);

// Gives the file `existing` the second name `link` and flushes its folder.
WriteResult LinkDurably(const std::filesystem::path &existing, const std::filesystem::path &link);

// The same for a `link` that may name another file already, which it stops
// naming: it is made beside it ("<link>.saving") and renamed over it, so that at
// no moment does `link` name nothing. Fails, changing nothing, where the file
// system keeps one name a file.
WriteResult LinkInPlaceDurably(const std::filesystem::path &existing, const std::filesystem::path &link);

// Many complete files put in place together, as an install puts a package's
// files: one flush of the file system takes all their contents to the disk,
// then each file takes its target's name by rename, and each folder that got a
// name is flushed once. A crash leaves every target as it was or whole, as a
// write of each through WriteFileAtomically would, for two flushes in all
// rather than two a file.
class FilePlacement
{
public:
    // `file` is to replace `target` (in the same file system); nothing happens
    // before Commit.
    void Add(const std::filesystem::path &file, const std::filesystem::path &target);
    // The targets each file took, and the failures, one for each file that
    // did not take its place.
    struct Outcome
    {
        std::vector<std::filesystem::path> placed;
        std::vector<std::string> failures;
    };
    Outcome Commit();

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_files;
};

// The temp file WriteFileAtomically uses for `target`: its name with this after it.
inline constexpr std::string_view kSavingSuffix = ".saving";
std::filesystem::path SavingPathFor(const std::filesystem::path &target);

// Test seam, local to this process (and inherited by children it forks): the
// next `count` calls of WriteFileAtomically write their temp file and then fail
// with `reason` before the target is touched, as a full disk or a read-only
// folder would. Tests run as root, where permissions cannot make a write fail.
void FailNextWrites(int count,
                    std::string reason = "the disk refused the write (simulated failure)");
void ResetWriteFailures();

// Test seam: the steps that decide what a crash leaves behind, in the order
// they are made, each once it has been made (a rename that failed is not one).
// Enough to replay them on a model of the disk. Local to this process.
enum class FileStep {
    WriteTemp,  // a new file `path` created and `bytes` written into it
    SyncFile,   // `path` flushed to disk
    Rename,     // `path` renamed to `target`, replacing it
    Link,       // `target` made a second name of `path`
    Remove,     // the name `path` removed
    SyncFolder, // the names in the folder `path` flushed to disk
    SyncFileSystem, // every file of the file system that holds `path` flushed to disk
};
struct FileStepRecord
{
    FileStep step;
    std::filesystem::path path;
    std::filesystem::path target; // the new name of a rename or link
    std::string_view bytes;       // what a write wrote; valid during Observe only
};
class FileStepObserver
{
public:
    virtual ~FileStepObserver() = default;
    virtual void Observe(const FileStepRecord &record) = 0;
};
// nullptr stops the observation.
void SetFileStepObserverForTesting(FileStepObserver *observer);

// The whole file; nothing when it cannot be read, with the reason in `error`.
std::optional<std::string> ReadFileBytes(const std::filesystem::path &path,
                                         std::string *error = nullptr);

// The whole file when it holds at most `limit` bytes. A larger one is not read
// (nor kept in memory, should it grow while it is read).
struct BoundedFileBytes
{
    std::optional<std::string> bytes;
    bool tooLarge = false;
    std::string error; // for the user: which file and why it was not read
};
BoundedFileBytes ReadFileBytesUpTo(const std::filesystem::path &path, std::uint64_t limit);

// The whole file when `path` itself names a regular file: a link there is not
// followed, and a folder, a device or a pipe is not read.
std::optional<std::string> ReadRegularFileBytes(const std::filesystem::path &path, std::string *error = nullptr);

} // namespace pv::platform
