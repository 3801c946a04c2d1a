// The File menu's file commands and the Help menu, as the window's file
// commands and the help commands run them.
#include "app/files/HelpCommands.h"
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::ExportasXML1Click()
{
    m_files.Export();
}

void TfWPlotvane::ImportfromXML1Click()
{
    m_files.Import();
}

void TfWPlotvane::SaveAs1Click()
{
    m_files.SaveAs();
}

void TfWPlotvane::SetPlotvaneFolder1Click()
{
    m_files.MoveStoryFolder(*m_Timer1);
}

void TfWPlotvane::PlotvanneHelp1Click()
{
    OpenHelpDocument(this);
}

void TfWPlotvane::PlotvaneUserGuide1Click()
{
    OpenUserGuide(this);
}

void TfWPlotvane::ContactSupport1Click()
{
    OpenSupportPage(this);
}

void TfWPlotvane::Checkforupdates1Click()
{
    CheckForUpdates(this);
}

void TfWPlotvane::Reelwick1Click()
{
    OpenReelwickSite(this);
}

} // namespace pv
