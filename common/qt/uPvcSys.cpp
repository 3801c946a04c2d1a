/*
 * Forwards the modifier-key tests and the information box to the platform layer; ShowInfoMessage
 * is ShowOwnedInfoMessage with no owner, and every box carries the fixed caption.
 */
#include "common/qt/uPvcSys.h"

#include "platform/qt/DialogService.h"
#include "platform/qt/KeyState.h"

namespace pv {

bool IsShiftDown()
{
    return platform::IsShiftHeld();
}

bool IsCtrlDown()
{
    return platform::IsCtrlHeld();
}

void ShowOwnedInfoMessage(QWidget *owner, const QString &text)
{
    platform::ShowMessage(platform::DialogKind::Information,
                          QString::fromLatin1(kInfoMessageCaption), text, owner);
}

void ShowInfoMessage(const QString &text)
{
    ShowOwnedInfoMessage(nullptr, text);
}

} // namespace pv
