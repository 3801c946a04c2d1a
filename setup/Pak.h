#pragma once

#include "setup/PakFiles.h"
#include "setup/PakRecords.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace pv {

enum class PakAccess {
    // Reads items and never writes to the file: the installer opens its
    // package this way, so it installs from read-only media.
    ReadOnly,
    // Builds a package: adds, deletes and compacts; a missing or empty file is
    // a new package.
    ReadWrite,
};

// An open package file. Every offset and size is checked before use: a
// package whose directory or items reach outside the file, or into the
// header, is refused when it is opened. The file is locked against other
// programs while it is open (shared for reading, exclusive for writing).
//
// In ReadWrite access the header and directory reach the file only when
// something changed, through UpdatePak, PakPak or Close; a builder calls Close
// and checks its result. The destructor closes as well, but can only try.
//
// Operations report what fails on the disk in their result. Misuse throws
// PakError: an index outside 0..Count()-1, a change to a package opened for
// reading, any use after Close.
class TkwoPak
{
public:
    // Throws PakError when the file cannot be opened or is not a sound package.
    TkwoPak(std::filesystem::path fileName, PakAccess access);
    ~TkwoPak() noexcept;
    TkwoPak(const TkwoPak &) = delete;
    TkwoPak &operator=(const TkwoPak &) = delete;

    const std::filesystem::path &FileName() const { return m_fileName; }
    PakAccess Access() const { return m_access; }
    bool IsOpen() const { return m_file.IsOpen(); }
    const TkwoPakHeader &Header() const { return m_header; }
    const TkwoPakDirectory &Directory() const { return m_directory; }
    std::size_t Count() const { return m_directory.Count(); }

    // Adds the content of the file `fName` as a new item named `desc` (UTF-8,
    // at most 256 bytes). Refused, with the reason, when the source is missing
    // or unreadable, the name too long, the package full (65,535 items), the
    // item 4 GiB or more, or the package would grow past 4 GiB.
    PakResult AddItem(const std::filesystem::path &fName, std::string_view desc, std::uint16_t fType);
    // Removes the item's entry; its data stay in the file until PakPak.
    void DeleteItem(std::size_t index);
    PakResult SetAuthorID(std::string_view text);

    // Replaces or creates the file `fName` with the item's data.
    PakResult ItemToFile(std::size_t index, const std::filesystem::path &fName) const;
    // Writes the item's data into `stream` at its current position.
    PakResult ItemToStream(std::size_t index, std::ostream &stream) const;
    // Writes the item's data into the open file `fd` from its offset 0.
    PakResult ItemToDescriptor(std::size_t index, int fd) const;

    // Writes the header and the directory into the file and flushes it.
    PakResult UpdatePak();
    // Rewrites the package without the data of deleted items: header, the
    // items' data back to back in directory order, the directory, and nothing
    // behind it. The compacted copy takes the file's place only when it is
    // complete, so a failure leaves the package as it was.
    PakResult PakPak();
    // Writes back what changed (ReadWrite) and closes the file. Afterwards the
    // package can no longer be used.
    PakResult Close();

private:
    void Open();
    void Load(std::uint64_t fileSize);
    void RequireOpen() const;
    void RequireWritable(const char *operation) const;
    const TkwoPakDirectoryItem &Item(std::size_t index) const;
    std::uint64_t DirectoryEnd() const;
    PakResult Fail(std::string_view what, const std::string &reason) const;

    std::filesystem::path m_fileName;
    PakAccess m_access;
    FileDescriptor m_file;
    TkwoPakHeader m_header;
    TkwoPakDirectory m_directory;
    bool m_changed = false;
};

} // namespace pv
