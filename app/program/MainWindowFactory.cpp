#include "app/program/MainWindowFactory.h"

#include "app/program/WindowShells.h"
#include "app/guide/uWGuide.h"
#include "app/ideas/uWIdeas.h"
#include "app/ideas/uWNewIdea.h"
#include "app/dialogs/uWScreenPlayInfo.h"
#include "app/editing/uEditor.h"
#include "app/editing/uWFind.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/reports/ReportForms.h"
#include "app/spelling/uSpell.h"
#include "app/spelling/uWOnLine.h"
#include "app/spelling/uWSpellConfig.h"
#include "app/toolbar/uSkin.h"
#include "app/toolbar/uToolCfg.h"

#include <QPointer>

namespace pv {
namespace {

template<class Window>
Window *AddWindow(ProgramWindows &windows, QWidget *mainWindow)
{
    auto window = std::make_unique<Window>(mainWindow);
    Window *made = window.get();
    windows.otherWindows.push_back(std::move(window));
    return made;
}

} // namespace

ProgramWindows CreateProgramWindows()
{
    ProgramWindows windows;
    auto mainWindow = std::make_unique<TfWPlotvane>();
    QObject::connect(mainWindow.get(), &TfWPlotvane::firstShown, mainWindow.get(),
                     [window = mainWindow.get()] { PublishMainWindow(window); });
    QObject::connect(mainWindow.get(), &TfWPlotvane::restartRequested, mainWindow.get(),
                     [] { RequestRestart(true); });
    TfWPlotvane *owner = mainWindow.get();
    windows.endSession = [window = QPointer<TfWPlotvane>(owner)] {
        if (window)
            window->EndSession();
    };
    windows.mainWindow = std::move(mainWindow);
    ProgramForms forms;
    forms.screenplayInfo = AddWindow<TfWScreenPlayInfo>(windows, owner);
    forms.ideas = AddWindow<TfWIdeas>(windows, owner);
    forms.ideas->SetNewIdeaDialog(AddWindow<TfWNewIdea>(windows, owner));
    forms.beatSheet = AddWindow<TfBeatSheet>(windows, owner);
    forms.structure = AddWindow<TfPrintDevelopmentParadigm>(windows, owner);
    forms.find = AddWindow<TfWFind>(windows, owner);
    forms.guide = AddWindow<TfWGuide>(windows, owner);
    SetProgramSpellDialog(AddWindow<TfSpell>(windows, owner));
    forms.skin = AddWindow<TfSkin>(windows, owner);
    SetProgramOnLineDialog(AddWindow<TfOnLine>(windows, owner));
    AddWindow<TfSPellCheck>(windows, owner);
    forms.spellConfig = AddWindow<TfSpellConfig>(windows, owner);
    forms.toolCfg = AddWindow<TfToolCfg>(windows, owner);
    forms.ideas->SetIdeasPrint(AddWindow<TfIdeasPrint>(windows, owner));
    forms.guidePrint = AddWindow<TfGuidePrint>(windows, owner);
    forms.editor = AddWindow<TfEditor>(windows, owner);
    owner->UseForms(forms);
    return windows;
}

} // namespace pv
