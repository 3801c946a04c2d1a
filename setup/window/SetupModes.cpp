#include "setup/window/SetupModes.h"

#include "setup/InstallEngine.h"

#include "common/uPvcStr.h"

#include <system_error>
#include <unistd.h>

namespace pv {

namespace fs = std::filesystem;

bool IsRemoveMode(const std::vector<std::string> &arguments, std::string_view ownProgramPath)
{
    if (!arguments.empty() && arguments.front() == kRemoveModeArgument)
        return true;
    return UpperText(ownProgramPath).find(kRemoverNameMark) != std::string::npos;
}

bool IsWritableForUser(const fs::path &folder)
{
    std::error_code error;
    fs::path existing = fs::absolute(folder, error).lexically_normal();
    if (error)
        return false;
    while (!fs::exists(fs::symlink_status(existing, error))) {
        if (!existing.has_relative_path())
            return false;
        existing = existing.parent_path();
    }
    return fs::is_directory(existing, error) && access(existing.c_str(), W_OK | X_OK) == 0;
}

bool NeedsElevation(const fs::path &installFolder, bool runningAsRoot)
{
    return !runningAsRoot && !IsWritableForUser(installFolder);
}

} // namespace pv
