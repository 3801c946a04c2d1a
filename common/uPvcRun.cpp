/*
 * Starts or opens a named file. ShellOpen turns its single optional parameter into an argument
 * list for ShellOpenWithArguments. That function makes the path absolute, then starts the file as
 * a program if it is a regular file this process may execute. Otherwise it hands the path to the
 * desktop opener.
 */
#include "common/uPvcRun.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv {

// All three tests must pass: the file exists, it is a regular file (so an executable directory
// fails), and it is executable by this process.
bool IsProgramFile(const std::string &path)
{
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
           && access(path.c_str(), X_OK) == 0;
}

platform::LaunchResult ShellOpen(const std::string &file, const std::string &parameter)
{
    // An empty parameter means no arguments at all, not one empty argument.
    if (parameter.empty())
        return ShellOpenWithArguments(file, {});
    return ShellOpenWithArguments(file, {parameter});
}

platform::LaunchResult ShellOpenWithArguments(const std::string &file,
                                              const std::vector<std::string> &arguments)
{
    if (file.empty())
        return {false, 0, "no file was named"};
    // Absolute, so that a program in the working folder is the one started and
    // not a namesake found on PATH.
    std::error_code error;
    const std::string path = std::filesystem::absolute(file, error).string();
    if (error)
        return {false, 0, "\"" + file + "\" could not be located: " + error.message()};
    if (IsProgramFile(path))
        return platform::StartProgram(path, arguments);
    return platform::OpenWithDesktop(path);
}

} // namespace pv
