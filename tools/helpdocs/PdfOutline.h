#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The bookmarks of a help document. Qt's PDF writer makes no outline, so the
// file it wrote is written out again with one: every object keeps its number
// and its bytes, the catalogue gains the outline, the new objects follow, and
// a fresh cross-reference table and trailer close the file. The information
// dictionary loses its creation time on the way, the one part of Qt's file
// that changes from build to build.
namespace pv::helpdocs {

struct OutlineEntry
{
    int level = 1;     // an entry stands under the last one before it of a lower level
    QString title;
    int page = 0;      // from 0
    double top = 0;    // where the reader goes: points above the page's lower edge
};

struct OutlinedPdf
{
    QByteArray pdf;
    QString error; // empty when the outline was added
};

// The PDF that Qt's writer made, with the entries, in their order, as its
// outline. A file not laid out as Qt writes it gives an error instead.
OutlinedPdf WithOutline(const QByteArray &pdf, const std::vector<OutlineEntry> &entries);

} // namespace pv::helpdocs
