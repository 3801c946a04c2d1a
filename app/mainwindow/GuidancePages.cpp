/*
 * Maps an entry index to the file names of its two guidance pages, by ranges of indices, and gives
 * the resources folder under the program folder.
 */
#include "app/mainwindow/GuidancePages.h"

#include "common/uPvcDir.h"

#include <algorithm>
#include <array>

namespace pv {
namespace {

GuidancePages Named(const std::string &stem, const std::string &exampleSuffix)
{
    return {stem + ".html", stem + exampleSuffix + ".html"};
}

} // namespace

GuidancePages GuidancePagesOf(int index)
{
    // Questions and plot points take "ex" straight after the name, all others "-ex".
    if (index <= 3)
        return Named("q" + std::to_string(index + 1), "ex");
    // Indices 4 to 7 give a1 to a4, and 9 to 20 give pp1 to pp12.
    if (index <= 7)
        return Named("a" + std::to_string(index - 3), "-ex");
    if (index == 8)
        return Named("formula", "-ex");
    if (index <= 20)
        return Named("pp" + std::to_string(index - 8), "ex");
    if (index == 21)
        return Named("cq", "-ex");
    if (index <= 49) {
        // Indices 22 to 49 alternate between yes and no pages for each beat: 22 gives y1, 23 gives
        // n1, 24 gives y2, and so on up to 49, which gives n14.
        const int beat = (index - 22) / 2 + 1;
        const bool yes = (index - 22) % 2 == 0;
        return Named((yes ? "y" : "n") + std::to_string(beat), "-ex");
    }
    static const std::array<const char *, 4> actThree = {"by", "no", "bno", "fy"};
    // Indices from 50 pick by, no, bno or fy; any index past 53 is clamped to fy.
    return Named(actThree.at(static_cast<std::size_t>(std::clamp(index - 50, 0, 3))), "-ex");
}

std::string GetResFolder()
{
    return GetProgramFolder() + "Res/";
}

} // namespace pv
