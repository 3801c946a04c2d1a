/*
 * Builds and checks save records, texts of a fixed first line, a size line and a lowercase hex
 * SHA-256 line, each ending in a newline. SaveRecordMaker feeds each piece to one Checksum and
 * adds up their sizes, while SaveRecordText does the same for bytes held whole. SaveRecordMatches
 * rebuilds the expected text for the bytes it is given and compares the record with it whole.
 */
#include "storydb/SaveRecord.h"

#include "common/uPvcStr.h"
#include "storydb/StoryDbFormat.h"

#include <openssl/evp.h>

#include <array>
#include <span>

namespace pv {
namespace {

constexpr std::string_view kFirstLine = "Plotvane save record 1";
constexpr std::string_view kSizeLabel = "size ";
constexpr std::string_view kChecksumLabel = "sha256 ";
constexpr std::string_view kRecordExtension = ".commit";

std::string Hex(std::span<const unsigned char> digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        // High nibble first, so a byte 0xA7 becomes "a7".
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    return hex;
}

} // namespace

// A SHA-256 worked out over pieces; empty when the library cannot compute it,
// and an empty checksum matches nothing.
struct SaveRecordMaker::Checksum
{
    Checksum() : context(EVP_MD_CTX_new())
    {
        // If allocation or set-up fails, working stays false: each Add is skipped and Hex returns
        // empty.
        working = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    }
    ~Checksum() { EVP_MD_CTX_free(context); }
    Checksum(const Checksum &) = delete;
    Checksum &operator=(const Checksum &) = delete;

    void Add(std::string_view piece)
    {
        working = working && EVP_DigestUpdate(context, piece.data(), piece.size()) == 1;
    }
    std::string Hex()
    {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (!working || EVP_DigestFinal_ex(context, digest.data(), &length) != 1)
            return {};
        // The digest can be finished only once, so any later Hex returns empty.
        working = false;
        return pv::Hex(std::span(digest.data(), length));
    }

    EVP_MD_CTX *context;
    bool working = false;
};

namespace {

std::string Sha256Hex(std::string_view bytes)
{
    SaveRecordMaker::Checksum checksum;
    checksum.Add(bytes);
    return checksum.Hex();
}

std::string RecordHead(std::size_t size)
{
    // For 12 bytes this gives "Plotvane save record 1\nsize 12\n".
    return std::string(kFirstLine) + "\n" + std::string(kSizeLabel) + std::to_string(size) + "\n";
}

std::string RecordText(std::size_t size, std::string_view checksum)
{
    return RecordHead(size) + std::string(kChecksumLabel) + std::string(checksum) + "\n";
}

} // namespace

std::filesystem::path SaveRecordPath(const std::filesystem::path &folder)
{
    std::filesystem::path path = folder / kStoryDatabaseFileName;
    // += extends the file name itself rather than adding a path component.
    path += kRecordExtension;
    return path;
}

std::string SaveRecordText(std::string_view bytes)
{
    return RecordText(bytes.size(), Sha256Hex(bytes));
}

SaveRecordMaker::SaveRecordMaker() : m_checksum(std::make_unique<Checksum>()) {}

SaveRecordMaker::~SaveRecordMaker() = default;

void SaveRecordMaker::Add(std::string_view piece)
{
    m_checksum->Add(piece);
    // The size still counts when the checksum has failed; Text then gives an empty checksum line.
    m_size += piece.size();
}

std::string SaveRecordMaker::Text()
{
    return RecordText(m_size, m_checksum->Hex());
}

bool SaveRecordMatches(std::string_view record, std::string_view bytes)
{
    // The size first: a file of another size is not worth a checksum. The
    // record is compared whole, so one cut short vouches for nothing.
    if (!StartsWith(record, RecordHead(bytes.size())))
        return false;
    const std::string checksum = Sha256Hex(bytes);
    // Without the emptiness test, a failed library would match a record holding an empty checksum
    // line.
    return !checksum.empty() && record == RecordText(bytes.size(), checksum);
}

} // namespace pv
