/*
 * Holds the nine tools in a fixed table indexed by id - 100. It answers caption and hint lookups,
 * with "_" shown as a blank. It also converts between the layout text and a list of ids, and
 * passes the layout through to the settings store. Lookups by id expect a tool id; the name and
 * hint functions check this first and give "-" otherwise.
 */
#include "app/toolbar/ToolTable.h"

#include "common/Settings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pv {
namespace {

// The entries must stay in id order with no gaps, because Tool() finds one by subtracting
// kFirstToolId.
constexpr std::array<tWPvToolInfo, 9> kTools{{
    {100, "Beat Sheet", "Print Beat Sheet"},
    {101, "Export", "Export items from library"},
    {102, "Guide", "Show Guide Window"},
    {103, "Ideas", "Show Ideas Window"},
    {104, "Import", "Import items into library"},
    {105, "Info", "Shows Screenplay info Window"},
    {106, "New Idea", "Create a new idea"},
    {107, "Save", "Saves the current project"},
    {108, "Structure", "Print Structure"},
}};

std::string Shown(std::string_view name)
{
    std::string shown(name);
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return shown;
}

const tWPvToolInfo &Tool(int id)
{
    // Only valid for ids that IsToolId accepts; there is no range check here.
    return kTools[static_cast<std::size_t>(id - kFirstToolId)];
}

int IdOfToken(std::string_view token)
{
    int id = 0;
    // The whole token must parse, so "12a" and "" become separators, while "-3" parses to a space.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), id);
    if (error != std::errc() || end != token.data() + token.size() || token.empty())
        return kToolSeparator;
    return id;
}

} // namespace

std::span<const tWPvToolInfo> ToolInfo()
{
    return kTools;
}

bool IsToolId(int id)
{
    return id >= kFirstToolId && id <= kLastToolId;
}

std::string GetToolCaption(int id)
{
    return Shown(Tool(id).sName);
}

int GetToolId(int id)
{
    return Tool(id).iIndex;
}

std::string ToolNameById(int id)
{
    if (id == kToolSpace)
        return {};
    return IsToolId(id) ? GetToolCaption(id) : "-";
}

std::string ToolHintById(int id)
{
    if (id == kToolSpace)
        return {};
    if (!IsToolId(id))
        return "-";
    const tWPvToolInfo &tool = Tool(id);
    return Shown(tool.sHint.empty() ? tool.sName : tool.sHint);
}

std::string LoadToolbarLayout()
{
    return ReadSetting(settings::kToolbar);
}

bool SaveToolbarLayout(std::string_view layout)
{
    return WriteSetting(settings::kToolbar, layout);
}

std::vector<int> ToolbarLayoutIds(std::string_view layout)
{
    std::vector<int> ids;
    if (layout.empty())
        return ids;
    // Only one trailing comma is dropped: "100,101," gives [100, 101], while "100,," gives 100 and
    // a separator.
    if (layout.back() == ',')
        layout.remove_suffix(1);
    for (;;) {
        const std::size_t comma = layout.find(',');
        ids.push_back(IdOfToken(layout.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        layout.remove_prefix(comma + 1);
    }
    return ids;
}

std::string ToolbarLayoutText(std::span<const int> ids)
{
    std::string text;
    for (const int id : ids)
        text += std::to_string(id) + ",";
    return text;
}

} // namespace pv
