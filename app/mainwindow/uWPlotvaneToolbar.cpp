// The toolbar of the main window: its tools run, and its configuration and
// the themes by the window's toolbar.
#include "app/mainwindow/uWPlotvane.h"
#include "app/toolbar/uSkin.h"
#include "app/toolbar/uToolCfg.h"

namespace pv {

void TfWPlotvane::ResetQmToolBar()
{
    m_toolbar->Rebuild();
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
    // The print and import commands ask again on their own; the writer has answered.
    const ScreenplayDocument::AnsweredForRoad answered(m_document);
    // The commands' handlers are run, not their items triggered: a disabled item would run nothing.
    RunToolCommand(id);
}

void TfWPlotvane::ConfigureToolbar()
{
    m_toolbar->Customize(*m_forms.toolCfg);
}

void TfWPlotvane::ChooseSkin()
{
    m_toolbar->ChooseTheme(*m_forms.skin);
}

} // namespace pv
