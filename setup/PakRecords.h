#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The records of the installer's package file "setup.pkg", byte for byte. The
// file is little-endian and unpadded: an 86-byte header at offset 0, the items'
// data, and a directory of 266-byte entries. Texts are UTF-8.
namespace pv {

inline constexpr std::uint32_t kPakHeaderSize = 86;
inline constexpr std::uint32_t kPakEntrySize = 266;
inline constexpr std::size_t kPakItemNameSize = 256;
inline constexpr std::size_t kPakAuthorIdSize = 50;
inline constexpr std::size_t kPakReservedSize = 24;
inline constexpr char kPakReservedFill = 'X';
// A new package's format version.
inline constexpr std::uint16_t kPakVersionMajor = 0;
inline constexpr std::uint16_t kPakVersionMinor = 1;
// Readers count the entries in 16 bits, and every offset and size is stored in
// 32 bits, so a package ends at or before the last byte a 32-bit offset names.
inline constexpr std::size_t kPakMaxItems = 0xFFFF;
inline constexpr std::uint64_t kPakMaxFileSize = 0xFFFFFFFFu;

// A package that cannot be opened, is damaged, or is used the wrong way.
class PakError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The outcome of one package operation; `error` says what failed and why.
struct PakResult
{
    bool ok = true;
    std::string error;

    explicit operator bool() const { return ok; }
    static PakResult Failed(std::string error) { return {false, std::move(error)}; }
};

// Stores `text` in a fixed text field: its first field.size() bytes, then zero
// bytes to the field's end. A text as long as the field fills it without a
// terminating zero; an empty text gives a field of zeros.
void StrToCharArray(std::span<char> field, std::string_view text);

// The text of a fixed field: its bytes up to the first zero, at most the whole field.
std::string CharArrayToStr(std::span<const char> field);

class TkwoPakHeader
{
public:
    // The header of a new package: version 0.1, no items, an empty author text
    // and the reserved bytes filled with "X".
    TkwoPakHeader();

    std::uint16_t VersionMajor() const { return m_versionMajor; }
    void SetVersionMajor(std::uint16_t value) { m_versionMajor = value; }
    std::uint16_t VersionMinor() const { return m_versionMinor; }
    void SetVersionMinor(std::uint16_t value) { m_versionMinor = value; }
    std::uint32_t DirOffset() const { return m_dirOffset; }
    void SetDirOffset(std::uint32_t value) { m_dirOffset = value; }
    // The number of directory entries as stored (32 bits).
    std::uint32_t DirSize() const { return m_dirSize; }
    void SetDirSize(std::uint32_t value) { m_dirSize = value; }

    std::string AuthorID() const { return CharArrayToStr(m_authorId); }
    // Throws PakError for a text longer than the field's 50 bytes.
    void SetAuthorID(std::string_view text);

    void LoadFromBytes(std::span<const char, kPakHeaderSize> bytes);
    void WriteToBytes(std::span<char, kPakHeaderSize> bytes) const;

private:
    std::array<char, kPakAuthorIdSize> m_authorId{};
    std::array<char, kPakReservedSize> m_reserved{};
    std::uint32_t m_dirSize = 0;
    std::uint32_t m_dirOffset = kPakHeaderSize;
    std::uint16_t m_versionMinor = kPakVersionMinor;
    std::uint16_t m_versionMajor = kPakVersionMajor;
};

class TkwoPakDirectoryItem
{
public:
    std::uint16_t ItemType() const { return m_itemType; }
    void SetItemType(std::uint16_t value) { m_itemType = value; }
    std::uint32_t OffSet() const { return m_offset; }
    void SetOffSet(std::uint32_t value) { m_offset = value; }
    std::uint32_t Size() const { return m_size; }
    void SetSize(std::uint32_t value) { m_size = value; }
    // The first byte behind the item's data, in 64 bits so that it cannot wrap.
    std::uint64_t End() const { return std::uint64_t{m_offset} + m_size; }

    std::string Itemname() const { return CharArrayToStr(m_itemName); }
    // Throws PakError for a name longer than the field's 256 bytes.
    void SetItemname(std::string_view name);
    // Whether the name field holds other bytes behind the zero that ends the
    // name: a writer never leaves any, and a reader that stopped elsewhere
    // would see another name.
    bool ItemnameHasBytesBehindItsEnd() const;

    void LoadFromBytes(std::span<const char, kPakEntrySize> bytes);
    void WriteToBytes(std::span<char, kPakEntrySize> bytes) const;

private:
    std::uint32_t m_size = 0;
    std::uint32_t m_offset = 0;
    std::uint16_t m_itemType = 0;
    std::array<char, kPakItemNameSize> m_itemName{};
};

// The directory's entries in file order.
class TkwoPakDirectory
{
public:
    std::size_t Count() const { return m_items.size(); }
    void AddItem(const TkwoPakDirectoryItem &item) { m_items.push_back(item); }
    // Throws PakError for an index outside 0..Count()-1.
    void DeleteItem(std::size_t index);
    void ClearItems() { m_items.clear(); }
    // Throws PakError for an index outside 0..Count()-1.
    const TkwoPakDirectoryItem &GetItems(std::size_t index) const;
    TkwoPakDirectoryItem &GetItems(std::size_t index);

    // Appends the `count` entries that `bytes` holds one after the other.
    void LoadFromBytes(std::span<const char> bytes, std::size_t count);
    // Every entry in order, Count() * 266 bytes.
    std::string WriteToBytes() const;

    std::vector<TkwoPakDirectoryItem>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TkwoPakDirectoryItem>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<TkwoPakDirectoryItem> m_items;
};

} // namespace pv
