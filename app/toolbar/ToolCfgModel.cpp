/*
 * Keeps two row lists, Available and Current, that the configuration window mirrors. Each command
 * acts on the selection last passed in through SelectAvailable or SelectCurrent. Tools move
 * between the lists, while separators and spaces are copied into Current and simply dropped from
 * it. Current always ends with a placeholder row that takes insertions and is never written out.
 * Available is re-sorted after every change that adds rows to it.
 */
#include "app/toolbar/ToolCfgModel.h"

#include "app/toolbar/ToolTable.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace pv {
namespace {

bool IsSeparatorOrSpace(const ToolCfgRow &row)
{
    return row.id == kToolSeparator || row.id == kToolSpace;
}

// Separator and Space head Available; the rest follow by caption, without case.
auto AvailableOrder(const ToolCfgRow &row)
{
    const int rank = row.id == kToolSeparator ? 0 : row.id == kToolSpace ? 1 : 2;
    std::string caption = ToolCfgCaption(row);
    // Bytes go through unsigned char so std::tolower never sees a negative value; the key is
    // rebuilt on every comparison of the sort.
    std::transform(caption.begin(), caption.end(), caption.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::make_tuple(rank, std::move(caption));
}

void Select(ToolCfgRows &rows, std::span<const std::size_t> selected)
{
    // The whole list is cleared first, so a call replaces the selection rather than adding to it.
    for (ToolCfgRow &row : rows)
        row.selected = false;
    for (const std::size_t at : selected)
        if (at < rows.size())
            rows[at].selected = true;
}

std::optional<std::size_t> FirstSelected(const ToolCfgRows &rows)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [](const ToolCfgRow &row) { return row.selected; });
    if (found == rows.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - rows.begin());
}

// The placeholder's index, or rows.size() when no row is the placeholder.
std::size_t PlaceholderRow(const ToolCfgRows &rows)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [](const ToolCfgRow &row) { return row.IsPlaceholder(); });
    return static_cast<std::size_t>(found - rows.begin());
}

// Walks the rows from `first` towards the edge away from `step`, moving each
// selected row one place by `step` when the row it would take is unselected.
// A selected row whose way is blocked by another selected one stays put, so a
// block against the edge keeps its order.
template<class Indices>
std::optional<std::size_t> MoveSelected(ToolCfgRows &rows, Indices order, int step)
{
    // Ends as the destination of the row moved last in walk order.
    std::optional<std::size_t> lastMoved;
    for (const std::size_t at : order) {
        // step is -1 or +1; converted to size_t, -1 wraps so at + step is at - 1, and a move off
        // either end gives an index not below rows.size() and is skipped.
        const std::size_t to = at + static_cast<std::size_t>(step);
        if (!rows[at].selected || to >= rows.size() || rows[to].selected)
            continue;
        // The walk starts on the side the rows move towards, so a row moved here is never met
        // again and moves at most one place per call.
        std::swap(rows[at], rows[to]);
        lastMoved = to;
    }
    return lastMoved;
}

} // namespace

std::string ToolCfgCaption(const ToolCfgRow &row)
{
    if (row.IsPlaceholder())
        return {};
    if (row.id == kToolSeparator)
        return "Separator";
    if (row.id == kToolSpace)
        return "Space";
    return ToolNameById(*row.id);
}

// Available starts with one Separator, one Space and every table tool the layout lacks; Current
// takes the layout's ids as given, duplicates and unknown ids included, then the placeholder.
ToolCfgModel::ToolCfgModel(std::string_view layout)
{
    const std::vector<int> ids = ToolbarLayoutIds(layout);
    m_available = {{kToolSeparator}, {kToolSpace}};
    for (const tWPvToolInfo &tool : ToolInfo())
        if (std::find(ids.begin(), ids.end(), tool.iIndex) == ids.end())
            m_available.push_back({tool.iIndex});
    SortAvailable();
    for (const int id : ids)
        m_current.push_back({id});
    m_current.push_back({std::nullopt});
}

void ToolCfgModel::SelectAvailable(std::span<const std::size_t> rows)
{
    Select(m_available, rows);
}

void ToolCfgModel::SelectCurrent(std::span<const std::size_t> rows)
{
    Select(m_current, rows);
}

std::optional<std::size_t> ToolCfgModel::Add()
{
    std::size_t before = InsertionRow();
    std::optional<std::size_t> lastInserted;
    // Walking Available from the bottom lets an erase leave the rows still to be visited in place.
    // Example: with no Current selection and Current [X, placeholder], selected A and B (B lower)
    // go B at 1, then A at 2, and 2 is returned.
    for (std::size_t at = m_available.size(); at-- > 0;) {
        if (!m_available[at].selected)
            continue;
        lastInserted = InsertIntoCurrent(at, before);
        ++before;
    }
    return lastInserted;
}

void ToolCfgModel::Remove()
{
    if (!FirstSelected(m_current))
        return;
    ToolCfgRows kept;
    for (ToolCfgRow &row : m_current) {
        if (row.IsPlaceholder()) {
            // The placeholder is rebuilt from its id, dropping any selection; selected separators
            // and spaces vanish because Available already holds one of each.
            kept.push_back({row.id});
        } else if (!row.selected) {
            kept.push_back(row);
        } else if (!IsSeparatorOrSpace(row)) {
            m_available.push_back({row.id});
        }
    }
    m_current = std::move(kept);
    SortAvailable();
}

std::optional<std::size_t> ToolCfgModel::MoveUp()
{
    std::vector<std::size_t> topDown;
    for (std::size_t at = 1; at < m_current.size(); ++at)
        topDown.push_back(at);
    return MoveSelected(m_current, topDown, -1);
}

std::optional<std::size_t> ToolCfgModel::MoveDown()
{
    std::vector<std::size_t> bottomUp;
    for (std::size_t at = m_current.size(); at-- > 0;)
        bottomUp.push_back(at);
    return MoveSelected(m_current, bottomUp, +1);
}

std::optional<std::size_t> ToolCfgModel::DropOnCurrent(std::optional<std::size_t> beforeRow)
{
    const std::optional<std::size_t> dragged = FirstSelected(m_available);
    if (!dragged)
        return std::nullopt;
    // A beforeRow past Current's end counts as no row.
    const std::size_t before = beforeRow && *beforeRow < m_current.size() ? *beforeRow : PlaceholderRow(m_current);
    return InsertIntoCurrent(*dragged, before);
}

void ToolCfgModel::DropOnAvailable()
{
    Remove();
}

std::string ToolCfgModel::LayoutText() const
{
    std::vector<int> ids;
    for (const ToolCfgRow &row : m_current)
        if (!row.IsPlaceholder())
            ids.push_back(*row.id);
    return ToolbarLayoutText(ids);
}

std::optional<std::size_t> ToolCfgModel::InsertIntoCurrent(std::size_t availableRow, std::size_t beforeRow)
{
    // Only the id is copied, so the new Current row starts unselected.
    const ToolCfgRow added{m_available[availableRow].id};
    if (!IsSeparatorOrSpace(added))
        m_available.erase(m_available.begin() + static_cast<std::ptrdiff_t>(availableRow));
    m_current.insert(m_current.begin() + static_cast<std::ptrdiff_t>(beforeRow), added);
    return beforeRow;
}

std::size_t ToolCfgModel::InsertionRow() const
{
    return FirstSelected(m_current).value_or(PlaceholderRow(m_current));
}

void ToolCfgModel::SortAvailable()
{
    std::stable_sort(m_available.begin(), m_available.end(),
                     [](const ToolCfgRow &a, const ToolCfgRow &b) { return AvailableOrder(a) < AvailableOrder(b); });
}

} // namespace pv
