/*
 * Checks that, with no desktop opening tool on PATH, OpenWithDesktop sends web addresses and
 * existing local files to Qt's desktop services through the installed fallback, never to the
 * launcher. Qt's handlers for the https and file schemes are pointed at a catcher object, so
 * nothing outside the test is opened. The handlers and the fallback are removed before the checks,
 * so a failed check leaves neither behind for other tests.
 */
#include "platform/qt/DesktopOpener.h"

#include "platform/Launcher.h"
#include "tests/support/RecordingLauncher.h"
#include "tests/support/TempPlatformRoot.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace pv::platform {

using test::RecordingLauncher;
namespace {

namespace fs = std::filesystem;

// Records each URL Qt's desktop services hand it; Qt finds the slot by name, so Q_OBJECT and the
// moc include at the end are required.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void Catch(const QUrl &url) { urls.append(url); }
};

using DesktopOpenerTest = test::TempPlatformRoot;

TEST_F(DesktopOpenerTest, WithoutXdgOpenOrGioCheckedTargetsGoToQt)
{
    const fs::path emptyBin = Root() / "bin";
    fs::create_directories(emptyBin);
    // With an empty folder as the whole PATH, no external opener can be found.
    Environment().Set("PATH", emptyBin.c_str());
    const fs::path document = Root() / "my scripts" / "act one.pdf";
    test::WriteWholeFile(document, "%PDF");

    UrlCatcher catcher;
    for (const char *scheme : {"https", "file"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Catch");
    InstallQtDesktopFallback();
    // The empty call list checked at the end shows no request reached the launcher.
    RecordingLauncher recorder;

    EXPECT_TRUE(OpenWithDesktop("https://example.org/find?q=two words"));
    EXPECT_TRUE(OpenWithDesktop(document.string()));
    EXPECT_FALSE(OpenWithDesktop("file://" + document.string())) << "refused before Qt sees it";

    SetDesktopFallback(nullptr);
    for (const char *scheme : {"https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].host(), QStringLiteral("example.org"));
    // The space in the query survives as a space in the decoded query.
    EXPECT_EQ(catcher.urls[0].query(), QStringLiteral("q=two words"));
    EXPECT_EQ(catcher.urls[1].toLocalFile(), QString::fromStdString(document.string()));
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
} // namespace pv::platform

#include "DesktopOpener_test.moc"
