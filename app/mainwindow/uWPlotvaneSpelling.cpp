// The spelling commands of the menus, as the entries' spelling runs them.
#include "app/mainwindow/uWPlotvane.h"
#include "app/spelling/uWSpellConfig.h"

namespace pv {

void TfWPlotvane::SpellCheckOptions1Click()
{
    m_spelling.ChangeSettings(*m_forms.spellConfig);
}

void TfWPlotvane::CheckThisEntriesSpelling1Click()
{
    m_spelling.CheckEntryInUse();
}

void TfWPlotvane::CheckSpelling2Click()
{
    m_spelling.CheckAllEntries();
}

} // namespace pv
