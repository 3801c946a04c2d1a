#include "storydb/SaveRecord.h"

#include "common/uPvcStr.h"
#include "storydb/StoryDbFormat.h"

#include <openssl/evp.h>

#include <array>

namespace pv {
namespace {

constexpr std::string_view kFirstLine = "Plotvane save record 1";
constexpr std::string_view kSizeLabel = "size ";
constexpr std::string_view kChecksumLabel = "sha256 ";
constexpr std::string_view kRecordExtension = ".commit";

// Empty when the library cannot compute it, and an empty checksum matches nothing.
std::string Sha256Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string RecordHead(std::size_t size)
{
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
    path += kRecordExtension;
    return path;
}

std::string SaveRecordText(std::string_view bytes)
{
    return RecordText(bytes.size(), Sha256Hex(bytes));
}

bool SaveRecordMatches(std::string_view record, std::string_view bytes)
{
    // The size first: a file of another size is not worth a checksum. The
    // record is compared whole, so one cut short vouches for nothing.
    if (!StartsWith(record, RecordHead(bytes.size())))
        return false;
    const std::string checksum = Sha256Hex(bytes);
    return !checksum.empty() && record == RecordText(bytes.size(), checksum);
}

} // namespace pv
