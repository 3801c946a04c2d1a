#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>

// A row of a sorted list: names sort as a reader expects them, whatever the
// letter case, on every machine.
namespace pv {

// Whatever the letter case first, then capitals before small letters.
inline bool FoldedLess(const QString &mine, const QString &theirs)
{
    const int folded = mine.compare(theirs, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : mine < theirs;
}

class FoldedSortItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return FoldedLess(text(column), other.text(column));
    }
};

} // namespace pv
