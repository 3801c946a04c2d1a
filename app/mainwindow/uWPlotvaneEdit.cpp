// The Edit menu and the entries' context menu: undo, redo and the clipboard
// on the entry in use, and the entry font.
#include "app/mainwindow/uWPlotvane.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace pv {

void TfWPlotvane::BuildEditMenu()
{
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
}

void TfWPlotvane::BuildEntryMenu()
{
    m_pmRE = new QMenu(this);
    m_pmRE->setObjectName(QStringLiteral("pmRE"));
    m_mCurrent = m_pmRE->addMenu(QStringLiteral("Spelling"));
    m_mCurrent->setObjectName(QStringLiteral("mCurrent"));
    m_mCurrent->menuAction()->setVisible(false);
}

} // namespace pv
