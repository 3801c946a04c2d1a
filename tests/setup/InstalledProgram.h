#pragma once

#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <string>

// The installed main program, started offscreen as a user starts it.
namespace pv::test {

// Starts `program` with `arguments` offscreen in `workingFolder`, in
// `environment`, and waits until its main window is published in the window
// registry; false when it ended or showed none.
inline bool StartAndSeeMainWindow(QProcess &process, const std::string &program,
                                  const std::filesystem::path &workingFolder, const QStringList &arguments = {},
                                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForStarted(10000))
        return false;
    const bool shown = QTest::qWaitFor(
        [&] {
            const std::optional<platform::WindowRecord> found = platform::FindWindow(
                QLatin1String(platform::kMainWindowClass), QLatin1String(platform::kMainWindowCaption));
            return (found && found->processId == process.processId()) || process.state() == QProcess::NotRunning;
        },
        15000);
    return shown && process.state() == QProcess::Running;
}

// Ends the program as the desktop's log-out would, and waits for it.
inline bool EndProgram(QProcess &process)
{
    if (process.state() != QProcess::Running)
        return true;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    return process.waitForFinished(10000);
}

} // namespace pv::test
