/*
 * Converts the package header and directory entries to and from their little-endian bytes at fixed
 * offsets, one byte at a time, so the result depends neither on the host's byte order nor on the
 * classes' layout. Texts live in fixed arrays that StrToCharArray fills and CharArrayToStr reads;
 * StoreText refuses a text longer than its field with PakError. The static_asserts tie the offsets
 * to the record sizes, so field sizes that no longer add up to a record fail to compile.
 */
#include "setup/PakRecords.h"

#include <algorithm>
#include <utility>

namespace pv {
namespace {

// Field offsets inside the header and inside a directory entry.
constexpr std::size_t kHeaderVersionMajorAt = 0;
constexpr std::size_t kHeaderVersionMinorAt = 2;
constexpr std::size_t kHeaderDirOffsetAt = 4;
constexpr std::size_t kHeaderDirSizeAt = 8;
constexpr std::size_t kHeaderAuthorIdAt = 12;
// The reserved bytes follow the 50-byte author field: 12 + 50 = 62, and 62 + 24 = 86, the header
// size.
constexpr std::size_t kHeaderReservedAt = kHeaderAuthorIdAt + kPakAuthorIdSize;
constexpr std::size_t kEntryNameAt = 0;
// An entry is the 256-byte name, then the type at 256, the offset at 258 and the size at 262,
// ending at 266.
constexpr std::size_t kEntryTypeAt = kPakItemNameSize;
constexpr std::size_t kEntryOffsetAt = kEntryTypeAt + 2;
constexpr std::size_t kEntrySizeAt = kEntryOffsetAt + 4;
static_assert(kHeaderReservedAt + kPakReservedSize == kPakHeaderSize);
static_assert(kEntrySizeAt + 4 == kPakEntrySize);

std::uint16_t ReadU16(std::span<const char> bytes, std::size_t at)
{
    // Low byte first: bytes 01 02 give 0x0201 = 513; the casts to unsigned char keep bytes above
    // 127 from sign-extending.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at])
                                      | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t ReadU32(std::span<const char> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // i runs 3, 2, 1, 0, shifting each earlier byte up: bytes 78 56 34 12 give 0x12345678.
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void WriteLittleEndian(std::span<char> bytes, std::size_t at, std::uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

template <std::size_t N>
void CopyField(std::span<const char> bytes, std::size_t at, std::array<char, N> &field)
{
    // Copies the whole field, including bytes behind a terminating zero, which
    // ItemnameHasBytesBehindItsEnd then inspects.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), N, field.begin());
}

template <std::size_t N>
void PutField(const std::array<char, N> &field, std::span<char> bytes, std::size_t at)
{
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void StoreText(std::span<char> field, std::string_view text, const char *what)
{
    // Checked here, so StrToCharArray never truncates through this path; a text exactly as long as
    // the field is accepted and stored without a zero.
    if (text.size() > field.size())
        throw PakError(std::string(what) + " of " + std::to_string(text.size())
                       + " bytes does not fit its field of " + std::to_string(field.size()) + " bytes");
    StrToCharArray(field, text);
}

} // namespace

void StrToCharArray(std::span<char> field, std::string_view text)
{
    // Zeroing first leaves nothing of earlier content behind a shorter text.
    std::fill(field.begin(), field.end(), '\0');
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

std::string CharArrayToStr(std::span<const char> field)
{
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

TkwoPakHeader::TkwoPakHeader()
{
    m_reserved.fill(kPakReservedFill);
}

void TkwoPakHeader::SetAuthorID(std::string_view text)
{
    StoreText(m_authorId, text, "An author text");
}

void TkwoPakHeader::LoadFromBytes(std::span<const char, kPakHeaderSize> bytes)
{
    m_versionMajor = ReadU16(bytes, kHeaderVersionMajorAt);
    m_versionMinor = ReadU16(bytes, kHeaderVersionMinorAt);
    m_dirOffset = ReadU32(bytes, kHeaderDirOffsetAt);
    m_dirSize = ReadU32(bytes, kHeaderDirSizeAt);
    CopyField(bytes, kHeaderAuthorIdAt, m_authorId);
    CopyField(bytes, kHeaderReservedAt, m_reserved);
}

void TkwoPakHeader::WriteToBytes(std::span<char, kPakHeaderSize> bytes) const
{
    WriteLittleEndian(bytes, kHeaderVersionMajorAt, m_versionMajor, 2);
    WriteLittleEndian(bytes, kHeaderVersionMinorAt, m_versionMinor, 2);
    WriteLittleEndian(bytes, kHeaderDirOffsetAt, m_dirOffset, 4);
    WriteLittleEndian(bytes, kHeaderDirSizeAt, m_dirSize, 4);
    PutField(m_authorId, bytes, kHeaderAuthorIdAt);
    PutField(m_reserved, bytes, kHeaderReservedAt);
}

void TkwoPakDirectoryItem::SetItemname(std::string_view name)
{
    StoreText(m_itemName, name, "An item name");
}

bool TkwoPakDirectoryItem::ItemnameHasBytesBehindItsEnd() const
{
    const auto end = std::find(m_itemName.begin(), m_itemName.end(), '\0');
    // A field holding "ab", a zero, then "c" gives true; "ab" followed only by zeros gives false,
    // and a name filling all 256 bytes has no zero and gives false.
    return std::any_of(end, m_itemName.end(), [](char byte) { return byte != '\0'; });
}

void TkwoPakDirectoryItem::LoadFromBytes(std::span<const char, kPakEntrySize> bytes)
{
    CopyField(bytes, kEntryNameAt, m_itemName);
    m_itemType = ReadU16(bytes, kEntryTypeAt);
    m_offset = ReadU32(bytes, kEntryOffsetAt);
    m_size = ReadU32(bytes, kEntrySizeAt);
}

void TkwoPakDirectoryItem::WriteToBytes(std::span<char, kPakEntrySize> bytes) const
{
    PutField(m_itemName, bytes, kEntryNameAt);
    WriteLittleEndian(bytes, kEntryTypeAt, m_itemType, 2);
    WriteLittleEndian(bytes, kEntryOffsetAt, m_offset, 4);
    WriteLittleEndian(bytes, kEntrySizeAt, m_size, 4);
}

void TkwoPakDirectory::DeleteItem(std::size_t index)
{
    // Called only for its range check, so a bad index throws before erase.
    GetItems(index);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

const TkwoPakDirectoryItem &TkwoPakDirectory::GetItems(std::size_t index) const
{
    if (index >= m_items.size())
        throw PakError("There is no item " + std::to_string(index) + " in a package of "
                       + std::to_string(m_items.size()) + " items");
    return m_items[index];
}

TkwoPakDirectoryItem &TkwoPakDirectory::GetItems(std::size_t index)
{
    return const_cast<TkwoPakDirectoryItem &>(std::as_const(*this).GetItems(index));
}

void TkwoPakDirectory::LoadFromBytes(std::span<const char> bytes, std::size_t count)
{
    // Dividing avoids overflowing count * 266: 532 bytes hold 2 entries, so a count of 3 throws;
    // bytes beyond count entries are ignored.
    if (bytes.size() / kPakEntrySize < count)
        throw PakError("The directory holds fewer than " + std::to_string(count) + " entries");
    // Entries are appended to those already held.
    m_items.reserve(m_items.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        TkwoPakDirectoryItem item;
        item.LoadFromBytes(bytes.subspan(i * kPakEntrySize).first<kPakEntrySize>());
        m_items.push_back(item);
    }
}

std::string TkwoPakDirectory::WriteToBytes() const
{
    // An empty directory gives an empty string.
    std::string bytes(m_items.size() * kPakEntrySize, '\0');
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i].WriteToBytes(std::span<char>(bytes).subspan(i * kPakEntrySize).first<kPakEntrySize>());
    return bytes;
}

} // namespace pv
