/*
 * Tests the window registry. PublishWindow writes a record file giving class, title, process
 * number and socket path, and listens on a local socket beside it, in a private per-user folder.
 * It rewrites the record as the window's title changes and removes both files when the window
 * goes. FindWindow matches class and title exactly. It accepts a record only if its process still
 * runs and its own socket accepts a connection. RequestRaise sends the single "raise\n" message,
 * which the publication turns into raiseRequested.
 */
#include "platform/qt/WindowRegistry.h"

#include "tests/support/TempPlatformRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

// The class and caption every lookup here uses; a window is found only under both exactly.
const QString kClass = QStringLiteral("TfWPlotvane");
const QString kCaption = QStringLiteral("Plotvane for Windows");
// Upper bound for each signal wait; a wait ends sooner when its signal arrives.
constexpr int kWaitMs = 2000;

// The number of a process that has ended.
qint64 EndedProcessId()
{
    // The child exits at once and is reaped, so the returned number names a process that has
    // ended.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::unique_ptr<QWidget> TitledWindow(const QString &title)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    return window;
}

// A record in the JSON layout these tests feed to FindWindow, with the process number stored as a
// JSON number.
QByteArray RecordText(qint64 processId, const QString &socketPath)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("class"), kClass},
                                     {QStringLiteral("title"), kCaption},
                                     {QStringLiteral("pid"), processId},
                                     {QStringLiteral("socket"), socketPath}})
        .toJson();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class WindowRegistryTest : public test::TempPlatformRoot
{
protected:
    // WindowRegistryFolder may create or repair the folder, unlike ExistingWindowRegistryFolder.
    // An empty string comes back, with a recorded failure, when no folder is usable.
    QString Folder()
    {
        const std::optional<QString> folder = WindowRegistryFolder();
        EXPECT_TRUE(folder.has_value());
        return folder.value_or(QString());
    }

    // Every path in the platform root.
    std::set<fs::path> Paths() const
    {
        std::set<fs::path> paths;
        // Walks the whole root recursively, so anything made anywhere under it shows in a
        // comparison.
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Root()))
            paths.insert(entry.path());
        return paths;
    }
};

TEST_F(WindowRegistryTest, OnlyTheExactClassAndCurrentTitleAreFound)
{
    const struct
    {
        QString windowClass;
        QString title;
        bool found;
    } cases[] = {
        {kClass, kCaption, true},
        {kClass, QStringLiteral("PvcS"), false},        // still starting
        {kClass, QStringLiteral("Restarting"), false},  // handing over to its successor
        {QStringLiteral("TForm1"), kCaption, false},
        {QStringLiteral("tfwplotvane"), kCaption, false},
        {kClass, QStringLiteral("plotvane for windows"), false},
        {kClass, kCaption + QLatin1Char(' '), false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(qPrintable(each.windowClass + QLatin1Char('/') + each.title));
        // Each window is destroyed at the end of its iteration, which removes its record, so only
        // the current case's record can be found.
        const auto window = TitledWindow(each.title);
        WindowPublication *publication = PublishWindow(window.get(), each.windowClass);
        ASSERT_NE(publication, nullptr);

        // The lookup never changes; the cases vary what is published, including letter case and a
        // trailing space.
        const std::optional<WindowRecord> found = FindWindow(kClass, kCaption);
        ASSERT_EQ(found.has_value(), each.found);
        if (each.found) {
            EXPECT_EQ(found->processId, QCoreApplication::applicationPid());
            EXPECT_EQ(found->socketPath, publication->SocketPath());
        }
    }
}

TEST_F(WindowRegistryTest, TheRecordFollowsTheTitleAndGoesWithTheWindow)
{
    auto window = TitledWindow(QStringLiteral("PvcS"));
    WindowPublication *publication = PublishWindow(window.get(), kClass);
    ASSERT_NE(publication, nullptr);
    // Both paths are kept now because the publication goes away with the window.
    const QString recordPath = publication->RecordPath();
    const QString socketPath = publication->SocketPath();
    EXPECT_FALSE(FindWindow(kClass, kCaption));

    window->setWindowTitle(kCaption);
    EXPECT_TRUE(FindWindow(kClass, kCaption));
    EXPECT_FALSE(FindWindow(kClass, QStringLiteral("PvcS")));

    window->setWindowTitle(QStringLiteral("Restarting"));
    EXPECT_FALSE(FindWindow(kClass, kCaption));
    EXPECT_TRUE(FindWindow(kClass, QStringLiteral("Restarting")));
    // A title change leaves no ".saving" file beside the record.
    EXPECT_FALSE(QFile::exists(recordPath + QStringLiteral(".saving")));

    window.reset();
    EXPECT_FALSE(FindWindow(kClass, QStringLiteral("Restarting")));
    EXPECT_FALSE(QFile::exists(recordPath));
    EXPECT_FALSE(QFile::exists(socketPath));
}

TEST_F(WindowRegistryTest, ATitleThatCannotBeWrittenLeavesTheWindowUnfound)
{
    const auto window = TitledWindow(kCaption);
    ASSERT_NE(PublishWindow(window.get(), kClass), nullptr);

    // The next single write fails, so the record for "Restarting" cannot be written, and the old
    // title must not stay findable either.
    FailNextWrites(1);
    window->setWindowTitle(QStringLiteral("Restarting"));

    // Better not found at all than found under the title it no longer has.
    EXPECT_FALSE(FindWindow(kClass, kCaption));
    EXPECT_FALSE(FindWindow(kClass, QStringLiteral("Restarting")));
}

TEST_F(WindowRegistryTest, RecordsOfEndedOrSilentProcessesAndStrayFieldsAreSkipped)
{
    const QString folder = Folder();
    const qint64 self = QCoreApplication::applicationPid();
    // Records and sockets share a stem named from a process number, with ".win" and ".sock" added;
    // this stem claims this process.
    const QString stem = folder + QStringLiteral("/%1-900").arg(self);
    const QString ownSocket = stem + QStringLiteral(".sock");
    const QString strangerSocket = folder + QStringLiteral("/stranger.sock");
    const struct
    {
        const char *name;
        QByteArray text;
        bool listening;
        bool found;
    } cases[] = {
        {"sound", RecordText(self, ownSocket), true, true},
        {"ended process", RecordText(EndedProcessId(), ownSocket), true, false},
        {"socket refuses", RecordText(self, ownSocket), false, false},
        {"socket elsewhere", RecordText(self, strangerSocket), true, false},
        {"not a record", QByteArrayLiteral("class=TfWPlotvane\ntitle=Plotvane for Windows\n"), true, false},
        {"number as text", QByteArray(RecordText(self, ownSocket)).replace(QByteArray::number(self), "\"" + QByteArray::number(self) + "\""), true, false},
    };
    QLocalServer stranger;
    // The stranger listens throughout, so in "socket elsewhere" only the path can decide the
    // result, not a dead socket.
    ASSERT_TRUE(stranger.listen(strangerSocket));
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        WriteFile(stem + QStringLiteral(".win"), each.text);
        // The server is remade each iteration, so the own socket listens only in cases marked as
        // listening.
        QLocalServer server;
        if (each.listening) {
            ASSERT_TRUE(server.listen(ownSocket));
        }

        EXPECT_EQ(FindWindow(kClass, kCaption).has_value(), each.found);
    }
}

TEST_F(WindowRegistryTest, PublishingClearsWhatEndedProcessesLeftBehind)
{
    const QString folder = Folder();
    const QString ended = folder + QStringLiteral("/%1-1").arg(EndedProcessId());
    const QString living = folder + QStringLiteral("/%1-900").arg(QCoreApplication::applicationPid());
    // Publishing removes the ended process's files but keeps the living one's, even though "{}" is
    // no valid record.
    for (const QString &stem : {ended, living}) {
        WriteFile(stem + QStringLiteral(".win"), "{}");
        WriteFile(stem + QStringLiteral(".sock"), "");
    }

    const auto window = TitledWindow(kCaption);
    ASSERT_NE(PublishWindow(window.get(), kClass), nullptr);

    EXPECT_FALSE(QFile::exists(ended + QStringLiteral(".win")));
    EXPECT_FALSE(QFile::exists(ended + QStringLiteral(".sock")));
    EXPECT_TRUE(QFile::exists(living + QStringLiteral(".win")));
}

TEST_F(WindowRegistryTest, ARaiseRequestReachesTheWindowAndLeavesItAsItWas)
{
    const struct
    {
        const char *name;
        bool shownMinimized;
    } cases[] = {{"never shown", false}, {"minimised", true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const auto window = TitledWindow(kCaption);
        if (each.shownMinimized)
            window->showMinimized();
        WindowPublication *publication = PublishWindow(window.get(), kClass);
        ASSERT_NE(publication, nullptr);
        QSignalSpy raised(publication, &WindowPublication::raiseRequested);

        const std::optional<WindowRecord> found = FindWindow(kClass, kCaption);
        ASSERT_TRUE(found);
        EXPECT_TRUE(RequestRaise(*found));
        // After the signal arrives, the window is still hidden or still minimised, as it was
        // before the request.
        ASSERT_TRUE(raised.wait(kWaitMs));

        EXPECT_EQ(window->isVisible(), each.shownMinimized);
        EXPECT_EQ(window->isMinimized(), each.shownMinimized);
    }
}

TEST_F(WindowRegistryTest, AnythingButTheRaiseMessageIsDroppedUnread)
{
    const auto window = TitledWindow(kCaption);
    WindowPublication *publication = PublishWindow(window.get(), kClass);
    ASSERT_NE(publication, nullptr);
    QSignalSpy raised(publication, &WindowPublication::raiseRequested);

    // Each of these makes the window drop the connection at once.
    const QByteArray refused[] = {
        "RAISE\n", "raise \n", " raise\n", "raise\r\n", "raise\nraise\n", "show\n",
        QByteArray("rai\0se\n", 7), QByteArray(1 << 20, 'x'),
    };
    for (const QByteArray &message : refused) {
        SCOPED_TRACE(message.left(16).toStdString());
        QLocalSocket peer;
        QSignalSpy dropped(&peer, &QLocalSocket::disconnected);
        peer.connectToServer(publication->SocketPath());
        ASSERT_TRUE(peer.waitForConnected(kWaitMs));
        peer.write(message);
        // A disconnected signal on the peer's side shows that the window closed the connection.
        EXPECT_TRUE(dropped.wait(kWaitMs));
    }
    {
        // A message cut short by the peer is no request either.
        QLocalSocket peer;
        peer.connectToServer(publication->SocketPath());
        ASSERT_TRUE(peer.waitForConnected(kWaitMs));
        // No newline arrives before the peer leaves, so this must not raise.
        peer.write("raise");
        peer.flush();
        peer.disconnectFromServer();
    }

    // The one message, even in pieces, still works afterwards: the only raise.
    QLocalSocket peer;
    peer.connectToServer(publication->SocketPath());
    ASSERT_TRUE(peer.waitForConnected(kWaitMs));
    // Events are processed between the two writes, so the window can see "ra" before "ise\n" and
    // must join the pieces.
    peer.write("ra");
    peer.flush();
    QCoreApplication::processEvents();
    peer.write("ise\n");
    ASSERT_TRUE(raised.wait(kWaitMs));
    QCoreApplication::processEvents();
    // A count of one shows that none of the earlier messages raised the window.
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(WindowRegistryTest, RaiseIsSentOnlyToSocketsOfTheRegistry)
{
    // A listening socket under the root but outside the registry folder.
    const QString outside = QString::fromStdString((Root() / "elsewhere.sock").string());
    QLocalServer server;
    ASSERT_TRUE(server.listen(outside));
    QSignalSpy connected(&server, &QLocalServer::newConnection);

    // RequestRaise refuses a record whose socket lies outside the registry without connecting at
    // all, as the zero connection count confirms.
    EXPECT_FALSE(RequestRaise({kClass, kCaption, QCoreApplication::applicationPid(), outside}));
    QCoreApplication::processEvents();
    EXPECT_EQ(connected.count(), 0);
}

TEST_F(WindowRegistryTest, TheFolderIsPrivateOrTheRegistryIsOff)
{
    const fs::path runtime = Root() / "run" / "plotvane";
    const fs::path registry = runtime / "windows";
    const QString folder = Folder();
    EXPECT_EQ(folder.toStdString(), registry.string());
    for (const fs::path &made : {runtime, registry}) {
        struct stat info{};
        ASSERT_EQ(lstat(made.c_str(), &info), 0);
        // Both the runtime folder and the registry folder inside it must be made with mode 0700.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }

    // A widened mode is put back to 0700 by the next WindowRegistryFolder call.
    chmod(registry.c_str(), 0777);
    EXPECT_TRUE(WindowRegistryFolder());
    struct stat info{};
    ASSERT_EQ(stat(registry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder another user planted, or a link in its place, is not used:
    // the stand-in place is, for the publisher and the finder alike.
    const fs::path standIn = Root() / "tmp" / ("plotvane-" + std::to_string(geteuid())) / "windows";
    // Only root can hand the folder to another owner, here user 65534, so other runs skip this
    // part.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(registry.c_str(), 65534, 65534), 0);
        EXPECT_EQ(WindowRegistryFolder(), QString::fromStdString(standIn.string()));
        ASSERT_EQ(chown(registry.c_str(), 0, 0), 0);
        // Removing the fallback lets the link case below start without it.
        fs::remove_all(standIn.parent_path());
    }
    fs::remove_all(registry);
    const fs::path target = Root() / "planted";
    fs::create_directories(target);
    // The registry folder becomes a link to a folder elsewhere. ExistingWindowRegistryFolder
    // refuses it, WindowRegistryFolder turns to the fallback, and publishing and finding both use
    // it, leaving the target empty.
    fs::create_directory_symlink(target, registry);
    EXPECT_EQ(ExistingWindowRegistryFolder(), std::nullopt);
    EXPECT_EQ(WindowRegistryFolder(), QString::fromStdString(standIn.string()));
    auto window = TitledWindow(kCaption);
    EXPECT_NE(PublishWindow(window.get(), kClass), nullptr);
    EXPECT_TRUE(FindWindow(kClass, kCaption));
    EXPECT_TRUE(fs::is_empty(target));

    // With neither place usable the registry is off.
    window.reset();
    fs::remove_all(standIn);
    // With the fallback also a link, no folder is usable: PublishWindow returns null and writes
    // nothing into the target.
    fs::create_directory_symlink(target, standIn);
    EXPECT_FALSE(WindowRegistryFolder());
    const auto another = TitledWindow(kCaption);
    EXPECT_EQ(PublishWindow(another.get(), kClass), nullptr);
    EXPECT_TRUE(fs::is_empty(target));
}

// Looking for a window leaves no trace: a program that looks on another
// user's behalf (the installer, with root's rights) must make nothing in
// that user's runtime folder.
TEST_F(WindowRegistryTest, FindingAWindowMakesNothing)
{
    // Snapshot of every path, so the test can show that neither FindWindow nor
    // ExistingWindowRegistryFolder creates the folder that WindowRegistryFolder would.
    const std::set<fs::path> before = Paths();
    EXPECT_FALSE(FindWindow(kClass, kCaption));
    EXPECT_EQ(ExistingWindowRegistryFolder(), std::nullopt);
    EXPECT_EQ(Paths(), before);
}

} // namespace
} // namespace pv::platform
