#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <QWidget>

#include <memory>
#include <string>

class QPrinter;

// The four report sheets as the program asks for them: each form fills its
// sheet from a screenplay or an idea and shows it in the print preview. The
// forms are made once at start and never shown; each keeps the page set-up
// the writer chose for its sheet until the program ends.
namespace pv {

class SheetDocument;

class ReportForm : public QWidget
{
public:
    ReportForm(QWidget *parent, const char *formName, const QString &sheetName);
    ~ReportForm() override;

protected:
    // Shows the sheet's preview, modal to the window the writer is working in.
    void Preview(std::unique_ptr<SheetDocument> sheet);

private:
    QPrinter &Printer();

    QString m_sheetName;
    std::unique_ptr<QPrinter> m_printer; // made at the first preview
};

// The Structure report.
class TfPrintDevelopmentParadigm final : public ReportForm
{
public:
    explicit TfPrintDevelopmentParadigm(QWidget *parent);
    void PrintStructure(const TPlotvane_Data &saved);
};

class TfBeatSheet final : public ReportForm
{
public:
    explicit TfBeatSheet(QWidget *parent);
    void PrintBeatSheet(const TPlotvane_Data &saved);
};

class TfGuidePrint final : public ReportForm
{
public:
    explicit TfGuidePrint(QWidget *parent);
    void PrintGuide(const TPlotvane_Data &saved);
};

class TfIdeasPrint final : public ReportForm
{
public:
    explicit TfIdeasPrint(QWidget *parent);
    void PrintIdea(const std::string &kind, const std::string &date, const std::string &notes);
};

} // namespace pv
