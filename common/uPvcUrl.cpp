#include "common/uPvcUrl.h"

#include "common/uPvcDir.h"
#include "common/uPvcRun.h"
#include "platform/KeyStateHook.h"

namespace pv {
namespace {

// The browser program's path, or "" when the program folder is unknown (a bare
// name would be looked for in the working folder).
std::string BrowserProgram()
{
    const std::string folder = GetProgramFolder();
    return folder.empty() ? std::string() : folder + std::string(kBrowserProgramName);
}

} // namespace

platform::LaunchResult OpenDocument(const std::string &target)
{
    const platform::DesktopTarget checked = platform::CheckDesktopTarget(target);
    const std::string browser = BrowserProgram();
    // The desktop opener also gives the reason when the target is refused.
    if (checked.Refused() || platform::IsKeyHeld(platform::ModifierKey::Shift) || !IsProgramFile(browser))
        return platform::OpenWithDesktop(target);
    return platform::StartProgram(browser, {checked.argument});
}

} // namespace pv
