// Costs of the story database roads on a generated database of realistic size:
// 200 screenplays of 54 entries of about 1 KB and 500 ideas (about 13.6 MB), and
// the same doubled. Prints Google Benchmark's timings, then the ratios the
// database is held to: a store against one plain write of the same bytes, and
// the growth of each road when the database doubles; last, a store of a
// screenplay with one entry of 4 MB against a plain write of its database.
#include "GeneratedDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryReuse.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using pv::bench::Database;

Database Generate(int scale)
{
    const std::string name = "plotvane-bench-" + std::to_string(getpid()) + "-" + std::to_string(scale);
    return pv::bench::GenerateDatabase(fs::temp_directory_path() / name, scale);
}

const Database &Of(int scale)
{
    static Database single = Generate(1);
    static Database doubled = Generate(2);
    return scale == 1 ? single : doubled;
}

std::string MiddleId(const std::string &text)
{
    std::string ids = pv::ListScreenplayIDs(text);
    std::vector<std::string> all;
    for (std::size_t at = 0, comma; (comma = ids.find(',', at)) != std::string::npos; at = comma + 1)
        all.push_back(ids.substr(at, comma - at));
    return all[all.size() / 2];
}

// ---- the roads ---------------------------------------------------------------

// The screenplay in the middle of the database, opened and edited.
const pv::TPlotvane_Data &EditedRecord(const Database &database)
{
    static std::map<const Database *, pv::TPlotvane_Data> edited;
    auto found = edited.find(&database);
    if (found == edited.end()) {
        const std::string id = MiddleId(database.text);
        pv::TPlotvane_Data record;
        pv::ParseScreenplayObject(pv::GetScreenplayObject(database.text, id), id, record);
        record.sMainCharacter += " Edited.";
        found = edited.emplace(&database, record).first;
    }
    return found->second;
}

// The database as the program holds it from save to save: the first store
// after the load lays it out whole, every later one changes it in place.
pv::HeldStoryDatabase &HeldText(const Database &database)
{
    static std::map<const Database *, pv::HeldStoryDatabase> held;
    auto found = held.find(&database);
    if (found == held.end())
        found = held.emplace(&database, pv::HeldStoryDatabase{database.text, pv::IndexStoryDatabase(database.text)})
                    .first;
    return found->second;
}

// Splice, lay out what changed, rotate, write, fsync, and the text as saved
// where the program holds it.
void StoreEdited(const Database &database)
{
    if (!pv::StoreScreenplay(database.folder, HeldText(database), EditedRecord(database)))
        std::abort();
}

// The first store after a load: the whole text laid out, and handed back as saved.
void StoreEditedAfterLoad(const Database &database)
{
    pv::StoryDbResult stored = pv::StoreScreenplay(database.folder, database.text, EditedRecord(database));
    if (!stored)
        std::abort();
    benchmark::DoNotOptimize(stored.savedText.data());
}

void PlainWrite(const Database &database)
{
    if (!pv::platform::WriteFileAtomically(database.folder / "plain.bin", database.disk))
        std::abort();
}

void ListAll(const Database &database)
{
    const pv::StoryDbIndex index = pv::IndexStoryDatabase(database.text);
    std::size_t names = 0;
    for (const pv::ObjectSpan &span : index.objects) {
        if (span.kind != pv::kScreenplayKind)
            continue;
        const pv::AttributeValues values(pv::ObjectText(database.text, span));
        names += values.Value("projname").size() + values.Value("projgenre").size();
    }
    benchmark::DoNotOptimize(names);
}

void OpenOne(const Database &database)
{
    const std::string id = MiddleId(database.text);
    pv::TPlotvane_Data record;
    pv::ParseScreenplayObject(pv::GetScreenplayObject(database.text, id), id, record);
    benchmark::DoNotOptimize(record.sName.data());
}

void LoadFromDisk(const Database &database)
{
    const pv::LoadedStoryDatabase loaded = pv::LoadStoryDatabase(database.folder);
    benchmark::DoNotOptimize(loaded.text.data());
}

template<void (*Road)(const Database &)>
void Bench(benchmark::State &state)
{
    const Database &database = Of(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Road(database);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * database.disk.size());
}

BENCHMARK(Bench<StoreEdited>)->Name("StoreEditedScreenplay")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<StoreEditedAfterLoad>)->Name("StoreEditedAfterLoad")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<PlainWrite>)->Name("PlainWriteFsyncRename")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<ListAll>)->Name("ListAllScreenplays")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<OpenOne>)->Name("OpenOneScreenplay")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<LoadFromDisk>)->Name("LoadDatabase")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- the ratios ----------------------------------------------------------------

double MedianSeconds(const std::function<void()> &road, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        road();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long MaxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Run in a fresh process of its own: loads the database of `folder`, opens and
// edits the middle screenplay, and stores it. Prints the peak memory of the
// store above what the program and the loaded database took before it, as a
// multiple of the database's size.
int MeasureStorePeak(const fs::path &folder)
{
    const pv::LoadedStoryDatabase loaded = pv::LoadStoryDatabase(folder);
    Database database{folder, loaded.text, {}};
    const pv::TPlotvane_Data record = EditedRecord(database);
    const auto size = static_cast<double>(fs::file_size(pv::StoryDatabasePath(folder)));
    const long before = MaxResidentKilobytes();
    if (!pv::StoreScreenplay(folder, database.text, record))
        return 1;
    std::printf("%.2f\n", (MaxResidentKilobytes() - before) * 1024.0 / size);
    return 0;
}

double StorePeakOverDatabaseSize(const Database &database)
{
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --store-peak '"
                                + database.folder.string() + "'";
    FILE *child = popen(command.c_str(), "r");
    double ratio = -1;
    if (child) {
        if (std::fscanf(child, "%lf", &ratio) != 1)
            ratio = -1;
        pclose(child);
    }
    return ratio;
}

void PrintRatios()
{
    const Database &single = Of(1);
    const Database &doubled = Of(2);
    EditedRecord(single);
    EditedRecord(doubled);
    const int runs = 15;
    // Single and doubled runs alternate, so a busy moment of the machine falls on both.
    std::vector<double> store1, store2, first1, plain1, list1, list2, open1, open2;
    for (int i = 0; i < runs; ++i) {
        store1.push_back(MedianSeconds([&] { StoreEdited(single); }, 1));
        store2.push_back(MedianSeconds([&] { StoreEdited(doubled); }, 1));
        first1.push_back(MedianSeconds([&] { StoreEditedAfterLoad(single); }, 1));
        plain1.push_back(MedianSeconds([&] { PlainWrite(single); }, 1));
        list1.push_back(MedianSeconds([&] { ListAll(single); }, 1));
        list2.push_back(MedianSeconds([&] { ListAll(doubled); }, 1));
        open1.push_back(MedianSeconds([&] { OpenOne(single); }, 1));
        open2.push_back(MedianSeconds([&] { OpenOne(doubled); }, 1));
    }
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double store1m = median(store1), store2m = median(store2), first1m = median(first1),
                 plain1m = median(plain1);
    const double list1m = median(list1), list2m = median(list2), open1m = median(open1),
                 open2m = median(open2);
    std::printf("\nStory database of %.1f MB (doubled: %.1f MB), medians of %d runs:\n",
                single.disk.size() / 1e6, doubled.disk.size() / 1e6, runs);
    std::printf("  store one edited screenplay     %8.1f ms\n", store1m * 1e3);
    std::printf("  plain write+fsync+rename        %8.1f ms\n", plain1m * 1e3);
    std::printf("  store / plain write             %8.2f   (held to at most 2)\n", store1m / plain1m);
    std::printf("  first store after a load        %8.1f ms, / plain write %.2f\n", first1m * 1e3,
                first1m / plain1m);
    std::printf("  store, doubled / single         %8.2f   (held to at most 2.2)\n", store2m / store1m);
    std::printf("  list all screenplays            %8.1f ms, doubled / single %.2f\n", list1m * 1e3,
                list2m / list1m);
    std::printf("  open one screenplay             %8.2f ms, doubled / single %.2f\n", open1m * 1e3,
                open2m / open1m);
    std::printf("  peak memory of a store          %8.2f x the database size (held to at most 4)\n",
                StorePeakOverDatabaseSize(single));
}

// ---- one long entry ------------------------------------------------------------

// About `size` bytes of prose in paragraphs of about `paragraph` bytes between
// CR LF breaks, with the "&" and "<" a save must escape among ordinary words.
std::string LongProse(std::size_t size, std::size_t paragraph)
{
    static const char *words[] = {"the", "writer", "opens", "a", "door", "&", "<", "storm",
                                  "harbour", "letter", "night", "runs", "silence", "she", "he",
                                  "they", "answers", "caf\xC3\xA9", "waits", "for", "morning"};
    std::mt19937 random(20261216);
    std::string text;
    text.reserve(size + 64);
    std::size_t paragraphStart = 0;
    while (text.size() < size) {
        text += words[random() % std::size(words)];
        text += ' ';
        if (text.size() - paragraphStart >= paragraph) {
            text += "end.\r\n\r\n";
            paragraphStart = text.size();
        }
    }
    text += "end.";
    return text;
}

// The template and one screenplay whose entry holds 4 MB of prose, stored after
// an edit of that entry, against a plain write of the database's bytes as that
// store left them on disk. A store's cost must follow the database's size, not
// the length of its longest entry or line, so it is held to the same ratio as a
// store in the large database. The prose is a draft pasted in whole, with
// breaks only between its four long paragraphs: a step that is quadratic in a
// line's length hides behind short paragraphs. A slow store is not run again
// and again: the runs stop once they have taken a while, and the median of
// those few is printed.
constexpr std::size_t kLongEntryBytes = std::size_t{4} << 20;

void PrintLongEntryRatio()
{
    const fs::path folder =
        fs::temp_directory_path() / ("plotvane-bench-" + std::to_string(getpid()) + "-long-entry");
    fs::create_directories(folder);
    const pv::StoryDbResult saved = pv::SaveStoryDatabase(folder, pv::NewStoryDatabase());
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error.c_str());
        std::abort();
    }
    pv::TPlotvane_Data record;
    record.sID = "112";
    record.sName = "The Long Draft";
    record.sGenre = "Drama";
    record.sMainCharacter = LongProse(kLongEntryBytes, kLongEntryBytes / 4);
    std::string text = saved.savedText;
    text.insert(text.rfind("</database>"), pv::BuildScreenplayObject(record));
    pv::HeldStoryDatabase held{std::move(text), {}};
    held.index = pv::IndexStoryDatabase(held.text);

    const int mostRuns = 9;
    const double enough = 20; // seconds of stores, after which no further run starts
    std::vector<double> stores, plains;
    double spent = 0;
    std::size_t diskSize = 0;
    for (int run = 0; run < mostRuns && (run == 0 || spent < enough); ++run) {
        record.sMainCharacter += " Edited " + std::to_string(run) + ".";
        pv::StoryDbResult stored;
        const double store = MedianSeconds([&] { stored = pv::StoreScreenplay(folder, held, record); }, 1);
        if (!stored) {
            std::fprintf(stderr, "%s\n", stored.error.c_str());
            std::abort();
        }
        spent += store;
        stores.push_back(store);
        auto disk = pv::platform::ReadFileBytes(pv::StoryDatabasePath(folder));
        if (!disk)
            std::abort();
        diskSize = disk->size();
        const Database written{folder, {}, std::move(*disk)};
        for (int write = 0; write < 5; ++write)
            plains.push_back(MedianSeconds([&] { PlainWrite(written); }, 1));
    }
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double storeM = median(stores), plainM = median(plains);
    std::printf("\nOne screenplay with an entry of %.1f MB of prose (database %.1f MB), median of %zu store runs:\n",
                kLongEntryBytes / 1e6, diskSize / 1e6, stores.size());
    std::printf("  store after an edit of the entry %8.1f ms\n", storeM * 1e3);
    std::printf("  plain write+fsync+rename         %8.1f ms\n", plainM * 1e3);
    std::printf("  store / plain write              %8.2f   (held to at most 3)\n", storeM / plainM);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--store-peak")
        return MeasureStorePeak(argv[2]);
    pv::platform::KeepFreedMemoryForReuse(); // as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios();
    PrintLongEntryRatio();
    for (int scale : {1, 2}) {
        std::error_code ignored;
        fs::remove_all(Of(scale).folder, ignored);
    }
    benchmark::Shutdown();
    return 0;
}
