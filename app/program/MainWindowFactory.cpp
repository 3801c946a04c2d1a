#include "app/program/MainWindowFactory.h"

#include "app/program/WindowShells.h"
#include "app/dialogs/uWScreenPlayInfo.h"
#include "app/mainwindow/uWPlotvane.h"

namespace pv {
namespace {

template<class Window>
void AddWindow(ProgramWindows &windows, QWidget *mainWindow)
{
    windows.otherWindows.push_back(std::make_unique<Window>(mainWindow));
}

} // namespace

ProgramWindows CreateProgramWindows()
{
    ProgramWindows windows;
    auto mainWindow = std::make_unique<TfWPlotvane>();
    QObject::connect(mainWindow.get(), &TfWPlotvane::firstShown, mainWindow.get(),
                     [window = mainWindow.get()] { PublishMainWindow(window); });
    TfWPlotvane *owner = mainWindow.get();
    windows.mainWindow = std::move(mainWindow);
    auto info = std::make_unique<TfWScreenPlayInfo>(owner);
    owner->SetScreenplayInfoDialog(info.get());
    windows.otherWindows.push_back(std::move(info));
    AddWindow<TfWIdeas>(windows, owner);
    AddWindow<TfWNewIdea>(windows, owner);
    AddWindow<TfBeatSheet>(windows, owner);
    AddWindow<TfPrintDevelopmentParadigm>(windows, owner);
    AddWindow<TfWFind>(windows, owner);
    AddWindow<TfWGuide>(windows, owner);
    AddWindow<TfSpell>(windows, owner);
    AddWindow<TfSkin>(windows, owner);
    AddWindow<TfOnLine>(windows, owner);
    AddWindow<TfSPellCheck>(windows, owner);
    AddWindow<TfSpellConfig>(windows, owner);
    AddWindow<TfToolCfg>(windows, owner);
    AddWindow<TfIdeasPrint>(windows, owner);
    AddWindow<TfGuidePrint>(windows, owner);
    AddWindow<TfEditor>(windows, owner);
    return windows;
}

} // namespace pv
