// Start-up of the main program against a bare Qt main window, in the same run:
// each is started as a fresh process of this program, and the parent measures
// the time from its start to the first paint of its window and, for the main
// window, until its screenplays are listed, and reads each one's peak memory
// by then. The main window opens the generated story database (about 13.6 MB,
// 200 screenplays) and starts the spelling library with the English
// dictionary of the program folder, as a user's start does. Run under a
// display (xvfb-run, QT_QPA_PLATFORM=xcb) to count the window system's share
// too.
//
// Prints the medians, the ratio of the two start-up times (held to at most 2)
// and the main window's peak memory above the bare window's, as a multiple of
// the database's size (held to under 3).
#include "common/SpellExports.h"
#include "GeneratedDatabase.h"
#include "app/mainwindow/uWPlotvane.h"
#include "common/uPvReg.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "platform/MemoryReuse.h"
#include "platform/ProgramNames.h"
#include "storydb/StoryFolder.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The process's own peak memory: VmHWM starts afresh with the program, where
// getrusage's figure would carry over the parent's from before the exec.
long PeakKilobytes()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    long kilobytes = 0;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
            break;
    if (status)
        std::fclose(status);
    return kilobytes;
}

// Tells the parent, over standard output, when the window first paints, and
// then, once its screenplays are listed (at once for the bare window), its peak
// memory; then ends the program.
class StartWatch final : public QObject
{
public:
    StartWatch(QWidget *window, std::function<bool()> listed) : m_window(window), m_listed(std::move(listed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!m_painted && event->type() == QEvent::Paint && widget && widget->window() == m_window) {
            m_painted = true;
            std::printf("painted\n");
            std::fflush(stdout);
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this] {
                if (!m_listed())
                    return;
                std::printf("%ld\n", PeakKilobytes());
                std::fflush(stdout);
                std::_Exit(0);
            });
            poll->start(1);
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<bool()> m_listed;
    bool m_painted = false;
};

int RunChild(const std::string &kind, int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::unique_ptr<QMainWindow> window;
    std::function<bool()> listed = [] { return true; };
    if (kind == "bare") {
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
    } else {
        pv::platform::KeepFreedMemoryForReuse(); // as the program does
        // The spelling library and its dictionaries live in the program folder, not beside the bench.
        pv::SetSpellLibraryPathForTesting((fs::path(PV_DIST_DIR) / pv::platform::kSpellLibraryFileName).string());
        auto main = std::make_unique<pv::TfWPlotvane>();
        listed = [window = main.get()] { return window->StoryDatabaseOpened(); };
        window = std::move(main);
    }
    StartWatch watch(window.get(), listed);
    application.installEventFilter(&watch);
    window->show();
    return QApplication::exec();
}

struct Start
{
    double painted = 0;       // milliseconds from the start to the first paint
    double listed = 0;        // ... and until the screenplays are listed
    long peakKilobytes = 0;   // by then
};

// Starts this program as a child of the given kind and follows its reports.
Start Measure(const std::string &kind)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string mode = "--child";
    std::string kindArgument = kind;
    char *arguments[] = {self.data(), mode.data(), kindArgument.data(), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    Start start;
    std::string reply;
    char buffer[64];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        reply.append(buffer, static_cast<std::size_t>(count));
        if (start.painted == 0 && reply.find("painted\n") != std::string::npos)
            start.painted = since();
        const std::size_t lastLine = reply.find('\n', reply.find("painted\n") + 8);
        if (start.painted > 0 && lastLine != std::string::npos) {
            start.listed = since();
            start.peakKilobytes = std::strtol(reply.c_str() + reply.find("painted\n") + 8, nullptr, 10);
            break;
        }
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    if (start.peakKilobytes <= 0) {
        std::fprintf(stderr, "the %s window did not report its first paint and its list\n", kind.c_str());
        std::exit(1);
    }
    return start;
}

template<class Value>
Value Median(std::vector<Value> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argc, argv);

    const fs::path root = fs::temp_directory_path() / ("plotvane-startup-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    // A program that has started before: no first-run steps in the measured starts.
    pv::WriteUserSetting("user_setup", "4");
    pv::WriteUserSetting("renamed", "1");
    pv::WriteUserRegString(pv::spelling::kEngineFilesKey, pv::spelling::kMainDictionaryValue,
                           (fs::path(PV_DIST_DIR) / pv::spelling::kDictionaryFolder).string()
                               + pv::spelling::kDefaultDictionary + pv::spelling::kDictionaryExtension);
    const pv::bench::Database database = pv::bench::GenerateDatabase(pv::GetPlotvaneFolder(), 1);
    Measure("window"); // the file system's caches warm, as on a second start

    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
    std::vector<double> bareTimes, windowTimes, listedTimes;
    std::vector<long> barePeaks, windowPeaks;
    // The two alternate, so a busy moment of the machine falls on both.
    for (int run = 0; run < runs; ++run) {
        const Start bare = Measure("bare");
        const Start window = Measure("window");
        bareTimes.push_back(bare.painted);
        barePeaks.push_back(bare.peakKilobytes);
        windowTimes.push_back(window.painted);
        listedTimes.push_back(window.listed);
        windowPeaks.push_back(window.peakKilobytes);
    }
    const double bareTime = Median(bareTimes), windowTime = Median(windowTimes);
    const long barePeak = Median(barePeaks), windowPeak = Median(windowPeaks);
    const double size = static_cast<double>(database.disk.size());
    std::printf("Start-up, medians of %d starts, story database of %.1f MB:\n", runs, size / 1e6);
    std::printf("  bare Qt main window, first paint           %8.1f ms, peak %6.1f MiB\n", bareTime,
                barePeak / 1024.0);
    std::printf("  main window, first paint                   %8.1f ms\n", windowTime);
    std::printf("  main window, screenplays listed            %8.1f ms, peak %6.1f MiB\n", Median(listedTimes),
                windowPeak / 1024.0);
    std::printf("  first paint, main window / bare window     %8.2f   (held to at most 2)\n", windowTime / bareTime);
    std::printf("  peak memory above the bare window          %8.2f x the database size (held to under 3)\n",
                (windowPeak - barePeak) * 1024.0 / size);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
