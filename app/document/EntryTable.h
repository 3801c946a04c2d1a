#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <array>
#include <optional>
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

// A section and everything that names it: its panel, its label and act label
// on the navigation bar, the separator picture in front of it there, and its
// item of the View menu (Ctrl+F1 for section 1, and so on).
struct SectionInfo
{
    int number;                   // 1 to 7
    std::string_view panelName;
    std::string_view scrollBoxName; // empty for the formula, which needs no scrolling
    int firstEntry;
    int lastEntry;
    std::string_view labelName;
    std::string_view labelText;
    std::string_view actLabelName; // empty before the acts begin
    std::string_view actLabelText;
    std::string_view separatorPicture; // "i1" ... "i4"; empty for the first section
    std::string_view menuName;
    std::string_view menuCaption;
};

const std::array<EntryInfo, kEntryCount> &Entries();
const std::array<SectionInfo, kSectionCount> &Sections();
const SectionInfo &SectionOfEntry(int index);

// The formula's section holds one entry alone.
bool HasOneEntry(const SectionInfo &section);

// Where Tab (forward) or Shift+Tab goes from an entry when it leaves its
// section: the next section's first entry or the previous one's last. Nothing
// when the step stays in the section, or leaves the first or last section.
std::optional<int> SectionStep(int entry, bool forward);

// The entry's text in a record.
std::string &EntryField(TPlotvane_Data &record, int index);
const std::string &EntryField(const TPlotvane_Data &record, int index);

} // namespace pv
