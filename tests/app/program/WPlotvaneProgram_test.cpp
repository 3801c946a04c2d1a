/*
 * Starts the built program as a separate process, waits until the platform window registry shows a
 * main window owned by that process, and checks that a second start ends by itself with code 0
 * while the first keeps running. For each copy StartProgram, MainWindowShown and EndProgram are
 * called in that order. EndProgram sends SIGTERM and expects a normal exit with code 0. After that
 * the registry folder must hold no "*.win" records, and a later start runs normally.
 */
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/TempPlatformRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

namespace pv {
namespace {

// Bounds both the start of the process and the wait for its main window; kEndMs bounds each wait
// for a process to finish.
constexpr int kStartMs = 10000;
constexpr int kEndMs = 5000;

// The built program started as a user starts it; killed should the test end
// before it does.
std::unique_ptr<QProcess> StartProgram()
{
    auto program = std::make_unique<QProcess>();
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is thrown away while standard error is forwarded, so the program's own error
    // messages still reach the test log.
    program->setStandardOutputFile(QProcess::nullDevice());
    program->start(QStringLiteral(PV_MAIN_PROGRAM), {});
    EXPECT_TRUE(program->waitForStarted(kStartMs)) << program->errorString().toStdString();
    return program;
}

bool MainWindowShown(QProcess &program)
{
    // Polls until a window record belongs to this process or the process has exited; the check
    // after the poll turns an early exit into false rather than success.
    return QTest::qWaitFor(
        [&] {
            const std::optional<platform::WindowRecord> found =
                platform::FindWindow(QLatin1String(platform::kMainWindowClass),
                                     QLatin1String(platform::kMainWindowCaption));
            return (found && found->processId == program.processId())
                   || program.state() == QProcess::NotRunning;
        },
        kStartMs)
           && program.state() == QProcess::Running;
}

// Ends the program the way the session does at logout.
void EndProgram(QProcess &program)
{
    // A failing ASSERT returns from this helper only, so the calling test goes on to its next
    // line.
    ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(kEndMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

int PublishedWindows()
{
    const std::optional<QString> folder = platform::WindowRegistryFolder();
    // Gives -1 when there is no registry folder, so a missing folder cannot pass for zero or one
    // published window.
    return folder ? int(QDir(*folder).entryList({QStringLiteral("*.win")}, QDir::Files).size()) : -1;
}

using WPlotvaneProgramTest = test::TempPlatformRoot;

TEST_F(WPlotvaneProgramTest, OneCopyRunsAndASecondStartHandsOverToIt)
{
    const std::unique_ptr<QProcess> first = StartProgram();
    ASSERT_TRUE(MainWindowShown(*first));

    const std::unique_ptr<QProcess> second = StartProgram();
    // The second copy must end on its own within kEndMs, without being killed.
    ASSERT_TRUE(second->waitForFinished(kEndMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(PublishedWindows(), 1);

    EndProgram(*first);
    // Ending the first copy must also remove its window record.
    EXPECT_EQ(PublishedWindows(), 0);

    // Once the first has ended, a new start runs normally.
    const std::unique_ptr<QProcess> third = StartProgram();
    ASSERT_TRUE(MainWindowShown(*third));
    EndProgram(*third);
}

} // namespace
} // namespace pv
