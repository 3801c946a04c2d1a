#include "app/mainwindow/ScreenplayList.h"

#include "app/dialogs/FoldedSortItem.h"
#include "app/document/ScreenplayDocument.h"
#include "app/files/ScreenplayExchange.h"
#include "common/TextCase.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <functional>

namespace pv {
namespace {

// The row's screenplay id, without the "z" of the file.
constexpr int kScreenplayIdRole = Qt::UserRole;

// The texts a search looks through, joined as one.
std::string SearchText(const TPlotvane_Data &record)
{
    std::string text;
    for (const std::string *field : {&record.sName, &record.sGenre, &record.sAuthor, &record.sStatus,
                                     &record.sSource, &record.sStartDate, &record.sOverview,
                                     &record.sNotes, &record.sFeedback, &record.sID}) {
        if (!text.empty())
            text += ",";
        text += *field;
    }
    return text;
}

} // namespace

std::size_t ScreenplayList::ObjectKeyHash::operator()(const ObjectKey &key) const
{
    return std::hash<std::string>{}(key.id) ^ (key.load << 1) ^ (key.change << 7)
           ^ (static_cast<std::size_t>(key.occurrence) << 13);
}

ScreenplayList::ScreenplayList(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lvScreenPlays"));
    setAccessibleName(QStringLiteral("Screenplays"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Genre")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ScreenplayList::editRequested);
    BuildMenu();
}

// The list's own menu, opened on the screenplay under the mouse.
void ScreenplayList::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmSP"));
    const auto add = [this](const QString &caption, const char *name, void (ScreenplayList::*request)()) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, request);
    };
    add(QStringLiteral("Add"), "Add1", &ScreenplayList::addRequested);
    add(QStringLiteral("Edit"), "Edit2", &ScreenplayList::editRequested);
    add(QStringLiteral("Delete"), "Delete3", &ScreenplayList::removeRequested);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (HasSelection())
            emit activated();
        m_menu->popup(viewport()->mapToGlobal(at));
    });
}

// What the list shows of an object, read once: a save changes one object, and
// the others are known by their bytes at the next refill. Only the name and the
// genre are read at first; the texts a search looks through wait for a search.
ScreenplayList::Listed &ScreenplayList::ListedOf(const ScreenplayDocument &document, const ObjectSpan &span,
                                                 ObjectKey key, ListedObjects &listed)
{
    if (const auto known = m_listed.find(key); known != m_listed.end())
        return listed.emplace(std::move(key), known->second).first->second;
    Listed screenplay;
    const std::string object = ObjectText(document.DatabaseText(), span);
    screenplay.readable = document.Readable(span, object);
    if (screenplay.readable) {
        const AttributeValues values(object);
        screenplay.name = QString::fromStdString(values.Value("projname"));
        screenplay.genre = QString::fromStdString(values.Value("projgenre"));
    }
    return listed.emplace(std::move(key), std::move(screenplay)).first->second;
}

void ScreenplayList::Fill(const ScreenplayDocument &document, const QString &find, const std::string &selectId)
{
    const std::string_view databaseText = document.DatabaseText();
    const std::string wanted = find.toStdString();
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    clear();
    ListedObjects listed;
    std::unordered_map<std::string_view, int> seen;
    for (const ObjectSpan &span : document.Index().objects) {
        if (span.kind != kScreenplayKind)
            continue;
        const ScreenplayDocument::ObjectMark mark = document.MarkOf(span.id);
        Listed &screenplay = ListedOf(document, span, {span.id, mark.load, mark.change, seen[span.id]++}, listed);
        if (!screenplay.readable)
            continue;
        if (!wanted.empty()) {
            if (!screenplay.searchText) {
                TPlotvane_Data record;
                ParseScreenplayObject(ObjectText(databaseText, span), span.id, record);
                screenplay.searchText = CaseFoldedText(SearchText(record));
            }
            if (!screenplay.searchText->Contains(wanted))
                continue;
        }
        auto *item = new FoldedSortItem(this);
        item->setText(0, screenplay.name);
        item->setText(1, screenplay.genre);
        item->setData(0, kScreenplayIdRole, QString::fromStdString(span.id));
        if (!selectId.empty() && span.id == selectId)
            item->setSelected(true);
    }
    m_listed = std::move(listed);
    setSortingEnabled(true);
    setUpdatesEnabled(true);
}

std::string ScreenplayList::IdOf(const QTreeWidgetItem &item)
{
    return item.data(0, kScreenplayIdRole).toString().toStdString();
}

std::optional<std::string> ScreenplayList::SelectFirstNamed(const std::string &name)
{
    std::vector<std::string> names;
    for (const QString &listed : Names())
        names.push_back(listed.toStdString());
    const std::optional<std::size_t> row = FirstSameScreenplayName(names, name);
    if (!row)
        return std::nullopt;
    QTreeWidgetItem *item = topLevelItem(static_cast<int>(*row));
    item->setSelected(true);
    scrollToItem(item);
    return IdOf(*item);
}

std::vector<std::string> ScreenplayList::SelectedIds() const
{
    std::vector<std::string> ids;
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (const QTreeWidgetItem *item = topLevelItem(row); item->isSelected())
            ids.push_back(IdOf(*item));
    return ids;
}

void ScreenplayList::SelectId(const std::string &id)
{
    clearSelection();
    for (int row = 0; row < topLevelItemCount() && !id.empty(); ++row) {
        if (QTreeWidgetItem *item = topLevelItem(row); IdOf(*item) == id) {
            item->setSelected(true);
            scrollToItem(item);
        }
    }
}

QStringList ScreenplayList::Names() const
{
    QStringList names;
    for (int row = 0; row < topLevelItemCount(); ++row)
        names << topLevelItem(row)->text(0);
    return names;
}

void ScreenplayList::ShowSelected(const QString &name, const QString &genre)
{
    if (QTreeWidgetItem *item = selectedItems().value(0)) {
        item->setText(0, name);
        item->setText(1, genre);
    }
}

void ScreenplayList::mouseReleaseEvent(QMouseEvent *event)
{
    // Also a click on empty space, which clears the screen. The press has
    // already moved the selection.
    emit activated();
    QTreeWidget::mouseReleaseEvent(event);
}

// A list without the focus shows its selection in the inactive colours and
// no frame around the current row; nothing else changes. The item view would
// repaint the whole list with its header and scroll bar, twice for every
// screenplay opened by a click: the click gives the list the focus and the
// open hands it to the first entry.
void ScreenplayList::focusInEvent(QFocusEvent *event)
{
    // As the item view does: the keyboard's focus gives a list without a
    // current row the first one, to move on from, selecting nothing.
    if (!currentIndex().isValid() && event->reason() != Qt::MouseFocusReason && topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(indexFromItem(topLevelItem(0)), QItemSelectionModel::NoUpdate);
    RepaintFocusedLook();
}

void ScreenplayList::focusOutEvent(QFocusEvent *)
{
    RepaintFocusedLook();
}

void ScreenplayList::RepaintFocusedLook()
{
    QRegion rows = visualRegionForSelection(selectionModel()->selection());
    if (const QModelIndex current = currentIndex(); current.isValid()) {
        const QRect cell = visualRect(current);
        rows += QRect(0, cell.y(), viewport()->width(), cell.height());
    }
    viewport()->update(rows);
}

void ScreenplayList::keyPressEvent(QKeyEvent *event)
{
    // On the press: the release of a key that closed a message box lands here too.
    if (!event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit activated();
            break;
        case Qt::Key_Insert:
            emit addRequested();
            break;
        case Qt::Key_Delete:
            if (HasSelection())
                emit removeRequested();
            break;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace pv
