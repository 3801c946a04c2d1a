/*
 * Loads libcurl at run time by its soname, resolves the entry points the program calls into one
 * CurlFunctions table, then runs curl's global init. Curl() builds that table on its first call
 * and hands every caller the same pointer, or null when the library, any symbol or the init fails.
 */
#include "common/CurlLibrary.h"

#include "platform/DynamicLibrary.h"

#include <optional>

namespace pv {
namespace {

// libcurl's ABI has kept this soname since 2006.
constexpr char kCurlSoname[] = "libcurl.so.4";

// Looks up `name` as a Function pointer into `function`; true only when the symbol was found.
template<class Function>
bool Resolve(platform::DynamicLibrary &library, Function &function, const char *name)
{
    function = library.Function<Function>(name);
    return function != nullptr;
}

std::optional<CurlFunctions> LoadCurl()
{
    // Kept loaded for the rest of the run: handles and callbacks live in it.
    static platform::DynamicLibrary library = platform::DynamicLibrary::OpenSystemLibrary(kCurlSoname);
    CurlFunctions curl{};
    // Global init is called only here, so its pointer stays out of the table.
    decltype(&curl_global_init) globalInit = nullptr;
    // The && chain stops at the first missing symbol, and the partly filled table is then thrown
    // away.
    const bool complete = Resolve(library, globalInit, "curl_global_init")
        && Resolve(library, curl.easyInit, "curl_easy_init") && Resolve(library, curl.easyCleanup, "curl_easy_cleanup")
        && Resolve(library, curl.easySetopt, "curl_easy_setopt")
        && Resolve(library, curl.easyGetinfo, "curl_easy_getinfo")
        && Resolve(library, curl.easyStrerror, "curl_easy_strerror")
        && Resolve(library, curl.multiInit, "curl_multi_init")
        && Resolve(library, curl.multiCleanup, "curl_multi_cleanup")
        && Resolve(library, curl.multiAddHandle, "curl_multi_add_handle")
        && Resolve(library, curl.multiRemoveHandle, "curl_multi_remove_handle")
        && Resolve(library, curl.multiPerform, "curl_multi_perform")
        && Resolve(library, curl.multiPoll, "curl_multi_poll")
        && Resolve(library, curl.multiInfoRead, "curl_multi_info_read")
        && Resolve(library, curl.slistAppend, "curl_slist_append")
        && Resolve(library, curl.slistFreeAll, "curl_slist_free_all") && Resolve(library, curl.url, "curl_url")
        && Resolve(library, curl.urlCleanup, "curl_url_cleanup") && Resolve(library, curl.urlGet, "curl_url_get")
        && Resolve(library, curl.urlSet, "curl_url_set") && Resolve(library, curl.free, "curl_free");
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::nullopt;
    return curl;
}

} // namespace

const CurlFunctions *Curl()
{
    // Function-local static: loading and init run once, thread-safely since C++11, and a failure
    // is kept rather than retried.
    static const std::optional<CurlFunctions> loaded = LoadCurl();
    return loaded ? &*loaded : nullptr;
}

} // namespace pv
