#pragma once

#include <array>
#include <string>

// The two records that carry all story data: one screenplay and one idea.
// Both are plain values; copying one copies every field.
namespace pv {

inline constexpr int kActIPlotPoints = 12;
inline constexpr int kActIIBeats = 14; // wanderer beats 1-7, then warrior beats 8-14

struct TPlotvane_Data
{
    std::string sFileName;  // legacy file it came from or goes to; not in the database
    std::string sName;
    std::string sAuthor;
    std::string sStatus;
    std::string sGenre;
    std::string sSource;
    std::string sStartDate; // a date text (uPvcDate)
    std::string sOverview;
    std::string sNotes;
    std::string sFeedback;  // legacy files only
    std::string sMainCharacter;
    std::string sAccomplish;
    std::string sStopHim;
    std::string sFails;
    std::string sOrphan;
    std::string sWanderer;
    std::string sWarrior;
    std::string sMartyr;
    std::string sCentralQuestion;
    std::string sFormula;
    std::array<std::string, kActIPlotPoints> aActI;
    std::array<std::string, kActIIBeats> aActIIY;
    std::array<std::string, kActIIBeats> aActIIN;
    std::string sBigYes;
    std::string sNo;
    std::string sBigNo;
    std::string sFinalYes;
    std::string sIdeas;     // a legacy file's ideas, one per line
    bool bDirty = false;
    std::string sDeleteOld; // an older legacy file to remove when writing
    bool bFailed = false;   // the source could not be parsed
    std::string sID;        // object id without its "z"; empty until stored
};

struct TPlotvane_Idea
{
    std::string sType;
    std::string sNotes;
    std::string sDate; // a date text (uPvcDate)
    std::string sID;
    bool bFailed = false;
};

// Same story as last stored: every text except sDeleteOld and sID, exactly.
bool SameStoryRecord(const TPlotvane_Data &a, const TPlotvane_Data &b);

// The screenplay's information and story differ (sFileName and sIdeas aside).
bool StoryRecordsDiffer(const TPlotvane_Data &a, const TPlotvane_Data &b);

// Empties every text from sFileName to sIdeas; the flags, sDeleteOld and sID stay.
void ClearStoryRecord(TPlotvane_Data &record);

} // namespace pv
