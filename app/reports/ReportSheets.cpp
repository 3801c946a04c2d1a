#include "app/reports/ReportSheets.h"

#include "common/TextCase.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace pv {
namespace {

// How one sheet spreads the acts over its tables and labels the rows. The
// table functions give a place in `tables`.
struct SheetPlan
{
    std::vector<ReportTable> tables; // in the order they print, without rows
    std::size_t (*actITable)(int plotPoint);
    std::size_t (*actIITable)(int pair);
    std::size_t (*actIIITable)(int beat);
    std::string (*actIName)(int plotPoint);
    bool centralQuestionRow; // the Structure sheet's row 13 of Act I
};

StorySheet Build(const TPlotvane_Data &screenplay, const SheetPlan &plan)
{
    StorySheet sheet{UpperCaseForShow(screenplay.sName), UpperCaseForShow(screenplay.sAuthor), plan.tables};
    const auto add = [&sheet](std::size_t table, ReportRow row) { sheet.tables.at(table).rows.push_back(std::move(row)); };

    // A text of blanks is a text: only an empty one gives no row.
    const int plotPoints = static_cast<int>(screenplay.aActI.size());
    for (int p = 1; p <= plotPoints; ++p)
        if (const std::string &text = screenplay.aActI[static_cast<std::size_t>(p - 1)]; !text.empty())
            add(plan.actITable(p), {p, plan.actIName(p), text});
    if (plan.centralQuestionRow)
        add(plan.actITable(plotPoints), {plotPoints + 1, "Central Question", screenplay.sCentralQuestion});

    // One count runs on across all the tables of Act II, from 2.
    int order = 1;
    for (int k = 1; k <= static_cast<int>(screenplay.aActIIY.size()); ++k) {
        const std::size_t at = static_cast<std::size_t>(k - 1);
        if (!screenplay.aActIIY[at].empty())
            add(plan.actIITable(k), {++order, "Yes #" + std::to_string(k), screenplay.aActIIY[at]});
        if (!screenplay.aActIIN[at].empty())
            add(plan.actIITable(k), {++order, "No #" + std::to_string(k), screenplay.aActIIN[at]});
    }

    const std::array<std::pair<const char *, const std::string *>, 4> actIII{{
        {"Big Yes", &screenplay.sBigYes},
        {"No", &screenplay.sNo},
        {"Big No", &screenplay.sBigNo},
        {"Final Yes", &screenplay.sFinalYes},
    }};
    for (int j = 1; j <= static_cast<int>(actIII.size()); ++j) {
        const auto &[label, text] = actIII[static_cast<std::size_t>(j - 1)];
        if (!text->empty())
            add(plan.actIIITable(j), {j, label, *text});
    }
    return sheet;
}

std::string NumberName(int number)
{
    return std::to_string(number);
}

std::string PlotPointName(int number)
{
    return "Plot Point " + std::to_string(number);
}

// The Structure sheet and the Beat Sheet: one table for Act I, the
// wanderer's and the warrior's halves of Act II, and Act III.
std::size_t WholeActI(int)
{
    return 0;
}

std::size_t WandererOrWarrior(int pair)
{
    return pair <= 7 ? 1 : 2;
}

std::size_t WholeActIII(int)
{
    return 3;
}

// The Guide: four sections of Act I, six of Act II, two of Act III.
std::size_t GuideActI(int plotPoint)
{
    return static_cast<std::size_t>((plotPoint - 1) / 3);
}

std::size_t GuideActII(int pair)
{
    static constexpr std::array<std::size_t, 14> kSection{4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 9, 9};
    return kSection[static_cast<std::size_t>(pair - 1)];
}

std::size_t GuideActIII(int beat)
{
    return beat <= 2 ? 10 : 11;
}

} // namespace

const ReportTable &StorySheet::Table(std::string_view name) const
{
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const ReportTable &each) { return each.name == name; });
    if (found == tables.end())
        throw std::out_of_range("no table " + std::string(name));
    return *found;
}

StorySheet BuildStructureSheet(const TPlotvane_Data &screenplay)
{
    return Build(screenplay, {{{"dsAct1", "Act 1", "The Orphan", {}},
                               {"dsAct2p1", "Act II", "The Wanderer", {}},
                               {"dsAct2p2", "Act II", "The Warrior", {}},
                               {"dsAct3", "Act III", "The Martyr", {}}},
                              &WholeActI, &WandererOrWarrior, &WholeActIII, &PlotPointName, true});
}

StorySheet BuildBeatSheet(const TPlotvane_Data &screenplay)
{
    return Build(screenplay, {{{"dsAct1", "ACT ONE", {}, {}},
                               {"dsAct2p1", "ACT TWO (First Half)", UpperCaseForShow(screenplay.sCentralQuestion), {}},
                               {"dsAct2p2", "ACT TWO (Second Half)", {}, {}},
                               {"dsAct3", "ACT THREE", {}, {}}},
                              &WholeActI, &WandererOrWarrior, &WholeActIII, &NumberName, false});
}

// The section titles and page ranges are the sheet's own; the Guide window
// labels its sections differently.
StorySheet BuildGuideSheet(const TPlotvane_Data &screenplay)
{
    return Build(screenplay, {{{"dsAct1p1", "Act I", "I Don't Get No Respect Pages 1-6", {}},
                               {"dsAct1p2", {}, "You Know What Your Trouble Is? Pages 6-12", {}},
                               {"dsAct1p3", {}, "Calls and Busy Signals? Pages 12-17", {}},
                               {"dsAct1p4", {}, "Through the Looking Glass? Pages 17-28", {}},
                               {"dsAct2p1", "Act II", "Kick the Dog Pages 28 - 35", {}},
                               {"dsAct2p2", {}, "Which Way Is Up? Pages 35-45", {}},
                               {"dsAct2p3", {}, "When Life Gives You Lemons... Pages 45-55", {}},
                               {"dsAct2p4", {}, "...Make Lemonade  Pages 55-65", {}},
                               {"dsAct2p5", {}, "Inside the Whale  Pages 65-75", {}},
                               {"dsAct2p6", {}, "Death and Rebirth  Pages 75-85", {}},
                               {"dsAct3p1", "Act III", "What's the worst that can happen? 85 - 95", {}},
                               {"dsAct3p2", {}, "Good Guy vs. Bad Guy over Stakes Pages 95-105", {}}},
                              &GuideActI, &GuideActII, &GuideActIII, &NumberName, false});
}

} // namespace pv
