/*
 * Holds the one table of Guide fields and the twelve sections that cut it into consecutive runs.
 * Each section's fields are a span into kFields, so the sections hold no copies and follow the
 * table's order.
 */
#include "app/guide/GuideFields.h"

namespace pv {
namespace {

// In Act III the Guide groups Big Yes with Big No and No with Final Yes, unlike
// the entries' order.
constexpr std::array<GuideField, kGuideFieldCount> kFields{{
    {"rtb_A1P1a", 9},   {"rtb_A1P1b", 10},  {"rtb_A1P1c", 11},
    {"rtb_A1P2a", 12},  {"rtb_A1P2b", 13},  {"rtb_A1P2c", 14},
    {"rtb_A1P3a", 15},  {"rtb_A1P3b", 16},  {"rtb_A1P3c", 17},
    {"rtb_A1P4a", 18},  {"rtb_A1P4b", 19},  {"rtb_A1P4c", 20},
    {"rtb_A1P5a", 22},  {"rtb_A1P5b", 23},  {"rtb_A1P5c", 24},
    {"rtb_A1P5d", 25},  {"rtb_A1P5e", 26},  {"rtb_A1P5f", 27},
    {"rtb_A1P6a", 28},  {"rtb_A1P6b", 29},  {"rtb_A1P6c", 30},  {"rtb_A1P6d", 31},
    {"rtb_A1P7a", 32},  {"rtb_A1P7b", 33},  {"rtb_A1P7c", 34},
    {"rtb_A1P7d", 35},  {"rtb_A1P7e", 36},  {"rtb_A1P7f", 37},
    {"rtb_A1P8a", 38},  {"rtb_A1P8b", 39},  {"rtb_A1P8c", 40},  {"rtb_A1P8d", 41},
    {"rtb_A1P9a", 42},  {"rtb_A1P9b", 43},  {"rtb_A1P9c", 44},  {"rtb_A1P9d", 45},
    {"rtb_A1P10a", 46}, {"rtb_A1P10b", 47}, {"rtb_A1P10c", 48}, {"rtb_A1P10d", 49},
    {"rtb_A1P11a", 50}, {"rtb_A1P11b", 52},
    {"rtb_A1P12a", 51}, {"rtb_A1P12b", 53},
}};

// A view of kFields from first to first+count. The sections' runs must follow each other without
// gaps, and their counts must come to 44 (12 in Act I, 28 in Act II, 4 in Act III). The window
// creates its editors by walking the sections but reads them back by table position.
constexpr std::span<const GuideField> Fields(std::size_t first, std::size_t count)
{
    return std::span<const GuideField>(kFields).subspan(first, count);
}

} // namespace

const std::array<GuideField, kGuideFieldCount> &GuideFields()
{
    return kFields;
}

const std::array<GuideSection, 12> &GuideSections()
{
    // Fields(40, 2) is kFields[40] and kFields[41]: rtb_A1P11a and rtb_A1P11b, entries 50 and 52.
    static constexpr std::array<GuideSection, 12> sections{{
        {"Act I", "I Don't Get No Respect", "Pgs. 1-6", Fields(0, 3)},
        {"", "You Know What Your Trouble Is?", "Pgs. 7-12", Fields(3, 3)},
        {"", "Calls & Busy Signals", "Pgs. 13-17", Fields(6, 3)},
        {"", "Through the Looking Glass", "Pgs. 18-28", Fields(9, 3)},
        {"Act II", "Kick the Dog", "Pgs. 29-35", Fields(12, 6)},
        {"", "Which Way Is Up?", "Pgs. 36-45", Fields(18, 4)},
        {"", "When Life Gives You Lemons...", "Pgs. 46-55", Fields(22, 6)},
        {"", "...Make Lemonade", "Pgs. 56-65", Fields(28, 4)},
        {"", "Inside the Whale", "Pgs. 66-75", Fields(32, 4)},
        {"", "Death & Rebirth", "Pgs. 76-85", Fields(36, 4)},
        {"Act III", "What's the worst that can happen?", "Pgs. 86-95", Fields(40, 2)},
        {"", "Good Guy vs. Bad Guy over Stakes", "Pgs. 95-105", Fields(42, 2)},
    }};
    // Static constexpr, so the spans into kFields and the returned reference stay valid for the
    // whole program.
    return sections;
}

} // namespace pv
