// The update check's request, apart from the reading of its answer so that
// the reader links without the network library.
#include "app/files/UpdateCheck.h"

namespace pv {

UpdateCheckResult AskForUpdate(const std::string &address, int installed, const HttpCancelFlag *cancelled)
{
    const HttpTextResponse response = HttpGetText(address, cancelled);
    return JudgeUpdateAnswer(response.status, response.text, installed);
}

UpdateCheckResult CheckForUpdate(bool testVariant)
{
    return AskForUpdate(UpdateInfoAddress(testVariant), InstalledBuild());
}

} // namespace pv
