#pragma once

// The program's forms the main window shows, each made once at start by the
// program's window factory with the main window as its owner, and handed to
// the window in one piece.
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
    TfWScreenPlayInfo *screenplayInfo = nullptr;
    TfWIdeas *ideas = nullptr;
    TfWGuide *guide = nullptr;
    TfWFind *find = nullptr;
    TfSpellConfig *spellConfig = nullptr;
    TfSkin *skin = nullptr;
    TfToolCfg *toolCfg = nullptr;
    TfEditor *editor = nullptr;
    // The report sheets the open screenplay is printed on.
    TfPrintDevelopmentParadigm *structure = nullptr;
    TfBeatSheet *beatSheet = nullptr;
    TfGuidePrint *guidePrint = nullptr;
};

} // namespace pv
