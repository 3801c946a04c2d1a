// The toolbar's layout is a setting text a hand edit may have left in any
// shape. Reading it must never crash, its ids written back must read as the
// same ids, and laying the toolbar out over any width must give one panel an
// id, left to right, with the cut inside the toolbar.

#include "FuzzSupport.h"
#include "app/toolbar/ToolTable.h"
#include "app/toolbar/ToolbarArrangement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using pv::fuzz::Visible;
    if (size < 2)
        return 0;
    // The first two bytes choose the canvas width and whether captions show.
    const int width = (data[0] << 3) | (data[1] & 7);
    const bool captions = (data[1] & 8) != 0;
    const std::string_view layout(reinterpret_cast<const char *>(data) + 2, size - 2);

    const std::vector<int> ids = pv::ToolbarLayoutIds(layout);
    const std::string written = pv::ToolbarLayoutText(ids);
    PV_FUZZ_CHECK(pv::ToolbarLayoutIds(written) == ids, "the ids of " + Visible(layout) + " read back otherwise from "
                                                             + Visible(written));
    if (ids.size() > 2000)
        return 0;
    const pv::CaptionWidth measure = [](std::string_view text) { return static_cast<int>(text.size()) * 6; };
    const pv::ToolbarPanels panels = pv::LayOutToolbar(ids, captions, {measure, measure}, width);
    PV_FUZZ_CHECK(panels.panels.size() == ids.size(), "not one panel an id for " + Visible(layout));
    for (std::size_t at = 1; at < panels.panels.size(); ++at)
        PV_FUZZ_CHECK(panels.panels[at].left >= panels.panels[at - 1].left, "panels out of order for " + Visible(layout));
    const pv::ToolbarCut cut = pv::CutToolbar(panels.panels, width);
    PV_FUZZ_CHECK(cut.firstHidden <= ids.size() && cut.shown.size() == ids.size(),
                  "a cut outside the toolbar for " + Visible(layout));
    return 0;
}
