#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Reading back the PDF files the sheets print, with poppler's tools.
namespace pv::test {

inline bool HavePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// What a tool of poppler's prints on its standard output.
inline QString PdfToolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << arguments.join(' ').toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF file at `path`; `options` go to pdftotext before it.
inline QString PdfFileText(const QString &path, QStringList options = {QStringLiteral("-layout")})
{
    return PdfToolOutput(QStringLiteral("pdftotext"), options << path << QStringLiteral("-"));
}

inline QString PdfText(const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        ADD_FAILURE() << "cannot write a temporary PDF file";
        return {};
    }
    return PdfFileText(file.fileName());
}

// A word of a PDF file where pdftotext finds it: its page, from 0, and the
// top and bottom of its box in points from the top of that page.
struct PdfWord
{
    int page = 0;
    double pageHeight = 0;
    double top = 0;
    double bottom = 0;
    QString text; // as the tool writes it, XML entities and all
};

inline std::vector<PdfWord> PdfFileWords(const QString &path)
{
    static const QRegularExpression page(QStringLiteral(R"re(<page width="[\d.]+" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    const QStringList pages = PdfFileText(path, {QStringLiteral("-bbox")}).split(QStringLiteral("</page>"));
    for (qsizetype at = 0; at < pages.size(); ++at) {
        const QRegularExpressionMatch opened = page.match(pages[at]);
        if (!opened.hasMatch())
            continue;
        const double height = opened.captured(1).toDouble();
        for (const QRegularExpressionMatch &found : word.globalMatch(pages[at]))
            words.push_back({static_cast<int>(at), height, found.captured(1).toDouble(), found.captured(2).toDouble(),
                             found.captured(3)});
    }
    return words;
}

// Every run of blanks, line and page breaks one blank: justified lines and
// wrapped paragraphs read as the text that was typed.
inline QString FlowingText(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// The parts stand in the text in this order; the first one that does not is named.
inline ::testing::AssertionResult InOrder(const QString &text, const QStringList &parts)
{
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return ::testing::AssertionFailure() << "\"" << part.toStdString() << "\" is missing or out of order in\n"
                                                 << text.toStdString();
        from = at + part.size();
    }
    return ::testing::AssertionSuccess();
}

} // namespace pv::test
