#include "platform/qt/WindowRegistry.h"

#include "platform/AtomicFile.h"
#include "platform/PlatformRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kRaiseMessage[] = "raise\n";
constexpr qsizetype kRaiseMessageSize = sizeof kRaiseMessage - 1;
constexpr char kRecordSuffix[] = ".win";
constexpr char kSocketSuffix[] = ".sock";
// A record is a few lines; anything larger was not written by a publisher.
constexpr qint64 kMaxRecordSize = 64 * 1024;
constexpr int kSocketTimeoutMs = 1000;
// A peer that connects and never completes its message does not keep the
// connection (and its memory) for longer than this.
constexpr int kRequestTimeoutMs = 2000;

// A real folder (not a link someone planted) owned by this user.
bool IsOwnFolder(const fs::path &folder, struct stat &info)
{
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// Made when missing with access for the owner only. An existing one must be
// this user's own, and any access others had is taken away.
bool MakePrivateFolder(const fs::path &folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info{};
    return IsOwnFolder(folder, info) && ((info.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0);
}

fs::path RegistryIn(const fs::path &runtime)
{
    return runtime / "windows";
}

bool IsProcessAlive(qint64 processId)
{
    // A process of another user that took over a dead publisher's number
    // answers EPERM: for this user's registry that publisher is gone as well.
    return processId > 0 && processId <= std::numeric_limits<pid_t>::max()
           && kill(static_cast<pid_t>(processId), 0) == 0;
}

QString SocketPathFor(const QString &recordPath)
{
    return recordPath.chopped(qsizetype(sizeof kRecordSuffix - 1)) + QLatin1String(kSocketSuffix);
}

// "<pid>-<n>.win": the publisher's process number, or 0 for a name no
// publisher writes.
qint64 PublisherOf(const QFileInfo &record)
{
    const QString stem = record.completeBaseName();
    const qsizetype dash = stem.indexOf(QLatin1Char('-'));
    bool ok = false;
    const qint64 processId = dash > 0 ? stem.left(dash).toLongLong(&ok) : 0;
    return ok ? processId : 0;
}

QFileInfoList RecordFiles(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(kRecordSuffix)},
                                      QDir::Files | QDir::NoSymLinks, QDir::Name);
}

// A crashed publisher leaves its record and socket behind; its successors
// clear them so the folder does not fill up.
void RemoveRecordsOfEndedProcesses(const QString &folder)
{
    for (const QFileInfo &record : RecordFiles(folder)) {
        const qint64 publisher = PublisherOf(record);
        if (publisher == 0 || IsProcessAlive(publisher))
            continue;
        QFile::remove(record.filePath());
        QFile::remove(SocketPathFor(record.filePath()));
    }
}

// The record is another process's text: every field is checked, and its
// socket must be the one beside it, so a finder never connects elsewhere.
std::optional<WindowRecord> ReadRecord(const QFileInfo &file)
{
    if (file.size() > kMaxRecordSize)
        return std::nullopt;
    const std::optional<std::string> bytes = ReadFileBytes(QFile::encodeName(file.filePath()).toStdString());
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(bytes->data(), qsizetype(bytes->size())));
    const QJsonObject fields = document.object();
    const QJsonValue windowClass = fields.value(QLatin1String("class"));
    const QJsonValue title = fields.value(QLatin1String("title"));
    const QJsonValue processId = fields.value(QLatin1String("pid"));
    const QJsonValue socketPath = fields.value(QLatin1String("socket"));
    if (!windowClass.isString() || !title.isString() || !processId.isDouble()
        || !socketPath.isString())
        return std::nullopt;
    const double number = processId.toDouble();
    if (number != std::floor(number) || number < 1 || number > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    // A record of an older publisher tells no display.
    const QJsonValue display = fields.value(QLatin1String("display"));
    WindowRecord record{windowClass.toString(), title.toString(), static_cast<qint64>(number),
                        socketPath.toString(), display.isString() ? display.toString() : QString()};
    if (record.socketPath != SocketPathFor(file.filePath()))
        return std::nullopt;
    return record;
}

// Only sockets of this user's registry are ever spoken to.
bool IsRegistrySocket(const QString &socketPath)
{
    const std::optional<QString> folder = ExistingWindowRegistryFolder();
    const QFileInfo socket(socketPath);
    return folder && QDir::cleanPath(socketPath) == socketPath && socket.path() == *folder
           && socket.fileName().endsWith(QLatin1String(kSocketSuffix));
}

bool SocketAnswers(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool answers = socket.waitForConnected(kSocketTimeoutMs);
    socket.abort();
    return answers;
}

std::optional<QString> &DisplayOverride()
{
    static std::optional<QString> display;
    return display;
}

// ":0", ":0.0" and "unix:0" name one X display and its first screen.
QString NormalXDisplay(QString name)
{
    if (name.startsWith(QLatin1String("unix:")))
        name.remove(0, 4);
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    const qsizetype screen = colon < 0 ? -1 : name.indexOf(QLatin1Char('.'), colon);
    if (screen >= 0 && name.mid(screen) == QLatin1String(".0"))
        name.truncate(screen);
    return name;
}

int NextPublicationNumber()
{
    static int number = 0;
    return ++number;
}

void DropConnection(QLocalSocket *connection)
{
    connection->disconnect();
    connection->abort();
    connection->deleteLater();
}

} // namespace

QString CurrentDisplay()
{
    if (DisplayOverride())
        return NormalXDisplay(*DisplayOverride());
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return NormalXDisplay(qEnvironmentVariable("DISPLAY"));
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
        return socket.isEmpty() ? QStringLiteral("wayland-0") : socket;
    }
    return {};
}

void SetCurrentDisplayForTesting(std::optional<QString> display)
{
    DisplayOverride() = std::move(display);
}

std::optional<QString> WindowRegistryFolder()
{
    for (const fs::path &runtime : RuntimeFolderCandidates()) {
        std::error_code ignored;
        fs::create_directories(runtime.parent_path(), ignored);
        if (MakePrivateFolder(runtime) && MakePrivateFolder(RegistryIn(runtime)))
            return QFile::decodeName(RegistryIn(runtime).c_str());
    }
    return std::nullopt;
}

std::optional<QString> ExistingWindowRegistryFolder()
{
    // The first place whose registry is this user's own: a publisher passes
    // over the places another user holds, and those it cannot make.
    for (const fs::path &runtime : RuntimeFolderCandidates()) {
        struct stat info{};
        if (IsOwnFolder(runtime, info) && IsOwnFolder(RegistryIn(runtime), info))
            return QFile::decodeName(RegistryIn(runtime).c_str());
    }
    return std::nullopt;
}

WindowPublication::WindowPublication(QWidget *window, QString windowClass, QString recordPath,
                                     QString socketPath)
    : QObject(window)
    , m_window(window)
    , m_windowClass(std::move(windowClass))
    , m_recordPath(std::move(recordPath))
    , m_socketPath(std::move(socketPath))
{
}

WindowPublication::~WindowPublication()
{
    // The record first: a finder must never see a record whose socket is gone
    // for good and take the window for a dead one still listed.
    RemoveRecord();
    if (m_server != nullptr)
        m_server->close();
}

bool WindowPublication::Listen()
{
    m_server = new QLocalServer(this);
    // The registry folder already keeps other users out, so the socket needs no
    // options of its own. A socket of this name can only be left over from an
    // ended process that had this one's number.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &WindowPublication::AcceptConnections);
    return true;
}

bool WindowPublication::WriteRecord()
{
    if (m_window.isNull())
        return false;
    const QJsonObject record{
        {QStringLiteral("class"), m_windowClass},
        {QStringLiteral("title"), m_window->windowTitle()},
        {QStringLiteral("pid"), QCoreApplication::applicationPid()},
        {QStringLiteral("socket"), m_socketPath},
        {QStringLiteral("display"), CurrentDisplay()},
    };
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Indented);
    return WriteFileAtomically(QFile::encodeName(m_recordPath).toStdString(),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())))
        .ok;
}

void WindowPublication::RemoveRecord()
{
    QFile::remove(m_recordPath);
}

bool WindowPublication::eventFilter(QObject *watched, QEvent *event)
{
    // A record that keeps an old title would let a finder take the window for
    // what it no longer is ("Restarting" for the running main window): when
    // the new title cannot be written the window is better not found at all.
    if (watched == m_window && event->type() == QEvent::WindowTitleChange && !WriteRecord())
        RemoveRecord();
    return QObject::eventFilter(watched, event);
}

void WindowPublication::AcceptConnections()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        connection->setReadBufferSize(kRaiseMessageSize + 1);
        connect(connection, &QLocalSocket::readyRead, this,
                [this, connection] { ReadRequest(connection); });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, connection, [connection] { DropConnection(connection); });
        if (connection->bytesAvailable() > 0)
            ReadRequest(connection);
    }
}

void WindowPublication::ReadRequest(QLocalSocket *connection)
{
    // The message may come in pieces: wait while what came is the start of
    // it, and drop the peer at the first byte that does not fit.
    const QByteArray message = QByteArray::fromRawData(kRaiseMessage, kRaiseMessageSize);
    const QByteArray received = connection->peek(kRaiseMessageSize + 1);
    if (received.size() < kRaiseMessageSize && message.startsWith(received))
        return;
    DropConnection(connection);
    if (received != message || m_window.isNull())
        return;
    emit raiseRequested();
    // Brought to the front as it is: a minimised or hidden window stays so.
    m_window->raise();
    m_window->activateWindow();
}

WindowPublication *PublishWindow(QWidget *window, const QString &windowClass)
{
    if (window == nullptr)
        return nullptr;
    for (auto *existing : window->findChildren<WindowPublication *>(Qt::FindDirectChildrenOnly)) {
        if (existing->m_windowClass == windowClass)
            return existing;
    }
    const std::optional<QString> folder = WindowRegistryFolder();
    if (!folder)
        return nullptr;
    RemoveRecordsOfEndedProcesses(*folder);
    const QString stem = *folder + QLatin1Char('/')
                         + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                         + QString::number(NextPublicationNumber());
    auto *publication = new WindowPublication(window, windowClass,
                                              stem + QLatin1String(kRecordSuffix),
                                              stem + QLatin1String(kSocketSuffix));
    if (!publication->Listen() || !publication->WriteRecord()) {
        delete publication;
        return nullptr;
    }
    window->installEventFilter(publication);
    return publication;
}

std::optional<WindowRecord> FindWindow(const QString &windowClass, const QString &title)
{
    const std::optional<QString> folder = ExistingWindowRegistryFolder();
    if (!folder)
        return std::nullopt;
    for (const QFileInfo &file : RecordFiles(*folder)) {
        const std::optional<WindowRecord> record = ReadRecord(file);
        if (record && record->windowClass == windowClass && record->title == title
            && IsProcessAlive(record->processId) && SocketAnswers(record->socketPath))
            return record;
    }
    return std::nullopt;
}

bool RequestRaise(const WindowRecord &record)
{
    if (!IsRegistrySocket(record.socketPath))
        return false;
    QLocalSocket socket;
    socket.connectToServer(record.socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kSocketTimeoutMs))
        return false;
    socket.write(kRaiseMessage, kRaiseMessageSize);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kSocketTimeoutMs)) {
    }
    const bool delivered = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return delivered;
}

} // namespace pv::platform
