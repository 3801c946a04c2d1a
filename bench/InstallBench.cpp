// Setup's whole install of the program folder, against tar unpacking an archive
// of the same files followed by one sync of their file system: the floor for
// putting those files on the disk so that a crash cannot take them back. Each
// install runs under a fresh platform root (the install folder, the machine's
// settings, menu and icons, the remover, the user's story folder and desktop);
// installs and tar runs alternate, each after a sync of its own so that none
// pays for what the one before left unwritten. Prints the medians and their
// ratio (the goal: at most 2).
//
//   install_bench [runs] [program folder]   (9 runs, the build's program folder)
#include "TarRun.h"
#include "platform/ProgramNames.h"
#include "setup/InstallEngine.h"
#include "setup/PakPacker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string &why)
{
    std::fprintf(stderr, "install_bench: %s\n", why.c_str());
    std::exit(1);
}

// Says yes to the install and to the desktop's launcher, no to starting the program.
class YesConversation final : public pv::InstallConversation
{
public:
    bool Ask(std::string_view question) override { return question != pv::setup_text::kOfferRun; }
    void Tell(std::string_view) override {}
    void SetStatus(std::string_view) override {}
    void SetProgress(int, int) override {}
};

void SyncFileSystemOf(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        Fail("cannot sync the file system of " + folder.string());
    ::close(fd);
}

// The seconds `run` takes, in a fresh folder made (and the disk synced) first
// and removed after.
double TimeInFreshFolder(const fs::path &folder, const std::function<void(const fs::path &)> &run)
{
    fs::create_directories(folder);
    SyncFileSystemOf(folder);
    const auto start = Clock::now();
    run(folder);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(folder);
    return seconds;
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const fs::path program = argc > 2 ? fs::path(argv[2]) : fs::path(PV_DIST_DIR);

    std::string pattern = (fs::temp_directory_path() / "pv-install-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("no work folder");
    const fs::path work = pattern;
    const fs::path setupFolder = work / "setup";
    fs::create_directories(setupFolder);
    if (const pv::PackingResult packed = pv::PackProgramFolder(program, setupFolder / pv::kPackageFileName); !packed)
        Fail(packed.error);
    // The remover is a copy of Setup; a stand-in does, as its size is nothing to the package's.
    std::ofstream(setupFolder / pv::platform::kSetupProgramName) << "#!/bin/sh\nexit 0\n";
    fs::permissions(setupFolder / pv::platform::kSetupProgramName, fs::perms(0755));
    const fs::path archive = work / "program.tar";
    if (!pv::bench::RunTar({"-cf", archive.string(), "-C", program.string(), "."}))
        Fail("tar could not pack " + program.string());

    std::vector<double> installs, tars;
    for (int run = 0; run < runs; ++run) {
        installs.push_back(TimeInFreshFolder(work / "root", [&](const fs::path &root) {
            setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
            YesConversation conversation;
            const pv::InstallReport report = pv::RunInstall({pv::DefaultInstallFolder(), pv::DefaultStartMenuFolder()},
                                                            setupFolder, pv::InvokingUser(), conversation);
            if (!report.finished)
                Fail("the install did not finish: " + (report.failures.empty() ? std::string("?") : report.failures[0]));
        }));
        tars.push_back(TimeInFreshFolder(work / "tar", [&](const fs::path &folder) {
            if (!pv::bench::RunTar({"-xf", archive.string(), "-C", folder.string()}))
                Fail("tar could not unpack");
            SyncFileSystemOf(folder);
        }));
    }
    unsetenv("PLOTVANE_PLATFORM_ROOT");
    fs::remove_all(work);

    const double install = Median(installs), tar = Median(tars);
    std::printf("%s, medians of %d interleaved runs:\n", program.c_str(), runs);
    std::printf("  Setup's whole install          %8.1f ms\n", install * 1e3);
    std::printf("  tar -x and one sync            %8.1f ms\n", tar * 1e3);
    std::printf("  install / tar and sync         %8.2f   (goal: at most 2)\n", install / tar);
    return 0;
}
