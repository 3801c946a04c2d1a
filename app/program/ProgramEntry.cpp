#include "app/program/ProgramEntry.h"

#include "app/program/PlotvaneApplication.h"
#include "app/program/TerminationSignals.h"
#include "common/uPvcDir.h"
#include "common/uPvcRun.h"
#include "platform/MemoryReuse.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DesktopOpener.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/InstanceLock.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/Themes.h"
#include "platform/qt/WindowRegistry.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

namespace pv {
namespace {

using namespace std::chrono_literals;

constexpr int kExitCode = 0;
constexpr char kStartStyle[] = "Lucky Point";
constexpr auto kRunningCopyWait = 10s;
constexpr auto kRunningCopyPoll = 100ms;

bool &RestartFlag()
{
    static bool requested = false;
    return requested;
}

std::optional<std::chrono::milliseconds> &RunningCopyWaitOverride()
{
    static std::optional<std::chrono::milliseconds> wait;
    return wait;
}

void Note(const char *text)
{
    std::fprintf(stderr, "%s: %s\n", platform::kMainProgramName, text);
}

// What a look for the running copy's main window came to.
struct RunningCopy
{
    enum class Found {
        Nothing,        // no copy shows it (yet), or it ended between the look and the request
        Raised,         // brought to the front
        OnOtherDisplay, // shown on another display, where raising it would show the writer nothing here
    } found = Found::Nothing;
    QString display; // the other display
};

RunningCopy LookForRunningCopy()
{
    const std::optional<platform::WindowRecord> running = platform::FindWindow(
        QLatin1String(platform::kMainWindowClass), QLatin1String(platform::kMainWindowCaption));
    if (!running)
        return {};
    const QString here = platform::CurrentDisplay();
    if (!running->display.isEmpty() && !here.isEmpty() && running->display != here)
        return {RunningCopy::Found::OnOtherDisplay, running->display};
    return {platform::RequestRaise(*running) ? RunningCopy::Found::Raised : RunningCopy::Found::Nothing, {}};
}

// The writer started the program on this display and sees it here: where the
// running copy is, and what to do.
void TellOpenOnOtherDisplay(const QString &display)
{
    platform::ShowMessage(platform::DialogKind::Information, QLatin1String(platform::kMainWindowCaption),
                          QString::fromLatin1(kOpenOnOtherDisplayMessage).arg(display));
}

// Said when no place for the single-copy lock could be had; %1 names the
// places that were tried.
constexpr char kNoSingleCopyLock[] =
    "Plotvane for Windows cannot make sure that it runs only once: none of these folders could be made a "
    "folder of your own for its lock:\n%1\nPlease start it only once until this is mended; two copies would "
    "overwrite each other's saves.";

void TellNoSingleCopyLock()
{
    Note("the single-copy lock is not available; starting without it");
    QStringList places;
    for (const std::filesystem::path &place : platform::RuntimeFolderCandidates())
        places << QString::fromStdString(place.string());
    platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption),
                          QLatin1String(kNoSingleCopyLock).arg(places.join(QLatin1Char('\n'))));
}

enum class Handover { RunHere, RunningCopyFound, GaveUp };

// Another copy holds the lock but shows no window yet: it is still starting.
// Wait for its window (or for the lock, should that copy end first) with the
// event loop asleep between looks.
Handover WaitForRunningCopy(platform::InstanceLock &lock, RunningCopy &running)
{
    Handover outcome = Handover::GaveUp;
    QEventLoop loop;
    QTimer look;
    look.setInterval(kRunningCopyPoll);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        running = LookForRunningCopy();
        if (running.found != RunningCopy::Found::Nothing)
            outcome = Handover::RunningCopyFound;
        else if (lock.TryAcquire() == platform::InstanceLock::Outcome::Acquired)
            outcome = Handover::RunHere;
        else
            return;
        look.stop();
        loop.quit();
    });
    QTimer::singleShot(RunningCopyWaitOverride().value_or(kRunningCopyWait), &loop,
                       &QEventLoop::quit);
    look.start();
    loop.exec();
    return outcome;
}

// The look for a running copy, made safe against two copies starting at once
// (each would hold the story database and overwrite the other's saves): the
// copy that holds the lock runs, every other one hands over to it (what it
// found is left in `running`).
bool HoldTheLock(platform::InstanceLock &lock, RunningCopy &running)
{
    switch (lock.TryAcquire()) {
    case platform::InstanceLock::Outcome::Acquired:
        return true;
    case platform::InstanceLock::Outcome::Unavailable:
        // Nothing can tell whether another copy runs; refusing to start would
        // keep the writer from their work altogether, so they are told.
        TellNoSingleCopyLock();
        return true;
    case platform::InstanceLock::Outcome::HeldByAnotherCopy:
        break;
    }
    switch (WaitForRunningCopy(lock, running)) {
    case Handover::RunHere:
        return true;
    case Handover::RunningCopyFound:
        return false;
    case Handover::GaveUp:
        break;
    }
    Note("another copy is starting and has not shown its window yet; this copy ends");
    return false;
}

// Whether this copy runs: not when another one shows its main window, which
// is then raised, or, shown on another display, named to the writer here.
bool BecomeTheRunningCopy(platform::InstanceLock &lock)
{
    RunningCopy running = LookForRunningCopy();
    if (running.found == RunningCopy::Found::Nothing && HoldTheLock(lock, running))
        return true;
    if (running.found == RunningCopy::Found::OnOtherDisplay)
        TellOpenOnOtherDisplay(running.display);
    return false;
}

// Only a program file is started: a file of that name that is not one would
// otherwise go to the desktop opener, and a bare name to the working folder.
void StartProgramFile(const std::string &path, const std::string &parameter)
{
    if (std::filesystem::path(path).is_absolute() && IsProgramFile(path))
        ShellOpen(path, parameter);
}

void StartSplash()
{
    const std::string programFolder = GetProgramFolder();
    if (!programFolder.empty())
        StartProgramFile(programFolder + platform::kSplashProgramName, platform::kSplashArgument);
}

void StartOwnProgramAgain()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        StartProgramFile(self.string(), {});
}

void PrepareApplication()
{
    platform::InstallQtKeyState();
    platform::InstallQtDesktopFallback();
    ApplyStartStyle();
}

// Every event loop ends, a question's or a modal window's included, and any
// loop started while the program unwinds returns at once. quit() would first
// try to close every window and give up while one stays open.
void EndEventLoops()
{
    QCoreApplication::exit(kExitCode);
}

// Ends the event loop once the main window's close has been accepted or the
// window is gone; the program's other windows never end it. The window's own
// close handler is run from here, so its answer is known the moment it
// returns, whatever it asked on the way: a question runs an event loop of its
// own, and the window is still shown until the handler has answered.
class MainWindowCloseWatch final : public QObject
{
public:
    explicit MainWindowCloseWatch(QWidget &mainWindow) : m_mainWindow(&mainWindow)
    {
        mainWindow.installEventFilter(this);
        connect(&mainWindow, &QObject::destroyed, this, [this] { NoteClosed(); });
    }

    bool MainWindowClosed() const { return m_closed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_mainWindow || event->type() != QEvent::Close || m_deliveringClose)
            return false;
        m_deliveringClose = true;
        const QPointer<QObject> window(watched);
        watched->event(event);
        m_deliveringClose = false;
        // A window deleted by its own handler has ended the loop already.
        if (!window.isNull() && event->isAccepted())
            NoteClosed();
        return true;
    }

private:
    void NoteClosed()
    {
        m_closed = true;
        EndEventLoops();
    }

    QPointer<QWidget> m_mainWindow;
    bool m_deliveringClose = false;
    bool m_closed = false;
};

// A request to end from outside (the session ends, `kill`) cannot wait for
// an answer: the main window keeps what the writer has not saved without
// asking, and the program ends even while a question or modal window is open.
void EndOnRequest(const std::function<void()> &endSession)
{
    if (endSession)
        endSession();
    EndEventLoops();
}

void RunUntilMainWindowCloses(QWidget &mainWindow, const std::function<void()> &endSession)
{
    QApplication::setQuitOnLastWindowClosed(false);
    const MainWindowCloseWatch watch(mainWindow);
    const TerminationSignals endRequests([endSession] { EndOnRequest(endSession); });
    mainWindow.show();
    if (mainWindow.isVisible() && !watch.MainWindowClosed())
        QApplication::exec();
}

// The windows as the factory made them, unless one was deleted meanwhile (a
// window deleted on close, or a child deleted with its parent).
struct CreatedWindows
{
    QPointer<QWidget> mainWindow;
    std::vector<QPointer<QWidget>> all;  // in creation order, the main window first
    std::function<void()> endSession;

    explicit CreatedWindows(ProgramWindows windows)
    {
        mainWindow = windows.mainWindow.get();
        endSession = std::move(windows.endSession);
        all.emplace_back(windows.mainWindow.release());
        for (std::unique_ptr<QWidget> &window : windows.otherWindows)
            all.emplace_back(window.release());
    }

    void DestroyInReverseOrder()
    {
        for (auto window = all.rbegin(); window != all.rend(); ++window)
            delete window->data();
        all.clear();
    }
};

std::optional<CreatedWindows> CreateWindows(const MainWindowFactory &createWindows)
{
    try {
        ProgramWindows windows = createWindows();
        if (windows.mainWindow)
            return CreatedWindows(std::move(windows));
        ReportProgramError(QStringLiteral("The main window could not be created."));
    } catch (const std::exception &error) {
        ReportProgramError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportProgramError(QStringLiteral("The main window could not be created."));
    }
    return std::nullopt;
}

} // namespace

int RunProgramEntry(int argc, char **argv, const MainWindowFactory &createWindows)
{
    platform::KeepFreedMemoryForReuse();
    RestartFlag() = false;
    // The application object comes before the look for a running copy: the
    // window registry talks over local sockets, which need it. It opens no window.
    std::optional<PlotvaneApplication> ownApplication;
    if (QCoreApplication::instance() == nullptr)
        ownApplication.emplace(argc, argv);

    platform::InstanceLock lock;
    if (!BecomeTheRunningCopy(lock))
        return kExitCode;
    StartSplash();
    PrepareApplication();
    std::optional<CreatedWindows> windows = CreateWindows(createWindows);
    if (windows && !windows->mainWindow.isNull())
        RunUntilMainWindowCloses(*windows->mainWindow, windows->endSession);
    // The restarted copy must find the lock free; this one saves nothing more.
    lock.Release();
    if (RestartRequested())
        StartOwnProgramAgain();
    if (windows)
        windows->DestroyInReverseOrder();
    return kExitCode;
}

bool ApplyStartStyle()
{
    if (platform::ApplyStyle(QLatin1String(kStartStyle)))
        return true;
    ReportProgramError(QStringLiteral("The style \"%1\" could not be applied.").arg(QLatin1String(kStartStyle)));
    return false;
}

void RequestRestart(bool requested)
{
    RestartFlag() = requested;
}

bool RestartRequested()
{
    return RestartFlag();
}

bool PublishMainWindow(QWidget *mainWindow)
{
    return platform::PublishWindow(mainWindow, QLatin1String(platform::kMainWindowClass))
           != nullptr;
}

void SetRunningCopyWaitForTesting(std::optional<std::chrono::milliseconds> wait)
{
    RunningCopyWaitOverride() = wait;
}

} // namespace pv
