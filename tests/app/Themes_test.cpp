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

#include <functional>
#include <vector>

namespace pv {
namespace {

using platform::CurrentStyleName;

QColor WindowColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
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

} // namespace
} // namespace pv
