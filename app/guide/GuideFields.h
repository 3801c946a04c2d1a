#pragma once

#include <array>
#include <span>
#include <string_view>

// The Guide's page: the 44 beat fields in reading order, each standing for one
// entry of the screenplay, under the section titles and page ranges of a
// feature script. One table serves filling the Guide, reading it back and
// taking its texts into the screenplay.
namespace pv {

struct GuideField
{
    std::string_view name; // the field's objectName
    int entry;             // the entry it stands for (EntryField of a record)
};

struct GuideSection
{
    std::string_view actHeading; // "Act I" above the act's first section, else empty
    std::string_view title;
    std::string_view pages;
    std::span<const GuideField> fields;
};

inline constexpr int kGuideFieldCount = 44;

const std::array<GuideField, kGuideFieldCount> &GuideFields();
const std::array<GuideSection, 12> &GuideSections();

} // namespace pv
