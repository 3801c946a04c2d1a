// The main window's roads on the database of the store benchmark (about 13.6 MB):
// opening a screenplay (parse and fill the 54 editors) and the save road of the
// File menu, measured in-process on the offscreen platform.
#include "GeneratedDatabase.h"
#include "app/mainwindow/uWPlotvane.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryReuse.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"
#include "storydb/uWPlotvane_File.h"

#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

template<class Road>
double MedianMilliseconds(Road road, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        road(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path root = fs::temp_directory_path() / ("plotvane-window-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    pv::platform::KeepFreedMemoryForReuse();

    const pv::bench::Database database = pv::bench::GenerateDatabase(pv::GetPlotvaneFolder(), 1);
    pv::TfWPlotvane window;
    window.show();
    while (!window.StoryDatabaseOpened()) // the database opens once the window is on screen
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *list = window.findChild<QTreeWidget *>("lvScreenPlays");

    const int runs = 15;
    const auto openScreenplay = [&](int i) {
        list->clearSelection();
        list->topLevelItem(i % list->topLevelItemCount())->setSelected(true);
        window.lvScreenPlaysClick();
    };
    const double open = MedianMilliseconds(openScreenplay, runs);
    // As the writer works: every section has been on screen once, so that
    // every entry has had its text laid out.
    auto *track = window.findChild<QSlider *>("sTrackBar1");
    for (const int entry : {4, 8, 9, 22, 36, 50, 0})
        track->setValue(entry);
    const double openAfterSections = MedianMilliseconds(openScreenplay, runs);
    auto *save = window.findChild<QAction *>("Save1");
    const double saved = MedianMilliseconds(
        [&](int i) {
            window.Entry(0)->setPlainText(QStringLiteral("Edited %1").arg(i));
            save->trigger();
        },
        runs);

    // The same bytes written as plainly as the disk allows, alternating with saves.
    const std::string disk = *pv::platform::ReadFileBytes(pv::StoryDatabasePath(pv::GetPlotvaneFolder()));
    std::vector<double> saves, plains;
    for (int i = 0; i < runs; ++i) {
        saves.push_back(MedianMilliseconds(
            [&](int) {
                window.Entry(0)->setPlainText(QStringLiteral("Edited again %1").arg(i));
                save->trigger();
            },
            1));
        plains.push_back(MedianMilliseconds(
            [&](int) {
                if (!pv::platform::WriteFileAtomically(root / "plain.bin", disk))
                    std::abort();
            },
            1));
    }
    std::sort(saves.begin(), saves.end());
    std::sort(plains.begin(), plains.end());
    const double savedAgain = saves[saves.size() / 2], plain = plains[plains.size() / 2];

    std::printf("Main window on a story database of %.1f MB, %d screenplays, medians of %d runs:\n",
                database.disk.size() / 1e6, list->topLevelItemCount(), runs);
    std::printf("  open a screenplay (parse, fill 54 editors)   %8.1f ms (aim: under 50)\n", open);
    std::printf("  the same, every section seen before          %8.1f ms\n", openAfterSections);
    std::printf("  File > Save after an edit (store, refill)    %8.1f ms\n", saved);
    std::printf("  plain write+fsync+rename of the same bytes   %8.1f ms\n", plain);
    std::printf("  File > Save / plain write                    %8.2f   (held to at most 2)\n", savedAgain / plain);
    window.close();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
