#pragma once

#include "common/uPvcHttp.h"

#include <optional>
#include <string>
#include <string_view>

// Help > Check for updates without its window: where the newest build number
// is asked for, how the answer is read and what it means next to the installed
// build. Only a whole answer of the server counts; anything else is "could not
// check", never "latest".
namespace pv {

// What the check tells the writer; the question and the two messages carry the
// main window's caption.
inline constexpr char kUpdateOfferQuestion[] =
    "An update to Plotvane for Windows is available.  Would you like to open the download site now?";
inline constexpr char kLatestVersionMessage[] = "You are using the latest version of Plotvane for Windows.";
inline constexpr char kCouldNotCheckMessage[] =
    "Plotvane for Windows could not check for updates. Please try again later.";

// The build number an update text holds: the whole text as a decimal whole
// number that fits an int, once a UTF-8 byte-order mark and the blanks and
// line breaks at its ends are gone; nothing for any other text.
std::optional<int> BuildNumberFromAnswer(std::string_view answer);

// An http or https address with a host: the only addresses the check fetches
// or opens. Any other scheme, a bare path and control characters are refused.
bool IsWebAddress(std::string_view address);

// `stored` when it is a web address, else `builtIn`.
std::string WebAddressOr(std::string_view stored, std::string_view builtIn);

// From the machine's settings, with the built-in addresses in place of empty
// or refused ones: the update text (its test variant while `testVariant`), and
// the download page.
std::string UpdateInfoAddress(bool testVariant);
std::string DownloadPageAddress();
// The machine's `build` setting; 0 when unset or not a number.
int InstalledBuild();

enum class UpdateVerdict {
    Offer,        // the server knows a newer build
    Latest,       // the installed build is the newest
    CouldNotCheck // no whole, successful answer holding a build number
};

struct UpdateCheckResult
{
    UpdateVerdict verdict = UpdateVerdict::CouldNotCheck;
    int newest = 0;
    int installed = 0;
    std::string failure; // for the user, with CouldNotCheck: what went wrong
};

// What an answer means for the installed build: only a 2xx answer whose text
// is a build number is read.
UpdateCheckResult JudgeUpdateAnswer(const HttpStatus &status, std::string_view answer, int installed);

// Asks `address` for the newest build and judges the answer against
// `installed`. Blocks for as long as the request may take (HttpGetText's
// limits), or until `cancelled` is set; reads no setting, so it may run on
// any thread.
UpdateCheckResult AskForUpdate(const std::string &address, int installed, const HttpCancelFlag *cancelled = nullptr);

// The whole check: asks the update address of the machine's settings (the test
// variant while `testVariant`) and judges the answer against InstalledBuild().
UpdateCheckResult CheckForUpdate(bool testVariant);

} // namespace pv
