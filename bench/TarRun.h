#pragma once

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// tar, the floor the installer's benchmarks measure it against.
namespace pv::bench {

// Runs tar with `arguments` and waits for it; whether it ran and succeeded.
inline bool RunTar(const std::vector<std::string> &arguments)
{
    std::vector<std::string> words{"tar"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "tar", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace pv::bench
