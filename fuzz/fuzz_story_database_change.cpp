// A store of the screenplay open in the program after another hand (another
// copy of the program, a sync tool, an edit by hand) put any bytes in place of
// the story database. The input is those bytes. Properties:
// - the other hand's bytes are never lost: they stay the database, or are kept
//   aside, or are the newest backup;
// - a store that fails leaves the database as the other hand left it;
// - a store that succeeds reads back under its id with what the writer typed,
//   and every screenplay and idea of the other hand's file that read before
//   reads after, with the same lines, but the one the store replaced, which
//   it replaces only when it was as the program last saw it;
// - what the writer typed never reaches the file with a character XML cannot
//   hold.

#include "FuzzSupport.h"
#include "StoryDbFuzzSupport.h"
#include "app/document/ScreenplayDocument.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/UnreadableParts.h"
#include "storydb/uWPlotvane_File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using pv::fuzz::Visible;

// What the writer types: with characters XML cannot hold pasted among it.
const std::string kTyped = std::string("Typed here \0\x01 & <kept>", 22) + "\xEF\xBF\xBE";
const std::string kTypedAsStored = "Typed here  & <kept>";

// The database the program read at start: the template with two screenplays.
std::string StartingDatabase(const fs::path &folder)
{
    std::string text = pv::SaveStoryDatabase(folder, pv::NewStoryDatabase(), pv::BackupPolicy::Keep).savedText;
    for (const char *name : {"One", "Two"}) {
        pv::TPlotvane_Data record;
        record.sName = name;
        record.sMainCharacter = std::string("Who ") + name + " follows";
        text = pv::StoreScreenplay(folder, text, record, pv::BackupPolicy::Keep).savedText;
    }
    return text;
}

// The readable screenplays and ideas of a text, their lines as a save lays them out.
std::vector<std::pair<std::string, std::string>> ReadableObjects(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> objects;
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(text);
    for (const pv::ObjectSpan &span : index.objects) {
        if ((span.kind == pv::kScreenplayKind || span.kind == pv::kIdeaKind)
            && pv::ObjectReads(text, span, pv::ObjectText(text, span)))
            objects.emplace_back(span.kind + " " + span.id, pv::fuzz::Normalised(text, span));
    }
    return objects;
}

bool FolderHoldsBytes(const fs::path &folder, const std::string &bytes)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && pv::platform::ReadFileBytes(entry.path()) == bytes)
            return true;
    return false;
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
    const std::string theirs(reinterpret_cast<const char *>(data), size);

    const fs::path folder = pv::fuzz::RunFolder() / "story";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    StartingDatabase(folder);
    pv::ScreenplayDocument document;
    if (!document.Load(folder))
        std::abort();
    const pv::TPlotvane_Data opened = document.OpenScreenplay("112", nullptr);
    const std::string seenHere = document.DatabaseText();

    // The other hand's file, as a sync tool puts it in place.
    if (!pv::platform::WriteFileAtomically(pv::StoryDatabasePath(folder), theirs))
        std::abort();
    const std::string theirText = pv::StoryTextFromFileBytes(theirs);
    const bool theirsOpens = !pv::StoryDatabaseDamage(theirText);

    pv::EntryTexts entries;
    entries[0] = kTyped;
    pv::TPlotvane_Data screen = document.Compose(entries);
    const pv::StoryDbResult stored = document.Store(screen);

    const auto onDisk = pv::platform::ReadFileBytes(pv::StoryDatabasePath(folder));
    PV_FUZZ_CHECK(FolderHoldsBytes(folder, theirs), "the other hand's file is lost");
    if (!stored) {
        PV_FUZZ_CHECK(!theirsOpens || (onDisk && *onDisk == theirs),
                      "a failed store changed the database: " + stored.error);
        return 0;
    }
    PV_FUZZ_CHECK(onDisk, "the database is gone after a store");
    PV_FUZZ_CHECK(!pv::platform::HoldsNonXmlCharacters(*onDisk) || pv::platform::HoldsNonXmlCharacters(theirs),
                  "the store wrote a character XML cannot hold");
    const std::string after = pv::LoadStoryDatabase(folder).text;
    pv::TPlotvane_Data read;
    PV_FUZZ_CHECK(pv::ParseScreenplayObject(pv::GetScreenplayObject(after, stored.id), stored.id, read)
                      && read.sMainCharacter == kTypedAsStored,
                  "the stored screenplay " + Visible(stored.id) + " reads back as " + Visible(read.sMainCharacter));
    if (!theirsOpens)
        return 0;
    // Theirs replaced only when the program saw it as it was.
    const pv::StoryDbIndex theirIndex = pv::IndexStoryDatabase(theirText);
    const pv::ObjectSpan *theirOpen = pv::FindObject(theirIndex, pv::kScreenplayKind, opened.sID);
    const pv::StoryDbIndex seenIndex = pv::IndexStoryDatabase(seenHere);
    const pv::ObjectSpan *seenOpen = pv::FindObject(seenIndex, pv::kScreenplayKind, opened.sID);
    const bool replaceable = theirOpen && seenOpen
                             && pv::ObjectText(theirText, *theirOpen) == pv::ObjectText(seenHere, *seenOpen);
    const std::vector<std::pair<std::string, std::string>> kept = ReadableObjects(after);
    for (const auto &object : ReadableObjects(theirText)) {
        if (replaceable && object.first == "projects " + opened.sID)
            continue;
        PV_FUZZ_CHECK(std::find(kept.begin(), kept.end(), object) != kept.end(),
                      "the other hand's " + object.first + " " + Visible(object.second) + " is gone");
    }
    return 0;
}
