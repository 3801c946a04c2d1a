/*
 * Prints, previews and saves a sheet as PDF along one path. PrintSheet lays the sheet out on the
 * device's paint rect in points, scales the painter from points to the device's dots, and paints
 * each page asked for, starting a new device page between them. SheetPdf runs that same path into
 * a PDF writer over an in-memory buffer, and keeps the bytes only if they form a whole PDF.
 * WriteSheetPdf hands those bytes to the atomic file writer, or reports a failure when there are
 * none.
 */
#include "app/reports/SheetPrinting.h"

#include "app/reports/SheetDocument.h"
#include "platform/ProgramNames.h"

#include <QBuffer>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

namespace pv {
namespace {

constexpr qreal kPointsPerInch = 72;

// The pages, from 1, that a printer was asked for; every page when it was
// asked for none in particular.
std::vector<int> PagesToPrint(const QPageRanges &asked, int pageCount)
{
    std::vector<int> pages;
    // With 3 pages and ranges 2-5 asked, the result is {2, 3}: pages past the sheet's end are
    // never listed.
    for (int page = 1; page <= pageCount; ++page)
        if (asked.isEmpty() || asked.contains(page))
            pages.push_back(page);
    return pages;
}

} // namespace

QPageLayout SheetPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void PrintSheet(SheetDocument &sheet, QPagedPaintDevice &device)
{
    // The page count depends on the page size, so the layout must come before pageCount() is read
    // below.
    sheet.LayOutPages(device.pageLayout().paintRect(QPageLayout::Point).size());
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    // The sheet measures in points, the device in its own dots.
    painter.scale(device.logicalDpiX() / kPointsPerInch, device.logicalDpiY() / kPointsPerInch);
    // The device already opens on a page, so newPage is called only between pages; a failed
    // newPage ends the printing.
    bool first = true;
    for (const int page : PagesToPrint(device.pageRanges(), sheet.pageCount())) {
        if (!first && !device.newPage())
            return;
        first = false;
        // PaintPage counts its pages from 0.
        sheet.PaintPage(painter, page - 1);
    }
}

QByteArray SheetPdf(SheetDocument &sheet, const QPageLayout &page, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        // The writer has its own scope, so it is gone before the buffer closes and its bytes are
        // checked.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(page);
        writer.setTitle(title);
        writer.setCreator(QLatin1String(platform::kProductCaption));
        PrintSheet(sheet, writer);
    }
    buffer.close();
    // A painter that could not start paints nothing and says nothing.
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
        return {};
    return bytes;
}

platform::WriteResult WriteSheetPdf(SheetDocument &sheet, const QPageLayout &page, const QString &title,
                                    const std::filesystem::path &target)
{
    const QByteArray bytes = SheetPdf(sheet, page, title);
    // An empty result leaves the target file untouched.
    if (bytes.isEmpty())
        return {false, "The sheet could not be made into a PDF for " + target.string() + "."};
    return platform::WriteFileAtomically(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace pv
