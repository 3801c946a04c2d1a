// Runs a fuzz target without libFuzzer: every file of the folders (and every
// file) named on the command line goes once to LLVMFuzzerTestOneInput, in name
// order. This is how ctest replays the seeds and the regression inputs with the
// ordinary compiler and in the sanitizer build.
//
// Each input runs in a child process of its own, so that one input that
// crashes does not hide the others: the run goes on and names every input that
// failed. LeakSanitizer checks each child; a child then ends without running
// the exit handlers, which belong to the process that set them up, as what
// LLVMFuzzerInitialize made must outlive every input.
//
// A folder that does not exist, or a run that finds no input at all, fails:
// a misspelt path must not pass as an empty, green run. Files whose names start
// with "." are skipped (they keep otherwise empty folders in the repository).

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
// Present in a sanitizer build only.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

namespace fs = std::filesystem;

bool IsHidden(const fs::path &file)
{
    return file.filename().string().starts_with(".");
}

[[noreturn]] void RunInChild(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        _exit(1);
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A buffer of exactly the input's size, so that AddressSanitizer sees a
    // read past its end as libFuzzer would.
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    if (__lsan_do_leak_check)
        __lsan_do_leak_check(); // ends the process when something leaked
    std::fflush(nullptr);
    _exit(0);
}

// True when the input ran to its end and the child exited cleanly.
bool RunOne(const fs::path &file)
{
    std::fprintf(stderr, "Running: %s\n", file.c_str());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0)
        RunInChild(file);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "FAILED: %s (signal %d)\n", file.c_str(), WTERMSIG(status));
    else
        std::fprintf(stderr, "FAILED: %s (exit %d)\n", file.c_str(), WEXITSTATUS(status));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
            continue;
        }
        if (!fs::is_directory(path, error)) {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry &entry : fs::directory_iterator(path))
            if (entry.is_regular_file() && !IsHidden(entry.path()))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs found in the folders given\n");
        return 2;
    }
    std::size_t failed = 0;
    for (const fs::path &file : inputs)
        if (!RunOne(file))
            ++failed;
    std::fprintf(stderr, "%zu inputs ran, %zu failed\n", inputs.size(), failed);
    return failed == 0 ? 0 : 1;
}
