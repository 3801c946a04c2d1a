#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The installer's choices made before any window shows: which mode it runs
// in, and whether it must start again with administrator rights.
namespace pv {

// The remover copies carry this in their names, so they start in the remove
// mode whatever their arguments say.
inline constexpr std::string_view kRemoverNameMark = "UNINSTALL";

// The remove mode: the first argument is exactly "/REMOVE" (case counts), or
// the upper-cased full path of the running program holds "UNINSTALL".
bool IsRemoveMode(const std::vector<std::string> &arguments, std::string_view ownProgramPath);

// Installing into `installFolder` needs administrator rights this process
// does not have.
bool NeedsElevation(const std::filesystem::path &installFolder, bool runningAsRoot);

} // namespace pv
