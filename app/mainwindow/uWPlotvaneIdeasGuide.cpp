// The Ideas dialog and the Guide window as the main window opens them.
#include "app/guide/GuideCommand.h"
#include "app/guide/uWGuide.h"
#include "app/ideas/IdeasCommand.h"
#include "app/ideas/uWIdeas.h"
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::btnIdeasClick()
{
    ShowDatabaseIdeas(this, m_document, *m_forms.ideas);
}

void TfWPlotvane::btnGuideClick()
{
    ShowScreenInGuide(*this, *m_forms.guide);
}

} // namespace pv
