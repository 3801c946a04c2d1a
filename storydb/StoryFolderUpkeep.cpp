/*
 * Performs one-time start steps on the story folder, each guarded by a setting. RunFirstRunSteps
 * returns at once when the setup setting holds the done marker. Otherwise it creates the folder,
 * deletes the retired samples from both folders, records the step as done, and copies in each
 * program sample whose name is not already taken. RenameLegacyXmlFiles marks itself done before
 * renaming, then gives ".xml" files other than the database the ".plotvane" extension, skipping
 * any target that already exists.
 */
#include "storydb/StoryFolderUpkeep.h"

#include "storydb/StoryDbFormat.h"
#include "storydb/StoryFolder.h"

#include "common/Settings.h"
#include "common/TextCase.h"
#include "common/uPvFileOp.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Any other stored value, including none, makes the first-run steps run again.
constexpr char kFirstRunDone[] = "4";

// The samples the program once shipped; a first run removes them.
constexpr const char *kRetiredSamples[] = {
    "AmericanBeauty.plotvane", "LiarLiar.plotvane", "PanicRoom.plotvane",
    "TheIncredibles.plotvane", "StarWars.plotvane",
};

} // namespace

void RunFirstRunSteps()
{
    if (ReadSetting(settings::kUserSetup) == kFirstRunDone)
        return;
    const std::string folder = GetPlotvaneFolder();
    ForceFolders(folder);
    const std::string samples = GetProgramFolder() + "Samples/";
    // Errors are discarded, so a retired sample that is already gone is no failure.
    std::error_code ignored;
    for (const char *retired : kRetiredSamples) {
        fs::remove(fs::path(folder) / retired, ignored);
        fs::remove(fs::path(samples) / retired, ignored);
    }
    // Written before the copying, so a copy that fails is not retried at a later start.
    WriteSetting(settings::kUserSetup, kFirstRunDone);
    for (const FolderEntry &entry : ListFolderEntries(samples, false)) {
        const fs::path sample = entry.path;
        // The test is a case-insensitive substring match on the file name, not an extension check.
        if (entry.isFolder || !Contains(LowerText(sample.filename().string()), ".plotvane"))
            continue;
        const fs::path target = fs::path(folder) / sample.filename();
        // symlink_status makes even a dangling link at the target count as present, so it is left
        // in place.
        if (!fs::exists(fs::symlink_status(target, ignored)))
            CopyFileOrSchedule(sample.string(), target.string(), true);
    }
}

bool RenameLegacyXmlFiles()
{
    if (ReadSetting(settings::kRenamed))
        return false;
    // Recorded before the renames, so a later call returns false even if some rename failed.
    WriteSetting(settings::kRenamed, true);
    const std::vector<FolderEntry> entries = ListFolderEntries(GetPlotvaneFolder(), false);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const fs::path file = entry->path;
        // The database is skipped by a case-insensitive name match, and the extension is
        // upper-cased, so ".xml" and ".Xml" both qualify.
        if (entry->isFolder || SameTextIgnoringCase(file.filename().string(), kStoryDatabaseFileName)
            || !Contains(UpperText(file.extension().string()), ".XML"))
            continue;
        fs::path renamed = file;
        renamed.replace_extension(".plotvane");
        std::error_code ignored;
        // Never over a file that is there already.
        if (!fs::exists(fs::symlink_status(renamed, ignored)))
            fs::rename(file, renamed, ignored);
    }
    return true;
}

} // namespace pv
