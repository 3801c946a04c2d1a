/*
 * Gives one owner widget to each of the eleven first-use form holders. Whichever form the writer
 * opens first is then made as a window of that owner.
 */
#include "app/mainwindow/ProgramForms.h"

#include "app/dialogs/uWScreenPlayInfo.h"
#include "app/editing/uEditor.h"
#include "app/editing/uWFind.h"
#include "app/guide/uWGuide.h"
#include "app/ideas/uWIdeas.h"
#include "app/reports/ReportForms.h"
#include "app/spelling/uWSpellConfig.h"
#include "app/toolbar/uSkin.h"
#include "app/toolbar/uToolCfg.h"

namespace pv {

void ProgramForms::SetOwner(QWidget *owner)
{
    screenplayInfo.SetOwner(owner);
    ideas.SetOwner(owner);
    guide.SetOwner(owner);
    find.SetOwner(owner);
    spellConfig.SetOwner(owner);
    skin.SetOwner(owner);
    toolCfg.SetOwner(owner);
    editor.SetOwner(owner);
    structure.SetOwner(owner);
    beatSheet.SetOwner(owner);
    guidePrint.SetOwner(owner);
}

} // namespace pv
