// The update check's request, apart from the reading of its answer so that
// the reader links without the network library.
#include "app/files/UpdateCheck.h"

namespace pv {

UpdateCheckResult CheckForUpdate(bool testVariant)
{
    const HttpTextResponse response = HttpGetText(UpdateInfoAddress(testVariant));
    return JudgeUpdateAnswer(response.status, response.text, InstalledBuild());
}

} // namespace pv
