/*
 * Turns a program folder into a package in two steps. PlanPackage walks the folder, hands each
 * entry that is not a folder to PlanFile, collects every problem rather than stopping at the
 * first, and sorts the accepted files by packed name. PackProgramFolder then writes that plan into
 * a hidden FileBeside through a TkwoPak, closes the package so its header and directory are
 * written, and commits it over the output only after all of that succeeded.
 */
#include "setup/PakPacker.h"

#include "setup/PackedNames.h"
#include "setup/Pak.h"
#include "setup/PakFiles.h"
#include "platform/Quoted.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Readers ignore an item's type number; the packer gives every item this one.
constexpr std::uint16_t kPackedItemType = 0;

std::string Folded(std::string text)
{
    // Bytes go through unsigned char before tolower, so UTF-8 bytes above 127 never reach it as
    // negative values; the folded text serves only as a map key.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool InstallsAsProgram(const std::string &packedName)
{
    return std::ranges::any_of(InstallPlacesFor(packedName), &InstallPlace::executable);
}

bool IsExecutable(const fs::file_status &status)
{
    return (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Why the file cannot be packed, or "" after adding it to `plan`.
std::string PlanFile(const fs::directory_entry &entry, const fs::path &programFolder, PackingResult &plan,
                     std::map<std::string, std::string> &relativePathByFoldedName)
{
    const std::string relativePath = entry.path().lexically_relative(programFolder).generic_string();
    std::error_code error;
    // symlink_status judges a link itself, not its target, so every link is refused below.
    const fs::file_status status = entry.symlink_status(error);
    if (error)
        return Quoted(relativePath) + " cannot be examined (" + error.message() + ").";
    if (!fs::is_regular_file(status))
        return Quoted(relativePath) + " is a link or a special file; only plain files can be packed.";

    std::string why;
    const std::optional<std::string> packedName = PackedNameFor(relativePath, &why);
    if (!packedName)
        return why;
    if (InstallsAsProgram(*packedName) && !IsExecutable(status))
        return Quoted(relativePath) + " lies where programs go but is not executable.";
    // Keyed by the folded packed name, so packed names "A.exe" and "a.exe" collide; the file met
    // first keeps the slot and the error names both.
    const auto [earlier, isNew] = relativePathByFoldedName.emplace(Folded(*packedName), relativePath);
    if (!isNew)
        return Quoted(earlier->second) + " and " + Quoted(relativePath) + " would have the same packed name "
             + Quoted(*packedName) + ".";
    plan.files.push_back({entry.path(), relativePath, *packedName});
    return {};
}

PackingResult Refused(PackingResult result, std::string error)
{
    result.ok = false;
    result.error = std::move(error);
    return result;
}

} // namespace

PackingResult PlanPackage(const fs::path &programFolder)
{
    PackingResult plan;
    std::error_code error;
    if (!fs::is_directory(programFolder, error))
        return Refused(std::move(plan), Quoted(programFolder.string()) + " is not a folder.");

    std::string problems;
    std::map<std::string, std::string> relativePathByFoldedName;
    fs::recursive_directory_iterator entry(programFolder, error);
    // The error-code forms of these calls end the loop on an unreadable entry instead of throwing.
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // Folders are skipped because the iterator descends into them; a link to a folder is not
        // skipped and is refused in PlanFile as a link.
        if (entry->is_directory(error) && !entry->is_symlink(error))
            continue;
        if (std::string problem = PlanFile(*entry, programFolder, plan, relativePathByFoldedName); !problem.empty())
            problems += problem + "\n";
    }
    if (error)
        return Refused(std::move(plan), "The folder " + Quoted(programFolder.string()) + " cannot be read ("
                                            + error.message() + ").");
    if (!problems.empty()) {
        // Drops the last newline, leaving one problem per line.
        problems.pop_back();
        return Refused(std::move(plan), std::move(problems));
    }
    // Items are added in this order, so the package order is byte-wise packed-name order and does
    // not depend on the order the folder was read in.
    std::ranges::sort(plan.files, {}, &PackedFile::packedName);
    plan.ok = true;
    return plan;
}

PackingResult PackProgramFolder(const fs::path &programFolder, const fs::path &outputPackage)
{
    PackingResult plan = PlanPackage(programFolder);
    if (!plan)
        return plan;
    FileBeside package(outputPackage);
    if (!package.Created())
        return Refused(std::move(plan), package.Created().error);
    // The TkwoPak lives inside this block, so its file is closed before Commit renames it.
    try {
        TkwoPak pak(package.Path(), PakAccess::ReadWrite);
        for (const PackedFile &file : plan.files)
            if (PakResult added = pak.AddItem(file.source, file.packedName, kPackedItemType); !added)
                return Refused(std::move(plan), added.error);
        if (PakResult closed = pak.Close(); !closed)
            return Refused(std::move(plan), closed.error);
    } catch (const PakError &failure) {
        // A PakError from opening or adding becomes a refusal; the hidden file is then removed by
        // package's destructor.
        return Refused(std::move(plan), failure.what());
    }
    if (PakResult committed = package.Commit(); !committed)
        return Refused(std::move(plan), committed.error);
    return plan;
}

} // namespace pv
