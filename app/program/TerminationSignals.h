#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace pv {

// While it lives, a request to end the program from outside (SIGTERM from the
// session or `kill`, SIGINT from a terminal, SIGHUP when the terminal goes)
// runs `onRequest` in the event loop instead of killing the process on the
// spot, so the program can keep the writer's work and store its layout before
// it ends. One instance at a time;
// the earlier handlers come back when it is destroyed.
class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onRequest, QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the signals could not be caught (they then act as before).
    bool IsActive() const { return m_notifier != nullptr; }

private:
    void Drain();

    std::function<void()> m_onRequest;
    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pv
