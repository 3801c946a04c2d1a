/*
 * Tests the Help menu and the help documents. Plain tests cover how an update server's answer is
 * read as a build number and judged against the installed build, which addresses count as web
 * addresses, and how the address and build settings fall back to built-in values. HelpMenuTest
 * runs the main window against a loopback HTTP server whose reply each test sets through the
 * `answer` member; browser starts go to a fake program in the program folder and are recorded by
 * RecordingLauncher instead of run. HelpDocumentsTest copies the built PDFs into the program
 * folder and restarts the window. It then checks the documents' text, pictures, bookmarks and
 * rebuilt bytes against their Markdown sources using external PDF tools, and checks each dialog's
 * help section against the captions that dialog shows.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/app/PdfText.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RecordingLauncher.h"

#include "app/dialogs/uWScreenPlayInfo.h"
#include "app/editing/EntryEdit.h"
#include "app/editing/FontChooser.h"
#include "app/editing/uEditor.h"
#include "app/editing/uWFind.h"
#include "app/files/HelpDocuments.h"
#include "app/files/UpdateCheck.h"
#include "app/guide/uWGuide.h"
#include "app/ideas/uWIdeas.h"
#include "app/ideas/uWNewIdea.h"
#include "app/program/ProgramEntry.h"
#include "app/reports/ReportPreview.h"
#include "app/reports/SheetDocument.h"
#include "app/spelling/uSpell.h"
#include "app/spelling/uWOnLine.h"
#include "app/spelling/uWSpellConfig.h"
#include "app/toolbar/uSkin.h"
#include "app/toolbar/uToolCfg.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvReg.h"
#include "common/uPvcUrl.h"
#include "platform/ProgramNames.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/Themes.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogKind;
using platform::ModalResult;
using platform::kHelpDocumentName;
using platform::kUserGuideDocumentName;
using test::LoopbackHttpServer;
using test::TextMatch;
using Call = test::RecordingLauncher::Call;

TEST(UpdateAnswerTest, OnlyAWholeNumberIsABuildNumber)
{
    // Surrounding blanks and line ends are dropped and leading zeros are read as usual; a minus
    // sign is accepted. The value must fit an int: 2147483647 is taken but 2147483648 is refused.
    // A plus sign, hex, a decimal point, text around the digits or a blank inside them makes the
    // answer no build number.
    const struct
    {
        const char *answer;
        std::optional<int> build;
    } cases[] = {
        {"121", 121},
        {" 1234 \r\n", 1234},
        {"\t7\n\n", 7},
        {"\xEF\xBB\xBF" "121", 121},
        {"\xEF\xBB\xBF \r\n121\r\n", 121},
        {"000120", 120},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"a121", std::nullopt},
        {"121abc", std::nullopt},
        {"12 1", std::nullopt},
        {"+121", std::nullopt},
        {"0x79", std::nullopt},
        {"1.5", std::nullopt},
        {"\xEF\xBB\xBF", std::nullopt},
        {"", std::nullopt},
        {"<html><body>404</body></html>", std::nullopt},
    };
    for (const auto &each : cases)
        EXPECT_EQ(BuildNumberFromAnswer(each.answer), each.build) << each.answer;
}

TEST(UpdateAnswerTest, OnlyASuccessfulAnswerHoldingABuildNumberIsJudged)
{
    // Builds a status the server did return, with the given code and reason text.
    const auto answer = [](int code, std::string text = {}) {
        HttpStatus status;
        status.received = true;
        status.code = code;
        status.text = std::move(text);
        return status;
    };
    // The status is left unreceived, and only the error describes what went wrong.
    HttpStatus silence;
    silence.error = "the server did not answer within 2 seconds";
    // An offer needs a 2xx code, a body that reads as a build number, and a build greater than the
    // installed one. Installed 0 with newest 1 is an offer, while installed 0 with newest -5 is
    // the latest. A 404 whose body reads "404" still cannot be checked.
    const struct
    {
        const char *situation;
        HttpStatus status;
        const char *body;
        int installed;
        UpdateVerdict verdict;
    } cases[] = {
        {"a newer build", answer(200), "121", 120, UpdateVerdict::Offer},
        {"the same build", answer(200), "120", 120, UpdateVerdict::Latest},
        {"an older build", answer(200), "119", 120, UpdateVerdict::Latest},
        {"no build installed", answer(200), "1", 0, UpdateVerdict::Offer},
        {"a negative build", answer(200), "-5", 0, UpdateVerdict::Latest},
        {"another 2xx", answer(203), "121", 120, UpdateVerdict::Offer},
        {"an error page that reads as a number", answer(404, "Not Found"), "404", 0, UpdateVerdict::CouldNotCheck},
        {"a server error", answer(500), "999", 0, UpdateVerdict::CouldNotCheck},
        {"a redirect left unfollowed", answer(302), "999", 0, UpdateVerdict::CouldNotCheck},
        {"no content", answer(204), "", 0, UpdateVerdict::CouldNotCheck},
        {"a page instead of a number", answer(200), "<html>121</html>", 0, UpdateVerdict::CouldNotCheck},
        {"no answer", silence, "", 0, UpdateVerdict::CouldNotCheck},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.situation);
        const UpdateCheckResult result = JudgeUpdateAnswer(each.status, each.body, each.installed);
        EXPECT_EQ(result.verdict, each.verdict);
        EXPECT_EQ(result.installed, each.installed);
        // A failure text is given exactly when the check could not be made.
        EXPECT_EQ(result.failure.empty(), each.verdict != UpdateVerdict::CouldNotCheck) << result.failure;
    }
    // A received error reads as "the server answered" followed by the code and its reason; when
    // nothing was received, the status's own error is passed on unchanged.
    EXPECT_EQ(JudgeUpdateAnswer(answer(404, "Not Found"), "404", 0).failure, "the server answered 404 Not Found");
    EXPECT_EQ(JudgeUpdateAnswer(silence, "", 0).failure, silence.error);
}

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    // The scheme may be in any case, and the host may be a name, an IPv4 address, a bracketed IPv6
    // address or come after a user part. An empty host, empty brackets, other schemes, a blank or
    // newline anywhere, or a leading blank each refuse the address.
    const struct
    {
        const char *address;
        bool web;
    } cases[] = {
        {"http://www.plotvane.example/update/build.txt", true},
        {"HTTPS://Downloads.Example/plotvane?v=2#now", true},
        {"http://127.0.0.1:8080/", true},
        {"http://[::1]:8080/build.txt", true},
        {"https://user@host.example/", true},
        {"file:///bin/sh", false},
        {"/usr/bin/xterm", false},
        {"www.plotvane.example/download/", false},
        {"javascript:alert(1)", false},
        {"mailto:support@plotvane.example", false},
        {"ftp://files.example/plotvane.tar", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"http://:80/", false},
        {"http://user@/", false},
        {"http://[]/", false},
        {"https://host.example/a b", false},
        {"https://host.example/\n--option", false},
        {" https://host.example/", false},
        {"", false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(IsWebAddress(each.address), each.web) << each.address;
}

// Answers every request with one canned answer and keeps the addresses asked.
class RecordingTransport final : public HttpTransport
{
public:
    // The transport is installed for its own lifetime and removed again by the destructor, so
    // later tests use the normal one.
    RecordingTransport() { SetHttpTransportForTesting(this); }
    ~RecordingTransport() override { SetHttpTransportForTesting(nullptr); }

    HttpResponse Send(const HttpCall &call) override
    {
        urls.push_back(call.url);
        HttpResponse response;
        response.status.received = true;
        response.status.code = 200;
        // Always "7", so any installed build below 7 gets an offer.
        response.body = "7";
        return response;
    }

    std::vector<std::string> urls;
};

using UpdateAddressesTest = test::TempPlatformRoot;

TEST_F(UpdateAddressesTest, EmptyOrRefusedSettingsGiveTheBuiltInAddresses)
{
    // With no settings, the built-in addresses are used and the installed build reads as 0.
    EXPECT_EQ(UpdateInfoAddress(false), kUpdateInfoAddress);
    EXPECT_EQ(UpdateInfoAddress(true), kUpdateInfoTestAddress);
    EXPECT_EQ(DownloadPageAddress(), kDownloadPageAddress);
    EXPECT_EQ(InstalledBuild(), 0);

    // Settings that are not web addresses, and a build that is not a whole number, are ignored as
    // if empty.
    ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrl.name, "file:///etc/passwd"));
    ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrlDbg.name, "/usr/bin/xterm"));
    ASSERT_TRUE(WriteMachineSetting(settings::kDownloadUrl.name, "file:///bin/sh"));
    ASSERT_TRUE(WriteMachineSetting(settings::kBuild.name, "12a"));
    EXPECT_EQ(UpdateInfoAddress(false), kUpdateInfoAddress);
    EXPECT_EQ(UpdateInfoAddress(true), kUpdateInfoTestAddress);
    EXPECT_EQ(DownloadPageAddress(), kDownloadPageAddress);
    EXPECT_EQ(InstalledBuild(), 0);

    ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrl.name, "http://updates.example/b.txt"));
    ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrlDbg.name, "https://updates.example/t.txt"));
    ASSERT_TRUE(WriteMachineSetting(settings::kDownloadUrl.name, "https://downloads.example/"));
    ASSERT_TRUE(WriteMachineSetting(settings::kBuild.name, "120"));
    EXPECT_EQ(UpdateInfoAddress(false), "http://updates.example/b.txt");
    EXPECT_EQ(UpdateInfoAddress(true), "https://updates.example/t.txt");
    EXPECT_EQ(DownloadPageAddress(), "https://downloads.example/");
    EXPECT_EQ(InstalledBuild(), 120);
    // The build number is read from the machine's settings, never the user's.
    EXPECT_EQ(ReadUserSetting(settings::kBuild.name), "") << "the machine's settings only";
}

TEST_F(UpdateAddressesTest, TheCheckAsksTheBuiltInAddressWhenTheSettingIsNoWebAddress)
{
    RecordingTransport transport;
    ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrl.name, "file:///etc/passwd"));
    const UpdateCheckResult result = CheckForUpdate(false);
    EXPECT_EQ(result.verdict, UpdateVerdict::Offer);
    EXPECT_EQ(result.newest, 7);
    // The non-web setting is passed over, so the one request goes to the built-in address; its
    // answer 7 beats installed build 0.
    EXPECT_EQ(transport.urls, std::vector<std::string>{kUpdateInfoAddress});
    EXPECT_EQ(CheckForUpdate(true).verdict, UpdateVerdict::Offer);
    EXPECT_EQ(transport.urls.back(), kUpdateInfoTestAddress);
}

// The Help menu on the main window, with a browser program in the program
// folder whose starts are recorded, and an update server of the test's own.
class HelpMenuTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        // The browser is a fake program, so the window finds a browser to start while
        // RecordingLauncher records the start.
        const fs::path browser = ProgramFolder() / kBrowserProgramName;
        test::WriteFakeProgram(browser);
        m_browser = browser.string();
        // The settings point the checks at the loopback server and set the installed build to 120,
        // against which the answers below are judged.
        ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrl.name, server.Origin() + "/build.txt"));
        ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrlDbg.name, server.Origin() + "/build-test.txt"));
        ASSERT_TRUE(WriteMachineSetting(settings::kDownloadUrl.name, kDownloadPage));
        ASSERT_TRUE(WriteMachineSetting(settings::kBuild.name, "120"));
    }

    void TearDown() override
    {
        // Resets the held modifiers that ShiftAsksTheTestAddress sets.
        platform::SetHeldModifiersForTesting(std::nullopt);
        test::MainWindowFixture::TearDown();
    }

    fs::path ProgramFolder() const { return fs::path(GetProgramFolder()); }

    void Choose(const char *item)
    {
        // The action is looked up by object name; a missing one stops the test instead of
        // crashing.
        QAction *action = Window().findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        EXPECT_TRUE(Dialogs().AllAnswered()) << item;
    }

    // The check runs beside the window, which shows a wait with Cancel meanwhile.
    void ExpectTheWait()
    {
        // The wait dialog must close by itself once the check ends, within 20 seconds.
        Dialogs().ExpectModal("fCheckingForUpdates", [](QDialog &wait) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !wait.isVisible(); }, 20000)) << "the answer never came";
        });
    }
    void ExpectTheOffer(ModalResult answer)
    {
        ExpectTheWait();
        Dialogs().ExpectQuestion(platform::kMainWindowCaption, kUpdateOfferQuestion, answer);
    }
    void ExpectTheLatest()
    {
        ExpectTheWait();
        Dialogs().ExpectMessage(DialogKind::Information, kInfoMessageCaption, kLatestVersionMessage);
    }
    void ExpectCouldNotCheck()
    {
        ExpectTheWait();
        Dialogs().ExpectMessage(DialogKind::Warning, platform::kMainWindowCaption, kCouldNotCheckMessage,
                                TextMatch::Contains);
    }

    // Exactly one start of the fake browser, with the target as its only argument.
    std::vector<Call> Opened(const std::string &target) const { return {{m_browser, {target}}}; }

    static constexpr char kDownloadPage[] = "https://downloads.example/plotvane?from=120";
    // What the server answers: a whole answer, or none at all (silence).
    std::optional<std::string> answer = LoopbackHttpServer::Answer(200, "OK", "121\r\n", {"Content-Type: text/plain"});
    // The handler reads `answer` each time a request arrives, so a test may change it after the
    // server starts. `answer` is declared before `server`, so it is initialised first.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request &) { return answer; }};
    test::RecordingLauncher launcher;
    std::string m_browser;
};

TEST_F(HelpMenuTest, ANewerBuildIsOfferedAndYesOpensTheDownloadPage)
{
    ExpectTheOffer(ModalResult::Yes);
    Choose("Checkforupdates1");
    EXPECT_EQ(launcher.calls, Opened(kDownloadPage));
    ASSERT_EQ(server.Requests().size(), 1u);
    // The one request is a GET for the path of the non-test update setting.
    EXPECT_EQ(server.Requests()[0].requestLine, "GET /build.txt HTTP/1.1");

    launcher.calls.clear();
    ExpectTheOffer(ModalResult::No);
    Choose("Checkforupdates1");
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(HelpMenuTest, TheSameOrAnOlderBuildIsTheLatest)
{
    // " 119 \r\n" is trimmed to 119, and like 120 it is no newer than the installed build.
    for (const char *newest : {"120", " 119 \r\n"}) {
        answer = LoopbackHttpServer::Answer(200, "OK", newest);
        ExpectTheLatest();
        Choose("Checkforupdates1");
    }
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(HelpMenuTest, WithoutAnInstalledBuildAnyNewerBuildIsOffered)
{
    // An empty build setting counts as build 0, so an answer of 1 is still offered.
    ASSERT_TRUE(WriteMachineSetting(settings::kBuild.name, ""));
    answer = LoopbackHttpServer::Answer(200, "OK", "1");
    ExpectTheOffer(ModalResult::No);
    Choose("Checkforupdates1");
}

TEST_F(HelpMenuTest, AFailedCheckIsToldAndNeverCalledTheLatest)
{
    const struct
    {
        const char *situation;
        std::optional<std::string> answer;
    } cases[] = {
        {"an error page that reads as a number", LoopbackHttpServer::Answer(404, "Not Found", "404")},
        {"a server error", LoopbackHttpServer::Answer(500, "Internal Server Error", "999")},
        {"a page instead of a number", LoopbackHttpServer::Answer(200, "OK", "<html>121</html>")},
        {"an overflowing number", LoopbackHttpServer::Answer(200, "OK", "99999999999")},
        {"a header too large", LoopbackHttpServer::Answer(200, "OK", "121", {"X-Long: " + std::string(200000, 'a')})},
        {"no answer", std::nullopt},
    };
    // Every failure, including silence, must be reported within 6 seconds rather than hanging. A
    // reply header of 200000 bytes is refused as too large.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.situation);
        answer = each.answer;
        ExpectCouldNotCheck();
        const auto started = std::chrono::steady_clock::now();
        Choose("Checkforupdates1");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    }
    EXPECT_TRUE(launcher.calls.empty());
    const std::vector<platform::DialogRequest> &asked = Dialogs().Asked();
    ASSERT_FALSE(asked.empty());
    // By position: the first message comes from the 404 case and the last from the silent server,
    // and the one two from the end must name the oversized answer.
    EXPECT_TRUE(asked.front().text.contains("404 Not Found")) << asked.front().text.toStdString();
    EXPECT_TRUE(asked[asked.size() - 2].text.contains("the answer was too large"))
        << asked[asked.size() - 2].text.toStdString();
    EXPECT_TRUE(asked.back().text.contains("did not answer")) << asked.back().text.toStdString();
}

// While the server keeps the writer waiting, the window goes on with its work,
// and Cancel ends the check at once, with nothing more to say.
TEST_F(HelpMenuTest, TheWindowStaysLiveDuringTheCheckAndCancelEndsIt)
{
    // The server never replies, so the check waits until Cancel ends it.
    answer = std::nullopt;
    bool windowWorked = false;
    Dialogs().ExpectModal("fCheckingForUpdates", [&](QDialog &wait) {
        // Once the request has arrived, a zero-delay timer posted to the window must fire while
        // the wait is showing, which proves that the window's event loop keeps running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 5000)) << "nothing was asked";
        QTimer::singleShot(0, &Window(), [&] { windowWorked = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowWorked; }, 1000));
        EXPECT_TRUE(wait.isVisible());
        QAbstractButton *cancel = wait.findChild<QAbstractButton *>("btnCancel");
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    const auto started = std::chrono::steady_clock::now();
    Choose("Checkforupdates1");
    // Cancel must end the check within 2 seconds, without launching anything or showing a further
    // message.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(windowWorked);
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(HelpMenuTest, AServerThatCannotBeReachedIsAFailedCheck)
{
    {
        // The server is destroyed at the end of this block, so the stored address points at a port
        // where nothing answers.
        LoopbackHttpServer closed{[](const LoopbackHttpServer::Request &) { return std::nullopt; }};
        ASSERT_TRUE(WriteMachineSetting(settings::kUpdateUrl.name, closed.Origin() + "/build.txt"));
    }
    ExpectCouldNotCheck();
    Choose("Checkforupdates1");
}

TEST_F(HelpMenuTest, ADownloadSettingThatIsNoWebAddressIsNeverOpened)
{
    // Whatever non-web value is stored, Yes opens the built-in download page instead.
    for (const char *stored : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(WriteMachineSetting(settings::kDownloadUrl.name, stored));
        launcher.calls.clear();
        ExpectTheOffer(ModalResult::Yes);
        Choose("Checkforupdates1");
        EXPECT_EQ(launcher.calls, Opened(kDownloadPageAddress));
    }
}

TEST_F(HelpMenuTest, ShiftAsksTheTestAddress)
{
    answer = LoopbackHttpServer::Answer(200, "OK", "120");
    // With Shift held, the check asks the test address setting instead.
    platform::SetHeldModifiersForTesting(Qt::ShiftModifier);
    ExpectTheLatest();
    Choose("Checkforupdates1");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine, "GET /build-test.txt HTTP/1.1");
}

TEST_F(HelpMenuTest, TheWebPagesOpenThroughTheBrowserProgram)
{
    Choose("ContactSupport1");
    EXPECT_EQ(launcher.calls, Opened(kSupportPageAddress));
    launcher.calls.clear();
    Choose("Reelwick1");
    EXPECT_EQ(launcher.calls, Opened(kReelwickSiteAddress));
}

TEST_F(HelpMenuTest, AMissingDocumentIsToldAndItsHelpItemHidden)
{
    // With no help document in the program folder, its menu item is hidden. Choosing either item
    // then warns that the document is missing and launches nothing.
    ASSERT_FALSE(fs::exists(ProgramFolder() / kHelpDocumentName));
    EXPECT_FALSE(Window().findChild<QAction *>("PlotvanneHelp1")->isVisible());
    for (const char *item : {"PlotvanneHelp1", "PlotvaneUserGuide1"}) {
        Dialogs().ExpectMessage(DialogKind::Warning, platform::kProductCaption, "is missing from the program folder",
                                TextMatch::Contains);
        Choose(item);
    }
    EXPECT_TRUE(launcher.calls.empty());
}

// The help documents as the build made them, in the program folder.
class HelpDocumentsTest : public HelpMenuTest
{
protected:
    void SetUp() override
    {
        HelpMenuTest::SetUp();
        // The documents are taken from the build's output. The window is restarted so that it is
        // made after the documents exist; the test above shows the Help item hidden while they are
        // missing.
        for (const char *name : {kHelpDocumentName, kUserGuideDocumentName})
            fs::copy_file(fs::path(PV_DIST_DIR) / name, ProgramFolder() / name);
        RestartWindow();
    }

    QString DocumentText(const char *name)
    {
        // FlowingText is applied to the pdftotext output, so captions can be searched for as plain
        // strings.
        return test::FlowingText(test::PdfFileText(QString::fromStdString((ProgramFolder() / name).string())));
    }
};

TEST_F(HelpDocumentsTest, TheHelpItemsOpenTheProgramFoldersDocuments)
{
    EXPECT_TRUE(Window().findChild<QAction *>("PlotvanneHelp1")->isVisible());
    Choose("PlotvanneHelp1");
    Choose("PlotvaneUserGuide1");
    EXPECT_EQ(launcher.calls, (std::vector<Call>{{m_browser, {(ProgramFolder() / kHelpDocumentName).string()}},
                                                 {m_browser, {(ProgramFolder() / kUserGuideDocumentName).string()}}}));
}

// Every menu of the main window and every item in it, as the window shows them.
QStringList MenuCaptions(const QMenu &menu)
{
    // '&' access-key marks are removed, separators and hidden items are skipped, and submenus add
    // their own title and items recursively.
    QStringList captions{QString(menu.title()).remove('&')};
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->menu())
            captions += MenuCaptions(*action->menu());
        else
            captions += QString(action->text()).remove('&');
    }
    return captions;
}

TEST_F(HelpDocumentsTest, TheHelpDescribesEveryMenuAndItem)
{
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    const QString help = DocumentText(kHelpDocumentName);
    QStringList captions;
    for (const QAction *menu : Window().menuBar()->actions())
        if (menu->menu())
            captions += MenuCaptions(*menu->menu());
    // More than 30 captions guards against an empty or broken menu collection passing the test
    // trivially.
    ASSERT_GT(captions.size(), 30);
    for (const QString &caption : captions)
        EXPECT_TRUE(help.contains(caption)) << caption.toStdString();
    // The toolbar's nine tools with their hints, and the screenplay list's buttons.
    for (const char *tool : {"Beat Sheet", "Print Beat Sheet", "Export", "Export items from library", "Guide",
                             "Show Guide Window", "Ideas", "Show Ideas Window", "Import", "Import items into library",
                             "Info", "Shows Screenplay info Window", "New Idea", "Create a new idea", "Save",
                             "Saves the current project", "Structure", "Print Structure"})
        EXPECT_TRUE(help.contains(QLatin1String(tool))) << tool;
    // These buttons are checked by their accessible names.
    for (const char *button : {"sbtnAddScreenplay", "sbtnEditScreenplay", "sbtnRemoveScreenplay"}) {
        const QString name = Window().findChild<QPushButton *>(button)->accessibleName();
        EXPECT_TRUE(help.contains(name)) << name.toStdString();
    }
}

TEST_F(HelpDocumentsTest, TheUserGuideFollowsTheSampleToPrintedSheets)
{
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    const QString guide = DocumentText(kUserGuideDocumentName);
    // InOrder requires these phrases to appear in the guide in the given order.
    EXPECT_TRUE(test::InOrder(guide, {"New Screenplay", "Main Character", "Act I", "Act II", "Act III",
                                      "Beat Sheet"}));
    const QString info =
        test::PdfToolOutput("pdfinfo", {QString::fromStdString((ProgramFolder() / kUserGuideDocumentName).string())});
    // pdfinfo reports the document title and the page size; the guide must use letter pages.
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Plotvane User Guide"))) << info.toStdString();
    EXPECT_TRUE(info.contains("(letter)")) << info.toStdString();
}

struct GuidePicture
{
    QString name;
    QString caption; // the line in italics under it
};

// The Markdown source a help document is made from.
QString SourceOf(const char *documentName)
{
    QFile source(QStringLiteral(PV_DATA_DIR "/help/")
                 + QString::fromLatin1(documentName).replace(QStringLiteral(".pdf"), QStringLiteral(".md")));
    if (!source.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << source.fileName().toStdString() << ": " << source.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(source.readAll());
}

// The pictures the guide's source names, ![...](name.png), in their order.
std::vector<GuidePicture> PicturesOfTheGuide()
{
    // Group 1 is the file name in parentheses and group 2 an optional italic line after it. For
    // example, "![Main](main.png)\n*The main window*" gives "main.png" and "The main window".
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)(?:\\s*\\*([^*\n]+)\\*)?"));
    std::vector<GuidePicture> pictures;
    for (const QRegularExpressionMatch &found : picture.globalMatch(SourceOf(kUserGuideDocumentName)))
        pictures.push_back({found.captured(1), found.captured(2)});
    return pictures;
}

// How many pixels of the picture have each colour.
std::map<QRgb, qsizetype> ColourCounts(const QImage &picture)
{
    // Converting to RGB32 and forcing the alpha byte to 0xff makes pixels that differ only in
    // alpha count as one colour.
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, qsizetype> counts;
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            ++counts[opaque.pixel(x, y) | 0xff000000u];
    return counts;
}

// A picture of a window shows the window: many colours, none of them covering
// nearly all of it as a grab that failed would. The window is shown in the
// look a first start shows: a good part of it is the face of that look's windows.
::testing::AssertionResult ShowsAWindowInTheLook(const QImage &picture, const QColor &windowFace)
{
    if (picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    const std::map<QRgb, qsizetype> counts = ColourCounts(picture);
    const qsizetype pixels = qsizetype(picture.width()) * picture.height();
    qsizetype commonest = 0;
    for (const auto &[colour, count] : counts)
        commonest = std::max(commonest, count);
    // For example, a 1000x800 picture has 800000 pixels. It fails with fewer than 32 colours, or
    // when one colour covers more than 720000 pixels.
    if (counts.size() < 32 || commonest * 10 > pixels * 9)
        return ::testing::AssertionFailure() << counts.size() << " colours, the commonest on " << commonest << " of "
                                             << pixels << " pixels";
    const auto face = counts.find(windowFace.rgb());
    const qsizetype faceCount = face == counts.end() ? 0 : face->second;
    // The window face colour must cover at least a tenth of the pixels, which is 80000 in the same
    // example.
    if (faceCount * 10 < pixels)
        return ::testing::AssertionFailure() << "the face of the start look's windows, "
                                             << windowFace.name().toStdString() << ", is on " << faceCount << " of "
                                             << pixels << " pixels";
    return ::testing::AssertionSuccess();
}

// The colour of a window's face in the look the program starts in.
QColor StartLookWindowFace()
{
    // The style in force is remembered and restored after the start style has been applied to read
    // its palette.
    const QString inForce = platform::CurrentStyleName();
    if (!ApplyStartStyle()) {
        ADD_FAILURE() << "the start look could not be applied";
        return {};
    }
    const QColor face = QApplication::palette().color(QPalette::Window);
    platform::ApplyStyle(inForce);
    return face;
}

TEST_F(HelpDocumentsTest, TheUserGuideHoldsThePicturesOfTheProgramItsSourceNamesAsAFirstStartShowsIt)
{
    if (!test::HavePdfTools() || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdftotext, pdfinfo and pdfimages are not installed";
    const std::vector<GuidePicture> named = PicturesOfTheGuide();
    ASSERT_GE(named.size(), 3u) << "the main window, the sample open, and another window";
    const QString guide = QString::fromStdString((ProgramFolder() / kUserGuideDocumentName).string());
    QTemporaryDir extracted;
    ASSERT_TRUE(extracted.isValid());
    // pdfimages writes picture-NNN.png files, which the name order then returns in page order.
    test::PdfToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-png"), guide, extracted.filePath("picture")});
    const QStringList pictures = QDir(extracted.path()).entryList({QStringLiteral("picture-*.png")}, QDir::Files,
                                                                  QDir::Name);
    // Each named picture must appear in the PDF as exactly one image.
    ASSERT_EQ(pictures.size(), static_cast<qsizetype>(named.size()));
    const QColor windowFace = StartLookWindowFace();
    for (const QString &picture : pictures)
        EXPECT_TRUE(ShowsAWindowInTheLook(QImage(extracted.filePath(picture)), windowFace)) << picture.toStdString();
    // Each picture stands with its caption, in the order of the source.
    QStringList captions;
    for (const GuidePicture &picture : named) {
        EXPECT_FALSE(picture.caption.isEmpty()) << picture.name.toStdString() << " has no caption";
        captions += picture.caption;
    }
    // Every caption must appear in the document's text, in source order.
    EXPECT_TRUE(test::InOrder(DocumentText(kUserGuideDocumentName), captions));
}

struct Section
{
    int depth = 0; // 0 for a chapter, 1 for a section of it, ...
    QString title;
    bool operator==(const Section &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Section &section)
{
    return out << section.depth << " " << section.title.toStdString();
}

// The section headings of a help document's source: every heading below the
// document's title, "## 1. The main window", "### Saving".
std::vector<Section> SectionsOfTheSource(const char *documentName)
{
    // "##" gives depth 0 and "###" depth 1, while the single "#" title is left out. For example,
    // "### Saving" becomes {1, "Saving"}.
    static const QRegularExpression heading(QStringLiteral("^(#{2,6})\\s+(.+?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    std::vector<Section> sections;
    for (const QRegularExpressionMatch &found : heading.globalMatch(SourceOf(documentName)))
        sections.push_back({static_cast<int>(found.capturedLength(1)) - 2, found.captured(2)});
    return sections;
}

// What qpdf, a reader of PDF not ours, prints; fails the test when it is
// missing or finds the file damaged.
QByteArray QpdfOutput(const QStringList &arguments)
{
    // PV_QPDF holds the path found when the build was configured.
    const QString qpdf = QStringLiteral(PV_QPDF);
    if (!QFileInfo(qpdf).isExecutable()) {
        ADD_FAILURE() << "qpdf was not found when the build was configured; scripts/install-deps installs it";
        return {};
    }
    QProcess process;
    process.start(qpdf, arguments);
    // A run that times out after 60 seconds, crashes or exits with a non-zero code fails the test,
    // with qpdf's output shown.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "qpdf " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString() << process.readAllStandardOutput().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

struct Bookmark
{
    Section section;
    int page = 0; // from 1
};

void CollectBookmarks(const QJsonArray &items, int depth, std::vector<Bookmark> &bookmarks)
{
    for (const QJsonValue &item : items) {
        const QJsonObject entry = item.toObject();
        // destpageposfrom1 is the target page counted from 1. Child entries come from "kids", one
        // level deeper, each straight after its parent.
        bookmarks.push_back({{depth, entry.value("title").toString()}, entry.value("destpageposfrom1").toInt()});
        CollectBookmarks(entry.value("kids").toArray(), depth + 1, bookmarks);
    }
}

// The PDF's outline, depth first, as qpdf reads it.
std::vector<Bookmark> BookmarksOf(const QString &pdf)
{
    const QJsonDocument read =
        QJsonDocument::fromJson(QpdfOutput({"--json", "--json-key=outlines", pdf}));
    std::vector<Bookmark> bookmarks;
    CollectBookmarks(read.object().value("outlines").toArray(), 0, bookmarks);
    return bookmarks;
}

// Each section heading of a document's source is a bookmark, nested as the
// headings are, that leads to the page where the heading stands; qpdf finds
// the files sound.
TEST_F(HelpDocumentsTest, EachSectionOfTheSourcesIsABookmarkToItsPage)
{
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    for (const char *name : {kHelpDocumentName, kUserGuideDocumentName}) {
        SCOPED_TRACE(name);
        const QString pdf = QString::fromStdString((ProgramFolder() / name).string());
        // The output is not needed; QpdfOutput itself fails the test when the check does not pass.
        QpdfOutput({"--check", pdf});
        const std::vector<Section> sections = SectionsOfTheSource(name);
        ASSERT_GE(sections.size(), 10u);
        const std::vector<Bookmark> bookmarks = BookmarksOf(pdf);
        std::vector<Section> marked;
        for (const Bookmark &bookmark : bookmarks) {
            marked.push_back(bookmark.section);
            // -f and -l limit the text to the bookmark's own page.
            const QString page = test::FlowingText(test::PdfFileText(
                pdf, {"-f", QString::number(bookmark.page), "-l", QString::number(bookmark.page)}));
            EXPECT_TRUE(page.contains(bookmark.section.title))
                << "\"" << bookmark.section.title.toStdString() << "\" leads to page " << bookmark.page;
        }
        // The bookmarks must match the source's headings one for one, in order and at the same
        // depth.
        EXPECT_EQ(marked, sections);
    }
}

// Made again from the same source and pictures, a help document has the same
// bytes as the one the build made.
TEST_F(HelpDocumentsTest, TheDocumentsAreTheSameOnEveryBuild)
{
    QTemporaryDir remade;
    ASSERT_TRUE(remade.isValid());
    for (const char *name : {kHelpDocumentName, kUserGuideDocumentName}) {
        SCOPED_TRACE(name);
        const QString source = QStringLiteral(PV_DATA_DIR "/help/")
                               + QString::fromLatin1(name).replace(QStringLiteral(".pdf"), QStringLiteral(".md"));
        QProcess maker;
        // The document maker is given the source, the output path and the picture folder; it has
        // 120 seconds to finish.
        maker.start(QStringLiteral(PV_HELPDOCS), {source, remade.filePath(name), QStringLiteral(PV_HELP_PICTURE_DIR)});
        ASSERT_TRUE(maker.waitForFinished(120000));
        ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
        QFile built(QString::fromStdString((fs::path(PV_DIST_DIR) / name).string()));
        QFile again(remade.filePath(name));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        // A byte-for-byte comparison, so anything that varies from one run to the next would fail
        // it.
        EXPECT_TRUE(built.readAll() == again.readAll());
    }
}

// A caption as the writer reads it: without its key mark, blanks and colon.
QString Shown(QString caption)
{
    // For example, " &Name: " becomes "Name".
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

// What a window shows by name: its buttons, labels, pages, column headings,
// tools and menu items, those it would show, and the buttons' names for the ear.
QStringList CaptionsOf(QWidget &window)
{
    QStringList captions;
    // isVisibleTo counts what would be shown once the window is shown, although the window itself
    // is never shown. Both a button's text and its accessible name count.
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isVisibleTo(&window))
            captions << Shown(button->text()) << Shown(button->accessibleName());
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->isVisibleTo(&window))
            captions << Shown(label->text());
    for (QTabWidget *pages : window.findChildren<QTabWidget *>())
        for (int page = 0; page < pages->count(); ++page)
            captions << Shown(pages->tabText(page));
    for (QTreeWidget *list : window.findChildren<QTreeWidget *>())
        for (int column = 0; column < list->columnCount(); ++column)
            captions << Shown(list->headerItem()->text(column));
    for (QToolBar *tools : window.findChildren<QToolBar *>())
        for (QAction *tool : tools->actions())
            if (tool->isVisible())
                captions << Shown(tool->text());
    for (QMenuBar *bar : window.findChildren<QMenuBar *>())
        for (QAction *menu : bar->actions())
            if (menu->menu())
                captions += MenuCaptions(*menu->menu());
    return captions;
}

// The text of the help's section under the heading `title`, up to the next heading.
QString SectionText(const QString &help, const QString &title)
{
    // The heading may be of any level but must hold exactly the title. The section ends at the
    // next line starting with "#", or at the end of the text; a length of -1 takes the rest.
    const QRegularExpression heading(QStringLiteral("^#+\\s+") + QRegularExpression::escape(title) + QStringLiteral("\\s*$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = heading.match(help);
    if (!found.hasMatch())
        return {};
    static const QRegularExpression next(QStringLiteral("^#"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch after = next.match(help, found.capturedEnd());
    return help.mid(found.capturedEnd(), after.hasMatch() ? after.capturedStart() - found.capturedEnd() : -1);
}

// The help states the size an entry holds as the entries keep to it.
TEST(HelpSourceTest, TheHelpStatesHowMuchAnEntryHolds)
{
    // The limit is written with US English grouping, so a limit of 10000 must appear as "10,000".
    const QString limit = QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qlonglong>(kEntryCharacterLimit));
    const QString help = SourceOf(kHelpDocumentName);
    EXPECT_TRUE(help.contains(QStringLiteral("An entry holds up to %1 characters").arg(limit))) << limit.toStdString();
}

// Each dialog's section of the help names in bold only what the dialog shows:
// its controls, menu items and tools, or the Yes and No of a question it asks.
TEST_F(HelpDocumentsTest, TheDialogsSectionsNameOnlyControlsTheDialogsShow)
{
    using Make = std::function<QWidget *()>;
    QWidget &owner = Window();
    // ReportPreview needs a printer to preview against; it must outlive the window built from it.
    QPrinter printer;
    const struct
    {
        const char *section;
        std::vector<Make> windows;
    } dialogs[] = {
        {"Screenplay Info", {[&] { return new TfWScreenPlayInfo(&owner); }}},
        {"Ideas and New Idea", {[&] { return new TfWIdeas(&owner); }, [&] { return new TfWNewIdea(&owner); }}},
        {"Plotvane Guide", {[&] { return new TfWGuide(&owner); }}},
        {"Editor", {[&] { return new TfEditor(&owner); }}},
        {"Find", {[&] { return new TfWFind(&owner); }}},
        {"Spelling and On-Line Speller", {[&] { return new TfSpell(&owner); }, [&] { return new TfOnLine(&owner); }}},
        {"Spelling Configuration", {[&] { return new TfSpellConfig(&owner); }}},
        {"Toolbar Configuration", {[&] { return new TfToolCfg(&owner); }}},
        {"Plotvane Skin Chooser", {[&] { return new TfSkin(&owner); }}},
        {"Font", {[&] { return new FontChooser(&owner); }}},
        {"Print preview",
         {[&] { return new ReportPreview(printer, std::make_unique<SheetDocument>(), QStringLiteral("Sheet"), &owner); }}},
    };
    const QString help = SourceOf(kHelpDocumentName);
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.section);
        // Yes and No are allowed in every section, for the questions a dialog asks.
        QStringList captions{QStringLiteral("Yes"), QStringLiteral("No")};
        for (const Make &make : dialog.windows) {
            // Each window is deleted at the end of its turn, after its captions have been
            // collected.
            const std::unique_ptr<QWidget> window(make());
            captions += CaptionsOf(*window);
        }
        const QString text = SectionText(help, QString::fromLatin1(dialog.section));
        ASSERT_FALSE(text.isEmpty()) << "the help has no section of this name";
        // Every bold phrase in the section must equal one shown caption exactly; captions never
        // named in bold are not checked.
        for (const QRegularExpressionMatch &named : bold.globalMatch(text))
            EXPECT_TRUE(captions.contains(named.captured(1))) << "\"" << named.captured(1).toStdString()
                                                              << "\" is not shown";
    }
}

} // namespace
} // namespace pv
