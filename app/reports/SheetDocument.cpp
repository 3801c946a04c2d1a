#include "app/reports/SheetDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <array>
#include <initializer_list>
#include <string_view>

namespace pv {
namespace {

// The sheets' one font; the system's font matching finds its stand-in.
const QString kSheetFont = QStringLiteral("Arial");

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
// The central question under its act's heading.
constexpr TextStyle kUnderHeading{10, false, false, Qt::AlignHCenter, 0, 2, true};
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
    character.setFontFamilies({kSheetFont});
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

struct StructureSection
{
    std::string_view table;
    const char *act;
    const char *archetype;
};

constexpr std::array<StructureSection, 4> kStructureSections{{
    {"dsAct1", "Act 1", "The Orphan"},
    {"dsAct2p1", "Act II", "The Wanderer"},
    {"dsAct2p2", "Act II", "The Warrior"},
    {"dsAct3", "Act III", "The Martyr"},
}};

struct BeatSection
{
    std::string_view table;
    const char *heading;
    bool centralQuestion; // printed under the heading
};

constexpr std::array<BeatSection, 4> kBeatSections{{
    {"dsAct1", "ACT ONE", false},
    {"dsAct2p1", "ACT TWO (First Half)", true},
    {"dsAct2p2", "ACT TWO (Second Half)", false},
    {"dsAct3", "ACT THREE", false},
}};

struct GuideSection
{
    std::string_view table;
    const char *act; // opens an act; null for the act's later sections
    const char *title;
};

// The page ranges are the sheet's own; the Guide window labels its sections differently.
constexpr std::array<GuideSection, 12> kGuideSections{{
    {"dsAct1p1", "Act I", "I Don't Get No Respect Pages 1-6"},
    {"dsAct1p2", nullptr, "You Know What Your Trouble Is? Pages 6-12"},
    {"dsAct1p3", nullptr, "Calls and Busy Signals? Pages 12-17"},
    {"dsAct1p4", nullptr, "Through the Looking Glass? Pages 17-28"},
    {"dsAct2p1", "Act II", "Kick the Dog Pages 28 - 35"},
    {"dsAct2p2", nullptr, "Which Way Is Up? Pages 35-45"},
    {"dsAct2p3", nullptr, "When Life Gives You Lemons... Pages 45-55"},
    {"dsAct2p4", nullptr, "...Make Lemonade  Pages 55-65"},
    {"dsAct2p5", nullptr, "Inside the Whale  Pages 65-75"},
    {"dsAct2p6", nullptr, "Death and Rebirth  Pages 75-85"},
    {"dsAct3p1", "Act III", "What's the worst that can happen? 85 - 95"},
    {"dsAct3p2", nullptr, "Good Guy vs. Bad Guy over Stakes Pages 95-105"},
}};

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

} // namespace

SheetDocument::SheetDocument()
{
    documentLayout()->setPaintDevice(&PointDevice());
    setUseDesignMetrics(true);
    setUndoRedoEnabled(false);
    setDocumentMargin(0);
    setDefaultFont(QFont(kSheetFont, 12));
}

int SheetDocument::PageOf(const QTextBlock &block, Line line) const
{
    // A block's layout sits where its first line would stand on an endless
    // page; the lines themselves carry the moves to later pages.
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return static_cast<int>(documentLayout()->blockBoundingRect(block).top() / pageSize().height());
    const QRectF bounds = documentLayout()->blockBoundingRect(block);
    const qreal origin = bounds.top() - layout->boundingRect().top();
    const QTextLine chosen = layout->lineAt(line == Line::First ? 0 : layout->lineCount() - 1);
    return static_cast<int>((origin + chosen.y()) / pageSize().height());
}

namespace {

// A run of headings and what follows it: whether the run's end stands on
// another page than the start of what it heads.
struct HeadingRun
{
    QTextBlock first;
    QTextBlock next; // invalid when the sheet ends with the run
};

} // namespace

void SheetDocument::LayOutPages(const QSizeF &pageSize)
{
    // The breaks made for an earlier page size go first.
    std::vector<QTextTable *> tables;
    std::vector<HeadingRun> runs;
    for (QTextFrame::iterator part = rootFrame()->begin(); !part.atEnd(); ++part) {
        if (auto *table = qobject_cast<QTextTable *>(part.currentFrame())) {
            if (table->format().boolProperty(kKeepWithNext) && table->rows() > 1) {
                SetBreakBefore(*table, false);
                tables.push_back(table);
            }
        } else if (const QTextBlock block = part.currentBlock(); KeepsWithNext(block)) {
            SetBreakBefore(block, false);
            if (runs.empty() || runs.back().next != block)
                runs.push_back({block, {}});
            runs.back().next = block.next();
        }
    }
    setPageSize(pageSize);

    // In reading order, each move laid out anew before the next is judged:
    // a change of one block's format does not move the pages after it.
    const auto relayOut = [this] { markContentsDirty(0, characterCount()); };
    for (QTextTable *table : tables)
        if (PageOf(FirstBlockOfRow(*table, 0), Line::Last) != PageOf(FirstBlockOfRow(*table, 1), Line::First)) {
            SetBreakBefore(*table, true);
            relayOut();
        }
    for (const HeadingRun &run : runs) {
        if (!run.next.isValid())
            continue;
        bool apart = false;
        for (QTextBlock block = run.first; block != run.next && !apart; block = block.next())
            apart = PageOf(block, Line::Last) != PageOf(block.next(), Line::First);
        // A run that already opens its page has nowhere better to go.
        const QTextBlock before = run.first.previous();
        if (apart && before.isValid() && PageOf(run.first, Line::First) == PageOf(before, Line::Last)) {
            SetBreakBefore(run.first, true);
            relayOut();
        }
    }
}

std::unique_ptr<SheetDocument> StructureDocument(const StorySheet &sheet)
{
    auto document = std::make_unique<SheetDocument>();
    SheetWriter writer(*document);
    writer.Paragraph(QStringLiteral("Plotvane Structure Report"), kSheetName);
    WriteTitles(writer, sheet);
    // A header belongs to its rows: an act without rows prints nothing.
    for (const StructureSection &section : kStructureSections) {
        const std::vector<ReportRow> &rows = sheet.Table(section.table).rows;
        if (rows.empty())
            continue;
        QTextTable *table = writer.Table(static_cast<int>(rows.size()) + 1, {24, 76});
        SheetWriter::Cell(*table, 0, 0, QString::fromLatin1(section.act), kColumnHeaderLeft);
        SheetWriter::Cell(*table, 0, 1, QString::fromLatin1(section.archetype), kColumnHeaderRight);
        for (std::size_t at = 0; at < rows.size(); ++at) {
            const int row = static_cast<int>(at) + 1;
            SheetWriter::Cell(*table, row, 0, QString::fromStdString(rows[at].name), kRowLabel);
            SheetWriter::Cell(*table, row, 1, SheetText(rows[at].desc), kRowText);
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
    for (const BeatSection &section : kBeatSections) {
        const std::vector<ReportRow> &rows = sheet.Table(section.table).rows;
        if (rows.empty())
            continue;
        writer.Paragraph(QString::fromLatin1(section.heading), kBeatHeading);
        if (section.centralQuestion)
            writer.Paragraph(SheetText(sheet.centralQuestion), kUnderHeading);
        writer.RowTexts(rows, kBeatText);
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
    const char *actToOpen = nullptr;
    for (const GuideSection &section : kGuideSections) {
        if (section.act)
            actToOpen = section.act;
        const std::vector<ReportRow> &rows = sheet.Table(section.table).rows;
        if (rows.empty())
            continue;
        if (actToOpen)
            writer.Paragraph(QString::fromLatin1(actToOpen), kGuideAct);
        actToOpen = nullptr;
        writer.Paragraph(QString::fromLatin1(section.title), kGuideSection);
        writer.RowTexts(rows, kGuideText);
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
