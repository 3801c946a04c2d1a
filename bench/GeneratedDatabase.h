#pragma once

#include <filesystem>
#include <string>

// A story database of realistic size for the benchmarks: `scale` times 200
// screenplays of 54 entries of about 1 KB, and 500 ideas (about 13.6 MB at
// scale 1).
namespace pv::bench {

struct Database
{
    std::filesystem::path folder;
    std::string text; // loaded form
    std::string disk; // as on disk
};

// Generates the database (the same for the same scale) and saves it in `folder`.
Database GenerateDatabase(const std::filesystem::path &folder, int scale);

// The same kind of database with `screenplays` screenplays and two ideas and a
// half to each (about 68 KB a screenplay); 200 give scale 1's database.
Database GenerateDatabaseOfScreenplays(const std::filesystem::path &folder, int screenplays);

} // namespace pv::bench
