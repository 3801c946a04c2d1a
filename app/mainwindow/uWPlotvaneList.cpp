// Opening the story database at start and listing its screenplays.
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

namespace pv {

void TfWPlotvane::PopulateScreenPlays(const QString &find, const QString &selectId)
{
    const StoryFolderLookup folder = LocatePlotvaneFolder();
    if (folder.warning)
        ShowOwnedInfoMessage(this, QString::fromStdString(*folder.warning));
    StoryDatabaseOpening opened = m_document.Load(folder.path);
    for (const std::string &message : opened.messages)
        ShowOwnedInfoMessage(this, QString::fromStdString(message));
    if (!opened)
        ShowOwnedInfoMessage(this, QString::fromStdString(opened.error));
    if (!opened.unreadable.empty())
        opened = OfferBackupForUnreadableParts(opened);
    m_lvScreenPlays->Fill(m_document, find, selectId.toStdString());
}

// What cannot be read is named; the newest backup in which it reads is offered
// in place of the database. Escape and No go on with the database as it is,
// of which a copy is kept.
StoryDatabaseOpening TfWPlotvane::OfferBackupForUnreadableParts(const StoryDatabaseOpening &opened)
{
    const QString report = QString::fromStdString(opened.unreadableReport);
    if (!opened.backupHoldingUnreadable) {
        ShowOwnedInfoMessage(this, report + QStringLiteral(" No backup beside it holds them whole."));
        return opened;
    }
    const QString backup = QString::fromStdString(opened.backupHoldingUnreadable->string());
    const QString question =
        report
        + QStringLiteral(" The newest backup in which they read is \"%1\"; changes saved after it are not in it. "
                         "Open that backup in place of the database?")
              .arg(backup);
    if (!platform::AskYesNo(QLatin1String(platform::kProductCaption), question, this))
        return opened;
    StoryDatabaseOpening restored = m_document.OpenBackup(*opened.backupHoldingUnreadable);
    for (const std::string &message : restored.messages)
        ShowOwnedInfoMessage(this, QString::fromStdString(message));
    if (!restored)
        ShowOwnedInfoMessage(this, QString::fromStdString(restored.error));
    if (!restored.unreadable.empty())
        ShowOwnedInfoMessage(this, QString::fromStdString(restored.unreadableReport));
    return restored;
}

} // namespace pv
