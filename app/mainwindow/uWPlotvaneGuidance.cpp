// Switching the window to an entry: its section, the first entry of the
// section put back when it was emptied, the focus, and the two guidance pages.
#include "app/editing/ScreenTransfer.h"
#include "app/mainwindow/GuidancePages.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/Settings.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QFile>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <filesystem>

namespace pv {
namespace {

// The zoom setting counts from a page at half the program's text size, so the
// default of 200 shows the pages at the size of the program's own text.
constexpr double kZoomOfProgramText = 200.0;

// Shows a page when it exists; a missing page leaves the pane as it was.
void LoadPage(QTextBrowser &pane, const std::string &file, int zoom)
{
    if (!std::filesystem::is_regular_file(file))
        return;
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * zoom / kZoomOfProgramText);
    // Any new font lays the page out and repaints the pane again, even the
    // same one: the pane shows the same page at the same size on most moves.
    // Set before the page, so that a new page is laid out once.
    if (pane.document()->defaultFont() != font)
        pane.document()->setDefaultFont(font);
    pane.setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
}

} // namespace

void TfWPlotvane::ShowEntryGuidance(int index)
{
    // Hiding a panel moves the focus on by itself; that is no move of the writer's.
    const QScopedValueRollback<bool> switching(m_switchingEntry, true);
    const SectionInfo &section = SectionOfEntry(index);
    ShowSectionPanel(section.number);
    // A section of one entry alone (the formula) never gets it put back.
    QTextEdit *first = Entry(section.firstEntry);
    if (!HasOneEntry(section) && first->toPlainText().isEmpty())
        SetEditorText(*first, EntryField(m_document.Saved(), section.firstEntry));
    QTextEdit *entry = Entry(index);
    if (!entry->isEnabled() || !entry->isVisibleTo(this))
        return;
    entry->setFocus(Qt::OtherFocusReason);
    if (QScrollArea *scroll = m_scrollBoxes[static_cast<std::size_t>(section.number - 1)])
        scroll->ensureWidgetVisible(entry);

    const GuidancePages pages = GuidancePagesOf(index);
    const std::string folder = GetResFolder();
    LoadPage(*m_rtb_description1, folder + pages.description, ReadSetting(settings::kDescriptionZoom));
    LoadPage(*m_rtb_example1, folder + pages.example, ReadSetting(settings::kExampleZoom));
}

} // namespace pv
