// Opening a story folder as a crash, an older version or a hand may have left
// it: any bytes in "Plotvane.xml", "Plotvane.xml.saving", "Plotvane.bak" and
// the save record, each there or not, or the record a save of ".saving" would
// have written, or the database a link to a drive that is not there, or
// ".saving" a link planted to ".bak" (the record then that of ".bak"). The first
// input byte says which files there are (kFlags); the rest are their bytes in
// that order, parted by kPart. Properties:
// - a database that is there and whole opens as it is, and nothing changes;
// - a database that cannot be read is reported, and nothing changes;
// - otherwise ".saving" opens only when it is a file and the record vouches
//   for it (a link there never becomes the database), else
//   ".bak" when it is whole, else a new database only when no file of an
//   earlier one is there; an opening that fails says why and changes nothing;
// - no file's bytes are lost (but the record's, which a restore writes anew);
// - what opened is what the database file reads as now, and opening the folder
//   again gives it once more and changes nothing.

#include "FuzzSupport.h"
#include "platform/AtomicFile.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryConversion.h"
#include "storydb/uWPlotvane_File.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using pv::fuzz::Visible;

constexpr std::string_view kPart = "\n=====\n";

enum Flags : std::uint8_t {
    kDatabase = 1,
    kSaving = 2,
    kBackup = 4,
    kRecord = 8,
    kRecordOfSaving = 16, // the record a save of ".saving" writes, in place of the input's
    kDatabaseLink = 32,   // the database a link to a file that is not there
    kSavingLink = 64,     // ".saving" a link to ".bak", in place of the input's
};

// The files of the folder: a link as the text "-> " and its target.
using FolderFiles = std::map<std::string, std::string>;

FolderFiles FilesIn(const fs::path &folder)
{
    FolderFiles files;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink(error)) {
            files[name] = "-> " + fs::read_symlink(entry.path(), error).string();
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

std::string Listing(const FolderFiles &files)
{
    std::string listing;
    for (const auto &[name, bytes] : files)
        listing += "\n  " + name + ": " + Visible(bytes, 120);
    return listing;
}

void Empty(const fs::path &folder)
{
    std::error_code ignored;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ignored))
        fs::remove_all(entry.path(), ignored);
}

void Write(const fs::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The loaded text of bytes that hold a whole database, or nothing: as the
// database file of `folder` reads with them, its save record as it is now
// (which a restore writes anew for the bytes it put in place).
std::optional<std::string> WholeText(const fs::path &folder, std::string_view bytes)
{
    std::string text = pv::StoryTextAsLoaded(folder, bytes);
    if (pv::StoryDatabaseDamage(text))
        return std::nullopt;
    return text;
}

// What opening the folder must give: a text, a refusal (nothing), or, for a
// folder without any file of a database, a new database (an empty text).
std::optional<std::string> Expected(const fs::path &folder, std::uint8_t flags,
                                    const std::array<std::string_view, 3> &files,
                                    const std::optional<std::string> &record)
{
    const auto [database, saving, backup] = files;
    if (flags & kDatabaseLink)
        return std::nullopt;
    if (flags & kDatabase)
        if (auto text = WholeText(folder, database))
            return text;
    if ((flags & kSaving) && !(flags & kSavingLink) && record && pv::SaveRecordMatches(*record, saving))
        if (auto text = WholeText(folder, saving))
            return text;
    if (flags & kBackup)
        if (auto text = WholeText(folder, backup))
            return text;
    if (flags & (kDatabase | kSaving | kBackup | kSavingLink))
        return std::nullopt;
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pv::fuzz::RunFolder();
    pv::fuzz::UseFixedTodayInTheUs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::array<std::string_view, 4> parts{};
    for (std::string_view &part : parts) {
        const std::size_t end = rest.find(kPart);
        part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + kPart.size());
    }
    const auto [database, saving, backup, recordPart] = parts;
    std::optional<std::string> record;
    if (flags & kRecordOfSaving)
        record = pv::SaveRecordText((flags & kSavingLink) ? backup : saving);
    else if (flags & kRecord)
        record = std::string(recordPart);

    const fs::path &folder = pv::fuzz::RunFolder();
    Empty(folder);
    if (flags & kDatabaseLink)
        fs::create_symlink("/media/not-mounted/Plotvane.xml", pv::StoryDatabasePath(folder));
    else if (flags & kDatabase)
        Write(pv::StoryDatabasePath(folder), database);
    if (flags & kSavingLink)
        fs::create_symlink(pv::StoryBackupPath(folder, 0).filename(),
                           pv::platform::SavingPathFor(pv::StoryDatabasePath(folder)));
    else if (flags & kSaving)
        Write(pv::platform::SavingPathFor(pv::StoryDatabasePath(folder)), saving);
    if (flags & kBackup)
        Write(pv::StoryBackupPath(folder, 0), backup);
    if (record)
        Write(pv::SaveRecordPath(folder), *record);

    const FolderFiles before = FilesIn(folder);
    const pv::StoryDatabaseOpening opened = pv::OpenStoryDatabase(folder);
    const FolderFiles after = FilesIn(folder);
    const std::string what = "the folder before:" + Listing(before) + "\nafter:" + Listing(after);

    const std::optional<std::string> expected = Expected(folder, flags, {database, saving, backup}, record);
    if (!expected) {
        PV_FUZZ_CHECK(!opened, "opened " + Visible(opened.text) + "\n" + what);
        PV_FUZZ_CHECK(!opened.error.empty(), "refused without a word\n" + what);
        PV_FUZZ_CHECK(after == before, "a refusal changed the folder\n" + what);
        return 0;
    }
    PV_FUZZ_CHECK(opened, "refused: " + opened.error + "\n" + what);
    PV_FUZZ_CHECK(!fs::is_symlink(pv::StoryDatabasePath(folder)), "the database became a link\n" + what);
    if (expected->empty())
        PV_FUZZ_CHECK(!pv::StoryDatabaseDamage(opened.text), "a new database that is not whole\n" + what);
    else
        PV_FUZZ_CHECK(opened.text == *expected,
                      "opened " + Visible(opened.text) + "\nnot " + Visible(*expected) + "\n" + what);
    if ((flags & kDatabase) && WholeText(folder, database))
        PV_FUZZ_CHECK(after == before, "a whole database was opened, yet the folder changed\n" + what);

    for (const auto &[name, bytes] : before) {
        if (fs::path(name) == pv::SaveRecordPath(folder).filename())
            continue;
        bool kept = false;
        for (const auto &[newName, newBytes] : after)
            kept = kept || newBytes == bytes;
        PV_FUZZ_CHECK(kept, "the bytes of " + name + " are lost\n" + what);
    }
    const pv::LoadedStoryDatabase onDisk = pv::LoadStoryDatabase(folder);
    PV_FUZZ_CHECK(onDisk && onDisk.text == opened.text, "the database file reads as something else\n" + what);
    const pv::StoryDatabaseOpening again = pv::OpenStoryDatabase(folder);
    PV_FUZZ_CHECK(again && again.text == opened.text, "a second opening gave something else\n" + what);
    PV_FUZZ_CHECK(FilesIn(folder) == after, "a second opening changed the folder\n" + what);
    return 0;
}
