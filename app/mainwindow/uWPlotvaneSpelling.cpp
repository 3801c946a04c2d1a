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

void TfWPlotvane::SpellCheckOptions1Click()
{
    TfSpellConfig &dialog = *m_forms.spellConfig;
    if (platform::Dialogs().ExecModal(dialog) != static_cast<int>(platform::ModalResult::Ok))
        return;
    const std::string problem = m_spelling.Apply({dialog.ChosenDictionary(), dialog.CheckAsYouType()},
                                                 GetProgramFolder(), GetPlotvaneFolder());
    if (!problem.empty())
        ShowOwnedInfoMessage(this, QString::fromStdString(problem));
    if (!m_spelling.InPlaceSpelling())
        m_entryMarks.Forget();
}

void TfWPlotvane::HookEntrySpelling()
{
    m_entryMarks.Attach(QList<QTextEdit *>(m_entries.begin(), m_entries.end()));
}

} // namespace pv
