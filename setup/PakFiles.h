#pragma once

#include "setup/PakRecords.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The file handling that the package code shares: descriptors that close
// themselves, copies between files by offset, and new files that take the
// place of an old one only once they are complete.
namespace pv {

// The system's text for an errno value.
std::string SystemReason(int errorNumber);

// An open file descriptor, closed when the object goes.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.Release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor();

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    // Closes now; 0 or the errno of a failed close (a late write error shows there).
    int Close();

private:
    int m_fd = -1;
};

// Copies `count` bytes from `from` at `fromOffset` to `to` at `toOffset`. The
// offsets are explicit, so neither descriptor's position moves. A source that
// ends before `count` bytes is a failure.
PakResult CopyFileBytes(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                        std::uint64_t count);

// Writes all of `bytes` at `offset`.
PakResult WriteBytesAt(int fd, std::uint64_t offset, std::string_view bytes);

// Reads exactly `count` bytes at `offset`; a file that ends earlier is a failure.
PakResult ReadBytesAt(int fd, std::uint64_t offset, std::uint64_t count, std::string &bytes);

// A new, empty file in the folder of `target` under a unique hidden name, with
// the permissions of the file it replaces (0644 for a new one). It replaces
// `target` only through Commit (flushed to disk, renamed over the target, the
// folder flushed); dropped uncommitted, it is removed.
class FileBeside
{
public:
    explicit FileBeside(const std::filesystem::path &target);
    ~FileBeside();
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;

    // Whether the file could be made, and if not, why.
    const PakResult &Created() const { return m_created; }
    const std::filesystem::path &Path() const { return m_path; }
    int Descriptor() const { return m_fd.Get(); }
    // Hands the open descriptor over; Commit then only renames, so the new
    // owner flushes the file first.
    FileDescriptor TakeDescriptor() { return std::move(m_fd); }

    PakResult Commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_path;
    FileDescriptor m_fd;
    PakResult m_created;
    bool m_committed = false;
};

} // namespace pv
