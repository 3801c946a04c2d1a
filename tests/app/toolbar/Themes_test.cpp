#include "app/spelling/EntrySpelling.h"
#include "app/toolbar/QmToolbar.h"
#include "app/toolbar/uSkin.h"
#include "tests/app/MainWindowFixture.h"

#include "common/Settings.h"
#include "common/uPvReg.h"
#include "platform/AtomicFile.h"
#include "platform/qt/Themes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using platform::CurrentStyleName;

QColor WindowColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}

// What the looks promise of text on its ground.
constexpr double kReadable = 4.5;

// The text of an editor as it is painted against the ground it is painted on:
// the least contrast in the window's active and inactive state, also for any
// stretch of text with a colour of its own.
double LeastTextContrast(const QTextEdit &editor)
{
    double least = 21.0;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor ground = editor.viewport()->palette().color(group, QPalette::Base);
        least = std::min(least, platform::ContrastRatio(editor.palette().color(group, QPalette::Text), ground));
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
            for (auto part = block.begin(); !part.atEnd(); ++part)
                if (const QTextCharFormat format = part.fragment().charFormat();
                    format.hasProperty(QTextFormat::ForegroundBrush))
                    least = std::min(least, platform::ContrastRatio(format.foreground().color(), ground));
    }
    return least;
}

// A new look reaches the widgets through the event loop, as it does on screen.
void LetTheLookArrive()
{
    QCoreApplication::sendPostedEvents();
}

// What a change of look may not touch in an editor.
struct EditorState
{
    QString text;
    int undoSteps = 0;
    int redoSteps = 0;
    QList<QPair<int, int>> marks;
    bool operator==(const EditorState &) const = default;
};

EditorState StateOf(const QTextEdit &editor)
{
    const EntrySpelling *spelling = EntrySpelling::Of(editor);
    return {editor.toPlainText(), editor.document()->availableUndoSteps(), editor.document()->availableRedoSteps(),
            spelling ? spelling->MarkedRanges() : QList<QPair<int, int>>()};
}

TEST(SkinChoicesTest, ThePlainLookComesFirstAndTheSystemStyleIsNoRow)
{
    const QStringList rows = SkinChoices(platform::StyleNames());
    ASSERT_EQ(rows.size(), 45);
    EXPECT_EQ(rows.front(), "<none>");
    for (const QString &row : rows)
        EXPECT_NE(row.toLower(), "windows");
    EXPECT_TRUE(rows.contains("Windows10")) << "only the system style itself is left out";
    EXPECT_TRUE(std::is_sorted(rows.begin() + 1, rows.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));

    EXPECT_EQ(SkinChoices({"windows", "Zircon", "WINDOWS", "aqua", "Jet"}),
              QStringList({"<none>", "aqua", "Jet", "Zircon"}));
}

TEST(SkinChoicesTest, TheChooserOpensOnTheStoredStyleWhenItIsARow)
{
    const QStringList rows = SkinChoices(platform::StyleNames());
    struct Case
    {
        bool useSkins;
        const char *visualStyle;
        const char *selected;
    };
    for (const Case &each : {
             Case{true, "Jet", "Jet"},
             Case{true, "lucky point", "Lucky Point"},
             Case{false, "Jet", "<none>"},          // the plain look was chosen
             Case{true, "Light", "<none>"},         // the start's default names no style
             Case{true, "", "<none>"},
             Case{true, "Windows", "<none>"},
             Case{true, "<none>", "<none>"},
         }) {
        EXPECT_EQ(SkinToSelect(each.useSkins, each.visualStyle, rows), each.selected)
            << each.useSkins << " " << each.visualStyle;
    }
}

// Tools > Themes over the main window. The look is the whole program's, so
// every test starts from and returns to the plain look.
class ThemesTest : public test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        test::MainWindowFixture::TearDown();
        platform::ApplyStyle(platform::kPlainStyleName);
    }

    using ChooserScript = std::function<void(TfSkin &chooser, QComboBox &list)>;

    // The chooser is the next dialog; `act` is the writer in it.
    void ExpectChooser(ChooserScript act)
    {
        Dialogs().ExpectModal("fSkin", [act = std::move(act)](QDialog &dialog) {
            auto &chooser = static_cast<TfSkin &>(dialog);
            auto *list = chooser.findChild<QComboBox *>("cbSkinName");
            ASSERT_NE(list, nullptr);
            act(chooser, *list);
            if (chooser.isVisible())
                chooser.reject();
        });
    }

    void OpenChooser()
    {
        Window().findChild<QAction *>("Skins1")->trigger();
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    // Opens the chooser from the Tools menu.
    void ChooseSkin(ChooserScript act)
    {
        ExpectChooser(std::move(act));
        OpenChooser();
    }

    static void Press(TfSkin &chooser, const char *button) { chooser.findChild<QPushButton *>(button)->click(); }

    // Picks a row with the arrow key from the row above it, as a writer does
    // with the list closed. Selecting that row from here previews nothing.
    static void Preview(QComboBox &list, const QString &name)
    {
        const QString before = platform::CurrentStyleName();
        list.setCurrentIndex(list.findText(name) - 1);
        EXPECT_EQ(platform::CurrentStyleName(), before);
        QTest::keyClick(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentText(), name);
    }

    void StoreStyle(bool useSkins, const std::string &name)
    {
        ASSERT_TRUE(WriteSetting(settings::kUseSkins, useSkins));
        ASSERT_TRUE(WriteSetting(settings::kVisualStyle, name));
    }
};

// The look of a first start: the start-up style is drawn while the settings
// name a style that is not carried. The chooser opens on "<none>", and Cancel
// leaves the start-up style on screen rather than switching to the plain look.
class FirstStartThemesTest : public ThemesTest
{
protected:
    void SetUp() override
    {
        platform::ApplyStyle("Lucky Point");
        ThemesTest::SetUp();
    }
};

TEST_F(FirstStartThemesTest, CancelKeepsTheLookOnScreen)
{
    ASSERT_EQ(CurrentStyleName(), "Lucky Point");
    ASSERT_EQ(ReadUserSetting("visual_style"), "Light");
    const QColor drawn = WindowColour();

    ChooseSkin([&](TfSkin &chooser, QComboBox &list) {
        EXPECT_EQ(list.currentText(), "<none>");
        EXPECT_EQ(list.count(), 45);
        EXPECT_EQ(CurrentStyleName(), "Lucky Point") << "opening previews nothing";
        Preview(list, "Jet");
        EXPECT_EQ(CurrentStyleName(), "Jet");
        Press(chooser, "btnCancel");
    });

    EXPECT_EQ(CurrentStyleName(), "Lucky Point");
    EXPECT_EQ(WindowColour(), drawn);
    EXPECT_FALSE(SettingIsStored("use_skins"));
    EXPECT_EQ(ReadUserSetting("visual_style"), "Light");
}

TEST_F(ThemesTest, CancelAfterPreviewsReturnsToThePlainLook)
{
    StoreStyle(false, "Sky");
    platform::ApplyStyle(platform::kPlainStyleName);
    const QColor plain = WindowColour();

    ChooseSkin([&](TfSkin &chooser, QComboBox &list) {
        EXPECT_EQ(list.currentText(), "<none>");
        Preview(list, "Jet");
        EXPECT_NE(WindowColour(), plain);
        // The keys that move through the closed list preview too.
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(CurrentStyleName(), list.currentText());
        Press(chooser, "btnCancel");
    });

    EXPECT_EQ(CurrentStyleName(), "<none>");
    EXPECT_EQ(WindowColour(), plain);
    EXPECT_EQ(ReadUserSetting("use_skins"), "0");
    EXPECT_EQ(ReadUserSetting("visual_style"), "Sky");
}

TEST_F(ThemesTest, CancelReturnsToTheStoredStyleAndStoresNothing)
{
    StoreStyle(true, "Lucky Point");
    ASSERT_TRUE(platform::ApplyStyle("Lucky Point"));
    const QColor luckyPoint = WindowColour();

    // The escape key and the close box end the chooser as Cancel does.
    for (const std::function<void(TfSkin &)> &leave : std::vector<std::function<void(TfSkin &)>>{
             [](TfSkin &chooser) { Press(chooser, "btnCancel"); },
             [](TfSkin &chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); },
             [](TfSkin &chooser) { chooser.close(); },
         }) {
        ChooseSkin([&](TfSkin &chooser, QComboBox &list) {
            EXPECT_EQ(list.currentText(), "Lucky Point");
            Preview(list, "Sky");
            EXPECT_EQ(CurrentStyleName(), "Sky");
            leave(chooser);
        });
        EXPECT_EQ(CurrentStyleName(), "Lucky Point");
        EXPECT_EQ(WindowColour(), luckyPoint);
        EXPECT_EQ(ReadUserSetting("use_skins"), "1");
        EXPECT_EQ(ReadUserSetting("visual_style"), "Lucky Point");
    }
}

TEST_F(ThemesTest, OkStoresTheChosenStyle)
{
    StoreStyle(false, "Sky");
    ChooseSkin([](TfSkin &chooser, QComboBox &list) {
        Preview(list, "Jet");
        Press(chooser, "btnOK");
    });
    EXPECT_EQ(CurrentStyleName(), "Jet");
    EXPECT_EQ(ReadUserSetting("use_skins"), "1");
    EXPECT_EQ(ReadUserSetting("visual_style"), "Jet");

    // The chooser opens on it the next time.
    ChooseSkin([](TfSkin &chooser, QComboBox &list) {
        EXPECT_EQ(list.currentText(), "Jet");
        Press(chooser, "btnCancel");
    });
}

TEST_F(ThemesTest, OkOnThePlainLookKeepsTheStoredStyleName)
{
    StoreStyle(true, "Jet");
    ASSERT_TRUE(platform::ApplyStyle("Jet"));
    ChooseSkin([](TfSkin &chooser, QComboBox &list) {
        EXPECT_EQ(list.currentText(), "Jet");
        // Shown at once, as every other row is.
        QTest::keyClick(&list, Qt::Key_Home);
        EXPECT_EQ(list.currentText(), "<none>");
        EXPECT_EQ(CurrentStyleName(), "<none>");
        Press(chooser, "btnOK");
    });
    EXPECT_EQ(CurrentStyleName(), "<none>");
    EXPECT_EQ(WindowColour(), platform::StartPalette().color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(ReadUserSetting("use_skins"), "0");
    EXPECT_EQ(ReadUserSetting("visual_style"), "Jet");
}

// The chosen look stays on screen for this session; the writer hears once
// that it was not kept.
TEST_F(ThemesTest, AFailedStoreIsToldOnce)
{
    StoreStyle(false, "Sky");
    platform::FailNextWrites(2);
    ExpectChooser([](TfSkin &chooser, QComboBox &list) {
        Preview(list, "Jet");
        Press(chooser, "btnOK");
    });
    Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "The theme could not be stored",
                            test::TextMatch::Contains);
    OpenChooser();
    EXPECT_EQ(CurrentStyleName(), "Jet");
    EXPECT_EQ(ReadUserSetting("use_skins"), "0");
    EXPECT_EQ(ReadUserSetting("visual_style"), "Sky");
}

// The toolbar is built again for the look kept: its pictures are the ones
// drawn for that look's dark or light character, never for a preview undone.
TEST_F(ThemesTest, TheToolbarsPicturesFollowTheLookKept)
{
    const auto picture = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto *save = Window().findChild<ToolPicture *>("toolPicture107");
        return save ? save->Picture().toImage() : QImage();
    };
    StoreStyle(true, "Sky");
    ASSERT_TRUE(platform::ApplyStyle("Sky"));
    Window().ResetQmToolBar();
    const QImage light = picture();
    ASSERT_FALSE(light.isNull());

    ChooseSkin([](TfSkin &chooser, QComboBox &list) {
        Preview(list, "Jet");
        Press(chooser, "btnCancel");
    });
    EXPECT_EQ(picture(), light);

    ChooseSkin([](TfSkin &chooser, QComboBox &list) {
        Preview(list, "Jet");
        Press(chooser, "btnOK");
    });
    EXPECT_NE(picture(), light);
}

// The looks over an open screenplay: "Verbatim", whose first entry has a typed
// letter undone, so that it has an undo history while the screen still equals
// the screenplay as stored.
class ThemesOverAScreenplayTest : public ThemesTest
{
protected:
    void SetUp() override
    {
        ThemesTest::SetUp();
        Open("Verbatim");
        QTextEdit *first = Window().Entry(0);
        first->setFocus();
        QTest::keyClicks(first, "x");
        first->undo();
        ASSERT_FALSE(Window().ScreenDiffers());
    }

    std::vector<EditorState> EntryStates()
    {
        std::vector<EditorState> states;
        for (int index = 0; index < kEntryCount; ++index)
            states.push_back(StateOf(*Window().Entry(index)));
        return states;
    }

    void ExpectEntriesReadable(const char *look)
    {
        LetTheLookArrive();
        for (int index = 0; index < kEntryCount; ++index)
            EXPECT_GE(LeastTextContrast(*Window().Entry(index)), kReadable) << look << ", entry " << index;
    }
};

// Every road of the chooser, from a light look to a dark one and back: the
// preview, OK and Cancel. The screenplay itself stays as it was.
TEST_F(ThemesOverAScreenplayTest, TheEntriesTextFollowsEveryLookAndTheScreenplayStaysAsItWas)
{
    const std::vector<EditorState> before = EntryStates();
    ExpectEntriesReadable("<none>");
    const struct
    {
        std::vector<const char *> previews;
        const char *button;
        const char *kept;
    } visits[] = {
        {{"Jet", "Sky"}, "btnOK", "Sky"},
        {{"Windows10 Dark"}, "btnCancel", "Sky"},
        {{"Lucky Point"}, "btnOK", "Lucky Point"},
        {{"Tablet Light"}, "btnCancel", "Lucky Point"},
    };
    for (const auto &visit : visits) {
        ChooseSkin([&](TfSkin &chooser, QComboBox &list) {
            for (const char *look : visit.previews) {
                Preview(list, look);
                ExpectEntriesReadable(look);
            }
            Press(chooser, visit.button);
        });
        ASSERT_EQ(CurrentStyleName(), visit.kept);
        ExpectEntriesReadable(visit.kept);
    }
    EXPECT_TRUE(EntryStates() == before) << "text, undo history and spelling marks";
    EXPECT_FALSE(Window().ScreenDiffers());
}

// The large editor and the Guide hold text of their own; it stays readable
// whatever look comes into force while they are open.
TEST_F(ThemesOverAScreenplayTest, TheLargeEditorAndTheGuideStayReadableUnderEveryLook)
{
    const auto readableUnderEveryLook = [](const std::vector<const QTextEdit *> &editors) {
        for (const char *look : {"Jet", "Sky", "<none>", "Windows10 Dark", "Tablet Light"}) {
            ASSERT_TRUE(platform::ApplyStyle(look));
            LetTheLookArrive();
            for (const QTextEdit *editor : editors)
                EXPECT_GE(LeastTextContrast(*editor), kReadable) << look << ", " << editor->objectName().toStdString();
        }
    };
    Dialogs().ExpectModal("fEditor", [&](QDialog &editor) {
        const QTextEdit *text = editor.findChild<QTextEdit *>("rtbEditor");
        const EditorState before = StateOf(*text);
        readableUnderEveryLook({text});
        EXPECT_TRUE(StateOf(*text) == before);
        editor.reject();
    });
    Window().Entry(0)->setFocus();
    Window().findChild<QAction *>("Edit4")->trigger();

    Dialogs().ExpectModal("fWGuide", [&](QDialog &guide) {
        const QList<QTextEdit *> fields = guide.findChildren<QTextEdit *>();
        ASSERT_EQ(fields.size(), 44);
        readableUnderEveryLook({fields.begin(), fields.end()});
        guide.findChild<QAction *>("Exit1")->trigger();
    });
    QTest::mouseClick(Window().findChild<QPushButton *>("btnGuide"), Qt::LeftButton);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_FALSE(Window().ScreenDiffers());
}

// A start in a stored dark look, then a light one chosen: the stored look is
// in force before the entries get their font, and the text follows the change
// rather than staying light on the light ground.
TEST_F(ThemesOverAScreenplayTest, FromAStartInADarkLookToALightOne)
{
    StoreStyle(true, "Jet");
    RestartWindow();
    ASSERT_EQ(CurrentStyleName(), "Jet");
    Open("Verbatim");
    ExpectEntriesReadable("Jet");
    ChooseSkin([this](TfSkin &chooser, QComboBox &list) {
        Preview(list, "Sky");
        ExpectEntriesReadable("Sky");
        Press(chooser, "btnOK");
    });
    ExpectEntriesReadable("Sky");
}

// The font's colour as Edit > Font keeps it: the ordinary text colour and the
// system colours are the look's, while a colour of the writer's own stays
// under every look.
TEST_F(ThemesOverAScreenplayTest, TheFontsColourFollowsTheLookUnlessTheWriterChoseOne)
{
    using Expected = std::function<QColor(const QPalette &look)>;
    const auto role = [](QPalette::ColorRole role) -> Expected {
        return [role](const QPalette &look) { return look.color(QPalette::Active, role); };
    };
    const auto fixed = [](QColor colour) -> Expected { return [colour](const QPalette &) { return colour; }; };
    const struct
    {
        const char *colour;
        Expected expected;
    } cases[] = {
        {"clWindowText", role(QPalette::Text)},
        {"clDefault", role(QPalette::Text)},
        {"clNone", role(QPalette::Text)},
        {"clHighlight", role(QPalette::Highlight)},
        {"clRed", fixed(QColor(255, 0, 0))},
        {"$00123456", fixed(QColor(0x56, 0x34, 0x12))},
    };
    for (const auto &each : cases) {
        ASSERT_TRUE(WriteSetting(settings::kFont, "\"Tahoma\", 10, [], [" + std::string(each.colour) + "]"));
        Window().ApplyEntryFont();
        for (const char *look : {"Jet", "Sky"}) {
            ChooseSkin([&](TfSkin &chooser, QComboBox &list) {
                Preview(list, look);
                Press(chooser, "btnOK");
            });
            LetTheLookArrive();
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(Window().Entry(7)->palette().color(group, QPalette::Text).name().toStdString(),
                          each.expected(QApplication::palette()).name().toStdString())
                    << each.colour << " under " << look;
        }
    }
}

} // namespace
} // namespace pv
