#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>

// A row of a sorted list: names sort as a reader expects them, whatever the
// letter case, on every machine.
namespace pv {

class FoldedSortItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString mine = text(column);
        const QString theirs = other.text(column);
        const int folded = mine.compare(theirs, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : mine < theirs;
    }
};

} // namespace pv
