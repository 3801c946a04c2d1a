// The spelling service's answer page comes from the network, so any bytes may
// reach its reader. Whatever it reads must be fit to replace a word in an
// entry: never markup (no "<" or ">"), never empty, no line breaks, no blanks
// at its ends.

#include "FuzzSupport.h"
#include "app/spelling/SpellServiceAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using pv::fuzz::Visible;

    const std::string_view page(reinterpret_cast<const char *>(data), size);
    for (const std::string &suggestion : pv::SuggestionsFromServicePage(page, "wrod")) {
        const bool fit = !suggestion.empty() && suggestion.find_first_of("<>\r\n") == std::string::npos
                         && suggestion.front() != ' ' && suggestion.back() != ' ';
        PV_FUZZ_CHECK(fit, "read the suggestion " + Visible(suggestion) + " from " + Visible(page));
    }
    return 0;
}
