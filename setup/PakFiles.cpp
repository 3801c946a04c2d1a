/*
 * POSIX helpers for the package code: a self-closing descriptor, loops that read, write and copy
 * at explicit offsets, and a hidden sibling file that replaces its target only on Commit. The
 * loops retry calls interrupted by a signal (EINTR), continue after short transfers, and return a
 * PakResult instead of throwing. CopyFileBytes asks the kernel first and falls back to
 * CopyThroughBuffer, which writes through WriteBytesAt. FileBeside keeps a creation failure in
 * m_created for Commit to return later.
 */
#include "setup/PakFiles.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 1 << 20;
constexpr mode_t kNewFileMode = 0644;

PakResult EndedEarly(std::uint64_t missing)
{
    return PakResult::Failed("the file ended " + std::to_string(missing) + " bytes too early");
}

// The kernel copies without the data passing through this process; a pair of
// files it cannot copy between (another file system on an old kernel, a pipe)
// takes the plain road.
bool KernelCannotCopy(int errorNumber)
{
    return errorNumber == EXDEV || errorNumber == EINVAL || errorNumber == ENOSYS
        || errorNumber == EOPNOTSUPP || errorNumber == EBADF;
}

PakResult CopyThroughBuffer(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                            std::uint64_t count)
{
    // The buffer is at most 1 MiB and never larger than the copy: copying 300 bytes allocates 300,
    // while copying 5 MiB reuses one 1 MiB buffer five times.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyChunk)));
    while (count > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), wanted, static_cast<off_t>(fromOffset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return PakResult::Failed("reading failed (" + SystemReason(errno) + ")");
        // A zero read means the source ended: with 10 bytes asked and 6 left, the loop reads 6,
        // then gets 0 and reports the 4 missing bytes.
        if (got == 0)
            return EndedEarly(count);
        if (PakResult written = WriteBytesAt(to, toOffset, {buffer.data(), static_cast<std::size_t>(got)}); !written)
            return written;
        fromOffset += static_cast<std::uint64_t>(got);
        toOffset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::uint64_t>(got);
    }
    return {};
}

} // namespace

std::string SystemReason(int errorNumber)
{
    return std::generic_category().message(errorNumber);
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // Without this check a self-move would close the descriptor and then take the -1 that Close
    // left behind.
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    Close();
}

int FileDescriptor::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int FileDescriptor::Close()
{
    if (m_fd < 0)
        return 0;
    // Release clears m_fd before close runs, so the object never closes the same number twice,
    // even when close fails; an interrupted close is reported as 0.
    const int result = ::close(Release()) == 0 ? 0 : errno;
    return result == EINTR ? 0 : result;
}

PakResult CopyFileBytes(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                        std::uint64_t count)
{
    while (count > 0) {
        auto in = static_cast<off64_t>(fromOffset);
        auto out = static_cast<off64_t>(toOffset);
        // One call moves at most 1 GiB, so 3 GiB takes at least three calls; in and out are local
        // copies the kernel advances, and the loop advances its own offsets by the returned count.
        const ssize_t copied = ::copy_file_range(from, &in, to, &out,
                                                 static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        // The fallback starts at the current offsets with the remaining count, so bytes the kernel
        // already copied are not copied again.
        if (copied < 0 && KernelCannotCopy(errno))
            return CopyThroughBuffer(from, fromOffset, to, toOffset, count);
        if (copied < 0)
            return PakResult::Failed("copying failed (" + SystemReason(errno) + ")");
        if (copied == 0)
            return EndedEarly(count);
        fromOffset += static_cast<std::uint64_t>(copied);
        toOffset += static_cast<std::uint64_t>(copied);
        count -= static_cast<std::uint64_t>(copied);
    }
    return {};
}

PakResult WriteBytesAt(int fd, std::uint64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as EIO, so a call that makes no progress ends the loop
        // instead of repeating forever.
        if (written <= 0)
            return PakResult::Failed("writing failed (" + SystemReason(written < 0 ? errno : EIO) + ")");
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return {};
}

PakResult ReadBytesAt(int fd, std::uint64_t offset, std::uint64_t count, std::string &bytes)
{
    bytes.resize(static_cast<std::size_t>(count));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return PakResult::Failed("reading failed (" + SystemReason(errno) + ")");
        if (got == 0)
            return EndedEarly(bytes.size() - done);
        done += static_cast<std::size_t>(got);
    }
    return {};
}

FileBeside::FileBeside(const fs::path &target) : m_target(target)
{
    // A target without a folder part uses the working folder: "setup.pkg" gives the pattern
    // "./.setup.pkg.XXXXXX".
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the six X in pattern itself while creating the file, so the final name is
    // read back from pattern afterwards.
    m_fd = FileDescriptor(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!m_fd.IsOpen()) {
        m_created = PakResult::Failed("A new file could not be made beside \"" + target.string() + "\" ("
                                      + SystemReason(errno) + ")");
        return;
    }
    m_path = pattern;
    struct stat existing{};
    // The new file takes the target's permission bits, set-id and sticky bits included (07777), or
    // 0644 when stat fails; fchmod sets them exactly, without the umask.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : kNewFileMode;
    if (::fchmod(m_fd.Get(), mode) != 0)
        m_created = PakResult::Failed("The permissions of \"" + m_path.string() + "\" could not be set ("
                                      + SystemReason(errno) + ")");
}

FileBeside::~FileBeside()
{
    m_fd.Close();
    if (!m_committed && !m_path.empty())
        ::unlink(m_path.c_str());
}

PakResult FileBeside::Commit()
{
    if (!m_created)
        return m_created;
    if (m_fd.IsOpen()) {
        if (::fsync(m_fd.Get()) != 0)
            return PakResult::Failed("\"" + m_path.string() + "\" could not be flushed to disk ("
                                     + SystemReason(errno) + ")");
        // A failed close is checked because a write error can surface only there.
        if (const int error = m_fd.Close())
            return PakResult::Failed("\"" + m_path.string() + "\" could not be closed (" + SystemReason(error) + ")");
    }
    const platform::WriteResult renamed = platform::RenameDurably(m_path, m_target);
    if (!renamed)
        return PakResult::Failed(renamed.error);
    // Set only after the rename succeeds, so after a failed rename the destructor still removes
    // the hidden file.
    m_committed = true;
    return {};
}

} // namespace pv
