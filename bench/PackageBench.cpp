// Packing a program folder into the installer's package and unpacking it
// again, against tar creating and extracting an archive of the same files in
// the same run: the median time of each, megabytes per second, and the ratio
// to tar (the goal: at most 2). The packer flushes its package to disk before
// it takes its name; tar flushes nothing, so tar is also timed with its
// archive flushed afterwards.
//
//   package_bench [program folder]     (default: the build's program folder)
#include "TarRun.h"
#include "setup/PackageExtraction.h"
#include "setup/PakPacker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

[[noreturn]] void Fail(const std::string &why)
{
    std::fprintf(stderr, "package_bench: %s\n", why.c_str());
    std::exit(1);
}

// The median of `kRuns` timed runs of `run`, each after an untimed `prepare`.
double MedianSeconds(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const auto start = Clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::ranges::sort(seconds);
    return seconds[seconds.size() / 2];
}

void RunTar(const std::vector<std::string> &arguments)
{
    if (!pv::bench::RunTar(arguments))
        Fail("tar failed");
}

void FlushFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        Fail("cannot flush " + file.string());
    ::close(fd);
}

std::uintmax_t BytesBelow(const fs::path &folder, std::size_t &files)
{
    std::uintmax_t bytes = 0;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
            ++files;
        }
    return bytes;
}

void Report(const char *what, double seconds, double tarSeconds, double megabytes)
{
    std::printf("%-22s %8.1f ms %8.0f MB/s   tar %8.1f ms   ratio %.2f\n", what, seconds * 1e3, megabytes / seconds,
                tarSeconds * 1e3, seconds / tarSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(PV_DIST_DIR);
    std::size_t files = 0;
    const double megabytes = static_cast<double>(BytesBelow(folder, files)) / 1e6;

    std::string pattern = (fs::temp_directory_path() / "pv-package-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("no work folder");
    const fs::path work = pattern;
    const fs::path package = work / pv::kPackageFileName;
    const fs::path archive = work / "archive.tar";
    const fs::path unpacked = work / "unpacked";
    const auto emptyUnpacked = [&] {
        fs::remove_all(unpacked);
        fs::create_directory(unpacked);
    };
    const auto nothing = [] {};

    const double pack = MedianSeconds(nothing, [&] {
        if (const pv::PackingResult packed = pv::PackProgramFolder(folder, package); !packed)
            Fail(packed.error);
    });
    const double extract = MedianSeconds(emptyUnpacked, [&] {
        if (const pv::PackageExtraction extraction = pv::ExtractPackageFile(package, unpacked); !extraction.Complete())
            Fail("unpacking failed: " + extraction.error);
    });
    const std::vector<std::string> create{"-cf", archive.string(), "-C", folder.string(), "."};
    const std::vector<std::string> unpack{"-xf", archive.string(), "-C", unpacked.string()};
    const double tarCreate = MedianSeconds(nothing, [&] { RunTar(create); });
    const double tarCreateFlushed = MedianSeconds(nothing, [&] {
        RunTar(create);
        FlushFile(archive);
    });
    const double tarExtract = MedianSeconds(emptyUnpacked, [&] { RunTar(unpack); });

    std::printf("%s: %zu files, %.1f MB; median of %d runs\n", folder.c_str(), files, megabytes, kRuns);
    Report("pack", pack, tarCreate, megabytes);
    Report("pack, tar flushed too", pack, tarCreateFlushed, megabytes);
    Report("unpack", extract, tarExtract, megabytes);
    fs::remove_all(work);
    return 0;
}
