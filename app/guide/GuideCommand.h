#pragma once

// The open screenplay's beats in the Guide window, and its changes back on
// screen when the writer agrees, to be stored by the next save.
namespace pv {

class ScreenplayScreen;
class TfWGuide;

// Only while a screenplay is selected in the list.
void ShowScreenInGuide(ScreenplayScreen &screen, TfWGuide &guide);

} // namespace pv
