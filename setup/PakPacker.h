#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Making the installer's package from a program folder laid out as an
// installed copy looks.
namespace pv {

// The name the installer looks for beside itself.
inline constexpr char kPackageFileName[] = "setup.pkg";

// One file of the program folder and the packed name that installs it back.
struct PackedFile
{
    std::filesystem::path source;
    std::string relativePath; // "/"-separated, inside the program folder
    std::string packedName;
};

struct PackingResult
{
    bool ok = false;
    // Every file that cannot be packed, one a line; or why writing failed.
    std::string error;
    std::vector<PackedFile> files; // in package order

    explicit operator bool() const { return ok; }
};

// The program folder's files with their packed names, ordered by packed name.
// Refused, naming every such file: a file the packed names cannot carry, a
// file in a program's place that is not executable, a link or other special
// file, and two files whose packed names differ only in case.
PackingResult PlanPackage(const std::filesystem::path &programFolder);

// Packs every file of `programFolder` into the package `outputPackage`. The
// package is written beside the output and takes its place only when complete;
// on any failure the output is left as it was.
PackingResult PackProgramFolder(const std::filesystem::path &programFolder,
                                const std::filesystem::path &outputPackage);

} // namespace pv
