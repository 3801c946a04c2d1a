// The spelling settings as the main window opens them: the dialog collects
// the writer's choice, the spelling session stores it and restarts the library.
#include "app/mainwindow/uWPlotvane.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/uWSpellConfig.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QTextEdit>

namespace pv {

void TfWPlotvane::SetSpellConfigDialog(TfSpellConfig *dialog)
{
    m_spellConfig = dialog;
}

TfSpellConfig &TfWPlotvane::SpellConfigDialog()
{
    if (!m_spellConfig)
        m_spellConfig = new TfSpellConfig(this);
    return *m_spellConfig;
}

void TfWPlotvane::SpellCheckOptions1Click()
{
    TfSpellConfig &dialog = SpellConfigDialog();
    if (platform::Dialogs().ExecModal(dialog) != static_cast<int>(platform::ModalResult::Ok))
        return;
    const std::string problem = m_spelling.Apply({dialog.ChosenDictionary(), dialog.CheckAsYouType()},
                                                 GetProgramFolder(), GetPlotvaneFolder());
    if (!problem.empty())
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    if (!m_spelling.InPlaceSpelling())
        ForgetEntryMarks();
}

void TfWPlotvane::HookEntrySpelling()
{
    for (QTextEdit *entry : m_entries)
        new EntrySpelling(*entry, m_spelling);
}

void TfWPlotvane::ForgetEntryMarks()
{
    m_markedEntries.reset();
    for (QTextEdit *entry : m_entries)
        EntrySpelling::Of(*entry)->ClearMarks();
}

void TfWPlotvane::SetEntryMarkingActive(bool active)
{
    for (QTextEdit *entry : m_entries)
        EntrySpelling::Of(*entry)->SetMarkingActive(active);
}

// Later typing is checked word by word, so an entry needs the whole pass only
// once per screenplay on screen.
void TfWPlotvane::UnderlineMisspellingsOnce(int index)
{
    const auto entry = static_cast<std::size_t>(index);
    if (!m_spelling.InPlaceSpelling() || m_markedEntries.test(entry))
        return;
    EntrySpelling::Of(*m_entries.at(entry))->UnderlineMisspellings();
    m_markedEntries.set(entry);
}

void TfWPlotvane::UnderlineAllMisspellings()
{
    for (int index = 0; index < kEntryCount; ++index)
        UnderlineMisspellingsOnce(index);
}

} // namespace pv
