#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The two lists of the toolbar configuration: the tools the toolbar may still
// take (Available) and the toolbar's entries in order (Current), with the
// selection of each, and the commands that move rows between and within them.
// The window only mirrors these lists, so every rule is tried without one.
namespace pv {

struct ToolCfgRow
{
    // The tool id, kToolSeparator or kToolSpace; none for Current's trailing
    // placeholder, which takes drops and insertions and is never stored.
    std::optional<int> id;
    bool selected = false;

    bool IsPlaceholder() const { return !id.has_value(); }
    friend bool operator==(const ToolCfgRow &, const ToolCfgRow &) = default;
};

using ToolCfgRows = std::vector<ToolCfgRow>;

// "Separator", "Space", a tool's caption, "-" for an id the table lacks, ""
// for the placeholder.
std::string ToolCfgCaption(const ToolCfgRow &row);

class ToolCfgModel
{
public:
    // Both lists as a layout text gives them, nothing selected.
    explicit ToolCfgModel(std::string_view layout = {});

    const ToolCfgRows &Available() const { return m_available; }
    const ToolCfgRows &Current() const { return m_current; }

    // The selection as the window holds it; rows past a list's end are ignored.
    void SelectAvailable(std::span<const std::size_t> rows);
    void SelectCurrent(std::span<const std::size_t> rows);

    // The commands give the Current row to bring into view, if any.
    // The selected Available rows, bottom row first, each go just before
    // Current's first selected row (or the placeholder); a tool leaves
    // Available, a separator or space stays there to be added again.
    std::optional<std::size_t> Add();
    // The selected Current rows but the placeholder leave Current; tools go
    // back to Available in caption order.
    void Remove();
    // A selected row changes places with the unselected row above (below);
    // a selected block against the edge stays where it is.
    std::optional<std::size_t> MoveUp();
    std::optional<std::size_t> MoveDown();
    // Available's first selected row dropped on Current before `beforeRow`,
    // or before the placeholder when the pointer is on no row.
    std::optional<std::size_t> DropOnCurrent(std::optional<std::size_t> beforeRow);
    // Current's selection dropped on Available: the same as Remove.
    void DropOnAvailable();

    // The ids of Current in order, each followed by ",", the placeholder left out.
    std::string LayoutText() const;

private:
    std::optional<std::size_t> InsertIntoCurrent(std::size_t availableRow, std::size_t beforeRow);
    std::size_t InsertionRow() const;
    void SortAvailable();

    ToolCfgRows m_available;
    ToolCfgRows m_current;
};

} // namespace pv
