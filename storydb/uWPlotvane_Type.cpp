/*
 * Compares and clears screenplay records through two tables of pointers to text members: one for
 * the information and story, one for the file-related texts. The three beat arrays are compared
 * whole, apart from the tables. SameStoryRecord checks both tables and the beats,
 * StoryRecordsDiffer checks only the story table and the beats, and ClearStoryRecord empties both
 * tables and every beat. So a new text field of the record counts in all three only once it is
 * listed in a table.
 */
#include "storydb/uWPlotvane_Type.h"

#include <algorithm>
#include <iterator>

namespace pv {
namespace {

using TextField = std::string TPlotvane_Data::*;

// The single texts that make up the screenplay's information and its story.
constexpr TextField kInformationAndStory[] = {
    &TPlotvane_Data::sName,           &TPlotvane_Data::sAuthor,
    &TPlotvane_Data::sStatus,         &TPlotvane_Data::sGenre,
    &TPlotvane_Data::sSource,         &TPlotvane_Data::sStartDate,
    &TPlotvane_Data::sOverview,       &TPlotvane_Data::sNotes,
    &TPlotvane_Data::sFeedback,       &TPlotvane_Data::sMainCharacter,
    &TPlotvane_Data::sAccomplish,     &TPlotvane_Data::sStopHim,
    &TPlotvane_Data::sFails,          &TPlotvane_Data::sOrphan,
    &TPlotvane_Data::sWanderer,       &TPlotvane_Data::sWarrior,
    &TPlotvane_Data::sMartyr,         &TPlotvane_Data::sCentralQuestion,
    &TPlotvane_Data::sFormula,        &TPlotvane_Data::sBigYes,
    &TPlotvane_Data::sNo,             &TPlotvane_Data::sBigNo,
    &TPlotvane_Data::sFinalYes,
};

// Texts that belong to the file a screenplay travels in rather than to its story.
constexpr TextField kLegacyFileTexts[] = {&TPlotvane_Data::sFileName, &TPlotvane_Data::sIdeas};

bool TextsDiffer(const TPlotvane_Data &a, const TPlotvane_Data &b, const auto &fields)
{
    // any_of stops at the first field that differs, and an empty table gives false.
    return std::any_of(std::begin(fields), std::end(fields),
                       [&](TextField field) { return a.*field != b.*field; });
}

bool BeatsDiffer(const TPlotvane_Data &a, const TPlotvane_Data &b)
{
    // Each std::array compares element by element, so a single beat that differs makes the records
    // differ.
    return a.aActI != b.aActI || a.aActIIY != b.aActIIY || a.aActIIN != b.aActIIN;
}

} // namespace

bool SameStoryRecord(const TPlotvane_Data &a, const TPlotvane_Data &b)
{
    return !TextsDiffer(a, b, kLegacyFileTexts) && !TextsDiffer(a, b, kInformationAndStory)
           && !BeatsDiffer(a, b);
}

bool StoryRecordsDiffer(const TPlotvane_Data &a, const TPlotvane_Data &b)
{
    // With sFileName and sIdeas left out, two records from different legacy files that hold the
    // same story compare as not differing.
    return TextsDiffer(a, b, kInformationAndStory) || BeatsDiffer(a, b);
}

void ClearStoryRecord(TPlotvane_Data &record)
{
    for (TextField field : kInformationAndStory)
        (record.*field).clear();
    for (TextField field : kLegacyFileTexts)
        (record.*field).clear();
    record.aActI.fill({});
    record.aActIIY.fill({});
    record.aActIIN.fill({});
}

} // namespace pv
