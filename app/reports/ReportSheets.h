#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <string>
#include <string_view>
#include <vector>

// What the four report sheets print, as plain data: the title texts and, for
// the three story sheets, their tables in the order they print, each with its
// header and its rows. How a sheet lays them out is the renderer's business.
namespace pv {

struct ReportRow
{
    int order = 0;
    std::string name; // the row's label; only the Structure sheet prints it
    std::string desc; // the entry's text
    bool operator==(const ReportRow &) const = default;
};

// One table of a sheet: its header and the rows under it. A header belongs to
// its table: it prints only when the table has rows.
struct ReportTable
{
    std::string name;       // dsAct1 ...
    std::string heading;    // "Act 1", "ACT ONE"; in the Guide the act a table opens, else empty
    std::string subheading; // "The Orphan", the Guide's section title, the Beat Sheet's central question
    std::vector<ReportRow> rows;
};

struct StorySheet
{
    std::string title;  // the screenplay's name, upper-cased
    std::string author; // upper-cased
    std::vector<ReportTable> tables;

    // The table of that name; throws std::out_of_range for a name the sheet lacks.
    const ReportTable &Table(std::string_view name) const;
};

StorySheet BuildStructureSheet(const TPlotvane_Data &screenplay);
// The central question, upper-cased, stands under the heading of the first half of Act II.
StorySheet BuildBeatSheet(const TPlotvane_Data &screenplay);
StorySheet BuildGuideSheet(const TPlotvane_Data &screenplay);

struct IdeaSheet
{
    std::string type;
    std::string date;
    std::string note;
};

} // namespace pv
