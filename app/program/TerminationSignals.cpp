/*
 * Turns the termination signals into a call in the event loop. The constructor makes a nonblocking
 * socket pair and installs a handler that writes one byte to its write end. A socket notifier on
 * the read end runs Drain, which empties it and calls the callback. The write end lives in a
 * global, so only an instance made while no other holds it installs anything; any other stays
 * inactive.
 */
#include "app/program/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pv {
namespace {

constexpr std::array kCaughtSignals{SIGTERM, SIGINT, SIGHUP};

// Written from the signal handler, where nothing but async-signal-safe calls
// may run: the handler only wakes the event loop through this descriptor.
volatile sig_atomic_t g_writeEnd = -1;

// Filled by the constructor's sigaction calls in the order of kCaughtSignals, and put back by the
// destructor.
std::array<struct sigaction, kCaughtSignals.size()> &EarlierActions()
{
    static std::array<struct sigaction, kCaughtSignals.size()> actions{};
    return actions;
}

void WakeEventLoop(int)
{
    // write may change errno under the code the signal interrupted, which could be reading it.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; losing this one loses nothing.
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onRequest, QObject *parent)
    : QObject(parent)
    , m_onRequest(std::move(onRequest))
{
    if (g_writeEnd != -1)
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);

    struct sigaction action{};
    action.sa_handler = WakeEventLoop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps system calls that the signal interrupts from failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i)
        sigaction(kCaughtSignals[i], &action, &EarlierActions()[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier == nullptr)
        return;
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i)
        sigaction(kCaughtSignals[i], &EarlierActions()[i], nullptr);
    delete m_notifier;
    close(g_writeEnd);
    close(m_readEnd);
    g_writeEnd = -1;
}

void TerminationSignals::Drain()
{
    std::array<char, 64> bytes;
    // One callback however many signals arrived since the last wake-up.
    while (read(m_readEnd, bytes.data(), bytes.size()) > 0) {
    }
    if (m_onRequest)
        m_onRequest();
}

} // namespace pv
