#include "tests/app/MainWindowFixture.h"

#include "app/document/EntryTable.h"
#include "app/reports/ReportPreview.h"
#include "app/reports/SheetDocument.h"
#include "app/toolbar/QmToolbar.h"
#include "app/toolbar/ToolTable.h"
#include "common/Settings.h"
#include "common/uPvReg.h"
#include "platform/AtomicFile.h"
#include "platform/qt/Themes.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace pv {
namespace {

using platform::ModalResult;

// A layout longer than the narrowest window.
constexpr char kLongLayout[] = "106,107,104,-3,100,108,-1,102,103,105,101,,106,107,108";

class ToolbarTest : public test::MainWindowFixture
{
protected:
    QFrame *Band() { return Window().findChild<QFrame *>("pToolbar"); }
    QmToolbar *Canvas() { return Window().findChild<QmToolbar *>("pToolBarCanvas"); }
    QToolButton *Overflow() { return Canvas()->findChild<QToolButton *>("sbMenu"); }
    QMenu *OverflowMenu() { return Canvas()->findChild<QMenu *>("pmToolMenu"); }

    // The entries' panels in layout order.
    std::vector<QFrame *> Panels()
    {
        std::vector<QFrame *> panels;
        for (QFrame *panel : Canvas()->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
            if (panel->objectName().startsWith("tool"))
                panels.push_back(panel);
        std::sort(panels.begin(), panels.end(), [](QFrame *a, QFrame *b) { return a->x() < b->x(); });
        return panels;
    }

    QStringList ShownPanels()
    {
        QStringList shown;
        for (QFrame *panel : Panels())
            if (panel->isVisible())
                shown << panel->objectName();
        return shown;
    }

    void Rebuild(const char *layout)
    {
        ASSERT_TRUE(WriteSetting(settings::kToolbar, layout));
        Reset();
    }

    void Reset()
    {
        Window().ResetQmToolBar();
        // The old entries go with the next pass of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ResizeWindow(int width)
    {
        Window().resize(width, Window().height());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Band()->width() > 0 && !Canvas()->ArrangePending(); }));
        QCoreApplication::processEvents();
    }

    // The captions the overflow menu offers when opened.
    QStringList OverflowCaptions()
    {
        QTest::mouseClick(Overflow(), Qt::LeftButton);
        EXPECT_TRUE(OverflowMenu()->isVisible());
        QStringList captions;
        for (QAction *item : OverflowMenu()->actions())
            captions << (item->isSeparator() ? QStringLiteral("|") : item->text());
        OverflowMenu()->close();
        return captions;
    }

    // What a report command shows in its preview.
    QString PreviewOf(const std::function<void()> &command)
    {
        QString text;
        Dialogs().ExpectModal("ReportPreview", [&](QDialog &dialog) {
            text = dynamic_cast<ReportPreview &>(dialog).Sheet().toPlainText();
            dialog.reject();
        });
        command();
        EXPECT_TRUE(Dialogs().AllAnswered());
        return text;
    }
};

TEST_F(ToolbarTest, TheDefaultLayoutShowsItsToolsWithCaptionsAndPictures)
{
    ResizeWindow(1200);
    EXPECT_EQ(Band()->height(), 99);
    EXPECT_EQ(ShownPanels(), QStringList({"tool106", "tool107", "tool104", "tool100", "tool108", "tool102"}));
    EXPECT_EQ(Panels().size(), 8u) << "two spaces, never shown";
    EXPECT_FALSE(Overflow()->isEnabled());
    for (QFrame *panel : Panels()) {
        if (!panel->isVisible())
            continue;
        EXPECT_EQ(panel->height(), 84);
        EXPECT_GE(panel->width(), 70);
        auto *picture = panel->findChild<ToolPicture *>();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->Picture().isNull()) << "a missing file leaves the built-in picture";
        EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(picture->accessibleName().isEmpty());
    }
    auto *newIdea = Canvas()->findChild<QFrame *>("tool106");
    EXPECT_EQ(newIdea->findChild<QLabel *>()->text(), "   New Idea   ");
    EXPECT_EQ(newIdea->findChild<ToolPicture *>()->toolTip(), "Create a new idea");
}

TEST_F(ToolbarTest, WithoutCaptionsTheToolbarIsLowAndItsPanelsSquare)
{
    ASSERT_TRUE(WriteSetting(settings::kToolbarShowText, false));
    Rebuild("106,,107,-3,102");
    ResizeWindow(1200);
    EXPECT_EQ(Band()->height(), 75);
    EXPECT_EQ(ShownPanels(), QStringList({"tool106", "toolSeparator", "tool107", "tool102"}));
    for (QFrame *panel : Panels()) {
        EXPECT_EQ(panel->findChild<QLabel *>(), nullptr);
        if (panel->objectName() != "toolSeparator") {
            EXPECT_EQ(panel->size(), QSize(60, 60));
        }
    }
}

TEST_F(ToolbarTest, NarrowingHidesToolsBehindTheOverflowMenuAndWideningShowsThemAgain)
{
    Rebuild(kLongLayout);
    ResizeWindow(Window().minimumWidth());
    ASSERT_TRUE(Overflow()->isEnabled());
    const QStringList shown = ShownPanels();
    ASSERT_FALSE(shown.isEmpty());
    for (QFrame *panel : Panels()) {
        if (panel->isVisible()) {
            EXPECT_LT(panel->geometry().right() + 1, Band()->width() - 15) << panel->objectName().toStdString();
        }
    }

    // The menu offers exactly what is hidden, separators as lines and spaces left out.
    const std::vector<int> ids = ToolbarLayoutIds(kLongLayout);
    const std::vector<QFrame *> panels = Panels();
    std::size_t firstHidden = 0;
    for (std::size_t position = 0; position < panels.size(); ++position)
        if (panels[position]->isVisible())
            firstHidden = position + 1;
    QStringList hidden;
    for (std::size_t position = firstHidden; position < ids.size(); ++position) {
        if (ids[position] == kToolSeparator)
            hidden << "|";
        else if (ids[position] != kToolSpace)
            hidden << QString::fromStdString(ToolNameById(ids[position]));
    }
    EXPECT_EQ(OverflowCaptions(), hidden);

    ResizeWindow(2400);
    EXPECT_FALSE(Overflow()->isEnabled());
    EXPECT_EQ(ShownPanels().size(), 14) << "every entry but the space";
}

// A drag of the window's edge may outrun the program: the toolbar arranges
// once for all the resizes that came before the next pass of the event loop,
// and a new width only moves its entries.
TEST_F(ToolbarTest, AStormOfResizesArrangesOnceAndMakesNoWidgets)
{
    ResizeWindow(1200);
    const QFrame *newIdea = Canvas()->findChild<QFrame *>("tool106");
    const int builds = Canvas()->BuildCount();
    const int arranges = Canvas()->ArrangeCount();
    for (int step = 0; step < 20; ++step) {
        Window().resize(1300 + step * 10, Window().height());
        Window().centralWidget()->layout()->activate();
    }
    EXPECT_EQ(Canvas()->ArrangeCount(), arranges) << "nothing arranged inside the storm";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Canvas()->ArrangePending(); }));
    EXPECT_EQ(Canvas()->ArrangeCount(), arranges + 1);
    EXPECT_EQ(Canvas()->BuildCount(), builds);
    EXPECT_EQ(Canvas()->findChild<QFrame *>("tool106"), newIdea);
}

TEST_F(ToolbarTest, AHiddenToolRunsFromTheOverflowMenu)
{
    Rebuild("-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,105");
    ResizeWindow(Window().minimumWidth());
    Open("Verbatim");
    QTest::mouseClick(Overflow(), Qt::LeftButton);
    ASSERT_EQ(OverflowMenu()->actions().size(), 1);
    QAction *info = OverflowMenu()->actions().first();
    EXPECT_EQ(info->text(), "Info");
    Dialogs().ExpectModal("fWScreenPlayInfo", [](QDialog &dialog) { dialog.reject(); });
    info->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(ToolbarTest, EveryToolStoresTheLayoutAndAsksAboutChangesBeforeItsCommand)
{
    Open("Verbatim");
    Window().resize(1000, 700);
    // Each tool with the modal window its command opens; Save, Export, Import
    // and ids without a tool open none (the export and import only a file dialog).
    const std::vector<std::pair<int, QString>> tools = {
        {100, "ReportPreview"}, {108, "ReportPreview"}, {102, "fWGuide"}, {103, "fWIdeas"},
        {106, "fWIdeas"}, {105, "fWScreenPlayInfo"}, {101, ""}, {104, ""}, {999, ""}, {107, ""},
    };
    for (const auto &[id, modal] : tools) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(WriteUserSetting(settings::kPos.name, "1,1,1,1,"));
        Window().Entry(0)->setPlainText(QStringLiteral("Changed before tool %1").arg(id));
        // The question comes first, once: the print commands and the import,
        // which ask on their own roads, take the answer given; the export and
        // the import open their file dialogs.
        Dialogs().ExpectQuestion("Plotvane", test::kSaveQuestion, ModalResult::No);
        if (id == 101)
            Dialogs().Expect(platform::DialogKind::SaveFile, "Export Plotvane File", {}, {ModalResult::Cancel});
        if (id == 104)
            Dialogs().Expect(platform::DialogKind::OpenFile, "Import Plotvane File", {}, {ModalResult::Cancel});
        if (!modal.isEmpty())
            Dialogs().ExpectModal(modal, [](QDialog &dialog) {
                if (auto *exit = dialog.findChild<QAction *>("Exit1"))
                    exit->trigger();
                else
                    dialog.reject();
            });
        Window().btnToolbarClick(id);
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_NE(ReadUserSetting(settings::kPos.name), "1,1,1,1,") << "the window layout was stored";
    }
    EXPECT_EQ(EntryField(Stored("Verbatim"), 0), "Changed before tool 107") << "Save stores even after No";
}

// Yes to the question and a store that fails: the changes stay on screen and
// the tool does not run over them.
TEST_F(ToolbarTest, AFailedStoreBeforeAToolStopsTheTool)
{
    Open("Verbatim");
    Window().Entry(0)->setPlainText(QStringLiteral("Kept on screen"));
    Dialogs().Expect(platform::DialogKind::Question, "Plotvane", test::kSaveQuestion, {ModalResult::Yes},
                     test::TextMatch::Exact, [] { platform::FailNextWrites(1); });
    Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "could not be saved",
                            test::TextMatch::Contains);
    Window().btnToolbarClick(103);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty()) << Dialogs().Unexpected().join('\n').toStdString();
    EXPECT_EQ(Window().Entry(0)->toPlainText(), "Kept on screen");
}

TEST_F(ToolbarTest, ToolsRunTheSameCommandsAsTheirMenuItems)
{
    Open("Verbatim");
    const auto trigger = [this](const char *item) { Window().findChild<QAction *>(item)->trigger(); };
    EXPECT_EQ(PreviewOf([&] { Window().QmActionItem(100); }), PreviewOf([&] { trigger("BeatSheet1"); }));
    EXPECT_EQ(PreviewOf([&] { Window().QmActionItem(108); }), PreviewOf([&] { trigger("Structure1"); }));
    EXPECT_NE(PreviewOf([&] { Window().QmActionItem(100); }), PreviewOf([&] { Window().QmActionItem(108); }));
}

TEST_F(ToolbarTest, ClickingAPictureRunsItsToolAndHoverRaisesItsPanel)
{
    Rebuild("103,");
    ResizeWindow(1200);
    auto *panel = Canvas()->findChild<QFrame *>("tool103");
    auto *picture = panel->findChild<ToolPicture *>();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(picture, &enter);
    EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picture, &leave);
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);

    // Ideas opens without a screenplay, its button disabled or not.
    Dialogs().ExpectModal("fWIdeas", [](QDialog &dialog) { dialog.reject(); });
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(ToolbarTest, CustomizeToolbarIsTheToolbarsOwnMenu)
{
    auto *menu = Canvas()->findChild<QMenu *>("pmToolbar");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->objectName(), "MenuItem1");
    EXPECT_EQ(menu->actions().first()->text(), "Customize Toolbar");
    Dialogs().ExpectModal("fToolCfg", [](QDialog &dialog) { dialog.reject(); });
    menu->actions().first()->trigger();
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// Pictures of one colour each, so that the test sees which file a tool shows.
class ToolbarPictureTest : public ToolbarTest
{
protected:
    static void Paint(const std::filesystem::path &file, QColor colour)
    {
        std::filesystem::create_directories(file.parent_path());
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    }

    QColor ShownColour(int id)
    {
        const QPixmap &picture =
            Canvas()->findChild<QFrame *>(QStringLiteral("tool%1").arg(id))->findChild<ToolPicture *>()->Picture();
        return picture.toImage().pixelColor(32, 32);
    }
};

TEST_F(ToolbarPictureTest, TheStyleAndTheLookChooseTheFile)
{
    const std::filesystem::path program = GetProgramFolder();
    Paint(program / "Toolbar" / "6.png", Qt::red);
    Paint(program / "Toolbar" / "6d.png", Qt::green);
    Rebuild("106,");
    struct Case
    {
        const char *look;
        int toolbarStyle;
        bool classicSet;
        QColor colour;
    };
    const Case cases[] = {
        {"Windows10 Dark", 1, false, Qt::red},
        {"Windows10", 1, false, Qt::green},
        {"Windows10", 2, false, Qt::green}, // no classic set: the other one
        {"Windows10", 2, true, Qt::blue},
        {"Windows10 Dark", 2, true, Qt::yellow},
        {"Windows10 Dark", 1, true, Qt::red},
    };
    for (const Case &each : cases) {
        if (each.classicSet) {
            Paint(program / "Toolbar_classic" / "6.png", Qt::yellow);
            Paint(program / "Toolbar_classic" / "6d.png", Qt::blue);
        }
        ASSERT_TRUE(platform::ApplyStyle(each.look));
        ASSERT_TRUE(WriteSetting(settings::kToolbarStyle, each.toolbarStyle));
        Reset();
        EXPECT_EQ(ShownColour(106), each.colour) << each.look << " " << each.toolbarStyle;
    }
}

} // namespace
} // namespace pv
