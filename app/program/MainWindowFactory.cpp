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
    auto info = std::make_unique<TfWScreenPlayInfo>(owner);
    owner->SetScreenplayInfoDialog(info.get());
    windows.otherWindows.push_back(std::move(info));
    auto ideas = std::make_unique<TfWIdeas>(owner);
    auto newIdea = std::make_unique<TfWNewIdea>(owner);
    ideas->SetNewIdeaDialog(newIdea.get());
    owner->SetIdeasDialog(ideas.get());
    TfWIdeas *ideasDialog = ideas.get();
    windows.otherWindows.push_back(std::move(ideas));
    windows.otherWindows.push_back(std::move(newIdea));
    StoryReportForms reports;
    reports.beatSheet = AddWindow<TfBeatSheet>(windows, owner);
    reports.structure = AddWindow<TfPrintDevelopmentParadigm>(windows, owner);
    owner->SetFindDialog(AddWindow<TfWFind>(windows, owner));
    auto guide = std::make_unique<TfWGuide>(owner);
    owner->SetGuideWindow(guide.get());
    windows.otherWindows.push_back(std::move(guide));
    SetProgramSpellDialog(AddWindow<TfSpell>(windows, owner));
    owner->SetSkinDialog(AddWindow<TfSkin>(windows, owner));
    SetProgramOnLineDialog(AddWindow<TfOnLine>(windows, owner));
    AddWindow<TfSPellCheck>(windows, owner);
    owner->SetSpellConfigDialog(AddWindow<TfSpellConfig>(windows, owner));
    owner->SetToolCfgDialog(AddWindow<TfToolCfg>(windows, owner));
    ideasDialog->SetIdeasPrint(AddWindow<TfIdeasPrint>(windows, owner));
    reports.guide = AddWindow<TfGuidePrint>(windows, owner);
    owner->SetReportForms(reports);
    owner->SetEditorWindow(AddWindow<TfEditor>(windows, owner));
    return windows;
}

} // namespace pv
