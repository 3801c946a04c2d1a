// File > Export Plotvane File and Import Plotvane File: the open screenplay
// out to a single-screenplay file, and such files into the story database.
#include "app/files/ScreenplayExchange.h"
#include "app/files/ScreenplayExchangeDialogs.h"
#include "app/mainwindow/BusyCursor.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcSys.h"

namespace pv {

void TfWPlotvane::ExportasXML1Click()
{
    ExportScreenplay(this, m_fileDialogs, ScreenToRecord());
}

void TfWPlotvane::ImportfromXML1Click()
{
    // A store the writer asked for failed: the changes are only on screen, and
    // no imported screenplay is shown over them.
    if (!CheckSaveChanges())
        return;
    const std::optional<std::vector<std::filesystem::path>> files = ChooseImportFiles(this, m_fileDialogs);
    if (!files)
        return;
    ImportOutcome outcome;
    {
        const BusyCursor busy;
        ImportDialogs dialogs(this);
        outcome = ImportScreenplayFiles(*files, m_document, dialogs);
    }
    PopulateScreenPlays({}, {});
    ShowImportedScreenplay(outcome);
}

void TfWPlotvane::ShowImportedScreenplay(const ImportOutcome &outcome)
{
    std::optional<std::string> id = outcome.lastName ? m_lvScreenPlays->SelectFirstNamed(*outcome.lastName)
                                                     : std::nullopt;
    // The screen must not keep the replaced text: a later save would write it back.
    if (!id && outcome.openReplaced)
        id = m_document.Saved().sID;
    if (!id)
        return;
    std::string problem;
    const TPlotvane_Data record = m_document.OpenScreenplay(*id, &problem);
    if (!problem.empty())
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    // Unlike a click in the list, this leaves the entries' lock, the navigation
    // bar and the guidance as they were.
    ShowRecordAsStored(record);
}

} // namespace pv
