#include "app/program/ProgramEntry.h"

#include "common/uPvcDir.h"
#include "platform/Launcher.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/RecordingLauncher.h"
#include "platform/PlatformRoot.h"
#include "platform/ProgramNames.h"
#include "platform/qt/InstanceLock.h"
#include "tests/support/ScriptedDialogs.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/TempPlatformRoot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace pv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::InstanceLock;

// The caption and class by which the window registry finds a running copy's main window.
const QString kCaption = QLatin1String(platform::kMainWindowCaption);
const QString kClass = QLatin1String(platform::kMainWindowClass);
constexpr auto kEventThatFails = static_cast<QEvent::Type>(QEvent::User + 1);

// Stands in for the main window: the design caption until the first show,
// then the real caption and a place in the window registry.
class StandInMainWindow final : public QMainWindow
{
public:
    // closeEvents is a reference to the fixture's counter, so the count outlives the window.
    explicit StandInMainWindow(int &closeEvents) : m_closeEvents(closeEvents)
    {
        setObjectName(QStringLiteral("fWPlotvane"));
        setWindowTitle(QStringLiteral("PvcS"));
        auto *text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("edWriterText"));
        setCentralWidget(text);
    }

    QLineEdit *WriterText() const { return findChild<QLineEdit *>(QStringLiteral("edWriterText")); }

    // Set to false to refuse the close, as when the writer cancels.
    bool acceptClose = true;
    // Runs inside the close event before the answer is given, standing in for a question asked on
    // close.
    std::function<void()> askBeforeClosing;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        // Later shows return here, so the caption is set and the window published a single time.
        if (m_shownBefore)
            return;
        m_shownBefore = true;
        setWindowTitle(kCaption);
        PublishMainWindow(this);
    }

    void closeEvent(QCloseEvent *event) override
    {
        ++m_closeEvents;
        if (askBeforeClosing)
            askBeforeClosing();
        // The count comes before acceptance, so refused closes are counted too.
        event->setAccepted(acceptClose);
    }

    bool event(QEvent *event) override
    {
        // The test below expects this text in an Error dialog, with the program going on
        // afterwards.
        if (event->type() == kEventThatFails)
            throw std::runtime_error("The entry could not be stored.");
        return QMainWindow::event(event);
    }

private:
    int &m_closeEvents;
    bool m_shownBefore = false;
};

// Records what would be started, and how things stood at that moment.
class ProbingLauncher final : public platform::Launcher
{
public:
    // One Start call, together with whether the lock could be taken and whether the main window
    // could be found at that moment.
    struct Call
    {
        std::string program;
        std::vector<std::string> arguments;
        bool lockFree = false;
        bool mainWindowFindable = false;
    };

    // Installs itself as the launcher for as long as it lives; destruction clears the installed
    // launcher.
    ProbingLauncher() { platform::SetLauncherForTesting(this); }
    ~ProbingLauncher() override { platform::SetLauncherForTesting(nullptr); }

    platform::LaunchResult Start(const std::string &program,
                                 const std::vector<std::string> &arguments) override
    {
        // Probes the lock by taking it and letting go at once. Acquired means no copy held it.
        InstanceLock probe;
        const bool lockFree = probe.TryAcquire() == InstanceLock::Outcome::Acquired;
        probe.Release();
        calls.push_back({program, arguments, lockFree, platform::FindWindow(kClass, kCaption).has_value()});
        // Reports every start as a success.
        return {true, 0, {}};
    }

    std::vector<Call> calls;
};

class ProgramEntryTest : public test::TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        m_programFolder = Root() / "opt" / "Plotvane";
        test::WriteFakeProgram(m_programFolder / platform::kSplashProgramName);
        SetProgramFolderForTesting(m_programFolder.string());
        // Two seconds of waiting for another copy; some cases shorten it further.
        SetRunningCopyWaitForTesting(2s);
    }

    void TearDown() override
    {
        SetProgramFolderForTesting(std::nullopt);
        SetRunningCopyWaitForTesting(std::nullopt);
        // Clears any restart a test asked for, so it cannot carry into the next test.
        RequestRestart(false);
        TempPlatformRoot::TearDown();
    }

    // One start of the program; `whenRunning` acts once its event loop runs.
    int Run()
    {
        // Never leaves the test waiting, whatever went wrong.
        QObject watchdog;
        // The timer has watchdog as its context, so the single shot is dropped if Run returns in
        // time. If it fires, it lets the window close and quits the loop.
        QTimer::singleShot(5s, &watchdog, [this] {
            ADD_FAILURE() << "the program did not end";
            if (mainWindow) {
                mainWindow->acceptClose = true;
                mainWindow->close();
            }
            QCoreApplication::quit();
        });
        // argv as main would get it: a writable name followed by a null.
        char name[] = "WPlotvane";
        char *arguments[] = {name, nullptr};
        return RunProgramEntry(1, arguments, [this] { return CreateWindows(); });
    }

    // Virtual so a subclass can add other windows next to the main one.
    virtual ProgramWindows CreateWindows()
    {
        ++windowsCreated;
        ProgramWindows windows;
        auto window = std::make_unique<StandInMainWindow>(closeEvents);
        mainWindow = window.get();
        // Counts calls to the end of session, which the signal test expects once.
        windows.endSession = [this] { ++endSessions; };
        // With the window as context, whenRunning runs once the loop turns, and never after the
        // window is gone.
        QTimer::singleShot(0, window.get(), [this] { whenRunning(*mainWindow); });
        windows.mainWindow = std::move(window);
        return windows;
    }

    std::string SplashPath() const
    {
        return (m_programFolder / platform::kSplashProgramName).string();
    }

    // A window of another copy of the program, as the registry shows it.
    static std::unique_ptr<QWidget> OtherCopysMainWindow()
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(kCaption);
        EXPECT_NE(platform::PublishWindow(window.get(), kClass), nullptr);
        return window;
    }

    // Problems the dialog script reports become test failures carrying their message.
    test::ScriptedDialogs dialogs{[](const QString &message) {
        ADD_FAILURE() << message.toStdString();
    }};
    // By default the running program just closes its window.
    std::function<void(StandInMainWindow &)> whenRunning = [](StandInMainWindow &window) {
        window.close();
    };
    // QPointer becomes null once the window is deleted, which tests check to see that the program
    // let it go.
    QPointer<StandInMainWindow> mainWindow;
    int windowsCreated = 0;
    int closeEvents = 0;  // of the main window
    int endSessions = 0;
    fs::path m_programFolder;
};

TEST_F(ProgramEntryTest, ASecondStartOnlyBringsTheRunningWindowToTheFront)
{
    test::RecordingLauncher launcher;
    int secondExit = -1;
    int raises = 0;
    int windowsWhileSecondRan = -1;
    // The second Run starts inside the first copy's loop. It finds the lock taken and the window
    // published, asks for a raise, and returns without making any windows.
    whenRunning = [&](StandInMainWindow &window) {
        auto *publication = window.findChild<platform::WindowPublication *>();
        ASSERT_NE(publication, nullptr);
        // The raise request closes the first window, which lets the outer Run end.
        QObject::connect(publication, &platform::WindowPublication::raiseRequested, &window, [&] {
            ++raises;
            window.close();
        });
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        secondExit = Run();
        windowsWhileSecondRan = int(QApplication::topLevelWidgets().size() - windowsBefore);
    };

    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(secondExit, 0);
    EXPECT_EQ(windowsCreated, 1);
    EXPECT_EQ(windowsWhileSecondRan, 0);
    EXPECT_EQ(raises, 1);
    // Only the first copy starts the splash, and only once.
    const std::vector<test::RecordingLauncher::Call> splashOnce{{SplashPath(), {"SPLASH"}}};
    EXPECT_EQ(launcher.calls, splashOnce);
}

// Two displays of one login (a second seat, a remote desktop): a second start
// raises the running copy's window only where the writer started it, and on
// another display says where the program is open, on the display it was
// started on. A window of an older copy tells no display and is raised.
TEST_F(ProgramEntryTest, ASecondStartOnAnotherDisplaySaysSoWhereItWasStarted)
{
    // running and second are the display names each copy sees. The cases show ":1.0" counting as
    // display ":1" and being raised, while ":2" and "wayland-0" count as other displays.
    const struct
    {
        const char *running; // the running copy's display
        const char *second;  // the second start's
        bool raised;
    } cases[] = {
        {":1", ":1", true},
        {":1", ":1.0", true},
        {"", ":2", true},
        {":1", ":2", false},
        {"wayland-0", ":1", false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.running) + " and " + each.second);
        test::RecordingLauncher launcher;
        windowsCreated = 0;
        int secondExit = -1;
        int raises = 0;
        platform::SetCurrentDisplayForTesting(QString::fromLatin1(each.running));
        whenRunning = [&](StandInMainWindow &window) {
            QObject::connect(window.findChild<platform::WindowPublication *>(),
                             &platform::WindowPublication::raiseRequested, &window, [&] { ++raises; });
            // Switched inside the loop, so only the second copy sees the new display.
            platform::SetCurrentDisplayForTesting(QString::fromLatin1(each.second));
            // Where no raise is due, the second copy must show the message with the running copy's
            // display filled in.
            if (!each.raised)
                dialogs.ExpectMessage(platform::DialogKind::Information, kCaption,
                                      QString::fromLatin1(kOpenOnOtherDisplayMessage).arg(QLatin1String(each.running)));
            secondExit = Run();
            // The raise arrives through the event loop, so the test waits up to a second for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return raises == (each.raised ? 1 : 0); }, 1000));
            window.close();
        };

        EXPECT_EQ(Run(), 0);
        platform::SetCurrentDisplayForTesting(std::nullopt);

        EXPECT_EQ(secondExit, 0);
        EXPECT_EQ(windowsCreated, 1);
        EXPECT_EQ(raises, each.raised ? 1 : 0);
        EXPECT_TRUE(dialogs.AllAnswered());
        const std::vector<test::RecordingLauncher::Call> splashOnce{{SplashPath(), {"SPLASH"}}};
        EXPECT_EQ(launcher.calls, splashOnce);
    }
}

TEST_F(ProgramEntryTest, ACopyThatFindsTheLockTakenWaitsForTheOtherCopy)
{
    // The test itself holds the lock for the other copy. After 100 ms that copy shows a window,
    // lets go, or does nothing, and wait bounds how long this copy waits. Only when the lock is
    // let go does this copy run its own windows.
    const struct
    {
        const char *name;
        std::function<void(InstanceLock &, std::unique_ptr<QWidget> &)> otherCopy;
        std::chrono::milliseconds wait;
        bool runsHere;
    } cases[] = {
        {"its window appears",
         [](InstanceLock &, std::unique_ptr<QWidget> &window) { window = OtherCopysMainWindow(); },
         2s, false},
        {"it ends first", [](InstanceLock &lock, std::unique_ptr<QWidget> &) { lock.Release(); },
         2s, true},
        {"it never shows a window", [](InstanceLock &, std::unique_ptr<QWidget> &) {}, 300ms,
         false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        test::RecordingLauncher launcher;
        windowsCreated = 0;
        InstanceLock otherCopysLock;
        ASSERT_EQ(otherCopysLock.TryAcquire(), InstanceLock::Outcome::Acquired);
        std::unique_ptr<QWidget> otherCopysWindow;
        int raises = 0;
        QObject thisCase;
        // thisCase owns the timer, so a timer left over from one case cannot fire into the next.
        QTimer::singleShot(100ms, &thisCase, [&] {
            each.otherCopy(otherCopysLock, otherCopysWindow);
            if (otherCopysWindow) {
                QObject::connect(otherCopysWindow->findChild<platform::WindowPublication *>(),
                                 &platform::WindowPublication::raiseRequested, [&] { ++raises; });
            }
        });
        SetRunningCopyWaitForTesting(each.wait);

        EXPECT_EQ(Run(), 0);
        if (otherCopysWindow) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return raises == 1; }, 1000));
        } else {
            EXPECT_EQ(raises, 0);
        }

        EXPECT_EQ(windowsCreated, each.runsHere ? 1 : 0);
        // The splash starts only in a copy that goes on to run its own windows.
        EXPECT_EQ(launcher.calls.size(), each.runsHere ? 1u : 0u);
    }
}

TEST_F(ProgramEntryTest, TheSplashComesFromTheProgramFolderWhateverTheWorkingFolder)
{
    const fs::path workingFolder = Root() / "somewhere else";
    test::WriteFakeProgram(workingFolder / platform::kSplashProgramName);
    const fs::path previousFolder = fs::current_path();
    // A fake splash also sits in the working folder, and only the program folder's one may be
    // started.
    fs::current_path(workingFolder);

    const struct
    {
        const char *name;
        std::optional<fs::perms> splash;  // nothing: no splash in the program folder
        bool started;
    } cases[] = {
        {"installed", fs::perms::owner_all, true},
        {"missing", std::nullopt, false},
        {"not a program", fs::perms::owner_read | fs::perms::owner_write, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case removes the splash, then writes it back with the case's permissions if it has
        // any. Without execute permission, nothing is started.
        fs::remove(SplashPath());
        if (each.splash)
            test::WriteFakeProgram(SplashPath(), *each.splash);
        test::RecordingLauncher launcher;
        windowsCreated = 0;

        EXPECT_EQ(Run(), 0);

        EXPECT_EQ(windowsCreated, 1);
        std::vector<test::RecordingLauncher::Call> expected;
        if (each.started)
            expected.push_back({SplashPath(), {"SPLASH"}});
        EXPECT_EQ(launcher.calls, expected);
    }
    // Puts the working folder back for the tests that follow.
    fs::current_path(previousFolder);
}

TEST_F(ProgramEntryTest, ARestartStartsThisProgramAgainOnceItHasLetGo)
{
    // The running test binary's own path, read through /proc, which a restart must start again.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const struct
    {
        const char *name;
        bool stillRequestedAtClose;
    } cases[] = {{"folder moved", true}, {"move failed", false}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ProbingLauncher launcher;
        bool startedWhileRunning = false;
        whenRunning = [&](StandInMainWindow &window) {
            // As the story-folder move does it.
            RequestRestart(true);
            window.setWindowTitle(QStringLiteral("Restarting"));
            if (!each.stillRequestedAtClose)
                RequestRestart(false);
            window.close();
            // Taken right after close() inside the loop, where a restart must not have started
            // yet.
            startedWhileRunning = launcher.calls.size() > 1;
        };

        EXPECT_EQ(Run(), 0);

        EXPECT_FALSE(startedWhileRunning);
        // The splash is call 0, and a restart still requested at close adds call 1.
        ASSERT_EQ(launcher.calls.size(), each.stillRequestedAtClose ? 2u : 1u);
        EXPECT_EQ(launcher.calls[0].program, SplashPath());
        if (each.stillRequestedAtClose) {
            const ProbingLauncher::Call &restart = launcher.calls[1];
            EXPECT_EQ(restart.program, self);
            EXPECT_TRUE(restart.arguments.empty());
            // What the new copy meets: a free lock and no window to hand over to.
            EXPECT_TRUE(restart.lockFree);
            EXPECT_FALSE(restart.mainWindowFindable);
        }
        EXPECT_TRUE(mainWindow.isNull());
    }
}

TEST_F(ProgramEntryTest, AnErrorInAnEventHandlerIsShownAndTheWriterWorksOn)
{
    test::RecordingLauncher launcher;
    dialogs.ExpectMessage(platform::DialogKind::Error, QStringLiteral("Plotvane"),
                          QStringLiteral("The entry could not be stored."));
    QString textAfterwards;
    whenRunning = [&](StandInMainWindow &window) {
        window.WriterText()->setText(QStringLiteral("INT. HOUSE - NIGHT"));
        // Posted, so the throw happens inside the event loop. The single shot queued after it then
        // types on once the error has been shown.
        QCoreApplication::postEvent(&window, new QEvent(kEventThatFails));
        QTimer::singleShot(0, &window, [&] {
            QTest::keyClicks(window.WriterText(), QStringLiteral(", later"));
            textAfterwards = window.WriterText()->text();
            window.close();
        });
    };

    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(textAfterwards, QStringLiteral("INT. HOUSE - NIGHT, later"));
}

TEST_F(ProgramEntryTest, AFailedStartIsShownAndLetsGoOfTheLock)
{
    test::RecordingLauncher launcher;
    dialogs.ExpectMessage(platform::DialogKind::Error, QStringLiteral("Plotvane"),
                          QStringLiteral("The settings could not be read."));
    char name[] = "WPlotvane";
    char *arguments[] = {name, nullptr};

    // Making the windows throws. The error is shown and the exit code is still 0.
    EXPECT_EQ(RunProgramEntry(1, arguments,
                              []() -> ProgramWindows {
                                  throw std::runtime_error("The settings could not be read.");
                              }),
              0);

    // A fresh lock can be taken, so the failed start let go of its own.
    EXPECT_EQ(InstanceLock().TryAcquire(), InstanceLock::Outcome::Acquired);
}

// Without any place for the single-copy lock (every place another user's, or
// a link) the writer still gets to work, and is told that nothing keeps a
// second copy from starting.
TEST_F(ProgramEntryTest, WithoutAPlaceForTheLockTheWriterIsToldAndWorksOn)
{
    test::RecordingLauncher launcher;
    const fs::path planted = Root() / "planted";
    fs::create_directories(planted);
    // Each runtime folder candidate gets a "windows" link into planted, so no place for the lock
    // can be used.
    for (const fs::path &runtime : platform::RuntimeFolderCandidates()) {
        fs::create_directories(runtime);
        fs::create_directory_symlink(planted, runtime / "windows");
    }
    dialogs.Expect(platform::DialogKind::Warning, QStringLiteral("Plotvane"),
                   QStringLiteral("cannot make sure that it runs only once"), {platform::ModalResult::Ok},
                   test::TextMatch::Contains);

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(windowsCreated, 1);
    // Nothing was written through the links.
    EXPECT_TRUE(fs::is_empty(planted));
}

// The program's other windows, which live as long as the main window.
class ProgramWithOtherWindowsTest : public ProgramEntryTest
{
protected:
    // Adds two plain widgets after the main window, and records each window's name as it is
    // destroyed.
    ProgramWindows CreateWindows() override
    {
        ProgramWindows windows = ProgramEntryTest::CreateWindows();
        for (const char *name : {"fWIdeas", "fWFind"}) {
            auto window = std::make_unique<QWidget>();
            window->setObjectName(QLatin1String(name));
            windows.otherWindows.push_back(std::move(window));
        }
        // The front entry is fWIdeas, since it was pushed first.
        ideasWindow = windows.otherWindows.front().get();
        for (QWidget *window : AllWindows(windows)) {
            // The name is captured by copy when connecting, so the slot never reads the window
            // being destroyed.
            QObject::connect(window, &QObject::destroyed, [this, name = window->objectName()] {
                destroyed.append(name);
            });
        }
        return windows;
    }

    static std::vector<QWidget *> AllWindows(const ProgramWindows &windows)
    {
        std::vector<QWidget *> all{windows.mainWindow.get()};
        for (const auto &window : windows.otherWindows)
            all.push_back(window.get());
        return all;
    }

    QStringList destroyed;
    QPointer<QWidget> ideasWindow;
};

TEST_F(ProgramWithOtherWindowsTest, OnlyTheMainWindowsCloseEndsTheProgram)
{
    test::RecordingLauncher launcher;
    bool runningAfterRefusedClose = false;
    whenRunning = [&](StandInMainWindow &window) {
        ideasWindow->show();
        window.acceptClose = false;  // the writer answered Cancel
        window.close();
        QTimer::singleShot(20ms, &window, [&] {
            runningAfterRefusedClose = true;
            window.acceptClose = true;
            window.close();  // while the ideas window is still open
        });
    };

    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(runningAfterRefusedClose);
    // One refused close and one accepted one.
    EXPECT_EQ(closeEvents, 2);
    // The other windows are destroyed before the main window, the last made going first.
    EXPECT_EQ(destroyed, QStringList({"fWFind", "fWIdeas", "fWPlotvane"}));
}

// The close handler may ask before it accepts: the question runs an event
// loop of its own while the window still shows, and the program must end all
// the same once the answer lets the window close.
TEST_F(ProgramEntryTest, AMainWindowClosedAfterAQuestionEndsTheProgram)
{
    test::RecordingLauncher launcher;
    bool asked = false;
    whenRunning = [&](StandInMainWindow &window) {
        window.askBeforeClosing = [&] {
            // A nested event loop that quits after 20 ms, as a modal question's loop would.
            QEventLoop question;
            QTimer::singleShot(20ms, &question, &QEventLoop::quit);
            question.exec();
            asked = true;
        };
        window.close();
    };

    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(asked);
    EXPECT_EQ(closeEvents, 1);
    EXPECT_TRUE(mainWindow.isNull());
}

// A request to end from outside runs the main window's end of session (which
// keeps the writer's work without asking) and ends the program, even while a
// question or modal window is open, and puts the signals' handlers back.
TEST_F(ProgramEntryTest, ARequestToEndKeepsTheWorkAndEndsEvenUnderAQuestion)
{
    for (const bool underAQuestion : {false, true}) {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << "signal " << signalNumber << (underAQuestion ? " under a question" : ""));
            test::RecordingLauncher launcher;
            closeEvents = 0;
            endSessions = 0;
            bool questionReturned = false;
            whenRunning = [&](StandInMainWindow &window) {
                if (!underAQuestion) {
                    // The signal is raised from inside the running loop, either directly or from
                    // within a modal dialog's own loop.
                    std::raise(signalNumber);
                    return;
                }
                QDialog question(&window);
                QTimer::singleShot(0, &question, [signalNumber] { std::raise(signalNumber); });
                question.exec();
                questionReturned = true;
            };

            EXPECT_EQ(Run(), 0);

            EXPECT_EQ(endSessions, 1);
            EXPECT_EQ(closeEvents, 0) << "nobody is there to answer the close's questions";
            // Under a question, the dialog's exec returns, so the nested loop unwinds before the
            // program ends.
            EXPECT_EQ(questionReturned, underAQuestion);
            EXPECT_TRUE(mainWindow.isNull());
            // Reads the installed handler without changing it. SIG_DFL means the program's own
            // handler was removed.
            struct sigaction after{};
            sigaction(signalNumber, nullptr, &after);
            EXPECT_EQ(after.sa_handler, SIG_DFL);
        }
    }
}

} // namespace
} // namespace pv
