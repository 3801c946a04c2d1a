// Opening the story database at start and listing its screenplays.
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"
#include "storydb/StoryFolder.h"

namespace pv {

void TfWPlotvane::PopulateScreenPlays(const QString &find, const QString &selectId)
{
    const StoryFolderLookup folder = LocatePlotvaneFolder();
    if (folder.warning)
        ShowOwnedInfoMessage(this, QString::fromStdString(*folder.warning));
    const StoryDatabaseOpening opened = m_document.Load(folder.path);
    for (const std::string &message : opened.messages)
        ShowOwnedInfoMessage(this, QString::fromStdString(message));
    if (!opened)
        ShowOwnedInfoMessage(this, QString::fromStdString(opened.error));
    m_lvScreenPlays->Fill(m_document, find, selectId.toStdString());
}

} // namespace pv
