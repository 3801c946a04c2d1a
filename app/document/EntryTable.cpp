/*
 * Holds the fixed tables of the 54 screenplay entries and seven sections, and the lookups built on
 * them. Each entry row carries its position, editor name, caption, section number and an accessor
 * to its text in a TPlotvane_Data record. Each section row names its widgets and the contiguous
 * range of entries it shows. SectionOfEntry and SectionStep walk these ranges, and EntryField
 * reaches a record's text through an entry's accessor.
 */
#include "app/document/EntryTable.h"

#include "storydb/RecordFields.h"

namespace pv {
namespace {

using D = TPlotvane_Data;
using fields::ActI;
using fields::ActIINo;
using fields::ActIIYes;
using fields::Text;

} // namespace

const std::array<EntryInfo, kEntryCount> &Entries()
{
    static constexpr std::array<EntryInfo, kEntryCount> entries{{
        {0, "rtb_QuestionOne", "Who is the main character?", 1, &Text<&D::sMainCharacter>},
        {1, "rtb_QuestionTwo", "What is the main character trying to accomplish?", 1, &Text<&D::sAccomplish>},
        {2, "rtb_QuestionThree", "Who is trying to stop the main character?", 1, &Text<&D::sStopHim>},
        {3, "rtb_QuestionFour", "What happens if the main character fails?", 1, &Text<&D::sFails>},
        {4, "rtb_ArchetypeOne", "How is the main character an orphan in Act I?", 2, &Text<&D::sOrphan>},
        {5, "rtb_ArchetypeTwo", "How is the main character a wanderer in Act II?", 2, &Text<&D::sWanderer>},
        {6, "rtb_ArchetypeThree", "How is the main character a warrior in Act II?", 2, &Text<&D::sWarrior>},
        {7, "rtb_ArchetypeFour", "How is the main character a martyr in Act III?", 2, &Text<&D::sMartyr>},
        {8, "rtb_Formula", "The Formula", 3, &Text<&D::sFormula>},
        {9, "rtb_Act1_pp1", "1", 4, &ActI<0>},
        {10, "rtb_Act1_pp2", "2", 4, &ActI<1>},
        {11, "rtb_Act1_pp3", "3", 4, &ActI<2>},
        {12, "rtb_Act1_pp4", "4", 4, &ActI<3>},
        {13, "rtb_Act1_pp5", "5", 4, &ActI<4>},
        {14, "rtb_Act1_pp6", "6", 4, &ActI<5>},
        {15, "rtb_Act1_pp7", "7", 4, &ActI<6>},
        {16, "rtb_Act1_pp8", "8", 4, &ActI<7>},
        {17, "rtb_Act1_pp9", "9", 4, &ActI<8>},
        {18, "rtb_Act1_pp10", "10", 4, &ActI<9>},
        {19, "rtb_Act1_pp11", "11", 4, &ActI<10>},
        {20, "rtb_Act1_pp12", "12", 4, &ActI<11>},
        {21, "rtb_CentralQuestion", "Central Question", 4, &Text<&D::sCentralQuestion>},
        {22, "rtb_14_Y_pp1", "Yes 1", 5, &ActIIYes<0>},
        {23, "rtb_14_N_pp1", "No 1", 5, &ActIINo<0>},
        {24, "rtb_14_Y_pp2", "Yes 2", 5, &ActIIYes<1>},
        {25, "rtb_14_N_pp2", "No 2", 5, &ActIINo<1>},
        {26, "rtb_14_Y_pp3", "Yes 3", 5, &ActIIYes<2>},
        {27, "rtb_14_N_pp3", "No 3", 5, &ActIINo<2>},
        {28, "rtb_14_Y_pp4", "Yes 4", 5, &ActIIYes<3>},
        {29, "rtb_14_N_pp4", "No 4", 5, &ActIINo<3>},
        {30, "rtb_14_Y_pp5", "Yes 5", 5, &ActIIYes<4>},
        {31, "rtb_14_N_pp5", "No 5", 5, &ActIINo<4>},
        {32, "rtb_14_Y_pp6", "Yes 6", 5, &ActIIYes<5>},
        {33, "rtb_14_N_pp6", "No 6", 5, &ActIINo<5>},
        {34, "rtb_14_Y_pp7", "Yes 7", 5, &ActIIYes<6>},
        {35, "rtb_14_N_pp7", "No 7", 5, &ActIINo<6>},
        {36, "rtb_14_Y_pp8", "Yes 8", 6, &ActIIYes<7>},
        {37, "rtb_14_N_pp8", "No 8", 6, &ActIINo<7>},
        {38, "rtb_14_Y_pp9", "Yes 9", 6, &ActIIYes<8>},
        {39, "rtb_14_N_pp9", "No 9", 6, &ActIINo<8>},
        {40, "rtb_14_Y_pp10", "Yes 10", 6, &ActIIYes<9>},
        {41, "rtb_14_N_pp10", "No 10", 6, &ActIINo<9>},
        {42, "rtb_14_Y_pp11", "Yes 11", 6, &ActIIYes<10>},
        {43, "rtb_14_N_pp11", "No 11", 6, &ActIINo<10>},
        {44, "rtb_14_Y_pp12", "Yes 12", 6, &ActIIYes<11>},
        {45, "rtb_14_N_pp12", "No 12", 6, &ActIINo<11>},
        {46, "rtb_14_Y_pp13", "Yes 13", 6, &ActIIYes<12>},
        {47, "rtb_14_N_pp13", "No 13", 6, &ActIINo<12>},
        {48, "rtb_14_Y_pp14", "Yes 14", 6, &ActIIYes<13>},
        {49, "rtb_14_N_pp14", "No 14", 6, &ActIINo<13>},
        {50, "rtb_BIG_YES", "Big Yes", 7, &Text<&D::sBigYes>},
        {51, "rtb_NO", "No", 7, &Text<&D::sNo>},
        {52, "rtb_BIG_NO", "Big No", 7, &Text<&D::sBigNo>},
        {53, "rtb_FINAL_YES", "Final Yes", 7, &Text<&D::sFinalYes>},
    }};
    return entries;
}

const std::array<SectionInfo, kSectionCount> &Sections()
{
    // Sections are listed in order, with each number equal to its position plus one, which
    // SectionStep relies on to find neighbours; their entry ranges follow on without a gap.
    static constexpr std::array<SectionInfo, kSectionCount> sections{{
        {1, "pan4Q", "sScrollBox5", 0, 3, "sQuestions", "Questions", "", "", "",
         "N4Questions1", "4 Questions"},
        {2, "pan4A", "sScrollBox6", 4, 7, "sArchetypes", "Archetypes", "", "", "i1",
         "N4Archtypes1", "4 Archtypes"},
        {3, "panFormula", "", 8, 8, "sFormula", "Formula", "", "", "i2", "heFormula1", "The Formula"},
        {4, "panActI", "sScrollBox1", 9, 21, "sOrphan", "Orphan", "sLabel5", "Act I", "i3",
         "ActIOrphan1", "Act I - Orphan"},
        {5, "panActIIa", "sScrollBox2", 22, 35, "sWanderer", "Wanderer", "sLabel6", "Act II", "i4",
         "ActIIWanderer1", "Act II - Wanderer"},
        {6, "panActIIb", "sScrollBox3", 36, 49, "sWarrior", "Warrior", "sLabel8", "Act II", "i4",
         "ActIIWarrior1", "Act II - Warrior"},
        {7, "panActIII", "sScrollBox4", 50, 53, "sMartyr", "Martyr", "sLabel10", "Act III", "i4",
         "ActIIIMartyr1", "Act III - Martyr"},
    }};
    return sections;
}

// A linear scan over the seven ranges; an index outside 0 to 53 gets the first section.
const SectionInfo &SectionOfEntry(int index)
{
    for (const SectionInfo &section : Sections())
        if (index >= section.firstEntry && index <= section.lastEntry)
            return section;
    return Sections().front();
}

bool HasOneEntry(const SectionInfo &section)
{
    // True only for section 3, the one range whose first and last entry are the same.
    return section.firstEntry == section.lastEntry;
}

// Tab from entry 3, the last of section 1, gives 4, the first of section 2; Shift+Tab from 8, the
// formula's only entry, gives 7. Entry 5 gives nothing, and so do 53 forward and 0 backward.
std::optional<int> SectionStep(int entry, bool forward)
{
    const SectionInfo &section = SectionOfEntry(entry);
    const auto at = static_cast<std::size_t>(section.number - 1);
    if (forward && entry == section.lastEntry && at + 1 < Sections().size())
        return Sections()[at + 1].firstEntry;
    if (!forward && entry == section.firstEntry && at > 0)
        return Sections()[at - 1].lastEntry;
    return std::nullopt;
}

std::string &EntryField(TPlotvane_Data &record, int index)
{
    // at() throws std::out_of_range for an index outside 0 to 53 rather than reading past the
    // table.
    return Entries().at(static_cast<std::size_t>(index)).field(record);
}

const std::string &EntryField(const TPlotvane_Data &record, int index)
{
    // Reuses the non-const lookup; the reference comes back const, so the caller can only read the
    // record.
    return EntryField(const_cast<TPlotvane_Data &>(record), index);
}

} // namespace pv
