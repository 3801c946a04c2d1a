#pragma once

#include "app/reports/ReportSheets.h"

#include <QTextDocument>
#include <QTextFormat>

#include <memory>

class QPainter;
class QTextLine;

// The four report sheets laid out as text documents, built with a text cursor
// so that no entry text is ever read as markup. A sheet's lengths are points
// and its fonts lay out by their design metrics, so one document prints the
// same on the preview, a printer and a PDF file; the page size is set when it
// prints (SheetPrinting.h).
namespace pv {

class SheetDocument : public QTextDocument
{
public:
    SheetDocument();

    // Lays the sheet out on pages of `pageSize` points, a heading never the
    // last line of its page: it moves to the next one with the text it heads.
    void LayOutPages(const QSizeF &pageSize);

    // The page, from 0, where the block's first or last line stands.
    enum class Line { First, Last };
    int PageOf(const QTextBlock &block, Line line) const;

    // Paints the page, from 0, in points from the top left of its body: every
    // line that stands on it, once. QTextDocument::print would also paint the
    // line next to the page's edges (Qt's text layout draws one line beyond
    // the clip above, and a line on the clip's lower edge); a PDF keeps that
    // clipped text, and it is read twice.
    void PaintPage(QPainter &painter, int page) const;

    // Headings and tables whose first row is a header carry this property:
    // they stay on the page of what follows them.
    static constexpr int kKeepWithNext = QTextFormat::UserProperty + 1;

private:
    int PageAt(qreal y) const;
    int PageOfLine(qreal blockTop, const QTextLine &line) const;
    // A page's end falls somewhere from `first` to the first line of `next`.
    bool Parted(const QTextBlock &first, const QTextBlock &next) const;
    // The block is the first on its page.
    bool OpensPage(const QTextBlock &block) const;
};

std::unique_ptr<SheetDocument> StructureDocument(const StorySheet &sheet);
std::unique_ptr<SheetDocument> BeatSheetDocument(const StorySheet &sheet);
std::unique_ptr<SheetDocument> GuideDocument(const StorySheet &sheet);
std::unique_ptr<SheetDocument> IdeaDocument(const IdeaSheet &sheet);

} // namespace pv
