/*
 * Adds bookmarks to a PDF that Qt wrote, by cutting the file into its objects along its
 * cross-reference table and writing it again. ReadQtPdf checks the layout it relies on and gives
 * the parts or an error. PageObjects maps page indexes to page objects, and Tree links the entries
 * into parents, siblings and children. WithOutline then copies the objects in their file order at
 * new offsets and appends the outline and one object per entry, with a new table and trailer. In
 * the copy the catalogue points at the outline and the information dictionary has no creation
 * time. Any error gives an empty output.
 */
#include "tools/helpdocs/PdfOutline.h"

#include <QRegularExpression>

#include <iterator>
#include <map>
#include <optional>

namespace pv::helpdocs {
namespace {

// Qt's file as its parts: what stands before the first object, every object
// whole ("n 0 obj ... endobj") in the order of the file, and the trailer's
// numbers. Qt writes one cross-reference section in which every object but
// the 0th is in use, and the objects one after the other up to it.
struct QtPdf
{
    // Everything before the lowest object offset.
    QByteArray header;
    // Old offsets in ascending order, so a walk gives the objects in file order.
    std::map<qsizetype, int> numbersByOffset;
    std::map<int, QByteArray> objects;
    // The trailer's /Size, one more than the highest object number, entry 0 being the free head.
    int size = 0;
    int root = 0;
    int info = 0;
    QString error;
};

// Latin-1 turns each byte into one character, so binary stream bytes cannot break the match.
std::optional<int> Captured(const QByteArray &text, const QString &pattern)
{
    const QRegularExpressionMatch found = QRegularExpression(pattern).match(QString::fromLatin1(text));
    if (!found.hasMatch())
        return std::nullopt;
    return found.captured(1).toInt();
}

// Generation 0 only: 7 gives "7 0 R".
QByteArray Ref(int number)
{
    return QByteArray::number(number) + " 0 R";
}

QtPdf Failed(const QString &why)
{
    QtPdf parts;
    parts.error = why;
    return parts;
}

QtPdf ReadQtPdf(const QByteArray &pdf)
{
    const qsizetype startMark = pdf.lastIndexOf("startxref");
    // The last startxref holds the offset of the table, which must begin with "xref" there.
    const std::optional<int> xrefAt = Captured(pdf.mid(startMark), QStringLiteral("^startxref\\s+(\\d+)"));
    if (startMark < 0 || !xrefAt || !pdf.mid(*xrefAt).startsWith("xref"))
        return Failed(QStringLiteral("no cross-reference table where the file says"));
    const qsizetype trailerAt = pdf.indexOf("trailer", *xrefAt);
    if (trailerAt < 0 || trailerAt > startMark)
        return Failed(QStringLiteral("no trailer after the cross-reference table"));
    // The trailer is what lies between "trailer" and startxref.
    const QByteArray trailer = pdf.mid(trailerAt, startMark - trailerAt);
    QtPdf parts;
    const std::optional<int> size = Captured(trailer, QStringLiteral("/Size\\s+(\\d+)"));
    const std::optional<int> root = Captured(trailer, QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R"));
    const std::optional<int> info = Captured(trailer, QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    if (!size || !root || !info)
        return Failed(QStringLiteral("the trailer lacks /Size, /Root or /Info"));
    parts.size = *size;
    parts.root = *root;
    parts.info = *info;

    const QList<QByteArray> lines = pdf.mid(*xrefAt, trailerAt - *xrefAt).trimmed().split('\n');
    // With /Size 5 the lines are "xref", "0 5" and five entries, object 0's included: seven in
    // all.
    if (lines.size() != parts.size + 2 || lines[1].trimmed() != "0 " + QByteArray::number(parts.size))
        return Failed(QStringLiteral("the cross-reference table is not one section of every object"));
    for (int number = 1; number < parts.size; ++number) {
        // Object n's entry is on line n + 2: offset, generation, 'n'.
        const QList<QByteArray> entry = lines[number + 2].simplified().split(' ');
        if (entry.size() != 3 || entry[2] != "n")
            return Failed(QStringLiteral("object %1 is not in use").arg(number));
        parts.numbersByOffset[entry[0].toLongLong()] = number;
    }
    for (auto at = parts.numbersByOffset.begin(); at != parts.numbersByOffset.end(); ++at) {
        const auto next = std::next(at);
        // An object runs to the next one's offset, the last to the table; the span includes the
        // whitespace after endobj, hence the trimmed check.
        const qsizetype end = next == parts.numbersByOffset.end() ? *xrefAt : next->first;
        const QByteArray object = pdf.mid(at->first, end - at->first);
        if (!object.startsWith(QByteArray::number(at->second) + " 0 obj") || !object.trimmed().endsWith("endobj"))
            return Failed(QStringLiteral("object %1 does not stand where the table says").arg(at->second));
        parts.objects[at->second] = object;
    }
    if (parts.numbersByOffset.empty() || !parts.objects.count(parts.root) || !parts.objects.count(parts.info))
        return Failed(QStringLiteral("the catalogue or the information dictionary is missing"));
    parts.header = pdf.left(parts.numbersByOffset.begin()->first);
    return parts;
}

// The page objects in the order of the pages, from the catalogue's page tree
// (Qt's has one level).
std::vector<int> PageObjects(const QtPdf &parts)
{
    // The catalogue's /Pages names the tree, whose /Kids lists page references in page order; no
    // tree gives no pages, so every entry then fails.
    const std::optional<int> tree =
        Captured(parts.objects.at(parts.root), QStringLiteral("/Pages\\s+(\\d+)\\s+0\\s+R"));
    if (!tree || !parts.objects.count(*tree))
        return {};
    static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
    const QRegularExpressionMatch listed = kids.match(QString::fromLatin1(parts.objects.at(*tree)));
    std::vector<int> pages;
    for (const QRegularExpressionMatch &page : ref.globalMatch(listed.captured(1)))
        pages.push_back(page.captured(1).toInt());
    return pages;
}

// A text string of any letters: UTF-16 with its byte order mark, in hex.
QByteArray TextString(const QString &text)
{
    // Four upper-case hex digits per UTF-16 unit after the FEFF mark: "Ab" gives <FEFF00410062>; a
    // letter outside the BMP gives its two surrogates.
    QByteArray hex = "<FEFF";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Drops "/CreationDate (" through its first ')' and one newline after it, so the same source gives
// the same bytes on every build; unchanged when absent.
QByteArray WithoutCreationTime(QByteArray info)
{
    const qsizetype from = info.indexOf("/CreationDate (");
    const qsizetype close = from < 0 ? -1 : info.indexOf(')', from);
    if (close < 0)
        return info;
    const qsizetype end = close + 1 < info.size() && info[close + 1] == '\n' ? close + 2 : close + 1;
    return info.remove(from, end - from);
}

QByteArray WithOutlineEntry(QByteArray catalogue, int outline)
{
    // Inserted before the last ">>", the end of the outer dictionary; /UseOutlines opens the
    // viewer with bookmarks shown.
    catalogue.insert(catalogue.lastIndexOf(">>"), "/Outlines " + Ref(outline) + "\n/PageMode /UseOutlines\n");
    return catalogue;
}

// Where each entry stands in the tree: its parent, neighbours and children as
// indexes into the entries, -1 for none; the parent of a top entry is the
// outline itself. `shown` counts the entries below it, all of them open.
struct Place
{
    int parent = -1;
    int previous = -1;
    int next = -1;
    int first = -1;
    int last = -1;
    int shown = 0;
};

// A stack of open ancestors: an entry's parent is the nearest earlier entry of a lower level.
// Levels 2, 3, 3, 2 put entry 0 at the top with children 1 and 2, and entry 3 at the top after 0;
// top.shown is 4, entry 0's shown is 2.
std::vector<Place> Tree(const std::vector<OutlineEntry> &entries, Place &top)
{
    const int count = static_cast<int>(entries.size());
    std::vector<Place> places(entries.size());
    std::vector<int> open;
    for (int at = 0; at < count; ++at) {
        // A jump from level 2 to 4 still makes the 4 a child of the 2.
        while (!open.empty() && entries[open.back()].level >= entries[at].level)
            open.pop_back();
        Place &place = places[at];
        place.parent = open.empty() ? -1 : open.back();
        Place &parent = open.empty() ? top : places[open.back()];
        place.previous = parent.last;
        if (parent.last >= 0)
            places[parent.last].next = at;
        else
            parent.first = at;
        parent.last = at;
        // Every entry counts for the top and for each ancestor.
        ++top.shown;
        for (int above = place.parent; above >= 0; above = places[above].parent)
            ++places[above].shown;
        open.push_back(at);
    }
    return places;
}

QByteArray Object(int number, const QByteArray &dictionary)
{
    return QByteArray::number(number) + " 0 obj\n<<\n" + dictionary + ">>\nendobj\n";
}

} // namespace

OutlinedPdf WithOutline(const QByteArray &pdf, const std::vector<OutlineEntry> &entries)
{
    const QtPdf parts = ReadQtPdf(pdf);
    if (!parts.error.isEmpty())
        return {{}, parts.error};
    const std::vector<int> pages = PageObjects(parts);
    // An entry's page must index the page list.
    for (const OutlineEntry &entry : entries)
        if (entry.page < 0 || entry.page >= static_cast<int>(pages.size()))
            return {{}, QStringLiteral("\"%1\" is on page %2, which the file lacks").arg(entry.title).arg(entry.page + 1)};

    // The outline and its entries take the numbers after Qt's objects.
    const int outline = parts.size;
    // The outline takes /Size and entry i takes /Size + 1 + i, after every number Qt used.
    const auto numberOf = [outline](int entry) { return outline + 1 + entry; };
    // Nothing for -1, so a missing neighbour or child leaves its key out.
    const auto refTo = [&](const char *key, int entry) {
        return entry < 0 ? QByteArray() : '/' + QByteArray(key) + ' ' + Ref(numberOf(entry)) + '\n';
    };
    Place top;
    const std::vector<Place> places = Tree(entries, top);

    QByteArray out = parts.header;
    const int count = static_cast<int>(entries.size());
    // One slot per number from 0 to the last entry; its size is the new /Size.
    std::vector<qsizetype> offsets(numberOf(count), 0);
    for (const auto &[offset, number] : parts.numbersByOffset) {
        // Each object's new offset, for the new table.
        offsets[number] = out.size();
        const QByteArray &object = parts.objects.at(number);
        out += number == parts.root   ? WithOutlineEntry(object, outline)
               : number == parts.info ? WithoutCreationTime(object)
                                      : object;
    }
    offsets[outline] = out.size();
    // A positive /Count shows every entry open.
    out += Object(outline, "/Type /Outlines\n" + refTo("First", top.first) + refTo("Last", top.last) + "/Count "
                               + QByteArray::number(top.shown) + '\n');
    for (int at = 0; at < count; ++at) {
        const Place &place = places[at];
        QByteArray item = "/Title " + TextString(entries[at].title) + "\n/Parent "
                          + Ref(place.parent < 0 ? outline : numberOf(place.parent)) + '\n' + refTo("Prev", place.previous)
                          + refTo("Next", place.next) + refTo("First", place.first) + refTo("Last", place.last);
        // Only an entry with children gets a /Count.
        if (place.shown > 0)
            item += "/Count " + QByteArray::number(place.shown) + '\n';
        // /XYZ with null left and zoom keeps the viewer's own and scrolls to `top` on the page.
        item += "/Dest [" + Ref(pages[entries[at].page]) + " /XYZ null " + QByteArray::number(entries[at].top, 'f', 2)
                + " null]\n";
        offsets[numberOf(at)] = out.size();
        out += Object(numberOf(at), item);
    }

    const qsizetype xref = out.size();
    // Each table line is exactly 20 bytes: ten offset digits, five generation digits, the type,
    // and a space and newline; entry 0 is the free head with generation 65535.
    out += "xref\n0 " + QByteArray::number(offsets.size()) + "\n0000000000 65535 f \n";
    for (std::size_t number = 1; number < offsets.size(); ++number)
        out += QByteArray::number(offsets[number]).rightJustified(10, '0') + " 00000 n \n";
    // Qt's /Root and /Info numbers are kept; startxref gives the new table's offset.
    out += "trailer\n<<\n/Size " + QByteArray::number(offsets.size()) + "\n/Info " + Ref(parts.info) + "\n/Root "
           + Ref(parts.root) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return {out, {}};
}

} // namespace pv::helpdocs
