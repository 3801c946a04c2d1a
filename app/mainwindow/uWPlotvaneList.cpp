// The screenplay list: every screenplay of the story database, or those that
// match a search, sorted by name.
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcStr.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/StoryFolder.h"

#include <QCollator>
#include <QTreeWidget>

#include <functional>
#include <unordered_map>

namespace pv {
namespace {

constexpr int kIdColumn = 2;

// Names sort as a reader expects them, whatever the letter case, on every machine.
class ScreenplayItem final : public QTreeWidgetItem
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

// What the list shows of an object, read once: a save changes one object, and
// the others are known by their bytes at the next refill.
const TfWPlotvane::ListedScreenplay &TfWPlotvane::Listed(const ObjectSpan &span,
                                                          std::unordered_map<std::size_t, ListedScreenplay> &listed)
{
    const std::string_view bytes(m_storyDatabaseText.data() + span.begin, span.end - span.begin);
    const std::size_t key = std::hash<std::string_view>{}(bytes) ^ (std::hash<std::string>{}(span.id) << 1);
    if (const auto known = m_listedScreenplays.find(key); known != m_listedScreenplays.end())
        return listed.emplace(key, known->second).first->second;
    ListedScreenplay screenplay;
    TPlotvane_Data record;
    screenplay.readable = ParseScreenplayObject(ObjectText(m_storyDatabaseText, span), span.id, record);
    screenplay.name = QString::fromStdString(record.sName);
    screenplay.genre = QString::fromStdString(record.sGenre);
    screenplay.searchText = LocaleUpperText(SearchText(record));
    return listed.emplace(key, std::move(screenplay)).first->second;
}

void TfWPlotvane::PopulateScreenPlays(const QString &find, const QString &selectId)
{
    const StoryFolderLookup folder = LocatePlotvaneFolder();
    if (folder.warning && !m_folderWarningShown) {
        m_folderWarningShown = true;
        ShowOwnedInfoMessage(this, QString::fromStdString(*folder.warning));
    }
    const StoryDatabaseOpening opened = OpenStoryDatabase(folder.path);
    for (const std::string &message : opened.messages)
        ShowOwnedInfoMessage(this, QString::fromStdString(message));
    if (!opened) {
        ShowOwnedInfoMessage(this, QString::fromStdString(opened.error));
        m_storyDatabaseText.clear();
    } else {
        m_storyDatabaseText = opened.text;
    }

    FillScreenplayList(find, selectId);
}

void TfWPlotvane::FillScreenplayList(const QString &find, const QString &selectId)
{
    const std::string wanted = LocaleUpperText(find.toStdString());
    m_lvScreenPlays->setUpdatesEnabled(false);
    m_lvScreenPlays->setSortingEnabled(false);
    m_lvScreenPlays->clear();
    const StoryDbIndex index = IndexStoryDatabase(m_storyDatabaseText);
    std::unordered_map<std::size_t, ListedScreenplay> listed;
    for (const ObjectSpan &span : index.objects) {
        if (span.kind != kScreenplayKind)
            continue;
        const ListedScreenplay &screenplay = Listed(span, listed);
        if (!screenplay.readable)
            continue;
        if (!wanted.empty() && !Contains(screenplay.searchText, wanted))
            continue;
        auto *item = new ScreenplayItem(m_lvScreenPlays);
        item->setText(0, screenplay.name);
        item->setText(1, screenplay.genre);
        item->setText(kIdColumn, QStringLiteral("z") + QString::fromStdString(span.id));
    }
    m_listedScreenplays = std::move(listed);
    m_lvScreenPlays->setSortingEnabled(true);
    m_lvScreenPlays->setUpdatesEnabled(true);

    if (selectId.isEmpty())
        return;
    for (int i = 0; i < m_lvScreenPlays->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_lvScreenPlays->topLevelItem(i);
        if (item->text(kIdColumn) == QStringLiteral("z") + selectId)
            item->setSelected(true);
    }
}

} // namespace pv
