#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <filesystem>

class QPagedPaintDevice;

// One road from a sheet to paper: the preview, a printer and a PDF file all
// paint the sheet through PrintSheet, on the page the device was set up with.
namespace pv {

class SheetDocument;

// The sheets' page: Letter, portrait, 10 mm margins on every side.
QPageLayout SheetPageLayout();

// Lays the sheet out on the device's page, inside its margins, and paints its
// pages (those a printer was asked for).
void PrintSheet(SheetDocument &sheet, QPagedPaintDevice &device);

// The sheet as a PDF file's bytes, on `page`; `title` goes into its
// properties. Empty when no whole PDF came out.
QByteArray SheetPdf(SheetDocument &sheet, const QPageLayout &page, const QString &title);

// Writes the sheet as a PDF file through the atomic writer: on failure the
// file that stood there is untouched and the message says why.
platform::WriteResult WriteSheetPdf(SheetDocument &sheet, const QPageLayout &page, const QString &title,
                                    const std::filesystem::path &target);

} // namespace pv
