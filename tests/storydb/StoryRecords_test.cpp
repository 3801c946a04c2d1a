/*
 * Checks which TPlotvane_Data fields take part in SameStoryRecord and StoryRecordsDiffer, and
 * which ones ClearStoryRecord keeps. EveryField lists one FieldCase per field, pairing a change
 * with the result each comparison should give. The first test applies each change to a copy of a
 * base record. The clear test applies every change to one record and then clears it.
 */
#include "storydb/uWPlotvane_Type.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

// One field's case. field is the label printed on failure, and change makes a record differ in
// that field alone.
struct FieldCase
{
    std::string field;
    std::function<void(TPlotvane_Data &)> change;
    bool sameRecord;   // SameStoryRecord still holds after the change
    bool storyDiffers; // StoryRecordsDiffer reports the change
};

// Stringizes the member expression for the label and appends "x", so the field differs from the
// base whatever it held.
#define PV_TEXT(member, same, differs) \
    FieldCase{#member, [](TPlotvane_Data &r) { r.member += "x"; }, same, differs}

// Expected columns: sFileName and sIdeas count only for SameStoryRecord, while sDeleteOld, sID and
// the two flags count for neither. Every other text counts for both. Each act array is checked at
// two indexes.
std::vector<FieldCase> EveryField()
{
    return {
        PV_TEXT(sFileName, false, false),     PV_TEXT(sName, false, true),
        PV_TEXT(sAuthor, false, true),        PV_TEXT(sStatus, false, true),
        PV_TEXT(sGenre, false, true),         PV_TEXT(sSource, false, true),
        PV_TEXT(sStartDate, false, true),     PV_TEXT(sOverview, false, true),
        PV_TEXT(sNotes, false, true),         PV_TEXT(sFeedback, false, true),
        PV_TEXT(sMainCharacter, false, true), PV_TEXT(sAccomplish, false, true),
        PV_TEXT(sStopHim, false, true),       PV_TEXT(sFails, false, true),
        PV_TEXT(sOrphan, false, true),        PV_TEXT(sWanderer, false, true),
        PV_TEXT(sWarrior, false, true),       PV_TEXT(sMartyr, false, true),
        PV_TEXT(sCentralQuestion, false, true), PV_TEXT(sFormula, false, true),
        PV_TEXT(aActI[0], false, true),       PV_TEXT(aActI[11], false, true),
        PV_TEXT(aActIIY[0], false, true),     PV_TEXT(aActIIY[13], false, true),
        PV_TEXT(aActIIN[0], false, true),     PV_TEXT(aActIIN[13], false, true),
        PV_TEXT(sBigYes, false, true),        PV_TEXT(sNo, false, true),
        PV_TEXT(sBigNo, false, true),         PV_TEXT(sFinalYes, false, true),
        PV_TEXT(sIdeas, false, false),        PV_TEXT(sDeleteOld, true, false),
        PV_TEXT(sID, true, false),
        FieldCase{"bDirty", [](TPlotvane_Data &r) { r.bDirty = true; }, true, false},
        FieldCase{"bFailed", [](TPlotvane_Data &r) { r.bFailed = true; }, true, false},
    };
}

#undef PV_TEXT

TEST(StoryRecords, EachFieldCountsInTheRightComparisons)
{
    TPlotvane_Data base;
    base.sName = "Base";
    for (const FieldCase &c : EveryField()) {
        // Each change starts from a fresh copy of base, so one case cannot leak into the next.
        TPlotvane_Data changed = base;
        c.change(changed);
        EXPECT_EQ(SameStoryRecord(base, changed), c.sameRecord) << c.field;
        EXPECT_EQ(StoryRecordsDiffer(base, changed), c.storyDiffers) << c.field;
    }
}

TEST(StoryRecords, CompareTextsExactly)
{
    TPlotvane_Data a;
    // Comparison is exact: an escaped newline in place of CR LF, or a change in letter case, each
    // count as a difference.
    a.sMainCharacter = "Line one\r\nLine two";
    TPlotvane_Data b = a;
    b.sMainCharacter = "Line one\\nLine two";
    EXPECT_FALSE(SameStoryRecord(a, b));
    EXPECT_TRUE(StoryRecordsDiffer(a, b));
    b.sMainCharacter = "line one\r\nLine two";
    EXPECT_FALSE(SameStoryRecord(a, b));
    EXPECT_TRUE(StoryRecordsDiffer(a, b));
}

TEST(StoryRecords, ClearEmptiesEveryTextButKeepsIdentityAndFlags)
{
    TPlotvane_Data record;
    // Applying every change at once fills every listed text and sets both flags and the identity
    // fields.
    for (const FieldCase &c : EveryField())
        c.change(record);
    // An act slot not listed in EveryField checks that the clear covers whole arrays.
    record.aActIIY[6] = "middle";
    record.sID = "117";
    record.sDeleteOld = "/old.plotvane";

    ClearStoryRecord(record);

    // SameStoryRecord ignores sDeleteOld and the flags, so a default record with only the id set
    // is the target; the kept fields are checked one by one below.
    TPlotvane_Data fresh;
    fresh.sID = "117";
    EXPECT_TRUE(SameStoryRecord(record, fresh));
    EXPECT_EQ(record.sID, "117");
    EXPECT_EQ(record.sDeleteOld, "/old.plotvane");
    EXPECT_TRUE(record.bDirty);
    EXPECT_TRUE(record.bFailed);
    EXPECT_TRUE(record.aActIIY[6].empty());
}

} // namespace
} // namespace pv
