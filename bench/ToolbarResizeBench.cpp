// The toolbar while the main window is resized: 100 resizes delivered one
// after the other without a pass of the event loop between them (a drag of the
// window's edge that outruns the program), then 100 resizes each followed by
// a pass (a slow drag). Prints how often the toolbar was built and arranged
// and the time a resize takes, beside the time of a full rebuild as the
// toolbar would take it if every resize made its widgets again.
//
//   toolbar_resize_bench   (run offscreen by default; under a display with QT_QPA_PLATFORM=xcb)
#include "app/mainwindow/uWPlotvane.h"
#include "app/toolbar/QmToolbar.h"
#include "common/uPvcDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kResizes = 100;

class ResizeCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

struct Run
{
    int resizesSeen = 0;
    int builds = 0;
    int arranges = 0;
    double microsecondsPerResize = 0;
};

// Widths from the window's narrowest on, back and forth as a drag goes.
int WidthOf(const QWidget &window, int step)
{
    return window.minimumWidth() + (step % 2 ? 300 : 0) + step;
}

// Resizes the window `kResizes` times; `betweenResizes` runs after each one.
Run Resize(pv::TfWPlotvane &window, pv::QmToolbar &toolbar, const std::function<void()> &betweenResizes)
{
    ResizeCounter counter;
    toolbar.installEventFilter(&counter);
    const int builds = toolbar.BuildCount();
    const int arranges = toolbar.ArrangeCount();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < kResizes; ++step) {
        window.resize(WidthOf(window, step), window.height());
        // The window's layout hands the new width down at once, as it does on screen.
        window.layout()->activate();
        window.centralWidget()->layout()->activate();
        betweenResizes();
    }
    QApplication::processEvents();
    Run run;
    run.microsecondsPerResize = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kResizes;
    run.resizesSeen = counter.count;
    run.builds = toolbar.BuildCount() - builds;
    run.arranges = toolbar.ArrangeCount() - arranges;
    toolbar.removeEventFilter(&counter);
    return run;
}

void Print(const char *what, const Run &run)
{
    std::printf("  %-34s %8d %8d %8d %14.1f\n", what, run.resizesSeen, run.builds, run.arranges,
                run.microsecondsPerResize);
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path root = fs::temp_directory_path() / ("plotvane-toolbar-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    pv::SetProgramFolderForTesting(std::string(PV_DIST_DIR) + "/");

    int result = 0;
    {
        pv::TfWPlotvane window;
        window.show();
        QElapsedTimer opening;
        opening.start();
        while (!window.StoryDatabaseOpened() && opening.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        auto *toolbar = window.findChild<pv::QmToolbar *>(QStringLiteral("pToolBarCanvas"));
        if (!toolbar) {
            std::fprintf(stderr, "toolbar_resize_bench: the window has no toolbar\n");
            result = 1;
        } else {
            const Run storm = Resize(window, *toolbar, [] {});
            const Run paced = Resize(window, *toolbar, [] { QApplication::processEvents(); });

            QElapsedTimer timer;
            timer.start();
            for (int step = 0; step < kResizes; ++step)
                window.ResetQmToolBar();
            const double rebuildMicroseconds = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kResizes;
            QApplication::processEvents();

            std::printf("%d resizes of the main window (widths %d to %d), toolbar of the default layout\n\n",
                        kResizes, WidthOf(window, 0), WidthOf(window, kResizes - 1));
            std::printf("  %-34s %8s %8s %8s %14s\n", "", "resizes", "builds", "arranges", "us a resize");
            Print("without a pass between resizes", storm);
            Print("a pass of the event loop after each", paced);
            // The time of a resize is the whole window's: its layout, the toolbar and, when paced, the paint.
            std::printf("\n  a full rebuild of the toolbar takes %.1f us: rebuilding on every resize would add\n"
                        "  %.0f %% to a paced resize and %.0f %% to one without a pass\n",
                        rebuildMicroseconds, 100.0 * rebuildMicroseconds / paced.microsecondsPerResize,
                        100.0 * rebuildMicroseconds / storm.microsecondsPerResize);
            if (storm.arranges > 1 || storm.builds > 0 || paced.builds > 0)
                result = 1;
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
