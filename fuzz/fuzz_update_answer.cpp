// The update check's answer comes from the network, so any bytes may reach
// its reader. A build number read from it must be the text's own number, and
// the verdict must follow from that number alone: an answer that is no number
// is never taken for "latest" or for an offer. The same bytes, taken as an
// address, must pass as a web address only when they are an http or https one.

#include "FuzzSupport.h"
#include "app/files/UpdateCheck.h"
#include "common/uPvcStr.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kInstalled = 120;

void CheckTheNumber(std::string_view answer)
{
    using pv::fuzz::Visible;
    const std::optional<int> build = pv::BuildNumberFromAnswer(answer);
    if (build) {
        // Its digits without leading zeros, and its sign, stand in the text.
        const std::int64_t magnitude = *build < 0 ? -static_cast<std::int64_t>(*build) : *build;
        const bool own = answer.find(std::to_string(magnitude)) != std::string_view::npos
                         && (*build >= 0 || answer.find('-') != std::string_view::npos);
        PV_FUZZ_CHECK(own, "read " + std::to_string(*build) + " from " + Visible(answer));
    }
    pv::HttpStatus succeeded;
    succeeded.received = true;
    succeeded.code = 200;
    const pv::UpdateCheckResult result = pv::JudgeUpdateAnswer(succeeded, answer, kInstalled);
    const pv::UpdateVerdict expected = !build                 ? pv::UpdateVerdict::CouldNotCheck
                                       : *build > kInstalled ? pv::UpdateVerdict::Offer
                                                              : pv::UpdateVerdict::Latest;
    PV_FUZZ_CHECK(result.verdict == expected, "judged " + Visible(answer) + " wrongly");

    pv::HttpStatus failed = succeeded;
    failed.code = 404;
    PV_FUZZ_CHECK(pv::JudgeUpdateAnswer(failed, answer, kInstalled).verdict == pv::UpdateVerdict::CouldNotCheck,
                  "read an error page " + Visible(answer));
}

void CheckTheAddress(std::string_view address)
{
    using pv::fuzz::Visible;
    if (!pv::IsWebAddress(address))
        return;
    const bool web = pv::StartsWithNoCase(address, "http://") || pv::StartsWithNoCase(address, "https://");
    bool printable = true;
    for (const char each : address)
        printable = printable && static_cast<unsigned char>(each) > 0x20 && each != 0x7F;
    PV_FUZZ_CHECK(web && printable, "took " + Visible(address) + " for a web address");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    CheckTheNumber(bytes);
    CheckTheAddress(bytes);
    return 0;
}
