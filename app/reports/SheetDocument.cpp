#include "app/reports/SheetDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <array>
#include <cmath>
#include <initializer_list>

namespace pv {
namespace {

// The sheets' one font; the system's font matching finds its stand-in.
QString SheetFont()
{
    return QStringLiteral("Arial");
}

struct TextStyle
{
    qreal points = 12;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal spaceBefore = 0; // points
    qreal spaceAfter = 0;
    bool heading = false; // kept on the page of what follows
};

constexpr TextStyle kSheetName{12, true, true, Qt::AlignLeft, 0, 6};
constexpr TextStyle kTitle{12, true, false, Qt::AlignHCenter, 6, 2};
constexpr TextStyle kSmallCentred{10, false, false, Qt::AlignHCenter, 0, 2};
constexpr TextStyle kColumnHeaderLeft{12, true, false, Qt::AlignRight, 0, 0};
constexpr TextStyle kColumnHeaderRight{12, true, false, Qt::AlignLeft, 0, 0};
constexpr TextStyle kRowLabel{12, false, false, Qt::AlignRight, 0, 0};
constexpr TextStyle kRowText{12, false, false, Qt::AlignJustify, 0, 0};
constexpr TextStyle kBeatHeading{12, true, true, Qt::AlignLeft, 14, 4, true};
constexpr TextStyle kBeatText{12, false, false, Qt::AlignJustify, 4, 4};
constexpr TextStyle kGuideAct{12, true, false, Qt::AlignHCenter, 14, 2, true};
constexpr TextStyle kGuideSection{10, true, false, Qt::AlignLeft, 8, 2, true};
constexpr TextStyle kGuideText{10, false, false, Qt::AlignJustify, 2, 2};
constexpr TextStyle kIdeaLabel{12, true, false, Qt::AlignHCenter, 10, 2, true};
constexpr TextStyle kIdeaField{12, false, false, Qt::AlignHCenter, 0, 0};
constexpr TextStyle kIdeaNote{12, false, false, Qt::AlignJustify, 0, 0};

// A paint device whose inch is 72 units, so that the sheets measure in points.
QPaintDevice &PointDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        constexpr int kDotsPerMetre = 2835; // 72 per inch
        image.setDotsPerMeterX(kDotsPerMetre);
        image.setDotsPerMeterY(kDotsPerMetre);
        return image;
    }();
    return device;
}

// An entry's text as the sheet shows it: every kind of line break a line of
// the same paragraph.
QString SheetText(const std::string &text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QChar(u'\r'), QChar::LineSeparator);
    shown.replace(QChar(u'\n'), QChar::LineSeparator);
    return shown;
}

void Write(QTextCursor &cursor, const QString &text, const TextStyle &style)
{
    QTextBlockFormat block;
    block.setAlignment(style.alignment);
    block.setTopMargin(style.spaceBefore);
    block.setBottomMargin(style.spaceAfter);
    if (style.heading)
        block.setProperty(SheetDocument::kKeepWithNext, true);
    cursor.setBlockFormat(block);
    QTextCharFormat character;
    character.setFontFamilies({SheetFont()});
    character.setFontPointSize(style.points);
    character.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    character.setFontItalic(style.italic);
    cursor.setBlockCharFormat(character);
    cursor.insertText(text, character);
}

// Appends paragraphs and tables to a sheet, top to bottom.
class SheetWriter
{
public:
    // The document lays itself out once, when the writer is done with it.
    explicit SheetWriter(QTextDocument &document) : m_cursor(&document) { m_cursor.beginEditBlock(); }
    ~SheetWriter() { m_cursor.endEditBlock(); }
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    void Paragraph(const QString &text, const TextStyle &style)
    {
        StartBlock();
        Write(m_cursor, text, style);
    }

    // The rows' texts, a paragraph each.
    void RowTexts(const std::vector<ReportRow> &rows, const TextStyle &style)
    {
        for (const ReportRow &row : rows)
            Paragraph(SheetText(row.desc), style);
    }

    // A line across the page.
    void Rule()
    {
        StartBlock();
        QTextBlockFormat rule;
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));
        rule.setBottomMargin(4);
        m_cursor.setBlockFormat(rule);
    }

    // A table without borders across the page, its columns as parts of its width.
    QTextTable *Table(int rows, std::initializer_list<qreal> columnPercents)
    {
        m_cursor.movePosition(QTextCursor::End);
        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setTopMargin(10);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> widths;
        for (const qreal percent : columnPercents)
            widths.append(QTextLength(QTextLength::PercentageLength, percent));
        format.setColumnWidthConstraints(widths);
        format.setProperty(SheetDocument::kKeepWithNext, true); // the first row heads the rest
        QTextTable *table = m_cursor.insertTable(rows, static_cast<int>(widths.size()), format);
        // The table leaves an empty paragraph after it, which the next one takes.
        m_cursor.movePosition(QTextCursor::End);
        m_freeBlock = true;
        return table;
    }

    static void Cell(QTextTable &table, int row, int column, const QString &text, const TextStyle &style)
    {
        QTextCursor cell = table.cellAt(row, column).firstCursorPosition();
        Write(cell, text, style);
    }

private:
    void StartBlock()
    {
        m_cursor.movePosition(QTextCursor::End);
        if (!m_freeBlock)
            m_cursor.insertBlock();
        m_freeBlock = false;
    }

    QTextCursor m_cursor;
    bool m_freeBlock = true; // a new document holds one empty paragraph
};

void WriteTitles(SheetWriter &writer, const StorySheet &sheet)
{
    writer.Paragraph(QString::fromStdString(sheet.title), kTitle);
    writer.Paragraph(QString::fromStdString(sheet.author), kSmallCentred);
}

bool KeepsWithNext(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(SheetDocument::kKeepWithNext);
}

void SetBreakBefore(QTextBlock block, bool breaks)
{
    QTextBlockFormat format;
    format.setPageBreakPolicy(breaks ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    QTextCursor(block).mergeBlockFormat(format);
}

void SetBreakBefore(QTextTable &table, bool breaks)
{
    QTextTableFormat format = table.format();
    format.setPageBreakPolicy(breaks ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    table.setFormat(format);
}

QTextBlock FirstBlockOfRow(const QTextTable &table, int row)
{
    return table.cellAt(row, 0).firstCursorPosition().block();
}

// The rule of an empty paragraph runs through its middle, grey whatever the
// screen's colours.
void PaintRule(QPainter &painter, const QTextBlock &block, const QRectF &box)
{
    constexpr QRgb kRuleGrey = 0x9f9f9f;
    const qreal width =
        block.blockFormat().lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(box.width());
    const qreal y = block.length() == 1 ? box.center().y() : box.bottom();
    painter.setPen(QColor(kRuleGrey));
    painter.drawLine(QLineF(box.center().x() - width / 2, y, box.center().x() + width / 2, y));
}

} // namespace

SheetDocument::SheetDocument()
{
    documentLayout()->setPaintDevice(&PointDevice());
    setUseDesignMetrics(true);
    setUndoRedoEnabled(false);
    setDocumentMargin(0);
    setDefaultFont(QFont(SheetFont(), 12));
}

int SheetDocument::PageOf(const QTextBlock &block, Line line) const
{
    // Laid out as far as the block first; its lines carry the moves to later pages.
    const qreal top = documentLayout()->blockBoundingRect(block).top();
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return PageAt(top);
    return PageOfLine(top, layout->lineAt(line == Line::First ? 0 : layout->lineCount() - 1));
}

int SheetDocument::PageAt(qreal y) const
{
    return static_cast<int>(std::floor(y / pageSize().height()));
}

int SheetDocument::PageOfLine(qreal blockTop, const QTextLine &line) const
{
    // By the line's middle: a line moved to a new page starts on the page's
    // edge, which the layout's rounding may put a hair above it.
    return PageAt(blockTop + line.y() + line.height() / 2);
}

void SheetDocument::PaintPage(QPainter &painter, int page) const
{
    painter.save();
    painter.translate(0, -page * pageSize().height());
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        const QRectF box = documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        painter.setPen(QColor(Qt::black)); // text without a colour of its own
        for (int at = 0; at < layout->lineCount(); ++at) {
            const QTextLine line = layout->lineAt(at);
            if (PageOfLine(box.top(), line) == page)
                line.draw(&painter, box.topLeft());
        }
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
            && PageAt(box.center().y()) == page)
            PaintRule(painter, block, box);
    }
    painter.restore();
}

namespace {

// What must not be parted by a page's end: a run of headings and the first
// block after it, or a table's header row and its first row. It moves to the
// next page as a whole, by a break before it.
struct KeptTogether
{
    QTextBlock first;
    QTextBlock next;
    QTextTable *table = nullptr; // the break goes before the table rather than its first block
};

// The parts of a sheet that keep together, in reading order, with the breaks
// an earlier page size made taken away.
std::vector<KeptTogether> PartsKeptTogether(QTextFrame &root)
{
    std::vector<KeptTogether> parts;
    for (QTextFrame::iterator part = root.begin(); !part.atEnd(); ++part) {
        if (auto *table = qobject_cast<QTextTable *>(part.currentFrame())) {
            if (table->format().boolProperty(SheetDocument::kKeepWithNext) && table->rows() > 1) {
                SetBreakBefore(*table, false);
                parts.push_back({FirstBlockOfRow(*table, 0), FirstBlockOfRow(*table, 1), table});
            }
        } else if (const QTextBlock block = part.currentBlock(); KeepsWithNext(block)) {
            SetBreakBefore(block, false);
            if (parts.empty() || parts.back().table || parts.back().next != block)
                parts.push_back({block, {}, nullptr});
            parts.back().next = block.next();
        }
    }
    return parts;
}

} // namespace

bool SheetDocument::Parted(const QTextBlock &first, const QTextBlock &next) const
{
    if (!next.isValid())
        return false;
    for (QTextBlock block = first; block != next; block = block.next())
        if (PageOf(block, Line::Last) != PageOf(block.next(), Line::First))
            return true;
    return false;
}

bool SheetDocument::OpensPage(const QTextBlock &block) const
{
    const QTextBlock before = block.previous();
    return !before.isValid() || PageOf(block, Line::First) != PageOf(before, Line::Last);
}

void SheetDocument::LayOutPages(const QSizeF &pageSize)
{
    const std::vector<KeptTogether> parts = PartsKeptTogether(*rootFrame());
    setPageSize(pageSize);
    // Each move is laid out anew before the next part is judged: a change of
    // one block's format alone does not move the pages after it.
    for (const KeptTogether &part : parts) {
        if (!Parted(part.first, part.next) || OpensPage(part.first))
            continue;
        if (part.table)
            SetBreakBefore(*part.table, true);
        else
            SetBreakBefore(part.first, true);
        markContentsDirty(0, characterCount());
    }
}

std::unique_ptr<SheetDocument> StructureDocument(const StorySheet &sheet)
{
    auto document = std::make_unique<SheetDocument>();
    SheetWriter writer(*document);
    writer.Paragraph(QStringLiteral("Plotvane Structure Report"), kSheetName);
    WriteTitles(writer, sheet);
    for (const ReportTable &section : sheet.tables) {
        if (section.rows.empty())
            continue;
        QTextTable *table = writer.Table(static_cast<int>(section.rows.size()) + 1, {24, 76});
        SheetWriter::Cell(*table, 0, 0, QString::fromStdString(section.heading), kColumnHeaderLeft);
        SheetWriter::Cell(*table, 0, 1, QString::fromStdString(section.subheading), kColumnHeaderRight);
        for (std::size_t at = 0; at < section.rows.size(); ++at) {
            const int row = static_cast<int>(at) + 1;
            SheetWriter::Cell(*table, row, 0, QString::fromStdString(section.rows[at].name), kRowLabel);
            SheetWriter::Cell(*table, row, 1, SheetText(section.rows[at].desc), kRowText);
        }
    }
    return document;
}

std::unique_ptr<SheetDocument> BeatSheetDocument(const StorySheet &sheet)
{
    auto document = std::make_unique<SheetDocument>();
    SheetWriter writer(*document);
    writer.Paragraph(QStringLiteral("Plotvane Beat Sheet"), kSheetName);
    writer.Rule();
    WriteTitles(writer, sheet);
    for (const ReportTable &section : sheet.tables) {
        if (section.rows.empty())
            continue;
        writer.Paragraph(QString::fromStdString(section.heading), kBeatHeading);
        if (!section.subheading.empty())
            writer.Paragraph(SheetText(section.subheading), kSmallCentred); // a text: it may run long
        writer.RowTexts(section.rows, kBeatText);
    }
    return document;
}

std::unique_ptr<SheetDocument> GuideDocument(const StorySheet &sheet)
{
    auto document = std::make_unique<SheetDocument>();
    SheetWriter writer(*document);
    writer.Paragraph(QString::fromStdString(sheet.title), kTitle);
    writer.Paragraph(QStringLiteral("by"), kSmallCentred);
    writer.Paragraph(QString::fromStdString(sheet.author), kSmallCentred);
    // An act's heading stands above the first of its sections that prints.
    std::string actToOpen;
    for (const ReportTable &section : sheet.tables) {
        if (!section.heading.empty())
            actToOpen = section.heading;
        if (section.rows.empty())
            continue;
        if (!actToOpen.empty())
            writer.Paragraph(QString::fromStdString(actToOpen), kGuideAct);
        actToOpen.clear();
        writer.Paragraph(QString::fromStdString(section.subheading), kGuideSection);
        writer.RowTexts(section.rows, kGuideText);
    }
    return document;
}

std::unique_ptr<SheetDocument> IdeaDocument(const IdeaSheet &sheet)
{
    auto document = std::make_unique<SheetDocument>();
    SheetWriter writer(*document);
    writer.Paragraph(QStringLiteral("Type:"), kIdeaLabel);
    writer.Paragraph(SheetText(sheet.type), kIdeaField);
    writer.Paragraph(QStringLiteral("Date:"), kIdeaLabel);
    writer.Paragraph(SheetText(sheet.date), kIdeaField);
    writer.Paragraph(QStringLiteral("Idea:"), kIdeaLabel);
    writer.Paragraph(SheetText(sheet.note), kIdeaNote);
    return document;
}

} // namespace pv
