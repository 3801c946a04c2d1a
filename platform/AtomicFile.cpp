/*
 * Saves a file by writing a fresh temporary copy beside it (its name plus a saving suffix),
 * flushing that copy, renaming it over the target and flushing the folder. A crash therefore
 * leaves either the old content or the new. PendingFile splits the save into a constructor that
 * prepares the copy and a Commit that renames it. FilePlacement renames many already written files
 * after a single file-system flush. Each step is reported to an optional observer, and a shared
 * count of injected failures can fail the next preparations. The reading functions load a whole
 * file into a string, optionally bounded in size or limited to regular files.
 */
#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

// Shared by all threads under its mutex: `remaining` counts how many more preparations fail, and
// `reason` goes into their messages.
struct InjectedFailures
{
    std::mutex mutex;
    int remaining = 0;
    std::string reason;
};

InjectedFailures &Injected()
{
    static InjectedFailures failures;
    return failures;
}

// Each call uses up one injected failure, so FailNextWrites(2, …) fails exactly the next two
// preparations; a count of zero or below injects none.
std::optional<std::string> TakeInjectedFailure()
{
    InjectedFailures &failures = Injected();
    const std::lock_guard lock(failures.mutex);
    if (failures.remaining <= 0)
        return std::nullopt;
    --failures.remaining;
    return failures.reason;
}

// Loaded afresh by each Note and not owned here, so a registered observer must outlive its
// registration.
std::atomic<FileStepObserver *> g_fileStepObserver{nullptr};

void Note(FileStep step, const fs::path &path, const fs::path &target = {}, std::string_view bytes = {})
{
    if (FileStepObserver *observer = g_fileStepObserver.load())
        observer->Observe({step, path, target, bytes});
}

// Only a removal that happened is reported; a name that is already gone is ignored, like any other
// unlink error.
void RemoveName(const fs::path &path)
{
    if (::unlink(path.c_str()) == 0)
        Note(FileStep::Remove, path);
}

std::string SystemReason(int errorNumber)
{
    return std::generic_category().message(errorNumber);
}

// For example, a target "/a/b.cfg", the step "writing the temporary copy failed" and the reason
// "No space left on device" give: Could not save "/a/b.cfg": writing the temporary copy failed (No
// space left on device).
WriteResult Failure(const fs::path &target, std::string_view step, std::string_view reason)
{
    std::string message = "Could not save \"" + target.string() + "\": ";
    message += step;
    message += " (";
    message += reason;
    message += ").";
    return {false, std::move(message)};
}

WriteResult SystemFailure(const fs::path &target, std::string_view step, int errorNumber)
{
    return Failure(target, step, SystemReason(errorNumber));
}

// A link is followed, so a settings file kept in a dotfiles folder stays there.
fs::path WhereToWrite(const fs::path &target)
{
    // If the status cannot be read it is not a link, and the target is used as given; a link whose
    // resolution fails is also left as the target itself.
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error)))
        return target;
    const fs::path resolved = fs::weakly_canonical(target, error);
    return error ? target : resolved;
}

// A bare name such as "b.cfg" has no parent, so its folder is the working folder ".".
fs::path FolderOf(const fs::path &file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A write may take fewer bytes than given, so the loop continues from where it stopped and retries
// after a signal. A zero-byte write sets EIO, so the caller's errno-based message never reads a
// stale error.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Owns the temp file until it has been renamed over the target.
class TempFile
{
public:
    // Holds only the path; nothing exists on disk until Create.
    explicit TempFile(fs::path path) : m_path(std::move(path)) {}
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    // Any early return while preparing therefore closes and removes the partial copy, unless Keep
    // was called.
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept)
            RemoveName(m_path);
    }

    // The file made anew with `mode`, which the umask neither widens nor
    // narrows: the open gives no more than it (the umask only takes away),
    // and the change to it is made before any byte is written.
    bool Create(FileMode mode)
    {
        RemoveName(m_path); // a leftover of a crash, never a link to follow
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode ? (*mode & 0777) : 0666);
        // With umask 022 and a mode of 0664, the open gives 0644 and fchmod restores 0664. Without
        // a mode, the umask applies and no fchmod is done.
        return m_fd >= 0 && (!mode || ::fchmod(m_fd, *mode & 07777) == 0);
    }
    int Descriptor() const { return m_fd; }
    // The descriptor is cleared before closing, so the destructor never closes it a second time,
    // even after a failed close.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    // The file outlives this object; its new owner removes it when it must.
    void Keep() { m_kept = true; }

private:
    fs::path m_path;
    int m_fd = -1;
    bool m_kept = false;
};

// `flush` applied to the opened folder; the error number, or 0.
int FlushThroughFolder(const fs::path &folder, int (*flush)(int))
{
    // Opening with O_DIRECTORY makes a path that is not a folder fail here. The flush's errno is
    // taken before the close, which could overwrite it.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = flush(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Without the folder's fsync the rename itself may be lost in a crash.
int SyncFolder(const fs::path &folder)
{
    // The step is noted before the flush, so an observer sees it even when the flush fails.
    Note(FileStep::SyncFolder, folder);
    const int result = FlushThroughFolder(folder, ::fsync);
    // Some file systems cannot sync a folder; their renames are durable anyway.
    return result == EINVAL ? 0 : result;
}

// One flush for every file of the file system: many new files cost one disk
// round-trip rather than one each.
int SyncFileSystem(const fs::path &folder)
{
    // syncfs flushes the whole file system that holds this folder, not only the folder.
    Note(FileStep::SyncFileSystem, folder);
    return FlushThroughFolder(folder, ::syncfs);
}

} // namespace

// The lambda keeps a view, not the bytes, so they must outlive the content. The first call yields
// `bytes` and every later call an empty view; empty bytes write nothing.
FileContent OnePiece(std::string_view bytes)
{
    return [bytes, given = false]() mutable {
        return std::exchange(given, true) ? std::string_view() : bytes;
    };
}

// The suffix is added to the whole name, so the copy stays in the target's folder and the later
// rename stays on one file system.
fs::path SavingPathFor(const fs::path &target)
{
    fs::path saving = target;
    saving += kSavingSuffix;
    return saving;
}

PendingFile::PendingFile(const fs::path &target, std::string_view bytes, FileMode mode)
    : PendingFile(target, OnePiece(bytes), mode)
{}

// The lambda runs at once, and each early return is a failure. Because temp is destroyed at the
// end of the constructor, a failed copy is removed before the constructor returns.
PendingFile::PendingFile(const fs::path &target, const FileContent &content, FileMode mode)
    : m_target(target), m_destination(WhereToWrite(target))
{
    TempFile temp(SavingPathFor(m_destination));
    m_prepared = [&]() -> WriteResult {
        // Without a given mode, the existing file's permission bits carry over to its replacement.
        // If there is no existing file, the umask decides.
        if (struct stat existing{}; !mode && ::stat(m_destination.c_str(), &existing) == 0)
            mode = existing.st_mode & 07777;
        if (!temp.Create(mode))
            return SystemFailure(target, "the temporary copy could not be created", errno);
        struct stat created{};
        if (::fstat(temp.Descriptor(), &created) != 0)
            return SystemFailure(target, "the temporary copy could not be examined", errno);
        // The copy's device and inode are kept so that Commit can tell whether the same file still
        // stands at the saving name.
        m_mode = created.st_mode & 07777;
        m_device = created.st_dev;
        m_inode = created.st_ino;
        // An observer is told the whole content, which then has to be gathered.
        const bool observed = g_fileStepObserver.load() != nullptr;
        std::string written;
        // The first empty piece ends the content, so a content function must not yield an empty
        // piece before its end.
        for (std::string_view piece = content(); !piece.empty(); piece = content()) {
            if (!WriteAll(temp.Descriptor(), piece))
                return SystemFailure(target, "writing the temporary copy failed", errno);
            if (observed)
                written.append(piece);
        }
        Note(FileStep::WriteTemp, SavingPathFor(m_destination), {}, written);

        Note(FileStep::SyncFile, SavingPathFor(m_destination));
        // Flushing before the rename means the target's name never points at data that is not yet
        // on disk.
        if (::fsync(temp.Descriptor()) != 0)
            return SystemFailure(target, "the temporary copy could not be flushed to disk", errno);
        if (!temp.Close())
            return SystemFailure(target, "the temporary copy could not be closed", errno);
        // The injected failure comes after every real step, so a test sees a complete copy being
        // written and then removed.
        if (const std::optional<std::string> injected = TakeInjectedFailure())
            return Failure(target, "the file could not be replaced", *injected);
        return {true, {}};
    }();
    if (m_prepared)
        temp.Keep();
}

// A prepared save that was never committed is undone by removing its copy, which leaves the target
// untouched.
PendingFile::~PendingFile()
{
    if (m_prepared && !m_committed)
        RemoveName(SavingPathFor(m_destination));
}

// After a failed preparation, every call returns that failure. After a commit, a call returns the
// preparation's success rather than the first commit's result.
WriteResult PendingFile::Commit()
{
    if (!m_prepared || m_committed)
        return m_prepared;
    const fs::path saving = SavingPathFor(m_destination);
    // lstat is used, not stat, so a link put at the saving name is refused. A changed device or
    // inode means another file took the copy's place.
    if (struct stat standing{}; ::lstat(saving.c_str(), &standing) != 0 || !S_ISREG(standing.st_mode)
                                || standing.st_dev != m_device || standing.st_ino != m_inode)
        return Failure(m_target, "the file could not be replaced",
                       "its temporary copy \"" + saving.string() + "\" was replaced by something else");
    if (::rename(saving.c_str(), m_destination.c_str()) != 0)
        return SystemFailure(m_target, "the file could not be replaced", errno);
    Note(FileStep::Rename, SavingPathFor(m_destination), m_destination);
    // Set before the folder flush, so a flush failure still counts as replaced and the destructor
    // does not try to remove the saving name, which is already gone.
    m_committed = true;

    if (const int syncError = SyncFolder(FolderOf(m_destination)))
        return Failure(m_target,
                       "the file was replaced, but its folder could not be flushed to disk",
                       SystemReason(syncError));
    return {true, {}};
}

WriteResult WriteFileAtomically(const fs::path &target, std::string_view bytes, FileMode mode)
{
    return WriteFileAtomically(target, OnePiece(bytes), mode);
}

// The pending file is destroyed on return, which removes the copy if the commit did not happen.
WriteResult WriteFileAtomically(const fs::path &target, const FileContent &content, FileMode mode)
{
    PendingFile pending(target, content, mode);
    return pending.Commit();
}

namespace {

// A new name for a file, on disk before the caller's next step.
WriteResult DurableNameChange(FileStep step, const fs::path &from, const fs::path &to,
                              int (*change)(const char *, const char *), std::string_view what)
{
    // `change` is rename or link; a failure is reported against the new name, `to`.
    if (change(from.c_str(), to.c_str()) != 0)
        return SystemFailure(to, "\"" + from.string() + "\" could not be " + std::string(what), errno);
    Note(step, from, to);
    if (const int syncError = SyncFolder(FolderOf(to)))
        return Failure(to, "the new name could not be flushed to disk", SystemReason(syncError));
    return {true, {}};
}

} // namespace

WriteResult RenameDurably(const fs::path &from, const fs::path &to)
{
    return DurableNameChange(FileStep::Rename, from, to, ::rename, "renamed");
}

WriteResult LinkDurably(const fs::path &existing, const fs::path &link)
{
    return DurableNameChange(FileStep::Link, existing, link, ::link, "linked");
}

// link refuses an existing name, so the link is made under a staging name and then renamed over
// `link`, which replaces any file there in one step.
WriteResult LinkInPlaceDurably(const fs::path &existing, const fs::path &link)
{
    const fs::path staging = SavingPathFor(link);
    RemoveName(staging); // a leftover of a crash
    if (::link(existing.c_str(), staging.c_str()) != 0)
        return SystemFailure(link, "\"" + existing.string() + "\" could not be linked", errno);
    Note(FileStep::Link, existing, staging);
    if (::rename(staging.c_str(), link.c_str()) != 0) {
        // errno is saved first, because RemoveName may change it.
        const int renameError = errno;
        RemoveName(staging);
        return SystemFailure(link, "the new link could not take its place", renameError);
    }
    Note(FileStep::Rename, staging, link);
    // A rename between two names of one file leaves both.
    RemoveName(staging);
    if (const int syncError = SyncFolder(FolderOf(link)))
        return Failure(link, "the new name could not be flushed to disk", SystemReason(syncError));
    return {true, {}};
}

// Only records the pair, in order; nothing on disk changes until Commit.
void FilePlacement::Add(const fs::path &file, const fs::path &target)
{
    m_files.emplace_back(file, target);
}

// With three files in two folders, Commit does one syncfs, three renames and two folder fsyncs. If
// the first flush fails, no rename is tried and every target gets a failure. A failed rename does
// not stop the rest. The list is cleared on every nonempty path, so a second Commit does nothing.
FilePlacement::Outcome FilePlacement::Commit()
{
    Outcome outcome;
    if (m_files.empty())
        return outcome;
    const fs::path &first = m_files.front().second;
    // The single flush covers the file system of the first target's folder only.
    if (const int syncError = SyncFileSystem(FolderOf(first))) {
        for (const auto &[file, target] : m_files)
            outcome.failures.push_back(
                Failure(target, "its new content could not be flushed to disk", SystemReason(syncError)).error);
        m_files.clear();
        return outcome;
    }
    std::vector<fs::path> folders;
    for (const auto &[file, target] : m_files) {
        if (::rename(file.c_str(), target.c_str()) != 0) {
            outcome.failures.push_back(SystemFailure(target, "the file could not be replaced", errno).error);
            continue;
        }
        Note(FileStep::Rename, file, target);
        outcome.placed.push_back(target);
        if (std::ranges::find(folders, FolderOf(target)) == folders.end())
            folders.push_back(FolderOf(target));
    }
    for (const fs::path &folder : folders)
        if (const int syncError = SyncFolder(folder))
            outcome.failures.push_back(
                Failure(folder, "the new names in it could not be flushed to disk", SystemReason(syncError)).error);
    m_files.clear();
    return outcome;
}

// Passing nullptr stops all reporting.
void SetFileStepObserverForTesting(FileStepObserver *observer)
{
    g_fileStepObserver.store(observer);
}

// Replaces any earlier count and reason rather than adding to them.
void FailNextWrites(int count, std::string reason)
{
    InjectedFailures &failures = Injected();
    const std::lock_guard lock(failures.mutex);
    failures.remaining = count;
    failures.reason = std::move(reason);
}

void ResetWriteFailures()
{
    FailNextWrites(0, {});
}

namespace {

enum class Reading { AnyFile, RegularFileOnly };

// On failure, `bytes` stays empty and `error` holds the message; `tooLarge` marks a refusal for
// size alone.
BoundedFileBytes ReadBytes(const fs::path &path, std::uint64_t limit, Reading reading)
{
    BoundedFileBytes read;
    const auto failBecause = [&](const std::string &reason) {
        read.error = "Could not read \"" + path.string() + "\" (" + reason + ").";
        return read;
    };
    const auto fail = [&](int errorNumber) { return failBecause(SystemReason(errorNumber)); };
    constexpr char notRegular[] = "it is not a regular file";
    const auto tooLarge = [&] {
        read.tooLarge = true;
        read.error = "Did not read \"" + path.string() + "\": it is larger than " + std::to_string(limit) + " bytes.";
        return read;
    };
    const bool regularOnly = reading == Reading::RegularFileOnly;
    // Without blocking, so that a pipe in the file's place does not hold the
    // open; a regular file reads alike either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NOFOLLOW | O_NONBLOCK : 0));
    // O_NOFOLLOW makes a link fail with ELOOP, which is reported as not being a regular file.
    if (fd < 0)
        return regularOnly && errno == ELOOP ? failBecause(notRegular) : fail(errno);
    // Closes the descriptor on every return path.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Straight into a buffer of the file's size: a database is megabytes, and
    // growing the text piece by piece would copy it again and again.
    struct stat info{};
    const bool examined = ::fstat(fd, &info) == 0;
    // When only regular files are read, a failed fstat also counts as not regular.
    if (regularOnly && (!examined || !S_ISREG(info.st_mode)))
        return failBecause(notRegular);
    // A size of zero, as a pipe reports, is not trusted; reading then starts from 64 KiB and the
    // buffer doubles as needed.
    const bool sized = examined && info.st_size > 0;
    if (sized && static_cast<std::uint64_t>(info.st_size) > limit)
        return tooLarge();
    std::string bytes;
    std::size_t used = 0;
    // The extra byte lets the end of the file be seen without growing the buffer: a 100-byte file
    // gets 101 bytes, the first read returns 100 and the second returns 0.
    bytes.resize(sized ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(errno);
        if (count == 0)
            break;
        used += static_cast<std::size_t>(count);
        // The limit is checked again while reading, since a file may grow or have no size. With a
        // limit of 10, exactly 10 bytes pass, but an eleventh fails.
        if (used > limit)
            return tooLarge();
    }
    // Trims the buffer to the bytes actually read, dropping the spare byte and any doubling.
    bytes.resize(used);
    read.bytes = std::move(bytes);
    return read;
}

std::optional<std::string> WholeFile(const fs::path &path, std::string *error, Reading reading)
{
    // With the largest limit, the read is never refused for size. The error is copied only on
    // failure and only when the caller asked for it.
    BoundedFileBytes read = ReadBytes(path, std::numeric_limits<std::uint64_t>::max(), reading);
    if (!read.bytes && error != nullptr)
        *error = std::move(read.error);
    return std::move(read.bytes);
}

} // namespace

BoundedFileBytes ReadFileBytesUpTo(const fs::path &path, std::uint64_t limit)
{
    return ReadBytes(path, limit, Reading::AnyFile);
}

std::optional<std::string> ReadFileBytes(const fs::path &path, std::string *error)
{
    return WholeFile(path, error, Reading::AnyFile);
}

// Unlike ReadFileBytes, this refuses links, folders and pipes, and does not wait on a pipe while
// opening.
std::optional<std::string> ReadRegularFileBytes(const fs::path &path, std::string *error)
{
    return WholeFile(path, error, Reading::RegularFileOnly);
}

} // namespace pv::platform
