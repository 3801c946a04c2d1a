// Makes one help document of the program folder at build time: a Markdown
// source laid out on Letter pages and written as PDF, with the page number at
// the foot of each page and a bookmark for each section heading. Runs without
// a display (the offscreen platform), and gives the same bytes on every build.
//
//   plotvane-helpdocs <source.md> <output.pdf> [picture folder]
//
// The document's title is its first heading. The pictures the source names
// (![caption](name.png)) are read from the picture folder and shown at most
// as wide as the text; a picture that cannot be read fails the document.
#include "platform/AtomicFile.h"
#include "tools/helpdocs/PdfOutline.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QGuiApplication>
#include <QHashSeed>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kMarginMillimetres = 20;
constexpr double kFooterMillimetres = 8;
constexpr int kBodyPointSize = 10;

QString FirstHeading(const QString &markdown)
{
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = heading.match(markdown);
    return found.hasMatch() ? found.captured(1).trimmed() : QString();
}

// The document's pages in the document's own units: the page's paintable
// width, its height less the foot, as the document measures (its logical dots
// per inch, not points).
QSizeF PageInDocumentUnits(const QPageLayout &layout, double documentDpi)
{
    const QSizeF inches = layout.paintRect(QPageLayout::Inch).size();
    return {inches.width() * documentDpi, inches.height() * documentDpi - kFooterMillimetres / 25.4 * documentDpi};
}

int PageOf(double y, double pageHeight)
{
    return static_cast<int>(std::floor(y / pageHeight));
}

// Starts on a new page every paragraph that would run across a page's end,
// and every heading that would stand alone at the foot of a page. A PDF keeps
// the text a page's clip hides, so a paragraph split over two pages would be
// read twice by anything that takes the text out of the file.
void KeepParagraphsWhole(QTextDocument &document)
{
    const double pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const auto needsBreak = [&](const QTextBlock &block) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.height() >= pageHeight || box.top() < 1)
            return false;
        if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            return false;
        const int page = PageOf(box.top(), pageHeight);
        if (PageOf(box.bottom() - 0.5, pageHeight) != page)
            return true;
        const QTextBlock next = block.next();
        return block.blockFormat().headingLevel() > 0 && next.isValid()
               && PageOf(layout->blockBoundingRect(next).bottom() - 0.5, pageHeight) != page;
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (QTextBlock block = document.begin(); block.isValid() && !moved; block = block.next()) {
            if (!needsBreak(block))
                continue;
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            // The layout only catches up with a change lazily; the pages
            // after the change are measured afresh.
            document.markContentsDirty(0, document.characterCount());
            moved = true;
        }
    }
}

// A picture's place in the text, gathered before any is changed: a changed
// format splits and merges the fragments a walk would be going through.
struct PictureInText
{
    int position;
    int length;
    QTextImageFormat format;
};

std::vector<PictureInText> PicturesOf(const QTextDocument &document)
{
    std::vector<PictureInText> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (part.charFormat().isImageFormat())
                pictures.push_back({part.position(), part.length(), part.charFormat().toImageFormat()});
        }
    }
    return pictures;
}

// Gives every picture of the document its image from the folder, scaled down
// to the text's width where it is wider. The name of the first picture that
// cannot be read, or nothing when all were.
std::optional<QString> PlacePictures(QTextDocument &document, const QDir &pictureFolder)
{
    const double textWidth = document.pageSize().width();
    for (PictureInText &picture : PicturesOf(document)) {
        const QString name = picture.format.name();
        const QImage image(pictureFolder.filePath(name));
        if (image.isNull())
            return name;
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double scale = std::min(1.0, textWidth / image.width());
        picture.format.setWidth(image.width() * scale);
        picture.format.setHeight(image.height() * scale);
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return std::nullopt;
}

void DrawPages(QTextDocument &document, QPdfWriter &writer, double documentDpi)
{
    const double scale = writer.resolution() / documentDpi;
    const QSizeF page = document.pageSize();
    const QRectF paintable = writer.pageLayout().paintRectPixels(writer.resolution());
    QFont footFont = document.defaultFont();
    footFont.setPointSizeF(footFont.pointSizeF() * 0.8);

    QPainter painter(&writer);
    // The pictures are of windows with text in them: kept sharp, not as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const int pages = document.pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -index * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
        painter.restore();
        painter.setFont(footFont);
        painter.drawText(QRectF(0, 0, paintable.width(), paintable.height()), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(index + 1));
    }
}

// Every section heading where it stands in the PDF. A heading of level 1
// titles the document and is no section of it.
std::vector<pv::helpdocs::OutlineEntry> SectionHeadings(const QTextDocument &document, const QPageLayout &page,
                                                        double documentDpi)
{
    const double pageHeight = document.pageSize().height();
    const double pointsPerUnit = 72 / documentDpi;
    const double bodyTop = page.paintRect(QPageLayout::Point).top();
    const double paperHeight = page.fullRect(QPageLayout::Point).height();
    std::vector<pv::helpdocs::OutlineEntry> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 2)
            continue;
        const double top = document.documentLayout()->blockBoundingRect(block).top();
        const int index = PageOf(top, pageHeight);
        headings.push_back(
            {level, block.text(), index, paperHeight - bodyTop - (top - index * pageHeight) * pointsPerUnit});
    }
    return headings;
}

struct DocumentOutcome
{
    QByteArray pdf;
    QString error; // empty when the document was made
};

DocumentOutcome DocumentPdf(const QString &markdown, const QDir &pictureFolder)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres,
                                               kMarginMillimetres),
                                     QPageLayout::Millimeter));
    writer.setTitle(FirstHeading(markdown));
    writer.setCreator(QStringLiteral("Plotvane"));

    QTextDocument document;
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(kBodyPointSize);
    // No ligatures: the text taken out of the PDF reads "fi", not one sign.
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setMarkdown(markdown);
    const double documentDpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    document.setPageSize(PageInDocumentUnits(writer.pageLayout(), documentDpi));
    if (const std::optional<QString> unread = PlacePictures(document, pictureFolder))
        return {{}, QStringLiteral("%1: the picture cannot be read").arg(pictureFolder.filePath(*unread))};
    KeepParagraphsWhole(document);
    DrawPages(document, writer, documentDpi);
    pv::helpdocs::OutlinedPdf outlined =
        pv::helpdocs::WithOutline(pdf, SectionHeadings(document, writer.pageLayout(), documentDpi));
    if (!outlined.error.isEmpty())
        return {{}, QStringLiteral("the bookmarks cannot be added: %1").arg(outlined.error)};
    return {outlined.pdf, {}};
}

} // namespace

int main(int argc, char *argv[])
{
    // The fonts' subsets are built through hashes: a seed of chance would give
    // another file on every other build.
    QHashSeed::setDeterministicGlobalSeed();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <source.md> <output.pdf> [picture folder]\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    const QDir pictureFolder(argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    const DocumentOutcome made = DocumentPdf(QString::fromUtf8(source.readAll()), pictureFolder);
    if (!made.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(made.error));
        return 1;
    }
    const pv::platform::WriteResult written = pv::platform::WriteFileAtomically(argv[2], made.pdf.toStdString());
    if (!written.ok) {
        std::fprintf(stderr, "%s\n", written.error.c_str());
        return 1;
    }
    return 0;
}
