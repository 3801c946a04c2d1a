#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <string>
#include <vector>

// What the four report sheets print, as plain data: the title texts and, for
// the three story sheets, their tables of rows in the order they print. The
// layout of each sheet is the renderer's business.
namespace pv {

struct ReportRow
{
    int order = 0;
    std::string name; // the row's label; only the Structure sheet prints it
    std::string desc; // the entry's text
    bool operator==(const ReportRow &) const = default;
};

// One table of a sheet: the rows that print under its header. A
// header belongs to its table: it prints only when the table has rows.
struct ReportTable
{
    std::string name; // dsAct1 ...
    std::vector<ReportRow> rows;
};

struct StorySheet
{
    std::string title;           // the screenplay's name, upper-cased
    std::string author;          // upper-cased
    std::string centralQuestion; // upper-cased; only the Beat Sheet prints it
    std::vector<ReportTable> tables;

    const ReportTable &Table(std::string_view name) const;
};

StorySheet BuildStructureSheet(const TPlotvane_Data &screenplay);
StorySheet BuildBeatSheet(const TPlotvane_Data &screenplay);
StorySheet BuildGuideSheet(const TPlotvane_Data &screenplay);

struct IdeaSheet
{
    std::string type;
    std::string date;
    std::string note;
};

} // namespace pv
