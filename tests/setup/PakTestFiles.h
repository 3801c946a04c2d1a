#pragma once

#include "tests/support/TempPlatformRoot.h"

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

} // namespace pv::test
