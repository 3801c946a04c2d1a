#pragma once

#include <filesystem>
#include <string>

// A story database of realistic size for the benchmarks: `scale` times 200
// screenplays of 54 entries of about 1 KB, and 500 ideas.
namespace pv::bench {

struct Database
{
    std::filesystem::path folder;
    std::string text; // loaded form
    std::string disk; // as on disk
};

// Generates the database (the same for the same scale) and saves it in `folder`.
Database GenerateDatabase(const std::filesystem::path &folder, int scale);

} // namespace pv::bench
