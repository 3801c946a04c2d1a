// The main window as its concerns see it: the entries, the list, and what a
// command that runs a while keeps from the writer.
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"

#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

namespace pv {

std::optional<int> TfWPlotvane::FocusedEntry() const
{
    const QWidget *focused = focusWidget();
    const QVariant index = focused ? focused->property("entryIndex") : QVariant();
    return index.isValid() ? std::optional<int>(index.toInt()) : std::nullopt;
}

int TfWPlotvane::NavigatedEntry() const
{
    return m_panTrack->Track()->value();
}

void TfWPlotvane::ShowEntry(int index)
{
    // The navigation bar switches the window when it moves; it does not when it is there already.
    if (m_panTrack->Track()->value() == index)
        ShowEntryGuidance(index);
    else
        MoveToEntry(index);
}

bool TfWPlotvane::ScreenplaySelected() const
{
    return m_lvScreenPlays->HasSelection();
}

void TfWPlotvane::ListScreenplays()
{
    PopulateScreenPlays({}, {});
}

std::optional<std::string> TfWPlotvane::SelectListedScreenplay(const std::string &name)
{
    return m_lvScreenPlays->SelectFirstNamed(name);
}

// Whole panels (the list's, and the toolbar's with the navigation bar), never
// the search box or the bar itself: their own switches say that nothing is
// open, and they would look it.
std::vector<QWidget *> TfWPlotvane::ScreenplaySwitches() const
{
    return {m_sPanel1, m_sPanel2, m_btnGuide, m_btnIdeas};
}

std::vector<QAction *> TfWPlotvane::MenuItems() const
{
    const QList<QAction *> items = menuBar()->findChildren<QAction *>();
    return {items.begin(), items.end()};
}

void TfWPlotvane::RequestRestart()
{
    emit restartRequested();
}

} // namespace pv
