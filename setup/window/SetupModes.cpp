/*
 * Decides the remove mode from the first argument or the program's own path, and whether
 * installing needs rights this process lacks.
 */
#include "setup/window/SetupModes.h"

#include "setup/InstallEngine.h"
#include "setup/InstallFiles.h"

#include "common/uPvcStr.h"

namespace pv {

namespace fs = std::filesystem;

bool IsRemoveMode(const std::vector<std::string> &arguments, std::string_view ownProgramPath)
{
    if (!arguments.empty() && arguments.front() == kRemoveModeArgument)
        return true;
    // Upper-casing matches the mark in any case, so a path ending in "Uninstall" counts; an empty
    // path never matches.
    return UpperText(ownProgramPath).find(kRemoverNameMark) != std::string::npos;
}

bool NeedsElevation(const fs::path &installFolder, bool runningAsRoot)
{
    return !runningAsRoot && !IsWritableForUser(installFolder);
}

} // namespace pv
