/*
 * Turns a list of ids into panel positions and then decides where the width runs out.
 * LayOutToolbar places every entry left to right. With captions it may widen the gap before a tool
 * so that the tool lands past the right edge. CutToolbar then marks the entries from the first one
 * that crosses the overflow button as hidden. It also hides every space, though spaces still take
 * up room in the layout.
 */
#include "app/toolbar/ToolbarArrangement.h"

#include "app/toolbar/ToolTable.h"

#include <algorithm>

namespace pv {
namespace {

constexpr int kLookAheadMargin = 20;
constexpr int kLookAheadCaptionPadding = 3;

struct LookAhead
{
    int gap = 0;
    bool endsAtTool = false; // the look-ahead stopped at a tool (else at the end of the layout)
    int tool = 0;
};

// The separators and spaces between this entry and the next tool, and that tool.
LookAhead LookPast(std::span<const int> ids, std::size_t position)
{
    LookAhead ahead;
    for (std::size_t next = position + 1; next < ids.size(); ++next) {
        const int id = ids[next];
        // Any positive id counts as a tool; a separator adds 5 to the gap and any other negative
        // id adds a picture's width.
        if (id > 0) {
            ahead.endsAtTool = true;
            ahead.tool = id;
            return ahead;
        }
        if (id == kToolSeparator)
            ahead.gap += kSeparatorPanelWidth;
        else if (id < 0)
            ahead.gap += kToolPictureSize;
    }
    return ahead;
}

int CaptionedPanelWidth(int id, const CaptionWidths &widths)
{
    // A space's caption is only blanks, so with captions shown a space is still given at least 70
    // pixels.
    return std::max(widths.shown(ToolCaptionText(id)) + 10, kNarrowestCaptionedPanel);
}

} // namespace

std::string ToolCaptionText(int id)
{
    return "   " + ToolNameById(id) + "   ";
}

ToolbarPanels LayOutToolbar(std::span<const int> ids, bool showCaptions, const CaptionWidths &widths,
                            int canvasWidth)
{
    ToolbarPanels laidOut;
    laidOut.height = showCaptions ? kToolbarHeightWithCaptions : kToolbarHeightWithoutCaptions;
    const int panelHeight = showCaptions ? kToolPanelHeightWithCaptions : kToolPictureSize;
    int x = 0;
    for (std::size_t position = 0; position < ids.size(); ++position) {
        ToolPanel panel;
        panel.id = ids[position];
        panel.height = panelHeight;
        if (panel.id == kToolSeparator) {
            // The separator's panel is drawn 2 pixels in, but x advances by its width alone.
            panel.left = x + 2;
            panel.width = kSeparatorPanelWidth;
            x += kSeparatorPanelWidth;
            laidOut.panels.push_back(panel);
            continue;
        }
        panel.left = x;
        panel.width = showCaptions ? CaptionedPanelWidth(panel.id, widths) : kToolPictureSize;
        laidOut.panels.push_back(panel);
        if (!showCaptions) {
            x += panel.width;
            continue;
        }
        LookAhead ahead = LookPast(ids, position);
        // At the end of the layout nothing follows that could be pushed out:
        // the entries passed on the way move along with the gap.
        if (ahead.endsAtTool) {
            // Example: at x 300 a panel 80 wide, with a next caption 60 wide, gives a gap of 63;
            // 463 is below a canvas width of 500, so no push happens, but at 450 the next tool
            // starts at 443.
            ahead.gap += widths.lookAhead(ToolCaptionText(ahead.tool)) + kLookAheadCaptionPadding;
            if (x + panel.width + ahead.gap + kLookAheadMargin < canvasWidth)
                ahead.gap = 0;
        }
        x += panel.width + ahead.gap;
    }
    return laidOut;
}

ToolbarCut CutToolbar(std::span<const ToolPanel> panels, int outerWidth)
{
    ToolbarCut cut;
    cut.firstHidden = panels.size();
    for (std::size_t position = 0; position < panels.size(); ++position) {
        const ToolPanel &panel = panels[position];
        // Example: at outerWidth 400 the limit is 385, so a panel from 350 to 420 is hidden
        // itself, while a panel starting at 390 takes the one before it too.
        if (panel.left + panel.width < outerWidth - kOverflowButtonWidth)
            continue;
        if (panel.left >= outerWidth - kOverflowButtonWidth) {
            // Cutting before the first panel is no cut.
            if (position > 0)
                cut.firstHidden = position - 1;
        } else {
            cut.firstHidden = position;
        }
        break;
    }
    cut.overflow = cut.firstHidden < panels.size();
    cut.shown.reserve(panels.size());
    for (std::size_t position = 0; position < panels.size(); ++position)
        cut.shown.push_back(position < cut.firstHidden && panels[position].id != kToolSpace);
    return cut;
}

} // namespace pv
