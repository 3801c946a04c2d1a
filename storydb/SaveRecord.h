#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// The record of a save in progress: the size and SHA-256 checksum of the new
// database file that waits in "Plotvane.xml.saving". Every save flushes it to
// disk before the first backup changes, so after a power cut the waiting file
// is trusted only when it matches: it is then whole, and newer than every
// backup. The database file itself stays as other readers know it.
namespace pv {

// "Plotvane.xml.commit" in the story folder.
std::filesystem::path SaveRecordPath(const std::filesystem::path &folder);

// The record's text for a database file of these bytes.
std::string SaveRecordText(std::string_view bytes);

// The same for bytes handed over a piece at a time, as a save writes them.
class SaveRecordMaker
{
public:
    SaveRecordMaker();
    ~SaveRecordMaker();
    SaveRecordMaker(const SaveRecordMaker &) = delete;
    SaveRecordMaker &operator=(const SaveRecordMaker &) = delete;

    void Add(std::string_view piece);
    // The record of every piece added.
    std::string Text();

    // SHA-256 over pieces, for SaveRecordMatches too.
    struct Checksum;

private:
    std::unique_ptr<Checksum> m_checksum;
    std::size_t m_size = 0;
};

// Whether `record` is a save record of exactly these bytes.
bool SaveRecordMatches(std::string_view record, std::string_view bytes);

} // namespace pv
