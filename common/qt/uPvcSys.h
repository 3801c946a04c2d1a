#pragma once

#include <QString>

class QWidget;

// The modifier-key tests and the plain information box captioned "Dialog".
namespace pv {

// Whether a Shift or Ctrl key is held at the moment of asking.
bool IsShiftDown();
bool IsCtrlDown();

inline constexpr char kInfoMessageCaption[] = "Dialog";

// The information box with one OK button, modal to `owner`; returns once closed.
void ShowOwnedInfoMessage(QWidget *owner, const QString &text);
// The same box, modal to the whole program.
void ShowInfoMessage(const QString &text);

} // namespace pv
