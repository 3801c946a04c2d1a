// The toolbar of the main window: built from the layout setting, arranged to
// the window's width, and its tools run.
#include "app/mainwindow/uWPlotvane.h"

#include "app/toolbar/QmToolbar.h"

namespace pv {

void TfWPlotvane::BuildToolbarCanvas()
{
    // The entries come with the first arrangement, once the look of the
    // stored style is in force.
    m_pToolBarCanvas = new QmToolbar(m_pToolbar);
    connect(m_pToolBarCanvas, &QmToolbar::toolTriggered, this, &TfWPlotvane::btnToolbarClick);
    connect(m_pToolBarCanvas, &QmToolbar::customizeRequested, this, &TfWPlotvane::ConfigureToolbar);
}

void TfWPlotvane::ResetQmToolBar()
{
    m_pToolBarCanvas->Rebuild();
}

void TfWPlotvane::btnToolbarClick(int tag)
{
    QmActionItem(tag);
}

void TfWPlotvane::QmActionItem(int id)
{
    SaveAppLayout();
    // A store the writer asked for failed and was reported: the changes are
    // still only on screen, and no tool runs over them.
    if (!CheckSaveChanges())
        return;
    // The commands' handlers are run, not their items triggered: a disabled item would run nothing.
    RunToolCommand(id);
}

} // namespace pv
