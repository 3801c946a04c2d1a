/*
 * Writes a screenplay record as an HTML, RTF or plain-text document. ScreenplayDocumentLines first
 * builds the format-free lines with DocumentBuilder, where each item is a bold label, a stored
 * text or a line break. RenderScreenplayDocument then picks a Markup for the format and writes
 * each item through that format's character writer. Stored UTF-8 is decoded one character at a
 * time by NextCharacter, and malformed bytes become U+FFFD. WriteScreenplayDocumentFile maps the
 * Save As filter index to a format and hands the rendered text to the atomic writer.
 */
#include "app/files/ScreenplayDocumentWriter.h"

#include "common/uPvcStr.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace pv {
namespace {

// Every line of every format ends with CR LF; the markup's own break is written before it.
constexpr std::string_view kLineEnd = "\r\n";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Collects the document's lines in order.
class DocumentBuilder
{
public:
    void Line(DocumentLine line) { m_lines.push_back(std::move(line)); }
    void Heading(std::string_view label) { Line({Label(label)}); }
    // A count of zero or less adds nothing.
    void Breaks(int count)
    {
        for (int i = 0; i < count; ++i)
            Line({Break()});
    }
    // A line of the label and the value, ended by a break: "Project Name: X".
    void Information(std::string_view label, const std::string &value)
    {
        Line({Label(label), Text(value), Break()});
    }
    // The label, a break, the answer: three lines.
    void Answer(std::string_view label, const std::string &answer)
    {
        Heading(label);
        Breaks(1);
        Line({Text(answer)});
    }

    // Moves the lines out, so the builder is read once, when the document is complete.
    std::vector<DocumentLine> Take() { return std::move(m_lines); }

private:
    static DocumentItem Label(std::string_view text) { return {DocumentItem::Kind::Label, std::string(text)}; }
    static DocumentItem Text(const std::string &text) { return {DocumentItem::Kind::Text, text}; }
    static DocumentItem Break() { return {DocumentItem::Kind::Break, {}}; }

    std::vector<DocumentLine> m_lines;
};

struct LabelledText
{
    std::string_view label;
    // Points into the record, so a LabelledText must not outlive the record it was made from.
    const std::string *text;
};

// Act II's seven wanderer or seven warrior beats, each a yes and a no.
void AddActIIBeats(DocumentBuilder &document, const TPlotvane_Data &record, std::string_view heading, int first)
{
    document.Breaks(2);
    document.Heading(heading);
    // Writes kActIIBeats / 2 beats starting at `first`. The wanderer call passes 1 and the warrior
    // call passes the number after half, so the two calls together cover every beat once.
    for (int n = first; n < first + kActIIBeats / 2; ++n) {
        // Beat numbers start at 1 and the arrays at 0.
        const std::size_t beat = static_cast<std::size_t>(n - 1);
        document.Breaks(1);
        document.Answer("Yes Plot Point " + std::to_string(n) + ":", record.aActIIY[beat]);
        document.Breaks(1);
        document.Answer("No Plot Point " + std::to_string(n) + ":", record.aActIIN[beat]);
    }
}

// The next character of UTF-8 text at `at`, which moves past it; a byte that
// starts no valid sequence is one replacement character.
char32_t NextCharacter(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The lead byte gives the sequence length: 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. A
    // continuation byte (0x80 to 0xBF) or 0xF8 and above gives 0.
    const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as one bad byte, so only the lead is
    // consumed.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return kReplacementCharacter;
    }
    // Keeps the lead's payload bits, 0x1F for two bytes and 0x0F for three. For "é", C3 A9 gives
    // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Only the lead is consumed, so the offending byte is read again as the start of the
            // next character.
            ++at;
            return kReplacementCharacter;
        }
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and UTF-16
    // surrogate values.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return kReplacementCharacter;
    }
    at += static_cast<std::size_t>(length);
    return code;
}

// Control characters other than the tab have no place in a marked-up document.
bool IsDroppedControl(char32_t c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

using CharacterWriter = void (*)(std::string &out, char32_t c);

void WriteTextCharacter(std::string &out, char32_t c) { AppendUtf8(out, c); }

// Escapes the four markup characters, drops control characters other than tab, and writes
// everything else outside ASCII as a decimal reference: "é" becomes "&#233;".
void WriteHtmlCharacter(std::string &out, char32_t c)
{
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    default: break;
    }
    if (IsDroppedControl(c))
        return;
    if (c < 0x80)
        out += static_cast<char>(c);
    else
        out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
}

// One UTF-16 unit as RTF writes it: signed 16-bit, then "?" for readers
// without Unicode. The "?" is written as the hex character \'3f: readers that
// skip the fallback as a whole word of text would otherwise take the letters
// after it along.
void AppendRtfUnit(std::string &out, char32_t unit)
{
    out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "\\'3f";
}

void WriteRtfCharacter(std::string &out, char32_t c)
{
    // Backslash and braces are RTF syntax, so each is written with a backslash before it.
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (IsDroppedControl(c)) {
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
        // Characters above U+FFFF become a UTF-16 surrogate pair. U+1F600 has offset 0xF600, which
        // gives 0xD83D and then 0xDE00.
        const char32_t offset = c - 0x10000;
        AppendRtfUnit(out, 0xD800 + (offset >> 10));
        AppendRtfUnit(out, 0xDC00 + (offset & 0x3FF));
    } else {
        AppendRtfUnit(out, c);
    }
}

// Appends stored text character by character; each of its line breaks (CR LF,
// CR or LF) becomes `lineBreak`.
void AppendText(std::string &out, std::string_view text, CharacterWriter write, std::string_view lineBreak)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\r' || text[at] == '\n') {
            // CR LF counts as one break, and a lone CR or LF counts as one each, so "a\r\n\rb"
            // gives two breaks.
            at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
            out += lineBreak;
        } else {
            // NextCharacter moves `at` past the bytes it decoded.
            write(out, NextCharacter(text, at));
        }
    }
}

// What makes one format differ from the others.
struct Markup
{
    // The whole header or footer line; it gets its own CR LF.
    std::string firstLine; // none when empty
    std::string lastLine;  // none when empty
    std::string_view lineBreak;
    std::string_view labelOpen;
    std::string_view labelClose;
    // Decides the escaping of each character of labels and texts.
    CharacterWriter writeCharacter;
};

std::string HtmlTitle(const std::string &name)
{
    std::string title;
    // A title must stay on one line, so the name's line breaks become spaces.
    AppendText(title, name, WriteHtmlCharacter, " ");
    return title;
}

Markup MarkupOf(DocumentFormat format, const TPlotvane_Data &record)
{
    switch (format) {
    case DocumentFormat::Html:
        return {"<HTML><HEAD><TITLE>" + HtmlTitle(record.sName) + "</TITLE></HEAD><BODY>", "</BODY></HTML>",
                "<BR>", "<STRONG>", "</STRONG>", WriteHtmlCharacter};
    case DocumentFormat::Rtf:
        return {"{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs22", "}", "\\par ", "{\\b ", "}",
                WriteRtfCharacter};
    case DocumentFormat::Text:
        break;
    }
    // Plain text has no header, footer or bold, and a Break item writes nothing, so only the CR LF
    // at each line's end separates lines.
    return {{}, {}, {}, {}, {}, WriteTextCharacter};
}

// `textBreak`: what a text's own line break becomes, the format's break and the line end.
void AppendItem(std::string &out, const DocumentItem &item, const Markup &markup, std::string_view textBreak)
{
    switch (item.kind) {
    case DocumentItem::Kind::Label:
        out += markup.labelOpen;
        AppendText(out, item.text, markup.writeCharacter, textBreak);
        out += markup.labelClose;
        break;
    case DocumentItem::Kind::Text:
        AppendText(out, item.text, markup.writeCharacter, textBreak);
        break;
    case DocumentItem::Kind::Break:
        out += markup.lineBreak;
        break;
    }
}

void AppendLine(std::string &out, std::string_view line)
{
    out += line;
    out += kLineEnd;
}

} // namespace

DocumentFormat DocumentFormatOfFilter(int filterIndex)
{
    switch (filterIndex) {
    // Filter 2, Microsoft Word, is written as RTF as well.
    case 1: return DocumentFormat::Html;
    case 2:
    case 3: return DocumentFormat::Rtf;
    default: return DocumentFormat::Text;
    }
}

std::vector<DocumentLine> ScreenplayDocumentLines(const TPlotvane_Data &record)
{
    DocumentBuilder document;
    // The three breaks after the heading are three separate lines.
    document.Heading("Plotvane for Windows");
    document.Breaks(3);
    for (const LabelledText &item : {LabelledText{"Project Name: ", &record.sName},
                                     LabelledText{"Project Author: ", &record.sAuthor},
                                     LabelledText{"Project Start Date: ", &record.sStartDate},
                                     LabelledText{"Project Genre: ", &record.sGenre},
                                     LabelledText{"Project Source: ", &record.sSource}})
        document.Information(item.label, *item.text);
    document.Breaks(1);

    const LabelledText questions[] = {
        {"Who is the main character?", &record.sMainCharacter},
        {"What is he trying to accomplish?", &record.sAccomplish},
        {"Who is trying to stop him?", &record.sStopHim},
        {"What happens if he fails?", &record.sFails},
    };
    const LabelledText archetypes[] = {
        {"How is the main character an orphan in Act I?", &record.sOrphan},
        {"How is the main character a wanderer in Act II?", &record.sWanderer},
        {"How is the main character a warrior in Act II?", &record.sWarrior},
        {"How is the main character a martyr in Act III?", &record.sMartyr},
    };
    // Each answer is followed by a break line, and each group ends with one more.
    for (const auto *group : {&questions, &archetypes}) {
        for (const LabelledText &item : *group) {
            document.Answer(item.label, *item.text);
            document.Breaks(1);
        }
        document.Breaks(1);
    }
    document.Answer("What is the Central Question?", record.sCentralQuestion);
    document.Breaks(2);
    document.Answer("The Formula.", record.sFormula);
    document.Breaks(2);

    document.Heading("Act I: 12 Plot Points.");
    for (int n = 1; n <= kActIPlotPoints; ++n) {
        document.Breaks(1);
        document.Answer("Plot Point " + std::to_string(n) + ":", record.aActI[static_cast<std::size_t>(n - 1)]);
    }
    AddActIIBeats(document, record, "Act II: Wanderer 7 Y/N Plot Points.", 1);
    AddActIIBeats(document, record, "Act II: Warrior 7 Y/N Plot Points.", kActIIBeats / 2 + 1);

    document.Breaks(2);
    document.Heading("Act III: Martyr.");
    document.Breaks(1);
    // Big No stands before No here, unlike the order of the entries.
    const LabelledText actIII[] = {
        {"Big Yes.", &record.sBigYes},
        {"Big No.", &record.sBigNo},
        {"No.", &record.sNo},
        {"Final Yes.", &record.sFinalYes},
    };
    for (std::size_t i = 0; i < std::size(actIII); ++i) {
        // No break comes before the first Act III answer or after the last, so the document ends
        // with an answer's text.
        if (i > 0)
            document.Breaks(1);
        document.Answer(actIII[i].label, *actIII[i].text);
    }
    return document.Take();
}

std::string RenderScreenplayDocument(const TPlotvane_Data &record, DocumentFormat format)
{
    const Markup markup = MarkupOf(format, record);
    // A stored line break becomes a visible break and a new file line: "<BR>\r\n" for HTML, "\\par
    // \r\n" for RTF and just "\r\n" for text.
    const std::string textBreak = std::string(markup.lineBreak) + std::string(kLineEnd);
    std::string out;
    if (!markup.firstLine.empty())
        AppendLine(out, markup.firstLine);
    for (const DocumentLine &line : ScreenplayDocumentLines(record)) {
        for (const DocumentItem &item : line)
            AppendItem(out, item, markup, textBreak);
        // Each line from the builder ends with CR LF after its items.
        out += kLineEnd;
    }
    if (!markup.lastLine.empty())
        AppendLine(out, markup.lastLine);
    return out;
}

platform::WriteResult WriteScreenplayDocumentFile(const std::filesystem::path &target, const TPlotvane_Data &record,
                                                  int filterIndex)
{
    // The document is fully rendered in memory before anything is written.
    return platform::WriteFileAtomically(target,
                                         RenderScreenplayDocument(record, DocumentFormatOfFilter(filterIndex)));
}

std::string DocumentFailureMessage(std::string_view error)
{
    // `error` is appended after the fixed sentence.
    return "The selected file has not been saved. " + std::string(error);
}

} // namespace pv
