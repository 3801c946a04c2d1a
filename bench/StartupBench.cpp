// Start-up of the main program against a bare Qt main window, in the same run:
// each is started as a fresh process, and the parent measures the time from
// its start to the first paint of its window and, for the main program, until
// its screenplays are listed, and reads each one's peak memory by then.
//
// The bare window is a program of its own (bare_window) that links Qt Widgets
// only. The main program is this bench started again: it runs the program's
// own entry (the single-copy lock, the splash, every window the program makes
// at start) with the program folder of the build, so it loads what WPlotvane
// loads and reads the same files. It opens the generated story database
// (about 13.6 MB, 200 screenplays) and starts the spelling library with the
// English dictionary, as a user's start does. Run under a display (xvfb-run,
// QT_QPA_PLATFORM=xcb) to count the window system's share too.
//
// Prints the medians, the ratio of the two start-up times (held to at most 2)
// and the main program's peak memory above the bare program's, as a multiple
// of the database's size (held to at most 3).
#include "GeneratedDatabase.h"
#include "StartWatch.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/program/MainWindowFactory.h"
#include "app/program/ProgramEntry.h"
#include "common/SpellExports.h"
#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "storydb/StoryFolder.h"

#include <QAction>
#include <QApplication>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr char kProgramMode[] = "--program";
constexpr int kUses = 100;

constexpr int kUseReportEvery = 10;

// A day's work in short: screenplays opened, an entry edited and saved, each
// time another screenplay; what the process holds is reported as "held
// <uses> <resident KiB> <KiB the heap has in use>" lines, from the moment the
// screenplays are listed. The two differ by what the heap keeps for reuse.
void UseProgram(pv::TfWPlotvane &window, int uses)
{
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvScreenPlays"));
    auto *save = window.findChild<QAction *>(QStringLiteral("Save1"));
    if (!list || !save || list->topLevelItemCount() == 0)
        std::abort();
    const auto report = [](int done) {
        std::printf("held %d %ld %zu\n", done, pv::bench::ResidentKilobytes(), mallinfo2().uordblks / 1024);
        std::fflush(stdout);
    };
    report(0);
    for (int use = 1; use <= uses; ++use) {
        list->clearSelection();
        list->topLevelItem(use % list->topLevelItemCount())->setSelected(true);
        window.lvScreenPlaysClick();
        window.Entry(0)->setPlainText(QStringLiteral("Edited on use %1").arg(use));
        save->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (use % kUseReportEvery == 0 || use == uses)
            report(use);
    }
}

// The main program as WPlotvane runs it, reporting its start; with `uses`,
// once listed it is used that often before it reports its readiness.
int RunProgram(int argc, char **argv, int uses)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pv::SetProgramFolderForTesting(std::string(PV_DIST_DIR));
    return pv::RunProgramEntry(argc, argv, [uses] {
        pv::ProgramWindows windows = pv::CreateProgramWindows();
        auto *main = static_cast<pv::TfWPlotvane *>(windows.mainWindow.get());
        pv::bench::ReportStart(main, [main, uses] {
            if (!main->StoryDatabaseOpened())
                return false;
            if (uses > 0)
                UseProgram(*main, uses);
            return true;
        });
        return windows;
    });
}

struct Start
{
    double painted = 0;       // milliseconds from the start to the first paint
    double listed = 0;        // ... and until the screenplays are listed
    long peakKilobytes = 0;   // by then
    std::vector<std::string> notes; // any other lines the program reported
};

// Starts the program and follows its reports (see StartWatch.h) until it ends.
Start Measure(const char *kind, std::string program, std::vector<std::string> arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    arguments.insert(arguments.begin(), program);
    std::vector<char *> argumentList;
    for (std::string &argument : arguments)
        argumentList.push_back(argument.data());
    argumentList.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argumentList.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    Start start;
    std::string reply;
    char buffer[256];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        reply.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = reply.find('\n')) != std::string::npos; reply.erase(0, end + 1)) {
            const std::string line = reply.substr(0, end);
            if (line == "painted") {
                start.painted = since();
            } else if (line.rfind("ready ", 0) == 0) {
                start.listed = since();
                start.peakKilobytes = std::strtol(line.c_str() + 6, nullptr, 10);
            } else {
                start.notes.push_back(line);
            }
        }
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    if (start.painted <= 0 || start.peakKilobytes <= 0) {
        std::fprintf(stderr, "the %s did not report its first paint and its readiness\n", kind);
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
    if (argc >= 3 && std::strcmp(argv[1], kProgramMode) == 0)
        return RunProgram(argc, argv, std::atoi(argv[2]));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto measureProgram = [&] { return Measure("main program", self, {kProgramMode, "0"}); };
    const auto measureBare = [] { return Measure("bare program", PV_BARE_WINDOW, {}); };

    const fs::path root = fs::temp_directory_path() / ("plotvane-startup-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    // A program that has started before: no first-run steps in the measured starts.
    pv::WriteUserSetting("user_setup", "4");
    pv::WriteUserSetting("renamed", "1");
    pv::WriteUserRegString(pv::spelling::kEngineFilesKey, pv::spelling::kMainDictionaryValue,
                           (fs::path(PV_DIST_DIR) / pv::spelling::kDictionaryFolder).string()
                               + pv::spelling::kDefaultDictionary + pv::spelling::kDictionaryExtension);
    const pv::bench::Database database = pv::bench::GenerateDatabase(pv::GetPlotvaneFolder(), 1);
    // The file system's caches warm, as on a second start.
    measureBare();
    measureProgram();

    const int runs = argc > 1 ? std::max(9, std::atoi(argv[1])) : 11;
    std::vector<double> bareTimes, windowTimes, listedTimes;
    std::vector<long> barePeaks, windowPeaks;
    // The two alternate, so a busy moment of the machine falls on both.
    for (int run = 0; run < runs; ++run) {
        const Start bare = measureBare();
        const Start window = measureProgram();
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
    std::printf("  bare Qt program, first paint               %8.1f ms, peak %6.1f MiB\n", bareTime,
                barePeak / 1024.0);
    std::printf("  main program, first paint                  %8.1f ms\n", windowTime);
    std::printf("  main program, screenplays listed           %8.1f ms, peak %6.1f MiB\n", Median(listedTimes),
                windowPeak / 1024.0);
    std::printf("  first paint, main program / bare program   %8.2f   (held to at most 2)\n", windowTime / bareTime);
    std::printf("  peak memory above the bare program         %8.2f x the database size (held to at most 3)\n",
                (windowPeak - barePeak) * 1024.0 / size);

    // Memory over a day's work: one more start, then opens and saves.
    const Start used = Measure("main program in use", self, {kProgramMode, std::to_string(kUses)});
    std::printf("Memory of the main program over %d opens and saves, each of another screenplay:\n", kUses);
    std::printf("                                               resident   heap in use\n");
    long first = 0, last = 0;
    for (const std::string &note : used.notes) {
        int uses = 0;
        long kilobytes = 0, inUse = 0;
        if (std::sscanf(note.c_str(), "held %d %ld %ld", &uses, &kilobytes, &inUse) != 3)
            continue;
        if (uses == 0)
            first = kilobytes;
        last = kilobytes;
        std::printf("  after %3d                                  %8.1f MiB  %8.1f MiB\n", uses, kilobytes / 1024.0,
                    inUse / 1024.0);
    }
    std::printf("  resident, grown by                         %8.1f MiB (held to a few)\n", (last - first) / 1024.0);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
