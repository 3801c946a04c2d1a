#include "app/reports/SheetPrinting.h"

#include "app/reports/SheetDocument.h"
#include "platform/ProgramNames.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

namespace pv {

QPageLayout SheetPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void PrintSheet(SheetDocument &sheet, QPagedPaintDevice &device)
{
    // The sheet measures in points; printing scales it to the device.
    sheet.LayOutPages(device.pageLayout().paintRect(QPageLayout::Point).size());
    sheet.print(&device);
}

QByteArray SheetPdf(SheetDocument &sheet, const QPageLayout &page, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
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
    if (bytes.isEmpty())
        return {false, "The sheet could not be made into a PDF for " + target.string() + "."};
    return platform::WriteFileAtomically(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace pv
