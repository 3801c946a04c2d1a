#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <array>
#include <string>
#include <string_view>

// The 54 entries of a screenplay, numbered 0 to 53 as the whole program counts
// them (navigation, status strip, guidance, the Guide, reports, find), and the
// seven sections of the main window that show them.
namespace pv {

inline constexpr int kEntryCount = 54;
inline constexpr int kSectionCount = 7;

struct EntryInfo
{
    int index;
    std::string_view controlName; // the entry editor's objectName
    std::string_view label;       // the caption above it
    int section;                  // 1 to 7
    std::string &(*field)(TPlotvane_Data &);
};

struct SectionInfo
{
    int number;                   // 1 to 7
    std::string_view panelName;
    std::string_view scrollBoxName; // empty for the formula, which needs no scrolling
    int firstEntry;
    int lastEntry;
};

const std::array<EntryInfo, kEntryCount> &Entries();
const std::array<SectionInfo, kSectionCount> &Sections();
const SectionInfo &SectionOfEntry(int index);

// The entry's text in a record.
std::string &EntryField(TPlotvane_Data &record, int index);
const std::string &EntryField(const TPlotvane_Data &record, int index);

} // namespace pv
