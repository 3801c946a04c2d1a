/*
 * Keeps a package file open and locked, with its header and directory loaded into memory. The
 * header sits at offset 0, item data follow it, and the directory lies at the header's DirOffset.
 * AddItem writes new data where the directory lies and moves the directory behind it. Changes set
 * m_changed, and Close then calls UpdatePak, which writes the directory, then the header, and cuts
 * the file behind them. PakPak instead builds a compacted copy beside the file and switches to it.
 * Readers take a shared lock and writers an exclusive one, both without waiting.
 */
#include "setup/Pak.h"

#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// One MiB per read, so ItemToStream never holds a whole large item in memory.
constexpr std::uint64_t kStreamChunk = 1 << 20;

// Compaction replaces the file where a link to it points, not the link.
fs::path WhereToReplace(const fs::path &file)
{
    std::error_code error;
    // symlink_status does not follow the link. On error it reports no link, and the file itself is
    // replaced.
    if (!fs::is_symlink(fs::symlink_status(file, error)))
        return file;
    const fs::path resolved = fs::weakly_canonical(file, error);
    return error ? file : resolved;
}

} // namespace

TkwoPak::TkwoPak(fs::path fileName, PakAccess access) : m_fileName(std::move(fileName)), m_access(access)
{
    Open();
}

TkwoPak::~TkwoPak() noexcept
{
    try {
        Close();
    } catch (...) {
        // Nothing can be reported from here; a builder checks Close itself.
    }
}

void TkwoPak::Open()
{
    const bool reading = m_access == PakAccess::ReadOnly;
    // Opening read-write creates a missing package as an empty file with mode 0644.
    const int flags = reading ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC;
    m_file = FileDescriptor(::open(m_fileName.c_str(), flags, 0644));
    if (!m_file.IsOpen())
        throw PakError("The package " + Quoted(m_fileName) + " cannot be opened (" + SystemReason(errno) + ").");
    // LOCK_NB makes a competing holder fail at once instead of waiting. Shared locks let readers
    // share the file, while a writer's exclusive lock shuts out everyone else.
    if (::flock(m_file.Get(), (reading ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        throw PakError("The package " + Quoted(m_fileName) + " is in use by another program ("
                       + SystemReason(errno) + ").");
    struct stat status{};
    if (::fstat(m_file.Get(), &status) != 0)
        throw PakError("The package " + Quoted(m_fileName) + " cannot be examined (" + SystemReason(errno) + ").");
    if (!S_ISREG(status.st_mode))
        throw PakError("The package " + Quoted(m_fileName) + " is not a file.");

    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    // An empty file opened for reading only falls through to the size test below and is refused.
    if (fileSize == 0 && !reading) {
        m_changed = true; // a new package: its header is still to be written
        return;
    }
    if (fileSize < kPakHeaderSize)
        throw PakError("The file " + Quoted(m_fileName) + " is not a package: it is " + std::to_string(fileSize)
                       + " bytes long, shorter than a package's header.");
    Load(fileSize);
}

void TkwoPak::Load(std::uint64_t fileSize)
{
    const auto damaged = [&](const std::string &why) {
        return PakError("The package " + Quoted(m_fileName) + " is damaged: " + why + ".");
    };
    std::string bytes;
    if (PakResult read = ReadBytesAt(m_file.Get(), 0, kPakHeaderSize, bytes); !read)
        throw PakError("The package " + Quoted(m_fileName) + " cannot be read: " + read.error + ".");
    m_header.LoadFromBytes(std::span<const char, kPakHeaderSize>(bytes.data(), kPakHeaderSize));

    const std::uint32_t count = m_header.DirSize();
    // The count is bounded before it enters any size arithmetic.
    if (count > kPakMaxItems)
        throw damaged("its directory claims " + std::to_string(count) + " items, more than a package holds");
    // The stored offset is ignored here, so a later AddItem writes right behind the header.
    if (count == 0) {
        // Without entries, the directory's place is right behind the header.
        m_header.SetDirOffset(kPakHeaderSize);
        return;
    }
    const std::uint64_t dirOffset = m_header.DirOffset();
    if (dirOffset < kPakHeaderSize)
        throw damaged("its directory starts inside the header");
    // Multiplying in 64 bits keeps a 32-bit count times the entry size from wrapping before it is
    // compared with the file size.
    if (dirOffset + std::uint64_t{count} * kPakEntrySize > fileSize)
        throw damaged("its directory of " + std::to_string(count) + " entries at offset " + std::to_string(dirOffset)
                      + " runs past the end of the file (" + std::to_string(fileSize) + " bytes)");
    if (PakResult read = ReadBytesAt(m_file.Get(), dirOffset, std::uint64_t{count} * kPakEntrySize, bytes); !read)
        throw PakError("The package " + Quoted(m_fileName) + " cannot be read: " + read.error + ".");
    m_directory.LoadFromBytes(bytes, count);
    // dirEnd marks the directory's last byte plus one, used in the overlap test below.
    const std::uint64_t dirEnd = dirOffset + std::uint64_t{count} * kPakEntrySize;

    for (std::size_t i = 0; i < m_directory.Count(); ++i) {
        const TkwoPakDirectoryItem &item = m_directory.GetItems(i);
        const std::string which = "item " + std::to_string(i + 1) + " (" + Quoted(item.Itemname()) + ")";
        // Each entry's range must lie after the header and within the file before any of its bytes
        // are read.
        if (item.OffSet() < kPakHeaderSize)
            throw damaged(which + " starts inside the header");
        if (item.End() > fileSize)
            throw damaged(which + " runs past the end of the file");
        // Its bytes would be the directory's: a writer never lays a package
        // out so, and what such an item holds is not what was packed.
        if (item.Size() > 0 && item.OffSet() < dirEnd && item.End() > dirOffset)
            throw damaged(which + " overlaps the directory");
        // New items are written where the directory lies; one behind it
        // would be overwritten.
        if (m_access == PakAccess::ReadWrite && item.End() > dirOffset)
            throw damaged(which + " lies behind the directory");
    }
}

void TkwoPak::RequireOpen() const
{
    if (!IsOpen())
        throw PakError("The package " + Quoted(m_fileName) + " has been closed.");
}

void TkwoPak::RequireWritable(const char *operation) const
{
    RequireOpen();
    if (m_access != PakAccess::ReadWrite)
        throw PakError("The package " + Quoted(m_fileName) + " is open for reading only; it cannot " + operation + ".");
}

const TkwoPakDirectoryItem &TkwoPak::Item(std::size_t index) const
{
    RequireOpen();
    return m_directory.GetItems(index);
}

std::uint64_t TkwoPak::DirectoryEnd() const
{
    // DirectoryEnd is where the file ends after UpdatePak, which truncates the file to this
    // length.
    return std::uint64_t{m_header.DirOffset()} + std::uint64_t{Count()} * kPakEntrySize;
}

PakResult TkwoPak::Fail(std::string_view what, const std::string &reason) const
{
    return PakResult::Failed(std::string(what) + " (package " + Quoted(m_fileName) + "): " + reason + ".");
}

PakResult TkwoPak::AddItem(const fs::path &fName, std::string_view desc, std::uint16_t fType)
{
    RequireWritable("take new items");
    const std::string adding = "Adding " + Quoted(fName) + " as " + Quoted(desc);
    // The name must fit the fixed-size name field and be UTF-8.
    if (desc.size() > kPakItemNameSize)
        return Fail(adding, "the name is " + std::to_string(desc.size()) + " bytes long; a package holds names of at most "
                                + std::to_string(kPakItemNameSize) + " bytes");
    if (!platform::IsValidUtf8(desc))
        return Fail(adding, "the name is not UTF-8 text");
    // Checked before any data are written, so a full package is left unchanged.
    if (Count() >= kPakMaxItems)
        return Fail(adding, "the package holds " + std::to_string(kPakMaxItems) + " items, as many as it can");

    FileDescriptor source(::open(fName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.IsOpen())
        return Fail(adding, errno == ENOENT ? "the file does not exist" : "the file cannot be read (" + SystemReason(errno) + ")");
    struct stat status{};
    if (::fstat(source.Get(), &status) != 0)
        return Fail(adding, "the file cannot be examined (" + SystemReason(errno) + ")");
    if (!S_ISREG(status.st_mode))
        return Fail(adding, "it is not a file");
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > kPakMaxFileSize)
        return Fail(adding, "the file is 4 GiB or more, more than a package item holds");
    const std::uint64_t offset = m_header.DirOffset();
    // Count() + 1 entries are counted because the directory grows by one. With offset 100 and size
    // 50, the new directory starts at 150 and must end at or below the 4 GiB limit, which also
    // keeps the 32-bit casts below exact.
    if (offset + size + std::uint64_t{Count() + 1} * kPakEntrySize > kPakMaxFileSize)
        return Fail(adding, "the package would grow past 4 GiB");

    // The data go where the directory lies; from here on the directory must be written again.
    m_changed = true;
    // m_changed is already set when this copy starts. If the copy fails partway over the old
    // directory bytes, Close still rewrites the directory and header from memory.
    if (PakResult copied = CopyFileBytes(source.Get(), 0, m_file.Get(), offset, size); !copied)
        return Fail(adding, copied.error);

    TkwoPakDirectoryItem item;
    item.SetItemname(desc);
    item.SetItemType(fType);
    item.SetOffSet(static_cast<std::uint32_t>(offset));
    item.SetSize(static_cast<std::uint32_t>(size));
    m_directory.AddItem(item);
    // The directory's new place is right behind the added bytes.
    m_header.SetDirOffset(static_cast<std::uint32_t>(offset + size));
    return {};
}

void TkwoPak::DeleteItem(std::size_t index)
{
    RequireWritable("delete items");
    // Only the entry is dropped; its bytes stay in the file until PakPak leaves them out.
    m_directory.DeleteItem(index);
    m_changed = true;
}

PakResult TkwoPak::SetAuthorID(std::string_view text)
{
    RequireWritable("change its author text");
    // The author text must fit its header field and be UTF-8.
    if (text.size() > kPakAuthorIdSize)
        return Fail("Setting the author text", "it is longer than " + std::to_string(kPakAuthorIdSize) + " bytes");
    if (!platform::IsValidUtf8(text))
        return Fail("Setting the author text", "it is not UTF-8 text");
    m_header.SetAuthorID(text);
    m_changed = true;
    return {};
}

PakResult TkwoPak::ItemToFile(std::size_t index, const fs::path &fName) const
{
    const TkwoPakDirectoryItem &item = Item(index);
    const std::string unpacking = "Unpacking " + Quoted(item.Itemname()) + " to " + Quoted(fName);
    std::string bytes;
    // The whole item is read into memory and then written in one atomic step, so `fName` never
    // shows a partial item.
    if (PakResult read = ReadBytesAt(m_file.Get(), item.OffSet(), item.Size(), bytes); !read)
        return Fail(unpacking, read.error);
    const platform::WriteResult written = platform::WriteFileAtomically(fName, bytes);
    if (!written)
        return Fail(unpacking, written.error);
    return {};
}

PakResult TkwoPak::ItemToStream(std::size_t index, std::ostream &stream) const
{
    const TkwoPakDirectoryItem &item = Item(index);
    const std::string unpacking = "Unpacking " + Quoted(item.Itemname());
    std::string chunk;
    // A 2.5 MiB item is read as 1 MiB, 1 MiB and 0.5 MiB; the loop stops at the first failed read
    // or write.
    for (std::uint64_t done = 0; done < item.Size();) {
        const std::uint64_t wanted = std::min<std::uint64_t>(item.Size() - done, kStreamChunk);
        if (PakResult read = ReadBytesAt(m_file.Get(), item.OffSet() + done, wanted, chunk); !read)
            return Fail(unpacking, read.error);
        if (!stream.write(chunk.data(), static_cast<std::streamsize>(chunk.size())))
            return Fail(unpacking, "the stream took no more data");
        done += wanted;
    }
    return {};
}

PakResult TkwoPak::ItemToDescriptor(std::size_t index, int fd) const
{
    const TkwoPakDirectoryItem &item = Item(index);
    // The item's bytes land at offset 0 of `fd`; the caller owns and closes `fd`.
    if (PakResult copied = CopyFileBytes(m_file.Get(), item.OffSet(), fd, 0, item.Size()); !copied)
        return Fail("Unpacking " + Quoted(item.Itemname()), copied.error);
    return {};
}

PakResult TkwoPak::UpdatePak()
{
    RequireWritable("be written");
    // The directory's entry count reaches the header only here, not in AddItem or DeleteItem.
    m_header.SetDirSize(static_cast<std::uint32_t>(Count()));
    std::array<char, kPakHeaderSize> header{};
    m_header.WriteToBytes(header);
    // The directory first, then the header that points to it.
    if (PakResult written = WriteBytesAt(m_file.Get(), m_header.DirOffset(), m_directory.WriteToBytes()); !written)
        return Fail("Writing the directory", written.error);
    if (PakResult written = WriteBytesAt(m_file.Get(), 0, {header.data(), header.size()}); !written)
        return Fail("Writing the header", written.error);
    // Only stale entries of deleted items lie behind the directory.
    if (::ftruncate(m_file.Get(), static_cast<off_t>(DirectoryEnd())) != 0)
        return Fail("Cutting the file behind the directory", SystemReason(errno));
    // After fsync succeeds, Close has nothing left to write.
    if (::fsync(m_file.Get()) != 0)
        return Fail("Flushing the package to disk", SystemReason(errno));
    m_changed = false;
    return {};
}

PakResult TkwoPak::PakPak()
{
    RequireWritable("be compacted");
    // Each entry's bytes are copied on their own, so entries pointing at the same bytes are
    // counted once for each entry.
    std::uint64_t compactedSize = kPakHeaderSize + std::uint64_t{Count()} * kPakEntrySize;
    for (const TkwoPakDirectoryItem &item : m_directory)
        compactedSize += item.Size();
    if (compactedSize > kPakMaxFileSize)
        return Fail("Compacting", "the items that share their data would take more than 4 GiB apart");

    // The compacted package is built in a new file beside the real file that a link may point to.
    FileBeside compacted(WhereToReplace(m_fileName));
    if (!compacted.Created())
        return Fail("Compacting", compacted.Created().error);
    // The copy runs on copies of the directory and header, so any failure leaves the open
    // package's state as it was.
    TkwoPakDirectory directory = m_directory;
    std::uint64_t at = kPakHeaderSize;
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        TkwoPakDirectoryItem &item = directory.GetItems(i);
        if (PakResult copied = CopyFileBytes(m_file.Get(), item.OffSet(), compacted.Descriptor(), at, item.Size()); !copied)
            return Fail("Compacting " + Quoted(item.Itemname()), copied.error);
        // Items are laid end to end behind the header, in directory order, and the directory
        // follows the last one.
        item.SetOffSet(static_cast<std::uint32_t>(at));
        at += item.Size();
    }
    TkwoPakHeader header = m_header;
    header.SetDirOffset(static_cast<std::uint32_t>(at));
    header.SetDirSize(static_cast<std::uint32_t>(directory.Count()));
    std::array<char, kPakHeaderSize> headerBytes{};
    header.WriteToBytes(headerBytes);
    if (PakResult written = WriteBytesAt(compacted.Descriptor(), at, directory.WriteToBytes()); !written)
        return Fail("Writing the compacted directory", written.error);
    if (PakResult written = WriteBytesAt(compacted.Descriptor(), 0, {headerBytes.data(), headerBytes.size()}); !written)
        return Fail("Writing the compacted header", written.error);
    // Locked before it takes the package's name, so no other program gets in between.
    if (::flock(compacted.Descriptor(), LOCK_EX | LOCK_NB) != 0)
        return Fail("Locking the compacted package", SystemReason(errno));
    if (::fsync(compacted.Descriptor()) != 0)
        return Fail("Flushing the compacted package to disk", SystemReason(errno));

    // The descriptor is taken before Commit so the package stays open on the new file once it
    // holds the package's name.
    FileDescriptor compactedFile = compacted.TakeDescriptor();
    if (PakResult committed = compacted.Commit(); !committed)
        return Fail("Compacting", committed.error);
    m_file = std::move(compactedFile);
    m_header = header;
    m_directory = std::move(directory);
    m_changed = false;
    return {};
}

PakResult TkwoPak::Close()
{
    // Closing a closed package succeeds, so an explicit Close followed by the destructor does no
    // harm.
    if (!IsOpen())
        return {};
    PakResult result;
    // Only a writer with unsaved changes writes; a reader just closes.
    if (m_access == PakAccess::ReadWrite && m_changed)
        result = UpdatePak();
    // A close error is reported only when UpdatePak succeeded, so its earlier reason is kept.
    if (const int error = m_file.Close(); error != 0 && result)
        result = Fail("Closing", SystemReason(error));
    return result;
}

} // namespace pv
