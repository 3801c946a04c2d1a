#pragma once

#include "platform/AtomicFile.h"

#include <QPrintPreviewDialog>

#include <filesystem>
#include <memory>

class QAction;

// The print preview of a report sheet: the pages as they will print, at 125 %,
// with the usual zoom, page and page set-up buttons, Print, and Save as PDF.
// Every page it shows, prints or saves is painted by the same PrintSheet.
namespace pv {

class SheetDocument;

class ReportPreview final : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    // `printer` keeps the page set-up between showings; `sheetName` names the
    // window and the PDF file it proposes.
    ReportPreview(QPrinter &printer, std::unique_ptr<SheetDocument> sheet, const QString &sheetName,
                  QWidget *parent);
    ~ReportPreview() override;

    SheetDocument &Sheet() const { return *m_sheet; }

    // Save as PDF: asks for a file and writes the sheet there; a failure is told.
    void SaveAsPdf1Click();
    // Writes the sheet as PDF on the printer's current page.
    platform::WriteResult SaveSheetPdf(const std::filesystem::path &target);

private:
    std::unique_ptr<SheetDocument> m_sheet;
    QString m_sheetName;
    QAction *m_SaveAsPdf1 = nullptr;
};

} // namespace pv
