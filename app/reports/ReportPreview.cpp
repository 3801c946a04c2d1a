/*
 * A print preview dialog that owns one sheet, paints it onto the printer the preview asks for, and
 * adds a Save as PDF action to the preview's toolbar. The PDF is written from the same sheet with
 * the printer's current page layout. The name is asked in a save dialog and given a .pdf suffix
 * when it has none. A failed write is shown in an error box.
 */
#include "app/reports/ReportPreview.h"

#include "app/reports/SheetDocument.h"
#include "app/reports/SheetPrinting.h"
#include "common/uPvcDir.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace pv {
namespace {

constexpr qreal kPreviewZoom = 1.25;

QString ProposedPdfPath(const QString &sheetName)
{
    // Proposed in the documents folder and named after the sheet, e.g. "Beat Sheet.pdf".
    return QString::fromStdString(GetDocumentsFolder()) + QLatin1Char('/') + sheetName + QStringLiteral(".pdf");
}

} // namespace

ReportPreview::ReportPreview(QPrinter &printer, std::unique_ptr<SheetDocument> sheet, const QString &sheetName,
                             QWidget *parent)
    : QPrintPreviewDialog(&printer, parent)
    , m_sheet(std::move(sheet))
    , m_sheetName(sheetName)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(sheetName + QStringLiteral(" - Print Preview"));
    setAccessibleName(windowTitle());
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { PrintSheet(*m_sheet, *target); });
    if (auto *pages = findChild<QPrintPreviewWidget *>()) {
        pages->setZoomMode(QPrintPreviewWidget::CustomZoom);
        pages->setZoomFactor(kPreviewZoom);
    }
    // Room for a whole page's width at that zoom, where the screen has it.
    QSize size(1120, 900);
    if (const QScreen *shown = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(shown->availableSize() * 0.9);
    resize(size);
    m_SaveAsPdf1 = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save as PDF"), this);
    m_SaveAsPdf1->setObjectName(QStringLiteral("SaveAsPdf1"));
    m_SaveAsPdf1->setToolTip(QStringLiteral("Save as PDF"));
    connect(m_SaveAsPdf1, &QAction::triggered, this, &ReportPreview::SaveAsPdf1Click);
    if (auto *tools = findChild<QToolBar *>()) {
        tools->addSeparator();
        tools->addAction(m_SaveAsPdf1);
    } else {
        addAction(m_SaveAsPdf1);
    }
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::SaveAsPdf1Click()
{
    const platform::DialogAnswer answer = platform::Dialogs().Ask(
        {platform::DialogKind::SaveFile, QStringLiteral("Save as PDF"), {}, ProposedPdfPath(m_sheetName),
         QStringLiteral("PDF Files (*.pdf)"), this});
    // Cancel, or any answer other than Ok, saves nothing.
    if (answer.result != platform::ModalResult::Ok)
        return;
    QString path = answer.text;
    if (QFileInfo(path).suffix().isEmpty()) {
        // The file dialog asked about the name as typed, not about this one.
        path += QStringLiteral(".pdf");
        if (QFileInfo::exists(path)
            && !platform::AskYesNo(QStringLiteral("Save as PDF"),
                                   QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                       .arg(QFileInfo(path).fileName()),
                                   this))
            return;
    }
    const platform::WriteResult written = SaveSheetPdf(path.toStdString());
    if (!written)
        platform::ShowMessage(platform::DialogKind::Error, QLatin1String(platform::kProductCaption),
                              QStringLiteral("The sheet was not saved as PDF. %1")
                                  .arg(QString::fromStdString(written.error)),
                              this);
}

platform::WriteResult ReportPreview::SaveSheetPdf(const std::filesystem::path &target)
{
    // Uses the printer's current page layout, so page changes made in the preview reach the PDF
    // too.
    return WriteSheetPdf(*m_sheet, printer()->pageLayout(), m_sheetName, target);
}

} // namespace pv
