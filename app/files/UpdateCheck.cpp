/*
 * Reads the update server's answer and vets the addresses the update check uses. The request
 * itself is not made here. JudgeUpdateAnswer turns an HTTP status and text into a verdict through
 * BuildNumberFromAnswer. WebAddressOr lets a machine setting replace a built-in address only when
 * IsWebAddress accepts it as an http or https address with a host.
 */
#include "app/files/UpdateCheck.h"

#include "app/files/HelpDocuments.h"
#include "common/Settings.h"
#include "common/uPvReg.h"
#include "common/uPvcStr.h"

#include <limits>
#include <utility>

namespace pv {
namespace {

// Stripped before the trim, so a byte-order mark followed by "1234\r\n" still reads as 1234.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Bytes from 0x80 up pass, so UTF-8 letters are kept; only ASCII controls, space and DEL refuse an
// address.
bool HasControlOrBlank(std::string_view text)
{
    for (const char each : text) {
        const auto byte = static_cast<unsigned char>(each);
        if (byte <= 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

// The host name of an address's authority ("user@host:port"), without the
// user and the port.
std::string_view HostName(std::string_view authority)
{
    // The last "@" ends the user part: "a@b@host:80" gives "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // A bracketed IPv6 host keeps its colons: "[::1]:8080" gives "::1"; without "]" the host is
    // empty and the address is refused.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

std::string MachineText(const settings::Text &setting)
{
    return settings::TextFromText(setting, ReadMachineSetting(setting.name));
}

UpdateCheckResult CouldNotCheck(int installed, std::string failure)
{
    return {UpdateVerdict::CouldNotCheck, 0, installed, std::move(failure)};
}

} // namespace

std::optional<int> BuildNumberFromAnswer(std::string_view answer)
{
    if (answer.starts_with(kUtf8ByteOrderMark))
        answer.remove_prefix(kUtf8ByteOrderMark.size());
    const auto number = ParseInt64(TrimView(answer));
    // A number outside int, such as 3000000000, is refused rather than cut down to a wrong build.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

bool IsWebAddress(std::string_view address)
{
    std::string_view rest;
    if (StartsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (StartsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    return !HasControlOrBlank(address) && !HostName(rest.substr(0, rest.find_first_of("/?#"))).empty();
}

std::string WebAddressOr(std::string_view stored, std::string_view builtIn)
{
    return std::string(IsWebAddress(stored) ? stored : builtIn);
}

std::string UpdateInfoAddress(bool testVariant)
{
    return testVariant ? WebAddressOr(MachineText(settings::kUpdateUrlDbg), kUpdateInfoTestAddress)
                       : WebAddressOr(MachineText(settings::kUpdateUrl), kUpdateInfoAddress);
}

std::string DownloadPageAddress()
{
    return WebAddressOr(MachineText(settings::kDownloadUrl), kDownloadPageAddress);
}

int InstalledBuild()
{
    return settings::NumberFromText(settings::kBuild, ReadMachineSetting(settings::kBuild.name));
}

UpdateCheckResult JudgeUpdateAnswer(const HttpStatus &status, std::string_view answer, int installed)
{
    if (!status.received)
        return CouldNotCheck(installed, status.error.empty() ? "the server gave no answer" : status.error);
    if (!status.Succeeded()) {
        std::string failure = "the server answered " + std::to_string(status.code);
        if (!status.text.empty())
            failure += " " + status.text;
        return CouldNotCheck(installed, failure);
    }
    const std::optional<int> newest = BuildNumberFromAnswer(answer);
    if (!newest)
        return CouldNotCheck(installed, "the server's answer is not a build number");
    // Only a strictly newer build is offered; newest 1234 against installed 1234, or a higher
    // installed build, is Latest. An unset build reads as 0, so any positive answer is offered.
    return {installed < *newest ? UpdateVerdict::Offer : UpdateVerdict::Latest, *newest, installed, {}};
}

} // namespace pv
