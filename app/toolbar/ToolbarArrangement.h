#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where the toolbar's entries go and which of them fit: the panels laid out
// left to right from the layout's ids, then cut where the window's width ends.
// No widgets: captions are measured through the functions given.
namespace pv {

inline constexpr int kToolbarHeightWithCaptions = 99;
inline constexpr int kToolbarHeightWithoutCaptions = 75;
inline constexpr int kToolPanelTop = 2;
inline constexpr int kToolPanelHeightWithCaptions = 84;
inline constexpr int kToolPictureSize = 60;
inline constexpr int kToolCaptionTop = kToolPictureSize + 2;
inline constexpr int kNarrowestCaptionedPanel = 70;
inline constexpr int kSeparatorPanelWidth = 5;
inline constexpr int kOverflowButtonWidth = 15;

// Text to pixels.
using CaptionWidth = std::function<int(std::string_view text)>;

struct CaptionWidths
{
    // The width of a caption as its label shows it (the caption font).
    CaptionWidth shown;
    // The width the look-ahead measures the next tool's caption with (the toolbar's own font).
    CaptionWidth lookAhead;
};

// A caption as its label carries it: the tool's name with three blanks either side.
std::string ToolCaptionText(int id);

struct ToolPanel
{
    int id = 0;
    int left = 0;
    int top = kToolPanelTop;
    int width = 0;
    int height = 0;
};

struct ToolbarPanels
{
    int height = 0; // the toolbar's own height
    std::vector<ToolPanel> panels; // one per id, in layout order
};

// The panels of the ids on a canvas `canvasWidth` wide. With captions a tool
// is as wide as its caption needs (70 at least), and a tool that would end
// within 20 pixels of the right edge is pushed further right, with the
// separators and spaces before it, so that the cut hides it.
ToolbarPanels LayOutToolbar(std::span<const int> ids, bool showCaptions, const CaptionWidths &widths,
                            int canvasWidth);

struct ToolbarCut
{
    // The first entry hidden, or the number of entries when all fit.
    std::size_t firstHidden = 0;
    bool overflow = false; // some entry is hidden: the overflow button is enabled
    // Whether each entry's panel shows; a space's never does.
    std::vector<bool> shown;
};

// Cuts at the first panel reaching within the overflow button's width of the
// right edge; when that panel starts under the overflow button, the one
// before it goes too. A cut before the very first panel counts as none.
ToolbarCut CutToolbar(std::span<const ToolPanel> panels, int outerWidth);

} // namespace pv
