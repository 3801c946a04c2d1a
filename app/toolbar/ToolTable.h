#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The toolbar's nine tools and the layout text that arranges them: tool ids
// separated by ",", with -1 for a separator line and -3 for an empty slot.
namespace pv {

struct tWPvToolInfo
{
    int iIndex;             // the tool id
    std::string_view sName; // the caption; "_" shows as a blank
    std::string_view sHint; // the tooltip; the caption serves when empty
};

inline constexpr int kFirstToolId = 100;
inline constexpr int kLastToolId = 108;
inline constexpr int kToolSeparator = -1;
inline constexpr int kToolSpace = -3;

// The nine tools, in id order (the tool with id N is ToolInfo()[N - kFirstToolId]).
std::span<const tWPvToolInfo> ToolInfo();

bool IsToolId(int id);
// The caption of a tool id (100..108), "_" shown as a blank.
std::string GetToolCaption(int id);
int GetToolId(int id);
// "" for a space; the caption of a tool; "-" for any other id, a separator included.
std::string ToolNameById(int id);
// "" for a space; the hint of a tool, or its caption when it has none; "-" otherwise.
std::string ToolHintById(int id);

// The stored layout, or the default one when none is stored.
std::string LoadToolbarLayout();
// Stores the layout as given; false when the settings could not be written.
bool SaveToolbarLayout(std::string_view layout);

// The ids of a layout text in order, with or without its trailing ","; a
// token that is not a whole number (an empty one too) is a separator.
std::vector<int> ToolbarLayoutIds(std::string_view layout);
// The layout text of the ids, each followed by ",".
std::string ToolbarLayoutText(std::span<const int> ids);

} // namespace pv
