#pragma once

#include "app/dialogs/FirstUseDialog.h"

// The program's forms the main window shows, handed to the window in one piece
// by the program's window factory, which names their owner. Each is made the
// first time the writer opens it, as a window of its owner, and kept: a form
// nobody opens costs the start nothing.
namespace pv {

class TfBeatSheet;
class TfEditor;
class TfGuidePrint;
class TfPrintDevelopmentParadigm;
class TfSkin;
class TfSpellConfig;
class TfToolCfg;
class TfWFind;
class TfWGuide;
class TfWIdeas;
class TfWScreenPlayInfo;

struct ProgramForms
{
    // Every form is made with `owner` as its owner.
    void SetOwner(QWidget *owner);

    FirstUseDialog<TfWScreenPlayInfo> screenplayInfo;
    FirstUseDialog<TfWIdeas> ideas;
    FirstUseDialog<TfWGuide> guide;
    FirstUseDialog<TfWFind> find;
    FirstUseDialog<TfSpellConfig> spellConfig;
    FirstUseDialog<TfSkin> skin;
    FirstUseDialog<TfToolCfg> toolCfg;
    FirstUseDialog<TfEditor> editor;
    // The report sheets the open screenplay is printed on.
    FirstUseDialog<TfPrintDevelopmentParadigm> structure;
    FirstUseDialog<TfBeatSheet> beatSheet;
    FirstUseDialog<TfGuidePrint> guidePrint;
};

} // namespace pv
