#include "splash/uPvSplash.h"

#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/TempPlatformRoot.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pv::splash {
namespace {

// Generous for a sanitizer build; a splash that waits for nothing ends in a
// fraction of it, one that waits for its tick within about a second.
constexpr int kQuickExitMs = 5000;
constexpr int kTickExitMs = 4000;

// Whether process `pid` (not our child) ends within `timeoutMs`; a pidfd turns
// readable when it does, so nothing here polls on a timer.
bool EndsWithin(pid_t pid, int timeoutMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return true;  // already gone and reaped
    pollfd waiting{pidfd, POLLIN, 0};
    const bool ended = poll(&waiting, 1, timeoutMs) == 1;
    close(pidfd);
    return ended;
}

class SplashProgram : public test::TempPlatformRoot
{
protected:
    QProcessEnvironment Environment(const char *platform = "offscreen") const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PLOTVANE_PLATFORM_ROOT"),
                           QString::fromStdString(Root().string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(platform));
        return environment;
    }
};

TEST_F(SplashProgram, EndsAtOnceWithoutShowingAnythingUnlessToldSplash)
{
    for (const QStringList &arguments :
         {QStringList{}, QStringList{QStringLiteral("splash")}, QStringList{QStringLiteral("SPLASH2")},
          QStringList{QString()}}) {
        QProcess splash;
        // A platform that does not exist: any attempt at a window would fail the start.
        splash.setProcessEnvironment(Environment("no-such-platform"));
        splash.start(QStringLiteral(PV_SPLASH_PROGRAM), arguments);
        ASSERT_TRUE(splash.waitForFinished(kQuickExitMs)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(splash.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(splash.exitCode(), 0) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(splash.readAllStandardError().isEmpty());
    }
}

TEST_F(SplashProgram, EndsOnItsTickOnceTheMainWindowIsPublished)
{
    QProcess splash;
    splash.setProcessEnvironment(Environment());
    splash.start(QStringLiteral(PV_SPLASH_PROGRAM), {QLatin1String(platform::kSplashArgument)});
    ASSERT_TRUE(splash.waitForStarted(kQuickExitMs));

    QWidget mainWindow;
    mainWindow.setWindowTitle(QLatin1String(platform::kMainWindowCaption));
    ASSERT_NE(platform::PublishWindow(&mainWindow, QLatin1String(platform::kMainWindowClass)),
              nullptr);
    const bool ended = splash.waitForFinished(kTickExitMs);
    if (!ended)
        splash.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(splash.exitCode(), 0);
}

TEST_F(SplashProgram, KeepsShowingWhileNoMainWindowExists)
{
    QProcess splash;
    splash.setProcessEnvironment(Environment());
    splash.start(QStringLiteral(PV_SPLASH_PROGRAM), {QLatin1String(platform::kSplashArgument)});
    ASSERT_TRUE(splash.waitForStarted(kQuickExitMs));
    EXPECT_FALSE(splash.waitForFinished(3 * kTickMilliseconds));
    splash.kill();
    splash.waitForFinished(kQuickExitMs);
}

TEST_F(SplashProgram, EndsSoonAfterTheProgramThatStartedItHasGone)
{
    // A starter that lives a moment and dies without making a main window.
    QProcess starter;
    starter.setProcessEnvironment(Environment());
    starter.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("\"$0\" %1 </dev/null >/dev/null 2>&1 & echo $!; sleep 1")
                       .arg(QLatin1String(platform::kSplashArgument)),
                   QStringLiteral(PV_SPLASH_PROGRAM)});
    ASSERT_TRUE(starter.waitForFinished(kQuickExitMs));
    bool isNumber = false;
    const pid_t splash = starter.readAllStandardOutput().trimmed().toInt(&isNumber);
    ASSERT_TRUE(isNumber);

    const bool ended = EndsWithin(splash, kTickExitMs);
    if (!ended)
        kill(splash, SIGKILL);
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace pv::splash
