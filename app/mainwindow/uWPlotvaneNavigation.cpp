// Moving between the entries: the section panels, the entries' lock, the status
// boxes of the navigation bar, Tab across section borders and the bar's layout.
#include "app/editing/EntryLayout.h"
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/qt/uPvcTheme.h"
#include "common/uPvcStr.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace pv {

void TfWPlotvane::ShowSectionPanel(int section)
{
    // The new panel first, so that the focus leaving a hidden one has somewhere to go.
    for (std::size_t i = 0; i < m_sectionPanels.size(); ++i) {
        if (static_cast<int>(i) + 1 != section)
            continue;
        m_sectionPanels[i]->setVisible(true);
        // Texts put in while the section was out of sight were not laid out.
        for (int index = Sections()[i].firstEntry; index <= Sections()[i].lastEntry; ++index)
            ResumeLayout(*Entry(index));
    }
    for (std::size_t i = 0; i < m_sectionPanels.size(); ++i)
        if (static_cast<int>(i) + 1 != section)
            m_sectionPanels[i]->setVisible(false);
}

void TfWPlotvane::LockEntries(bool locked)
{
    for (int index = 0; index < kEntryCount; ++index) {
        QTextEdit *entry = Entry(index);
        entry->setReadOnly(locked);
        // The first entry stays enabled, so that it can hold the focus.
        if (index > 0)
            entry->setEnabled(!locked);
    }
    m_btnIdeas->setEnabled(!locked);
    m_btnGuide->setEnabled(!locked);
    MenuCommand("NewIdea1")->setEnabled(!locked);
}

void TfWPlotvane::UpdateStatusStrip()
{
    std::array<bool, kEntryCount> filled{};
    for (int index = 0; index < kEntryCount; ++index)
        filled[static_cast<std::size_t>(index)] = !Trim(Entry(index)->toPlainText().toStdString()).empty();
    m_panTrack->ShowFilled(filled);
}

const std::vector<StatusBox *> &TfWPlotvane::StatusBoxes() const
{
    return m_panTrack->Boxes();
}

// Tab at the last entry of a section goes on to the next section, Shift+Tab at
// the first entry of a section goes back to the previous one.
bool TfWPlotvane::focusNextPrevChild(bool next)
{
    // Hiding a section panel also moves the focus on; that is no Tab of the writer's.
    const QVariant focused = focusWidget() ? focusWidget()->property("entryIndex") : QVariant();
    if (focused.isValid() && !m_switchingEntry) {
        if (const auto target = SectionStep(focused.toInt(), next)) {
            MoveToEntry(*target);
            return true;
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

void TfWPlotvane::MoveToEntry(int index)
{
    m_panTrack->Track()->setValue(index);
}

// Whenever a screenplay is open, also after a search left nothing selected.
void TfWPlotvane::MoveToSectionFromMenu(int index)
{
    if (ScreenplayOpen())
        MoveToEntry(index);
}

void TfWPlotvane::DoControllerResize(bool changeSize)
{
    if (!m_layoutReady)
        return;
    if (!changeSize) {
        m_panTrack->LayOut(m_panTrack->LargeLabels());
        return;
    }
    const QScreen *shown = screen();
    m_panTrack->LayOut(shown && width() >= 0.75 * shown->geometry().width());
}

void TfWPlotvane::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The separators are drawn for the look in force.
    if (event->type() == QEvent::PaletteChange && m_layoutReady) {
        m_panTrack->LoadPictures(IsCurrentStyleDark());
        DoControllerResize(true);
    }
}

} // namespace pv
