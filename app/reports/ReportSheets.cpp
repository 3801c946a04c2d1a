#include "app/reports/ReportSheets.h"

#include "common/uPvcStr.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace pv {
namespace {

// How one sheet spreads the acts over its tables and labels the rows.
struct SheetPlan
{
    std::vector<std::string> tables;                 // in the order they print
    std::string (*actITable)(int plotPoint);         // 1 to 12
    std::string (*actIITable)(int pair);             // 1 to 14
    std::string (*actIIITable)(int beat);            // 1 to 4
    std::string (*actIName)(int plotPoint);
    bool centralQuestionRow;                         // the Structure sheet's row 13 of Act I
};

std::string Numbered(std::string_view stem, int number)
{
    return std::string(stem) + std::to_string(number);
}

StorySheet Build(const TPlotvane_Data &screenplay, const SheetPlan &plan)
{
    StorySheet sheet;
    sheet.title = UpperText(screenplay.sName);
    sheet.author = UpperText(screenplay.sAuthor);
    sheet.centralQuestion = UpperText(screenplay.sCentralQuestion);
    for (const std::string &name : plan.tables)
        sheet.tables.push_back({name, {}});
    const auto add = [&](const std::string &table, ReportRow row) {
        const auto found = std::find_if(sheet.tables.begin(), sheet.tables.end(),
                                        [&](const ReportTable &each) { return each.name == table; });
        found->rows.push_back(std::move(row));
    };

    // A text of blanks is a text: only an empty one gives no row.
    for (int p = 1; p <= 12; ++p)
        if (const std::string &text = screenplay.aActI[static_cast<std::size_t>(p - 1)]; !text.empty())
            add(plan.actITable(p), {p, plan.actIName(p), text});
    if (plan.centralQuestionRow)
        add(plan.actITable(12), {13, "Central Question", screenplay.sCentralQuestion});

    // One count runs on across all the tables of Act II, from 2.
    int order = 1;
    for (int k = 1; k <= 14; ++k) {
        const std::size_t at = static_cast<std::size_t>(k - 1);
        if (!screenplay.aActIIY[at].empty())
            add(plan.actIITable(k), {++order, Numbered("Yes #", k), screenplay.aActIIY[at]});
        if (!screenplay.aActIIN[at].empty())
            add(plan.actIITable(k), {++order, Numbered("No #", k), screenplay.aActIIN[at]});
    }

    const std::array<std::pair<const char *, const std::string *>, 4> actIII{{
        {"Big Yes", &screenplay.sBigYes},
        {"No", &screenplay.sNo},
        {"Big No", &screenplay.sBigNo},
        {"Final Yes", &screenplay.sFinalYes},
    }};
    for (int j = 1; j <= 4; ++j) {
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
    return Numbered("Plot Point ", number);
}

std::string WholeActI(int)
{
    return "dsAct1";
}

std::string WandererOrWarrior(int pair)
{
    return pair <= 7 ? "dsAct2p1" : "dsAct2p2";
}

std::string WholeActIII(int)
{
    return "dsAct3";
}

std::string GuideActI(int plotPoint)
{
    return Numbered("dsAct1p", (plotPoint - 1) / 3 + 1);
}

std::string GuideActII(int pair)
{
    static constexpr std::array<int, 14> table{1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6};
    return Numbered("dsAct2p", table[static_cast<std::size_t>(pair - 1)]);
}

std::string GuideActIII(int beat)
{
    return beat <= 2 ? "dsAct3p1" : "dsAct3p2";
}

const std::vector<std::string> &ActTables()
{
    static const std::vector<std::string> tables{"dsAct1", "dsAct2p1", "dsAct2p2", "dsAct3"};
    return tables;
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
    return Build(screenplay, {ActTables(), &WholeActI, &WandererOrWarrior, &WholeActIII, &PlotPointName, true});
}

StorySheet BuildBeatSheet(const TPlotvane_Data &screenplay)
{
    return Build(screenplay, {ActTables(), &WholeActI, &WandererOrWarrior, &WholeActIII, &NumberName, false});
}

StorySheet BuildGuideSheet(const TPlotvane_Data &screenplay)
{
    static const std::vector<std::string> tables{
        "dsAct1p1", "dsAct1p2", "dsAct1p3", "dsAct1p4", "dsAct2p1", "dsAct2p2",
        "dsAct2p3", "dsAct2p4", "dsAct2p5", "dsAct2p6", "dsAct3p1", "dsAct3p2",
    };
    return Build(screenplay, {tables, &GuideActI, &GuideActII, &GuideActIII, &NumberName, false});
}

} // namespace pv
