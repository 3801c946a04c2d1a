// Edit > Find and Find Next, as the entry finder runs them in the Find dialog.
#include "app/editing/uWFind.h"
#include "app/mainwindow/uWPlotvane.h"

namespace pv {

void TfWPlotvane::Find1Click()
{
    m_finder.Find(*m_forms.find);
}

void TfWPlotvane::FindNext1Click()
{
    m_finder.FindNext(*m_forms.find);
}

} // namespace pv
