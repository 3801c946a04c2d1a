// Storing and removing on any database text, as a writer's hand-edited or
// damaged "Plotvane.xml" may give it. The first input byte picks the road and
// the object, the rest is the file's bytes. Properties:
// - a road that fails leaves the file as it was;
// - a road that succeeds hands back exactly what reading the file gives;
// - what was stored reads back field for field under the id the store used,
//   without the characters XML cannot hold that were pasted among it;
// - a removed object is gone, and every other object is still there, with the
//   same lines and in the same order (an object without its end line may gain
//   lines at its end);
// - the text as loaded and the saved text, held as the program holds them, take
//   the road where they stand and write the bytes that laying out the whole
//   text writes.

#include "FuzzSupport.h"
#include "StoryDbFuzzSupport.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/UnreadableParts.h"
#include "storydb/uWPlotvane_File.h"
#include "storydb/uWPlotvane_Type.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pv::fuzz::Normalised;
using pv::fuzz::Visible;

// Pasted among what the writer typed: characters XML cannot hold, which are
// stored without them.
const std::string kUnstorable = std::string("\0\x01\x1F", 3) + "\xEF\xBF\xBF\xED\xA0\x80\xFF";

// Values as a writer types them: the file keeps no blanks at the start and end
// of a value's lines, so none are given here. `asRead` gives them as they
// read back.
pv::TPlotvane_Data StoredScreenplay(const std::string &id, bool asRead = false)
{
    const std::string pasted = asRead ? std::string() : kUnstorable;
    pv::TPlotvane_Data record;
    record.sID = id;
    record.sName = "Stored & \"named\" <here>";
    record.sNotes = "line one\r\nline two &amp; \\u2600 caf\xC3\xA9" + pasted + " pasted";
    record.sStartDate = "03/07/2024";
    record.aActI[11] = "last of act one";
    record.sFinalYes = "z112 </object> </database>";
    return record;
}

pv::TPlotvane_Idea StoredIdea(const std::string &id, bool asRead = false)
{
    const std::string pasted = asRead ? std::string() : kUnstorable;
    pv::TPlotvane_Idea idea;
    idea.sID = id;
    idea.sType = "Dialogue";
    idea.sNotes = "\"You again?\" &quot;" + pasted;
    idea.sDate = "07/04/2026";
    return idea;
}

std::string Fields(const pv::TPlotvane_Data &record)
{
    return "name " + Visible(record.sName) + ", notes " + Visible(record.sNotes) + ", date "
           + Visible(record.sStartDate) + ", plot point 12 " + Visible(record.aActI[11]) + ", final yes "
           + Visible(record.sFinalYes);
}

void CheckOthersKept(const std::string &before, const pv::StoryDbIndex &beforeIndex,
                     const pv::ObjectSpan *changed, const std::string &after)
{
    const pv::StoryDbIndex afterIndex = pv::IndexStoryDatabase(after);
    std::size_t next = 0;
    for (const pv::ObjectSpan &span : beforeIndex.objects) {
        if (&span == changed)
            continue;
        // An object without its end line reaches to the next object, so lines
        // freed by a removal or a move behind it become its own.
        const std::string wanted = Normalised(before, span);
        // An object that read before the road reads after it.
        const bool readBefore = pv::ObjectReads(before, span, pv::ObjectText(before, span));
        const auto kept = [&](const pv::ObjectSpan &candidate) {
            const std::string found = Normalised(after, candidate);
            return (span.closed ? found == wanted : pv::StartsWith(found, wanted))
                   && (!readBefore || pv::ObjectReads(after, candidate, pv::ObjectText(after, candidate)));
        };
        while (next < afterIndex.objects.size() && !kept(afterIndex.objects[next]))
            ++next;
        PV_FUZZ_CHECK(next < afterIndex.objects.size(),
                      "object " + Visible(span.kind) + " " + Visible(span.id) + " " + Visible(wanted)
                          + " is gone or out of order in " + Visible(after, 2000));
        ++next;
    }
}

std::size_t CountOf(const pv::StoryDbIndex &index, std::string_view kind, std::string_view id)
{
    std::size_t count = 0;
    for (const pv::ObjectSpan &span : index.objects)
        count += span.kind == kind && span.id == id;
    return count;
}

const pv::ObjectSpan *Chosen(const pv::StoryDbIndex &index, std::string_view kind, std::uint8_t pick)
{
    std::vector<const pv::ObjectSpan *> candidates;
    for (const pv::ObjectSpan &span : index.objects)
        if (span.kind == kind)
            candidates.push_back(&span);
    return candidates.empty() ? nullptr : candidates[pick % candidates.size()];
}

// A road of the same kind on a text held as the program holds it, laid out
// when the text is one a save handed back, else as loaded, against the same
// road on the text laid out whole: the stored object stored again, or the
// removed one (or else the first of its kind) removed.
void CheckHeldRoad(const std::string &saved, bool knownLaidOut, std::string_view kind, bool remove, const std::string &id)
{
    const fs::path held = pv::fuzz::RunFolder() / "held";
    const fs::path whole = pv::fuzz::RunFolder() / "whole";
    fs::create_directories(held);
    fs::create_directories(whole);
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(saved);
    pv::HeldStoryDatabase database{saved, index, knownLaidOut};
    const pv::ObjectSpan *first = Chosen(index, kind, 0);
    const std::string again = remove && id.empty() ? (first ? first->id : std::string()) : id;
    const bool idea = kind == pv::kIdeaKind;
    pv::StoryDbResult inPlace, laidOut;
    if (remove) {
        inPlace = idea ? pv::RemoveIdea(held, database, again, pv::BackupPolicy::Keep)
                       : pv::RemoveScreenplay(held, database, again, pv::BackupPolicy::Keep);
        laidOut = idea ? pv::RemoveIdea(whole, saved, StoredIdea(again), pv::BackupPolicy::Keep)
                       : pv::RemoveScreenplay(whole, saved, StoredScreenplay(again), pv::BackupPolicy::Keep);
    } else {
        inPlace = idea ? pv::StoreIdea(held, database, StoredIdea(again), pv::BackupPolicy::Keep)
                       : pv::StoreScreenplay(held, database, StoredScreenplay(again), pv::BackupPolicy::Keep);
        laidOut = idea ? pv::StoreIdea(whole, saved, StoredIdea(again), pv::BackupPolicy::Keep)
                       : pv::StoreScreenplay(whole, saved, StoredScreenplay(again), pv::BackupPolicy::Keep);
    }
    PV_FUZZ_CHECK(bool(inPlace) == bool(laidOut), "held road " + inPlace.error + " / whole text " + laidOut.error);
    if (!inPlace)
        return;
    const auto heldBytes = pv::platform::ReadFileBytes(pv::StoryDatabasePath(held));
    const auto wholeBytes = pv::platform::ReadFileBytes(pv::StoryDatabasePath(whole));
    PV_FUZZ_CHECK(heldBytes && wholeBytes && *heldBytes == *wholeBytes,
                  "held road wrote " + Visible(heldBytes.value_or(""), 2000) + "\nwhole text wrote "
                      + Visible(wholeBytes.value_or(""), 2000));
    PV_FUZZ_CHECK(database.text == laidOut.savedText, "held text " + Visible(database.text, 2000));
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
    const std::uint8_t choice = data[0];
    const std::string text =
        pv::StoryTextFromFileBytes(std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(text);

    const bool idea = choice & 1;
    const bool remove = choice & 2;
    const bool existing = choice & 4;
    const std::string_view kind = idea ? pv::kIdeaKind : pv::kScreenplayKind;
    const pv::ObjectSpan *target = existing || remove ? Chosen(index, kind, choice >> 3) : nullptr;
    const std::string id = target ? target->id : std::string();
    // The id names the last object that holds it: that is the one changed.
    const pv::ObjectSpan *changed = target ? pv::FindObject(index, kind, id) : nullptr;

    const fs::path &folder = pv::fuzz::RunFolder();
    const fs::path database = pv::StoryDatabasePath(folder);
    const std::string untouched = "the file as it was before the road";
    if (!pv::platform::WriteFileAtomically(database, untouched))
        std::abort();

    pv::StoryDbResult result;
    if (remove) {
        result = idea ? pv::RemoveIdea(folder, text, StoredIdea(id), pv::BackupPolicy::Keep)
                      : pv::RemoveScreenplay(folder, text, StoredScreenplay(id), pv::BackupPolicy::Keep);
    } else {
        result = idea ? pv::StoreIdea(folder, text, StoredIdea(id), pv::BackupPolicy::Keep)
                      : pv::StoreScreenplay(folder, text, StoredScreenplay(id), pv::BackupPolicy::Keep);
    }

    const auto onDisk = pv::platform::ReadFileBytes(database);
    PV_FUZZ_CHECK(onDisk, "the database file is gone");
    if (!result) {
        PV_FUZZ_CHECK(*onDisk == untouched, "a failed road changed the file: " + result.error);
        return 0;
    }
    PV_FUZZ_CHECK(!pv::StoryDatabaseDamage(result.savedText), "a saved database counts as damaged");
    const std::string reread = pv::StoryTextFromFileBytes(*onDisk);
    PV_FUZZ_CHECK(reread == result.savedText,
                  "saved text " + Visible(result.savedText, 2000) + "\nread back  " + Visible(reread, 2000));

    const pv::StoryDbIndex after = pv::IndexStoryDatabase(result.savedText);
    if (remove) {
        PV_FUZZ_CHECK(CountOf(after, kind, id) + 1 == CountOf(index, kind, id), "removed " + Visible(id));
    } else if (idea) {
        pv::TPlotvane_Idea read;
        const pv::TPlotvane_Idea stored = StoredIdea(result.id, true);
        PV_FUZZ_CHECK(pv::ParseIdeaObject(pv::GetIdeaObject(result.savedText, result.id), result.id, read)
                          && read.sType == stored.sType && read.sNotes == stored.sNotes
                          && read.sDate == stored.sDate,
                      "idea " + Visible(result.id) + " reads back as " + Visible(read.sNotes));
    } else {
        pv::TPlotvane_Data read;
        const pv::TPlotvane_Data stored = StoredScreenplay(result.id, true);
        PV_FUZZ_CHECK(pv::ParseScreenplayObject(pv::GetScreenplayObject(result.savedText, result.id),
                                                result.id, read)
                          && pv::SameStoryRecord(read, stored),
                      "screenplay " + Visible(result.id) + " reads back as " + Fields(read));
    }
    if (!remove && !existing)
        PV_FUZZ_CHECK(CountOf(index, kind, result.id) == 0, "a new object took the id " + Visible(result.id));
    CheckOthersKept(text, index, changed, result.savedText);
    CheckHeldRoad(text, false, kind, remove, id);
    CheckHeldRoad(result.savedText, true, kind, remove, remove ? std::string() : result.id);
    return 0;
}
