// The processor time of a store as the program makes it: the generated story
// database of 13.6 MB loaded into a document, the screenplay in its middle
// opened, then an edit of it stored again and again. Prints the processor time
// (user and system, every thread of the process) of the first store after the
// load and the median of the later ones, each as milliseconds and as a multiple
// of the processor time of a plain write of the database's bytes. The writes
// and flushes wait on the disk, which processor time does not count.
//
// Usage: store_cpu_bench [stores]   (20 unless given, at least 3)
#include "GeneratedDatabase.h"
#include "app/document/ScreenplayDocument.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryReuse.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ProcessorSecondsOf(const std::function<void()> &road)
{
    const double start = ProcessorSeconds();
    road();
    return ProcessorSeconds() - start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string MiddleId(const std::string &text)
{
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(text);
    std::vector<std::string> ids;
    for (const pv::ObjectSpan &span : index.objects)
        if (span.kind == pv::kScreenplayKind)
            ids.push_back(span.id);
    return ids[ids.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int stores = std::max(3, argc > 1 ? std::atoi(argv[1]) : 20);
    pv::platform::KeepFreedMemoryForReuse(); // as the program does
    const fs::path folder = fs::temp_directory_path() / ("plotvane-store-cpu-" + std::to_string(getpid()));
    const pv::bench::Database database = pv::bench::GenerateDatabase(folder, 1);

    pv::ScreenplayDocument document;
    if (!document.Load(folder))
        return 1;
    const std::string id = MiddleId(document.DatabaseText());
    pv::TPlotvane_Data record = document.OpenScreenplay(id, nullptr);
    std::vector<double> times;
    for (int store = 0; store < stores; ++store) {
        record.sMainCharacter += " Edited " + std::to_string(store) + ".";
        times.push_back(ProcessorSecondsOf([&] {
            if (!document.Store(record))
                std::abort();
        }));
    }
    std::vector<double> plains;
    for (int write = 0; write < stores; ++write)
        plains.push_back(ProcessorSecondsOf([&] {
            if (!pv::platform::WriteFileAtomically(folder / "plain.bin", database.disk))
                std::abort();
        }));
    const double first = times.front();
    const double later = Median(std::vector<double>(times.begin() + 1, times.end()));
    const double plain = Median(plains);
    std::printf("Processor time of a store in a database of %.1f MB, %d stores:\n", database.disk.size() / 1e6,
                stores);
    std::printf("  first store after the load       %8.2f ms, / plain write %.2f\n", first * 1e3, first / plain);
    std::printf("  later stores (median)            %8.2f ms, / plain write %.2f\n", later * 1e3, later / plain);
    std::printf("  plain write+fsync+rename (median) %7.2f ms\n", plain * 1e3);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
