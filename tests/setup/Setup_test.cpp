/*
 * Tests the setup window and the helpers around it, all inside a temporary platform root.
 * SetupTest points the program folder at a "medium" folder in that root, clears the elevation and
 * per-user environment variables, and installs scripted dialogs that turn any unplanned dialog
 * into a test failure. SetupWindowTest builds TfSetup over a lambda procedure that counts runs,
 * keeps the choices and folder it was given, and does whatever the test put in `procedure`. Window
 * tests then click or call handlers and check layout, texts, focus, refusals, dialog parents and
 * recorded launches. UserLaunchTest runs only as root and checks a started process by reading the
 * files it writes.
 */
#include "setup/window/uSetup.h"

#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "setup/InstallEngine.h"
#include "setup/window/SetupModes.h"
#include "setup/window/SetupProgram.h"
#include "setup/window/SetupWindowTexts.h"
#include "setup/window/UserLaunch.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/RecordingLauncher.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempPlatformRoot.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
namespace text = setup_window_text;
using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

// Questions, warnings and errors from setup are expected under this caption; plain information
// messages are expected under kInfoCaption.
const QString kSetupCaption = QtText(setup_text::kQuestionCaption);
const QString kInfoCaption = QString::fromLatin1(kInfoMessageCaption);

// A fresh platform root, the program folder Setup lies in, scripted dialogs
// that fail the test on anything unexpected, and a launcher that starts nothing.
class SetupTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        // The base runs first because Root() and Environment() are used by every later step.
        TempPlatformRoot::SetUp();
        // The install is for the user running the tests, whoever started them.
        Environment().Set("PKEXEC_UID", nullptr);
        Environment().Set("SUDO_UID", nullptr);
        // Cleared so that no outside value routes an elevation offer to a helper; the elevation
        // test sets its own helper.
        Environment().Set("PLOTVANE_ELEVATE", nullptr);
        fs::create_directories(SetupFolder());
        // The trailing slash is part of the value: the window passes this string on as the setup
        // folder, and the procedure test compares it with the slash included.
        SetProgramFolderForTesting(SetupFolder().string() + "/");
        // Each unscripted dialog becomes a non-fatal failure that carries the dialog's text, so
        // one surprise does not stop the rest of the test.
        dialogs = std::make_unique<test::ScriptedDialogs>(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    }

    void TearDown() override
    {
        // Steps are undone in reverse order of SetUp, and the root goes last because the other
        // pieces point into it.
        dialogs.reset();
        SetProgramFolderForTesting(std::nullopt);
        TempPlatformRoot::TearDown();
    }

    fs::path SetupFolder() const { return Root() / "medium"; }

    std::unique_ptr<test::ScriptedDialogs> dialogs;
    // Tests read its calls to see what would have been started; an empty list means nothing was
    // launched.
    test::RecordingLauncher launcher;
};

// The window over a stand-in for the procedure that counts its runs and does
// what the test says.
class SetupWindowTest : public SetupTest
{
protected:
    using Procedure = std::function<InstallReport(TfSetup &window, InstallConversation &conversation)>;

    void SetUp() override
    {
        SetupTest::SetUp();
        // The lambda is what the window runs on Install. With no procedure set it returns a
        // default InstallReport, which the window treats as an unconfirmed install.
        window = std::make_unique<TfSetup>(
            [this](const InstallChoices &choices, const fs::path &setupFolder, const InstallUser &,
                   InstallConversation &conversation) {
                ++runs;
                lastChoices = choices;
                lastSetupFolder = setupFolder;
                // The window is handed to the procedure so a test can inspect or poke it while the
                // run is still in progress.
                return procedure ? procedure(*window, conversation) : InstallReport{};
            });
        // Shown so that later checks of isVisible() tell whether Cancel or a finished install
        // closed it.
        window->show();
    }

    void TearDown() override
    {
        // The window is destroyed while the dialogs and the program folder override still exist.
        window.reset();
        SetupTest::TearDown();
    }

    // Looks up a control by object name at any depth. A missing control is reported with its name
    // and yields nullptr, so callers that must dereference assert first.
    template <typename Control>
    Control *Find(const char *name) const
    {
        auto *control = window->findChild<Control *>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    std::unique_ptr<TfSetup> window;
    Procedure procedure;
    int runs = 0;
    InstallChoices lastChoices;
    fs::path lastSetupFolder;
};

TEST_F(SetupWindowTest, TheWindowHasItsCaptionSizeAndControlsInPlace)
{
    EXPECT_EQ(window->windowTitle(), QtText(text::kCaption));
    // Minimum equal to maximum means the window cannot be resized.
    EXPECT_EQ(window->size(), QSize(401, 350));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // Each rectangle is left, top, width, height; for example BitBtn1 covers x 312 to 386 and y
    // 299 to 332.
    const struct
    {
        const char *name;
        QRect place;
    } places[] = {
        {"Image1", {8, 8, 385, 93}},
        {"edtStartMenu", {8, 236, 385, 24}}, {"pb1", {8, 311, 183, 22}},
        {"BitBtn2", {231, 299, 75, 34}},     {"BitBtn1", {312, 299, 75, 34}},
    };
    for (const auto &each : places) {
        SCOPED_TRACE(each.name);
        const auto *control = Find<QWidget>(each.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), each.place);
    }
    // The introduction keeps its place and shows every line of its text.
    const auto *introduction = Find<QLabel>("Label1");
    EXPECT_EQ(introduction->geometry().topLeft(), QPoint(8, 115));
    EXPECT_EQ(introduction->width(), 381);
    EXPECT_GE(introduction->height(), 43);
    // The label must be at least as tall as its wrapped text needs at 381 pixels, so no line is
    // cut off.
    EXPECT_GE(introduction->height(), introduction->heightForWidth(381));
    EXPECT_LT(introduction->geometry().bottom(), Find<QLabel>("Label2")->geometry().top());

    // The folder field and its browse button share the field's place.
    const auto *directory = Find<QLineEdit>("edtDirectory");
    const auto *browse = Find<QToolButton>("btnBrowseDirectory");
    ASSERT_TRUE(directory && browse);
    EXPECT_EQ(directory->geometry().left(), 8);
    EXPECT_EQ(directory->geometry().top(), 184);
    // QRect::right() is left + width - 1, so 392 is the last pixel of the 385-pixel place that
    // starts at x 8.
    EXPECT_EQ(browse->geometry().right(), 8 + 385 - 1);
    // The field ends before the button begins, so the two never overlap.
    EXPECT_LT(directory->geometry().right(), browse->geometry().left());
    EXPECT_EQ(Find<QLabel>("Label2")->pos(), QPoint(16, 165));
    EXPECT_EQ(Find<QLabel>("Label3")->pos(), QPoint(16, 217));
    EXPECT_EQ(Find<QLabel>("Label5")->pos(), QPoint(16, 263));
    EXPECT_EQ(Find<QLabel>("Label4")->pos(), QPoint(8, 285));

    // Every control is named for tests and announced to assistive tools.
    for (const QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

TEST_F(SetupWindowTest, TheControlsShowTheirTextsAndTheDefaults)
{
    const struct
    {
        const char *name;
        std::string_view caption;
    } labels[] = {
        {"Label1", text::kIntroduction},    {"Label2", text::kInstallDirectory},
        {"Label3", text::kStartMenuFolder}, {"Label5", text::kReadMeLink},
    };
    for (const auto &each : labels)
        EXPECT_EQ(Find<QLabel>(each.name)->text(), QtText(each.caption)) << each.name;
    EXPECT_EQ(Find<QPushButton>("BitBtn1")->text(), QStringLiteral("Install"));
    EXPECT_EQ(Find<QPushButton>("BitBtn2")->text(), QStringLiteral("Cancel"));
    // The status label starts empty; only SetStatus from the procedure fills it.
    EXPECT_TRUE(Find<QLabel>("Label4")->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>("Label1")->wordWrap());

    EXPECT_EQ(Find<QLineEdit>("edtDirectory")->text(), QString::fromStdString(DefaultInstallFolder()));
    EXPECT_EQ(Find<QLineEdit>("edtStartMenu")->text(), QString::fromStdString(DefaultStartMenuFolder()));
    EXPECT_EQ(Find<QProgressBar>("pb1")->value(), 0);

    const QPixmap banner = Find<QLabel>("Image1")->pixmap();
    // The 356 by 90 banner fits inside the 385 by 93 Image1 place.
    EXPECT_EQ(banner.size(), QSize(356, 90));

    const auto *link = Find<QLabel>("Label5");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_LT(link->font().pixelSize(), window->font().pixelSize());
}

TEST_F(SetupWindowTest, InstallIsTheDefaultButtonFocusedFirstAndTabFollowsTheFields)
{
    auto *install = Find<QPushButton>("BitBtn1");
    EXPECT_TRUE(install->isDefault());
    EXPECT_EQ(window->focusWidget(), install);

    // The expected order of focusable controls, starting from the folder field; the start menu
    // field comes after the buttons.
    const std::vector<const char *> order{"edtDirectory", "btnBrowseDirectory", "BitBtn1", "BitBtn2",
                                          "edtStartMenu"};
    const QWidget *control = Find<QWidget>(order.front());
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The do-while steps at least once and passes over widgets with NoFocus, such as the
        // labels, so only controls that take focus are compared.
        do {
            control = control->nextInFocusChain();
        } while (control->focusPolicy() == Qt::NoFocus);
        EXPECT_EQ(control->objectName(), QLatin1String(order[i])) << "after " << order[i - 1];
    }
}

TEST_F(SetupWindowTest, TheFolderPickerFillsTheInstallDirectoryUnlessCancelled)
{
    auto *field = Find<QLineEdit>("edtDirectory");
    const QString typed = field->text();
    const QString chosen = QString::fromStdString((Root() / "chosen folder").string());
    // Two answers are queued in order: the click gets Ok with the chosen folder, the direct call
    // after it gets Cancel.
    dialogs->Expect(DialogKind::Folder, QtText(text::kBrowseCaption), {}, {ModalResult::Ok, chosen});
    dialogs->Expect(DialogKind::Folder, QtText(text::kBrowseCaption), {}, {ModalResult::Cancel, {}});

    QTest::mouseClick(Find<QToolButton>("btnBrowseDirectory"), Qt::LeftButton);
    EXPECT_EQ(field->text(), chosen);
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    // The picker opens at whatever the field held before the click.
    EXPECT_EQ(dialogs->Asked().back().initialValue, typed);

    window->BrowseForInstallFolder();
    // A cancelled picker leaves the earlier choice in the field.
    EXPECT_EQ(field->text(), chosen);
}

TEST_F(SetupWindowTest, CancelClosesTheWindowAndRunsNothing)
{
    QTest::mouseClick(Find<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // The procedure lambda was never called.
    EXPECT_EQ(runs, 0);
}

TEST_F(SetupWindowTest, RefusedFoldersAreNamedBeforeAnythingRuns)
{
    const QString home = QString::fromStdString(platform::HomeFolder().string());
    const struct
    {
        QString installFolder;
        QString startMenuFolder;
    } cases[] = {
        {QStringLiteral("relative/Plotvane"), QString::fromStdString(DefaultStartMenuFolder())},
        {QString(), QString::fromStdString(DefaultStartMenuFolder())},
        {home, QString::fromStdString(DefaultStartMenuFolder())},
        {QString::fromStdString(DefaultInstallFolder()), QStringLiteral("../../elsewhere")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE((each.installFolder + QLatin1String(" | ") + each.startMenuFolder).toStdString());
        // The expected warning comes from the same checks the install procedure uses rather than
        // fixed text; the install folder is checked first, and the start menu folder only when the
        // install folder passes.
        std::optional<std::string> refusal = InstallFolderRefusal(each.installFolder.toStdString());
        if (!refusal)
            refusal = StartMenuFolderRefusal(each.startMenuFolder.toStdString());
        ASSERT_TRUE(refusal.has_value()) << "the install procedure accepts this folder";
        Find<QLineEdit>("edtDirectory")->setText(each.installFolder);
        Find<QLineEdit>("edtStartMenu")->setText(each.startMenuFolder);
        dialogs->ExpectMessage(DialogKind::Warning, kSetupCaption, QString::fromStdString(*refusal));

        window->BitBtn1Click();

        // A refusal stops before the procedure, and the window stays open so the user can correct
        // the field.
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(SetupWindowTest, TheProcedureAsksAndTellsThroughTheDialogServiceAndShowsItsProgress)
{
    Find<QLineEdit>("edtDirectory")->setText(QString::fromStdString((Root() / "opt/Plotvane").string()));
    procedure = [this](TfSetup &shown, InstallConversation &conversation) {
        // The window is disabled for the whole run.
        EXPECT_FALSE(shown.isEnabled());
        // Ask returns true for a Yes answer and false for No, matching the answers scripted below.
        EXPECT_TRUE(conversation.Ask(setup_text::kConfirmInstall));
        EXPECT_FALSE(conversation.Ask(setup_text::kOfferDesktopShortcut));
        conversation.SetStatus("Copying files");
        EXPECT_EQ(Find<QLabel>("Label4")->text(), QStringLiteral("Copying files"));
        // SetProgress(3, 10) sets the bar to value 3 with maximum 10.
        conversation.SetProgress(3, 10);
        EXPECT_EQ(Find<QProgressBar>("pb1")->value(), 3);
        EXPECT_EQ(Find<QProgressBar>("pb1")->maximum(), 10);
        conversation.Tell(setup_text::kNoProgramFile);
        InstallReport report;
        report.confirmed = true;
        report.closeWindow = true;
        return report;
    };
    // Scripted in the order the procedure asks: Yes, then No, then one information message under
    // the information caption.
    dialogs->ExpectQuestion(kSetupCaption, QtText(setup_text::kConfirmInstall), ModalResult::Yes);
    dialogs->ExpectQuestion(kSetupCaption, QtText(setup_text::kOfferDesktopShortcut), ModalResult::No);
    dialogs->ExpectMessage(DialogKind::Information, kInfoCaption, QtText(setup_text::kNoProgramFile));

    QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton);

    EXPECT_EQ(runs, 1);
    // The install folder comes from the edited field; the untouched start menu field still holds
    // its default.
    EXPECT_EQ(lastChoices.installFolder, (Root() / "opt/Plotvane").string());
    EXPECT_EQ(lastChoices.startMenuFolder, DefaultStartMenuFolder());
    EXPECT_EQ(lastSetupFolder, fs::path(SetupFolder().string() + "/"));
    // Questions belong to no window; the procedure's messages to the installer's.
    ASSERT_EQ(dialogs->Asked().size(), 3u);
    EXPECT_EQ(dialogs->Asked()[0].parent, nullptr);
    EXPECT_EQ(dialogs->Asked()[1].parent, nullptr);
    EXPECT_EQ(dialogs->Asked()[2].parent, window.get());
    // The window is enabled again after the run, and closeWindow in the report hid it.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->isVisible());
}

// Setup's medium without its package: the user hears of it once, not a
// second time in a list of what failed.
TEST_F(SetupTest, AMissingPackageIsToldInOneMessage)
{
    // The real procedure runs here, and the medium folder was created empty, so there is no
    // package to install.
    TfSetup setup;
    setup.show();
    dialogs->ExpectQuestion(kSetupCaption, QtText(setup_text::kConfirmInstall), ModalResult::Yes);
    dialogs->ExpectMessage(DialogKind::Information, kInfoCaption, QtText(setup_text::kNoDataFile));
    setup.BitBtn1Click();
    EXPECT_TRUE(dialogs->AllAnswered());
    // Exactly two dialogs: the confirmation and the missing-package message, with no failure list
    // after them.
    EXPECT_EQ(dialogs->Asked().size(), 2u);
    EXPECT_FALSE(setup.isVisible());
}

TEST_F(SetupWindowTest, ANoToTheFirstQuestionLeavesTheWindowOpenAndIdle)
{
    // A report that is not confirmed leaves the window open, enabled, and launching nothing.
    procedure = [](TfSetup &, InstallConversation &) { return InstallReport{}; };
    window->BitBtn1Click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(SetupWindowTest, AnUnfinishedInstallListsWhatFailedBeforeTheWindowCloses)
{
    procedure = [](TfSetup &, InstallConversation &) {
        InstallReport report;
        report.confirmed = true;
        // Each failure is appended on its own line after kNotInstalledCompletely, giving that text
        // followed by "\nA\nB" for failures A and B.
        report.failures = {"Res/Guide.html could not be written", "The shortcut Uninstall was not made"};
        report.closeWindow = true;
        return report;
    };
    dialogs->ExpectMessage(DialogKind::Error, kSetupCaption,
                           QtText(text::kNotInstalledCompletely)
                               + QStringLiteral("\nRes/Guide.html could not be written\n"
                                                "The shortcut Uninstall was not made"));
    window->BitBtn1Click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SetupWindowTest, TheInstalledProgramStartsForTheUserWhenAsked)
{
    const std::string program = (Root() / "opt/Plotvane/WPlotvane").string();
    procedure = [&](TfSetup &, InstallConversation &) {
        InstallReport report;
        report.confirmed = true;
        report.finished = true;
        report.programPath = program;
        report.runProgram = true;
        report.closeWindow = true;
        return report;
    };
    window->BitBtn1Click();
    ASSERT_EQ(launcher.calls.size(), 1u);
    // The launcher recorded the program path with no arguments.
    EXPECT_EQ(launcher.calls[0], (test::RecordingLauncher::Call{program, {}}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SetupWindowTest, WhileTheProcedureRunsTheWindowNeitherStartsItAgainNorCloses)
{
    procedure = [](TfSetup &shown, InstallConversation &) {
        // These calls come while the run is still in progress: a second Install click must not
        // start another run, close() must return false, and reject() must leave the window shown.
        shown.BitBtn1Click();
        EXPECT_FALSE(shown.close());
        shown.reject();
        EXPECT_TRUE(shown.isVisible());
        InstallReport report;
        report.confirmed = true;
        return report;
    };
    window->BitBtn1Click();
    EXPECT_EQ(runs, 1);
    // The report has no closeWindow, so the window stays open afterwards.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SetupWindowTest, AnEscapingFailureIsShownAndTheWindowStaysOpen)
{
    procedure = [](TfSetup &, InstallConversation &) -> InstallReport {
        // The window catches the exception, shows kInstallStopped followed by its message, and
        // enables itself again.
        throw std::runtime_error("setup.pkg cannot be opened");
    };
    dialogs->ExpectMessage(DialogKind::Error, kSetupCaption,
                           QtText(text::kInstallStopped) + QStringLiteral("setup.pkg cannot be opened"));
    window->BitBtn1Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(SetupWindowTest, TheReadMeOpensBesideSetupWithTheDesktopOpenerOnly)
{
    const fs::path tools = Root() / "tools";
    test::WriteFakeProgram(tools / "xdg-open");
    // PATH is replaced entirely, so the fake opener is the only xdg-open that can be found.
    Environment().Set("PATH", tools.c_str());
    // A program of a browser's name beside Setup is never what opens the file.
    test::WriteFakeProgram(SetupFolder() / "Browser");
    test::WriteFakeProgram(SetupFolder() / "Browser.exe");
    const fs::path readMe = SetupFolder() / std::string(text::kReadMeFileName);
    // The read-me lies beside Setup in the medium folder.
    test::WriteWholeFile(readMe, "{\\rtf1 Read me}");

    QTest::mouseClick(Find<QLabel>("Label5"), Qt::LeftButton);

    ASSERT_EQ(launcher.calls.size(), 1u);
    // The opener found on PATH is started with the read-me path as its only argument.
    EXPECT_EQ(launcher.calls[0], (test::RecordingLauncher::Call{(tools / "xdg-open").string(), {readMe.string()}}));
}

TEST_F(SetupWindowTest, AReadMeThatCannotBeOpenedIsNamedInsteadOfStartingAnything)
{
    // There is no read-me beside Setup in this test. Contains is used because the message has more
    // than the base text, including the file name checked below.
    dialogs->ExpectMessage(DialogKind::Information, kSetupCaption, QtText(text::kReadMeNotOpened),
                           TextMatch::Contains);
    window->Label5Click();
    ASSERT_FALSE(dialogs->Asked().empty());
    EXPECT_TRUE(dialogs->Asked().back().text.contains(QtText(text::kReadMeFileName)));
    EXPECT_TRUE(launcher.calls.empty());
}

// Remove mode needs "/REMOVE" exactly, case and all, as the first argument; otherwise "uninstall"
// anywhere in the program's path, in any case, selects it even when "/INSTALL" is given. A
// hyphenated "Un-install" does not match, and an empty path never does.
TEST(SetupModeTest, RemoveModeComesFromTheExactArgumentOrTheProgramsName)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string ownPath;
        bool removes;
    } cases[] = {
        {{"/REMOVE"}, "/media/cd/Setup", true},
        {{"/remove"}, "/media/cd/Setup", false},
        {{"/REMOVE "}, "/media/cd/Setup", false},
        {{"", "/REMOVE"}, "/media/cd/Setup", false},
        {{}, "/media/cd/Setup", false},
        {{}, "/var/lib/Plotvane/Plotvane_Uninstall", true},
        {{"/INSTALL"}, "/opt/BrennikSoftware/Plotvane/Uninstall", true},
        {{}, "/home/ann/uninstall things/Setup", true},
        {{}, "/home/ann/UnInStAlLer/Setup", true},
        {{}, "/home/ann/Un-install/Setup", false},
        {{}, "", false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.ownPath + (each.arguments.empty() ? "" : " " + each.arguments.front()));
        EXPECT_EQ(IsRemoveMode(each.arguments, each.ownPath), each.removes);
    }
}

TEST_F(SetupTest, ElevationIsNeededOnlyWithoutRootForAFolderTheUserCannotWrite)
{
    // A regular file, so no folder beneath it can ever be created.
    test::WriteWholeFile(Root() / "a file", "x");
    const struct
    {
        fs::path folder;
        bool root;
        bool needed;
    } cases[] = {
        {Root() / "opt/BrennikSoftware/Plotvane/", false, false},  // made inside a writable folder
        {Root(), false, false},
        {Root() / "a file/Plotvane/", false, true},                  // runs through a file
        {Root() / "a file/Plotvane/", true, false},
    };
    // For example, the folder under "a file" needs elevation for a normal user, but not when
    // running as root.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.folder.string() + (each.root ? " as root" : ""));
        EXPECT_EQ(NeedsElevation(each.folder, each.root), each.needed);
    }
}

TEST_F(SetupTest, ARestartWithAdministratorRightsIsOfferedAndStartedWithTheSameArguments)
{
    test::WriteWholeFile(Root() / "a file", "x");
    const std::string unwritable = (Root() / "a file/Plotvane/").string();
    // The path of the running test program, which is what the helper should be asked to start.
    const std::string self = OwnProgramPath();
    // An elevation helper that records its arguments and ends as pkexec does
    // once the user agreed and the program took its place.
    const fs::path helper = Root() / "elevate";
    // The helper writes each argument on its own line to "<helper>.args" and exits 0.
    test::WriteFakeProgram(helper, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit 0\n");
    Environment().Set("PLOTVANE_ELEVATE", helper.c_str());
    Environment().Set("DISPLAY", ":7");
    // Only DISPLAY is left among the display variables, so it alone should be passed along.
    for (const char *name : {"XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        Environment().Set(name, nullptr);
    const QString offer = QtText(text::kOfferElevation).arg(QString::fromStdString(unwritable));

    dialogs->ExpectQuestion(kSetupCaption, offer, ModalResult::No);
    // A No answer returns false, and the helper never runs, so no .args file exists.
    EXPECT_FALSE(OfferElevatedRestart(self, {"one argument"}, unwritable, false));
    EXPECT_FALSE(fs::exists(helper.string() + ".args"));

    dialogs->ExpectQuestion(kSetupCaption, offer, ModalResult::Yes);
    EXPECT_TRUE(OfferElevatedRestart(self, {"one argument"}, unwritable, false));
    // As a user, the recorded arguments must end with DISPLAY=:7, the program and its argument,
    // and anything before DISPLAY=:7 is allowed.
    const std::string expected = "DISPLAY=:7\n" + self + "\none argument\n";
    const std::string recorded = test::ReadWholeFile(helper.string() + ".args");
    // As root nothing is handed through env; as a user env carries the display.
    EXPECT_TRUE(recorded == self + "\none argument\n" || recorded.ends_with(expected)) << recorded;

    // Root, or a folder the user may write, asks nothing.
    fs::remove(helper.string() + ".args");
    // No answer is scripted here, so any question asked would fail the test; both calls must
    // return false without asking.
    EXPECT_FALSE(OfferElevatedRestart(self, {}, unwritable, true));
    EXPECT_FALSE(OfferElevatedRestart(self, {}, Root().string(), false));
    EXPECT_FALSE(fs::exists(helper.string() + ".args"));
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(SetupTest, ARunningMainProgramIsAskedToEndFirst)
{
    // No main window is published, so no message is shown and nothing is refused.
    EXPECT_FALSE(RefuseWhileMainProgramRuns());

    QWidget mainWindow;
    mainWindow.setWindowTitle(QLatin1String(platform::kMainWindowCaption));
    // Publishing the widget under the main window class makes it look like the running main
    // program; a null result means the registration failed.
    ASSERT_NE(platform::PublishWindow(&mainWindow, QLatin1String(platform::kMainWindowClass)), nullptr);
    dialogs->ExpectMessage(DialogKind::Information, kInfoCaption, QtText(setup_text::kExitMainProgram));
    EXPECT_TRUE(RefuseWhileMainProgramRuns());

    // A window of that class under another title is not the running program.
    mainWindow.setWindowTitle(QStringLiteral("Restarting"));
    // The class alone is not enough; the title has to match as well.
    EXPECT_FALSE(RefuseWhileMainProgramRuns());
}

// Setup may run as root for another user; what it starts for them must run as them.
class UserLaunchTest : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        // Skipped unless the test runs as root.
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can start a program as another user";
        // A folder the other user may reach and write, outside the private root.
        std::string pattern = (fs::temp_directory_path() / "plotvane-user-XXXXXX").string();
        // mkdtemp replaces the Xs in place, so the pattern now names the folder it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        shared = pattern;
        // perms::all lets the other user read and write there.
        fs::permissions(shared, fs::perms::all);
        // The other user has uid and gid 65534 and the shared folder as home; sameAsProcess false
        // means the launch must not reuse the process's own identity.
        other.uid = 65534;
        other.gid = 65534;
        other.home = shared;
        other.sameAsProcess = false;
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code keeps cleanup from throwing; shared is still empty when SetUp skipped
        // before creating it.
        if (!shared.empty())
            fs::remove_all(shared, ignored);
        SetupTest::TearDown();
    }

    fs::path shared;
    InstallUser other;
};

TEST_F(UserLaunchTest, AProgramStartedForAnotherUserRunsWithTheirIdentityAndHome)
{
    const fs::path output = shared / "identity";
    const platform::LaunchResult started = StartForUser(
        other, "/bin/sh", {"-c", "echo $(id -u) $(id -g) $(id -G) \"$HOME\" \"$(pwd)\" > " + output.string() + ".part && mv "
                                     + output.string() + ".part " + output.string()});
    ASSERT_TRUE(started) << started.error;
    // StartForUser starts the process itself; nothing goes through the recording launcher.
    EXPECT_TRUE(launcher.calls.empty());
    // Waits at most 10000 ms for the output file to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(output); }, 10000));
    // The uid, the gid, the group list holding only that gid, then the home and working folders,
    // which both must be the shared folder.
    const std::string expected = "65534 65534 65534 " + shared.string() + " " + shared.string() + "\n";
    EXPECT_EQ(test::ReadWholeFile(output), expected);
}

// "Run the program now" under a platform root: the program lives in the same
// root, so it never writes the real user's settings.
TEST_F(UserLaunchTest, AProgramStartedForAnotherUserKeepsThePlatformRoot)
{
    const fs::path output = shared / "root";
    const platform::LaunchResult started = StartForUser(
        other, "/bin/sh",
        {"-c", "echo \"$PLOTVANE_PLATFORM_ROOT\" > " + output.string() + ".part && mv " + output.string() + ".part "
                   + output.string()});
    ASSERT_TRUE(started) << started.error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(output); }, 10000));
    // The platform root variable reaches the other user's process unchanged.
    EXPECT_EQ(test::ReadWholeFile(output), Root().string() + "\n");
}

TEST_F(UserLaunchTest, AProgramThatCannotRunForAnotherUserReportsWhy)
{
    // Starting a program that does not exist fails, and the error text says it could not be run.
    const platform::LaunchResult started = StartForUser(other, (shared / "missing program").string(), {});
    EXPECT_FALSE(started);
    EXPECT_NE(started.error.find("could not be run"), std::string::npos) << started.error;
}

TEST_F(UserLaunchTest, ADocumentIsOpenedForAnotherUserOnlyThroughTheDesktopOpener)
{
    const fs::path tools = shared / "tools";
    fs::create_directories(tools);
    fs::permissions(tools, fs::perms::all);
    const fs::path opened = shared / "opened";
    // The fake opener writes the uid it runs as and its first argument.
    test::WriteFakeProgram(tools / "xdg-open", "#!/bin/sh\necho \"$(id -u) $1\" > " + opened.string() + ".part && mv "
                                                   + opened.string() + ".part " + opened.string() + "\n",
                           fs::perms::all);
    Environment().Set("PATH", tools.c_str());
    const fs::path readMe = shared / "ReadMe.rtf";
    test::WriteWholeFile(readMe, "{\\rtf1 Read me}");
    // Read-only for everyone, so the other user can read the file but not change it.
    fs::permissions(readMe, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const platform::LaunchResult started = OpenForUser(other, readMe.string());
    ASSERT_TRUE(started) << started.error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(opened); }, 10000));
    // The document was opened as uid 65534 with its full path. Passing the opener itself as the
    // document must fail instead.
    EXPECT_EQ(test::ReadWholeFile(opened), "65534 " + readMe.string() + "\n");

    // A program is never handed to the opener.
    EXPECT_FALSE(OpenForUser(other, (tools / "xdg-open").string()));
}

} // namespace
} // namespace pv
