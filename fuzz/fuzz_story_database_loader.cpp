// The story database as the program reads it: any bytes of a "Plotvane.xml"
// go through loading, the damage check, the object index, every object's
// parse, the name search and the save layout. Beyond "no crash and no
// sanitizer report" it holds the promises the index and the layout make.

#include "FuzzSupport.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"
#include "storydb/uWPlotvane_Type.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pv::fuzz::Visible;

void CheckIndex(const std::string &text, const pv::StoryDbIndex &index)
{
    std::size_t previousEnd = 0;
    for (const pv::ObjectSpan &span : index.objects) {
        // An object never takes in its neighbour's lines.
        PV_FUZZ_CHECK(previousEnd <= span.begin && span.begin < span.end && span.end <= text.size(),
                      "object " + Visible(span.id) + " spans " + std::to_string(span.begin) + ".."
                          + std::to_string(span.end) + " after " + std::to_string(previousEnd)
                          + " in " + std::to_string(text.size()) + " bytes");
        previousEnd = span.end;
    }
    if (index.closing) {
        PV_FUZZ_CHECK(*index.closing < text.size(), "closing line at " + std::to_string(*index.closing));
    }
}

// A new object gets the next id, so it must be free: no screenplay or idea
// has it, and it is never below the first id the program hands out.
void CheckNextObjectId(const std::string &text, const pv::StoryDbIndex &index)
{
    const std::string next = pv::NextObjectID(text);
    const auto number = pv::ParseInt64(next);
    PV_FUZZ_CHECK(number && *number >= pv::kLowestFreeObjectId, "next id " + Visible(next));
    for (const pv::ObjectSpan &span : index.objects) {
        if (span.kind != pv::kScreenplayKind && span.kind != pv::kIdeaKind)
            continue;
        if (const auto id = pv::ParseInt64(span.id))
            PV_FUZZ_CHECK(*id != *number, "the next id " + next + " is taken by " + Visible(span.id));
    }
}

void ParseObjects(const std::string &text, const pv::StoryDbIndex &index, std::string_view name)
{
    // The name search answers with an id, empty for "none": a screenplay
    // without an id is found and reported as none, so the search is held to its
    // promise only where every screenplay has one.
    const bool everyScreenplayHasAnId =
        std::none_of(index.objects.begin(), index.objects.end(), [](const pv::ObjectSpan &span) {
            return span.kind == pv::kScreenplayKind && span.id.empty();
        });
    for (const pv::ObjectSpan &span : index.objects) {
        const std::string object = pv::ObjectText(text, span);
        std::string problem;
        if (span.kind == pv::kScreenplayKind) {
            pv::TPlotvane_Data record;
            if (!pv::ParseScreenplayObject(object, span.id, record, &problem))
                continue;
            // The name of a screenplay that reads is always found again.
            if (everyScreenplayHasAnId)
                PV_FUZZ_CHECK(!pv::FindScreenplayByName(text, record.sName).empty(),
                              "no screenplay named " + Visible(record.sName));
        } else if (span.kind == pv::kIdeaKind) {
            pv::TPlotvane_Idea idea;
            pv::ParseIdeaObject(object, span.id, idea, &problem);
        }
    }
    pv::FindScreenplayByName(text, name);
}

// The save's layout hands back the text as reading its own disk form gives it.
// Only a text that can be a whole database is ever saved, so only for such a
// text is that promised.
void CheckLayout(const std::string &text, bool whole)
{
    const std::string_view pieces[] = {text};
    const pv::StoryDbLayout layout = pv::LayOutStoryDatabase(pieces, true);
    if (!whole)
        return;
    PV_FUZZ_CHECK(layout.disk == pv::RelayoutStoryDatabase(text),
                  "the disk form differs when the loaded form is made too");
    // A caller's guess at the highest id changes nothing but the time it takes.
    for (const std::int64_t guess : {std::int64_t{5}, std::int64_t{1000000000000}}) {
        const pv::StoryDbLayout guessed = pv::LayOutStoryDatabase(pieces, true, guess);
        PV_FUZZ_CHECK(guessed.disk == layout.disk && guessed.loaded == layout.loaded,
                      "the guess " + std::to_string(guess) + " changed the layout");
    }
    const std::string reread = pv::StoryTextFromFileBytes(layout.disk);
    PV_FUZZ_CHECK(layout.loaded == reread,
                  "loaded form " + Visible(layout.loaded) + "\nread back  " + Visible(reread));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pv::fuzz::UseFixedTodayInTheUs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string text = pv::StoryTextFromFileBytes(bytes);

    const bool whole = !pv::StoryDatabaseDamage(text);
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(text);
    CheckIndex(text, index);
    pv::ListScreenplayIDs(text);
    pv::ListIdeaIDs(text);
    // A name to look for that the input chose: its last line.
    const std::vector<std::string_view> lines = pv::SplitLines(text);
    ParseObjects(text, index, lines.empty() ? std::string_view() : lines.back());
    CheckNextObjectId(text, index);
    CheckLayout(text, whole);
    return 0;
}
