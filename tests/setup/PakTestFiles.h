#pragma once

#include "tests/support/TempPlatformRoot.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Package files built byte by byte, independent of the classes under test, and
// a way to see that a folder was left exactly as it was.
namespace pv::test {

inline std::string LittleEndian(std::uint32_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

inline std::string Field(const std::string &text, std::size_t size)
{
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

inline std::string HeaderBytes(std::uint32_t dirOffset, std::uint32_t dirSize, const std::string &author = {})
{
    return LittleEndian(0, 2) + LittleEndian(1, 2) + LittleEndian(dirOffset, 4) + LittleEndian(dirSize, 4)
         + Field(author, 50) + std::string(24, 'X');
}

inline std::string EntryBytes(const std::string &name, std::uint32_t offset, std::uint32_t size,
                              std::uint16_t type = 0)
{
    return Field(name, 256) + LittleEndian(type, 2) + LittleEndian(offset, 4) + LittleEndian(size, 4);
}

struct TestItem
{
    std::string name;
    std::string data;
};

// A package as the writer lays it out: header, data back to back, directory.
inline std::string PackageBytes(const std::vector<TestItem> &items)
{
    std::string data;
    std::string directory;
    for (const TestItem &item : items) {
        directory += EntryBytes(item.name, static_cast<std::uint32_t>(86 + data.size()),
                                static_cast<std::uint32_t>(item.data.size()));
        data += item.data;
    }
    return HeaderBytes(static_cast<std::uint32_t>(86 + data.size()), static_cast<std::uint32_t>(items.size()))
         + data + directory;
}

// Every file and folder below `folder` with its content ("<folder>" for a folder).
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path &folder)
{
    std::map<std::string, std::string> tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).generic_string();
        tree[relative] = entry.is_directory() ? std::string("<folder>") : ReadWholeFile(entry.path());
    }
    return tree;
}

// A deterministic byte pattern that no shifted copy of itself matches.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// What a program run by a test said (standard output and error together) and
// how it ended.
struct ProgramRun
{
    int exitCode = -1;
    std::string output;
};

// Starts `words` (the program first) with its standard output and error going
// to `logFile`; its process id, or -1 when it could not be started.
inline pid_t SpawnLogged(std::vector<std::string> words, const std::filesystem::path &logFile)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Runs `words` and waits for it; what it said goes through `logFile`.
inline ProgramRun RunProgram(std::vector<std::string> words, const std::filesystem::path &logFile)
{
    ProgramRun run;
    const pid_t child = SpawnLogged(std::move(words), logFile);
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.output = ReadWholeFile(logFile);
    std::filesystem::remove(logFile);
    return run;
}

} // namespace pv::test
