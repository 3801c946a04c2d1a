/*
 * Drives the main window through MainWindowFixture to check the print commands. Each command may
 * ask to save, then shows its sheet in a modal ReportPreview. The fixture's dialog stub answers
 * that preview with a handler that captures the sheet's text. Tests queue the expected dialogs and
 * answers before triggering an action, and then check that every queued one was used. They cover
 * which version of the screenplay is printed, the Guide's and the Ideas window's print paths, and
 * the preview's page setup and PDF saving, including a failed save.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/app/PdfText.h"

#include "app/reports/ReportPreview.h"
#include "app/reports/SheetDocument.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QDialog>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

namespace pv {
namespace {

using platform::DialogKind;
using platform::ModalResult;

class ReportsTest : public test::MainWindowFixture
{
protected:
    // Runs `command`, expecting the preview of a sheet; gives the sheet's text.
    QString PreviewedText(const std::function<void()> &command,
                          const std::function<void(ReportPreview &)> &inPreview = {})
    {
        QString text;
        // The expectation is queued before command runs, because the preview opens inside command.
        // The handler reads the sheet while the dialog is open, runs the optional checks, and
        // rejects the dialog so that command can return.
        Dialogs().ExpectModal("ReportPreview", [&](QDialog &dialog) {
            auto &preview = dynamic_cast<ReportPreview &>(dialog);
            text = test::FlowingText(preview.Sheet().toPlainText());
            if (inPreview)
                inPreview(preview);
            preview.reject();
        });
        command();
        // This fails if the preview never opened or a queued question was left unused.
        EXPECT_TRUE(Dialogs().AllAnswered());
        return text;
    }

    // Triggers a window action by its object name, as choosing the menu item would.
    void Print(const char *item) { Window().findChild<QAction *>(item)->trigger(); }
};

TEST_F(ReportsTest, PrintCommandsDoNothingWithoutAnOpenScreenplay)
{
    // With nothing open, no dialog is queued, so any dialog shown is recorded as unexpected.
    for (const char *item : {"Structure1", "BeatSheet1", "Guide2"})
        Print(item);
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty()) << Dialogs().Unexpected().join('\n').toStdString();
    EXPECT_EQ(Window().findChild<QAction *>("Structure1")->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(Window().findChild<QAction *>("BeatSheet1")->shortcut(), QKeySequence("Ctrl+Alt+P"));
}

// The sheets print the screenplay as stored: Yes to the question stores the
// screen first, No prints what was stored before.
TEST_F(ReportsTest, TheSheetsPrintTheScreenplayAsStoredAfterTheSaveQuestion)
{
    // The Guide2 case expects "VERBATIM by", the stored name in capitals, where the other sheets
    // start with their own titles.
    Open("Verbatim");
    const QString stored = QString::fromStdString(Stored("Verbatim").aActI[0]);
    struct Case
    {
        const char *item;
        const char *sheetTitle;
        ModalResult answer;
    };
    for (const Case &each : {Case{"Structure1", "Plotvane Structure Report", ModalResult::No},
                             Case{"BeatSheet1", "Plotvane Beat Sheet", ModalResult::No},
                             Case{"Guide2", "VERBATIM by", ModalResult::No},
                             Case{"Structure1", "Plotvane Structure Report", ModalResult::Yes}}) {
        SCOPED_TRACE(each.item);
        // The item and the answer are put into the typed text, so each case's text is new and
        // cannot match what an earlier Yes stored.
        const QString typed = QStringLiteral("Nora takes the stand for %1, answer %2").arg(each.item).arg(static_cast<int>(each.answer));
        EntryNamed("rtb_Act1_pp1")->setPlainText(typed);
        Dialogs().ExpectQuestion("Plotvane", test::kSaveQuestion, each.answer);
        const QString text = PreviewedText([&] { Print(each.item); });
        EXPECT_TRUE(text.startsWith(each.sheetTitle)) << text.toStdString();
        EXPECT_EQ(text.contains(typed), each.answer == ModalResult::Yes) << text.toStdString();
        // The stored text goes through FlowingText as the preview's text did, so line breaks in it
        // do not stop the match.
        EXPECT_EQ(text.contains(test::FlowingText(stored)), each.answer == ModalResult::No);
        EXPECT_EQ(Stored("Verbatim").aActI[0] == typed.toStdString(), each.answer == ModalResult::Yes);
    }
}

// The Guide's File > Print asks nothing and prints the stored screenplay,
// not what was typed in the Guide.
TEST_F(ReportsTest, TheGuidePrintsTheStoredScreenplayWithoutAsking)
{
    Open("Verbatim");
    const QString stored = test::FlowingText(QString::fromStdString(Stored("Verbatim").aActI[0]));
    QString text;
    // The Guide opens from the btnGuide click below. No question is queued before its Print1, so a
    // save question there would be unexpected. The one queued afterwards must come when Exit1
    // closes the Guide.
    Dialogs().ExpectModal("fWGuide", [&](QDialog &guide) {
        guide.findChild<QTextEdit *>("rtb_A1P1a")->setPlainText("Typed in the Guide");
        text = PreviewedText([&] { guide.findChild<QAction *>("Print1")->trigger(); });
        // The question comes as the Guide closes.
        Dialogs().ExpectQuestion("Plotvane", "The script has changed.  Save changes?", ModalResult::No);
        guide.findChild<QAction *>("Exit1")->trigger();
    });
    QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(test::InOrder(text, {"VERBATIM", "Act I", "I Don't Get No Respect Pages 1-6", stored}));
    EXPECT_FALSE(text.contains("Typed in the Guide"));
}

TEST_F(ReportsTest, TheIdeasPrintButtonPrintsTheSelectedIdea)
{
    Dialogs().ExpectModal("fWIdeas", [&](QDialog &ideas) {
        auto *list = ideas.findChild<QTreeWidget *>("lvIdeas");
        auto *print = ideas.findChild<QPushButton *>("sbtnPrint");
        // No preview is queued yet, so a preview opened by this click would be recorded as
        // unexpected.
        QTest::mouseClick(print, Qt::LeftButton); // nothing selected: nothing printed
        list->setCurrentItem(list->topLevelItem(0));
        const QString note = test::FlowingText(list->topLevelItem(0)->text(0));
        const QString kind = list->topLevelItem(0)->text(1);
        const QString date = list->topLevelItem(0)->text(2);
        const QString text = PreviewedText([&] { QTest::mouseClick(print, Qt::LeftButton); });
        // The printed idea shows Type, Date and Idea in that order, each followed by the column
        // the list showed for it.
        EXPECT_TRUE(test::InOrder(text, {"Type:", kind, "Date:", date, "Idea:", note})) << text.toStdString();
        ideas.reject();
    });
    Window().findChild<QAction *>("Ideas1")->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// The preview opens at 125 % on a Letter page with 10 mm margins, and saves
// what it shows as a PDF file; a failed save says so and leaves the old file.
TEST_F(ReportsTest, ThePreviewShowsTheSheetAndSavesItAsPdf)
{
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the PDF back";
    Open("Verbatim");
    // The name is given without ".pdf"; the save adds it, and the reads below use target + ".pdf".
    const QString target = QString::fromStdString((Root() / "Verbatim structure").string());
    const std::string earlier = "an earlier file";
    PreviewedText([&] { Print("Structure1"); },
                  [&](ReportPreview &preview) {
                      const QPageLayout page = preview.printer()->pageLayout();
                      EXPECT_EQ(page.pageSize().id(), QPageSize::Letter);
                      EXPECT_EQ(page.orientation(), QPageLayout::Portrait);
                      EXPECT_EQ(page.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
                      auto *pages = preview.findChild<QPrintPreviewWidget *>();
                      EXPECT_DOUBLE_EQ(pages->zoomFactor(), 1.25);
                      // The preview paints the sheet's pages through the printer's page.
                      pages->updatePreview();
                      EXPECT_EQ(pages->pageCount(), preview.Sheet().pageCount());
                      EXPECT_GT(pages->pageCount(), 1);

                      Dialogs().Expect(DialogKind::SaveFile, "Save as PDF", {}, {ModalResult::Ok, target});
                      preview.findChild<QAction *>("SaveAsPdf1")->trigger();
                      // The same name again: the file dialog never saw the ".pdf" added to it.
                      Dialogs().Expect(DialogKind::SaveFile, "Save as PDF", {}, {ModalResult::Ok, target});
                      Dialogs().ExpectQuestion("Save as PDF", "Verbatim structure.pdf already exists.\nDo you want "
                                               "to replace it?", ModalResult::No);
                      const std::string first = test::ReadWholeFile((target + ".pdf").toStdString());
                      preview.findChild<QAction *>("SaveAsPdf1")->trigger();
                      EXPECT_EQ(test::ReadWholeFile((target + ".pdf").toStdString()), first);

                      // A file with earlier content is written first. FailNextWrites(1) then makes
                      // the next write fail, so the save must report the error and this content
                      // must survive. That is checked after the preview closes.
                      ASSERT_TRUE(platform::WriteFileAtomically((target + ".pdf").toStdString() + ".old", earlier));
                      Dialogs().Expect(DialogKind::SaveFile, "Save as PDF", {},
                                       {ModalResult::Ok, target + ".pdf.old"});
                      Dialogs().ExpectMessage(DialogKind::Error, "Plotvane", "The sheet was not saved as PDF.",
                                              test::TextMatch::Contains);
                      platform::FailNextWrites(1);
                      preview.findChild<QAction *>("SaveAsPdf1")->trigger();
                  });
    // The saved PDF is read back with pdftotext, so the check covers what the preview wrote, not
    // the sheet in memory.
    const QString text = test::FlowingText(test::PdfFileText(target + ".pdf"));
    EXPECT_TRUE(test::InOrder(text, {"Plotvane Structure Report", "VERBATIM", "Act 1 The Orphan", "Plot Point 1"}));
    EXPECT_EQ(test::ReadWholeFile(Root() / "Verbatim structure.pdf.old"), earlier);
}

} // namespace
} // namespace pv
