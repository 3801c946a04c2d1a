// The report sheets as the main window prints them: the open screenplay as
// last stored, once the writer has answered whether to store the screen first.
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/reports/ReportForms.h"

namespace pv {

// A store that failed after Yes leaves the changes on screen and the stored
// copy behind them: printing it would give a sheet without what was just typed.
bool TfWPlotvane::ReadyToPrint()
{
    return m_lvScreenPlays->HasSelection() && CheckSaveChanges();
}

void TfWPlotvane::Structure1Click()
{
    if (ReadyToPrint())
        m_forms.structure->PrintStructure(m_document.Saved());
}

void TfWPlotvane::BeatSheet1Click()
{
    if (ReadyToPrint())
        m_forms.beatSheet->PrintBeatSheet(m_document.Saved());
}

void TfWPlotvane::Guide2Click()
{
    if (ReadyToPrint())
        PrintSavedGuide();
}

void TfWPlotvane::PrintSavedGuide()
{
    m_forms.guidePrint->PrintGuide(m_document.Saved());
}

} // namespace pv
