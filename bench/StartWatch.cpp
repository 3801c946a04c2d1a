/*
 * Reports a started program's first paint and its readiness to a parent process over standard
 * output, and reads the process's memory figures from /proc/self/status. ReportStart installs a
 * StartWatch as an event filter on the whole application. The first Paint event of any widget
 * inside the given window prints "painted" and starts a 1 ms timer. That timer polls the ready
 * predicate until it holds, then prints "ready" with the peak KiB and ends the process on the
 * spot.
 */
#include "StartWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace pv::bench {
namespace {

class StartWatch final : public QObject
{
public:
    StartWatch(QWidget *window, std::function<bool()> ready) : m_window(window), m_ready(std::move(ready)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // m_painted makes only the first paint count. window() matches child widgets too, so a
        // paint of any widget inside the window qualifies.
        if (!m_painted && event->type() == QEvent::Paint && widget && widget->window() == m_window) {
            m_painted = true;
            std::printf("painted\n");
            std::fflush(stdout);
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                // The predicate may run the event loop itself.
                poll->stop();
                // The timer is stopped first so that a nested event loop inside the predicate
                // cannot fire it again. It is restarted while the predicate is false.
                if (!m_ready()) {
                    poll->start();
                    return;
                }
                std::printf("ready %ld\n", PeakKilobytes());
                std::fflush(stdout);
                // _Exit runs no destructors or atexit handlers and flushes no stdio, which is why
                // stdout is flushed just before it.
                std::_Exit(0);
            });
            poll->start(1);
        }
        // Returning false lets every event go on to its target unchanged.
        return false;
    }

private:
    QWidget *m_window;
    std::function<bool()> m_ready;
    bool m_painted = false;
};

} // namespace

void ReportStart(QWidget *window, std::function<bool()> ready)
{
    // Lives as long as the application, which the program ends through _Exit.
    auto *watch = new StartWatch(window, std::move(ready));
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

namespace {

long StatusKilobytes(const char *format)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    long kilobytes = 0;
    char line[256];
    // Reads line by line until one matches the format. The result is 0 if the file cannot be
    // opened or no line matches.
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format, &kilobytes) == 1)
            break;
    if (status)
        std::fclose(status);
    return kilobytes;
}

} // namespace

long PeakKilobytes()
{
    return StatusKilobytes("VmHWM: %ld kB");
}

long ResidentKilobytes()
{
    return StatusKilobytes("VmRSS: %ld kB");
}

} // namespace pv::bench
