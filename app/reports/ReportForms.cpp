/*
 * Each report form builds its sheet from the saved data or an idea's fields, wraps it in a
 * document and passes it to Preview. Preview shows it in a modal print preview that uses one
 * printer the form keeps. The printer is made at the first preview, with the sheet page layout and
 * the sheet name as document name. Page choices made in one preview therefore carry on to the
 * next.
 */
#include "app/reports/ReportForms.h"

#include "app/reports/ReportPreview.h"
#include "app/reports/ReportSheets.h"
#include "app/reports/SheetDocument.h"
#include "app/reports/SheetPrinting.h"
#include "platform/qt/DialogService.h"

#include <QApplication>
#include <QPrinter>

namespace pv {

ReportForm::ReportForm(QWidget *parent, const char *formName, const QString &sheetName)
    : QWidget(parent, Qt::Window)
    , m_sheetName(sheetName)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(sheetName);
}

ReportForm::~ReportForm() = default;

QPrinter &ReportForm::Printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageLayout(SheetPageLayout());
        m_printer->setDocName(m_sheetName);
    }
    return *m_printer;
}

void ReportForm::Preview(std::unique_ptr<SheetDocument> sheet)
{
    // Parents the preview to the modal window in front, if any, else to the form's own parent, so
    // the preview stays above what the writer is using.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = parentWidget();
    ReportPreview preview(Printer(), std::move(sheet), m_sheetName, owner);
    // Blocks until the preview closes; the sheet goes with the preview, while the printer outlives
    // it.
    platform::Dialogs().ExecModal(preview);
}

TfPrintDevelopmentParadigm::TfPrintDevelopmentParadigm(QWidget *parent)
    : ReportForm(parent, "fPrintDevelopmentParadigm", QStringLiteral("Structure"))
{
}

void TfPrintDevelopmentParadigm::PrintStructure(const TPlotvane_Data &saved)
{
    Preview(StructureDocument(BuildStructureSheet(saved)));
}

TfBeatSheet::TfBeatSheet(QWidget *parent) : ReportForm(parent, "fBeatSheet", QStringLiteral("Beat Sheet")) {}

void TfBeatSheet::PrintBeatSheet(const TPlotvane_Data &saved)
{
    Preview(BeatSheetDocument(BuildBeatSheet(saved)));
}

TfGuidePrint::TfGuidePrint(QWidget *parent) : ReportForm(parent, "fGuidePrint", QStringLiteral("Guide")) {}

void TfGuidePrint::PrintGuide(const TPlotvane_Data &saved)
{
    Preview(GuideDocument(BuildGuideSheet(saved)));
}

TfIdeasPrint::TfIdeasPrint(QWidget *parent) : ReportForm(parent, "fIdeasPrint", QStringLiteral("Idea")) {}

void TfIdeasPrint::PrintIdea(const std::string &kind, const std::string &date, const std::string &notes)
{
    Preview(IdeaDocument({kind, date, notes}));
}

} // namespace pv
