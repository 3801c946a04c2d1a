#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;
class QWidget;

// How one program finds another's top-level window and asks it to come to the
// front: a per-user folder of records, one per published window (its class,
// current title, display, process and the local socket it listens on). A record is
// rewritten atomically whenever the title changes and removed with the window,
// so a finder sees either the old title or the new one. The socket accepts one
// fixed message, "raise\n"; whatever else arrives is dropped unread.
namespace pv::platform {

struct WindowRecord
{
    QString windowClass;
    QString title;
    qint64 processId = 0;
    QString socketPath;  // a socket inside the registry folder
    QString display;     // where the window shows (CurrentDisplay); empty when not told
};

// The display this program shows its windows on, as its windowing system
// names it (an X display ":1", a Wayland socket "wayland-0"); empty where the
// windows show on no display a person sees (offscreen) or it cannot be told.
// Two copies of one login may show on two displays (a second seat, a remote
// desktop): a window of the one is not seen on the other.
QString CurrentDisplay();
// Test seam: the display CurrentDisplay gives, until called with nothing.
void SetCurrentDisplayForTesting(std::optional<QString> display);

// The registry folder, "windows" in the first of the runtime folder's places
// (RuntimeFolderCandidates) where both can be real folders owned by this
// user, created when missing; access by others is taken away. A place another
// user holds (a folder made by a program that ran as root, or by another user
// at a shared place such as /tmp) is passed over. Nothing when no place can
// be made so: the registry is then off.
std::optional<QString> WindowRegistryFolder();

// The registry folder as WindowRegistryFolder() would choose it, looked for
// only: nothing is made or changed, so a program acting for another user (the
// installer with root's rights) can look without leaving a trace. Nothing
// when it is not there.
std::optional<QString> ExistingWindowRegistryFolder();

// A published window's presence in the registry. It lives as a child of the
// window, so the record and socket go when the window is destroyed.
class WindowPublication final : public QObject
{
    Q_OBJECT
public:
    ~WindowPublication() override;

    const QString &RecordPath() const { return m_recordPath; }
    const QString &SocketPath() const { return m_socketPath; }

signals:
    // A raise request arrived; emitted before the window is raised, so tests
    // see it without a window manager.
    void raiseRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend WindowPublication *PublishWindow(QWidget *window, const QString &windowClass);

    WindowPublication(QWidget *window, QString windowClass, QString recordPath, QString socketPath);
    bool Listen();
    bool WriteRecord();
    void RemoveRecord();
    void AcceptConnections();
    void ReadRequest(QLocalSocket *connection);

    QPointer<QWidget> m_window;
    QString m_windowClass;
    QString m_recordPath;
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

// Publishes a top-level window under `windowClass` with its current title.
// The publication belongs to the window; nullptr when the registry is off or
// the record or socket cannot be made (the window is then not findable).
WindowPublication *PublishWindow(QWidget *window, const QString &windowClass);

// A window of a live process whose class and current title are exactly these
// and whose socket answers; nothing when there is none. Makes nothing.
std::optional<WindowRecord> FindWindow(const QString &windowClass, const QString &title);

// Sends the window of `record` the raise request; true when it was delivered.
// The owner raises and activates the window; it does not restore or show it.
bool RequestRaise(const WindowRecord &record);

} // namespace pv::platform
