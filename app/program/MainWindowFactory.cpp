#include "app/program/MainWindowFactory.h"

#include "app/program/WindowShells.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/spelling/uSpell.h"
#include "app/spelling/uWOnLine.h"

#include <QPointer>

namespace pv {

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
    // Every other window is made the first time the writer opens it, as a
    // window of the main one, and kept from then on: one the writer never
    // opens costs the start nothing.
    ProgramForms forms;
    forms.SetOwner(owner);
    owner->UseForms(std::move(forms));
    SetProgramSpellDialogOwner(owner);
    SetProgramOnLineDialogOwner(owner);
    windows.otherWindows.push_back(std::make_unique<TfSPellCheck>(owner));
    return windows;
}

} // namespace pv
