#pragma once

#include "app/mainwindow/uWPlotvane.h"

#include <QApplication>
#include <QTreeWidget>

// For the benchmarks of the main window: shows it, waits until its database
// is open, and opens the first screenplay of the list as the writer does.
namespace pv::bench {

inline void ShowWithFirstScreenplayOpen(TfWPlotvane &window)
{
    window.show();
    while (!window.StoryDatabaseOpened())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *list = window.findChild<QTreeWidget *>("lvScreenPlays");
    list->topLevelItem(0)->setSelected(true);
    window.lvScreenPlaysClick();
}

} // namespace pv::bench
