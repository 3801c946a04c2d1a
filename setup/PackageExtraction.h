#pragma once

#include "setup/Pak.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Unpacking a package into a folder of its own. The installer runs with
// administrator rights on a package it did not make, so an item's name is
// never trusted: a name that could leave the folder refuses the whole package
// before anything is written.
namespace pv {

// Why an item may not be unpacked under `name`, or "" when it may. A name is
// a relative path of parts separated by "/" or "\"; refused are an empty name,
// an absolute one, a drive ("C:"), empty parts, "." and "..", text that is not
// UTF-8, and control characters.
std::string ItemNameProblem(std::string_view name);

// The parts of a name that ItemNameProblem accepts.
std::vector<std::string> ItemNameParts(std::string_view name);

// Why the package must not be unpacked at all: an item whose name
// ItemNameProblem refuses, or two whose names differ only in letter case (by
// Unicode's rules, so "Ä.DC_" and "ä.DC_" are one); "" when it may be.
std::string PackageProblem(const TkwoPak &pak);

struct ItemExtractionFailure
{
    std::size_t index = 0;
    std::string name;
    std::string reason;
};

struct PackageExtraction
{
    // Set when nothing was unpacked: the package was refused or the folder
    // could not be made. Nothing has been written then.
    std::string error;
    // The fresh folder that holds the unpacked items; empty when refused.
    std::filesystem::path folder;
    std::size_t extracted = 0;
    // The items that could not be unpacked; the others are complete.
    std::vector<ItemExtractionFailure> failures;

    bool Refused() const { return !error.empty(); }
    bool Complete() const { return error.empty() && failures.empty(); }
};

// Before each item: its 0-based index and the number of items.
using ExtractionProgress = std::function<void(std::size_t index, std::size_t count)>;

// The name of the staging folders ExtractPackage makes, before their unique end.
inline constexpr char kStagingFolderPrefix[] = "Package.";

// The staging folders ExtractPackage made in `stagingParent` (an unpacking
// cut short leaves its own behind): real folders named by the prefix and the
// six characters mkdtemp adds.
std::vector<std::filesystem::path> StagingFolders(const std::filesystem::path &stagingParent);

// Checks every item's name, then makes a fresh folder inside `stagingParent`
// (which must exist) and unpacks each item to its name inside it. Files and
// folders are created new, through no link; an existing folder is never
// reused or emptied. A failing item is reported and the next one follows.
PackageExtraction ExtractPackage(const TkwoPak &pak, const std::filesystem::path &stagingParent,
                                 const ExtractionProgress &progress = {});

// Opens `packagePath` for reading only and extracts it as above; a package
// that cannot be opened is refused with the reason.
PackageExtraction ExtractPackageFile(const std::filesystem::path &packagePath,
                                     const std::filesystem::path &stagingParent,
                                     const ExtractionProgress &progress = {});

} // namespace pv
