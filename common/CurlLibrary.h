#pragma once

#include <curl/curl.h>

// libcurl, loaded by the first request or address that needs it rather than
// with the program: it brings some twenty libraries of its own (TLS, LDAP,
// SSH, Kerberos), whose loading every start would otherwise pay, and most runs
// never ask the network.
namespace pv {

struct CurlFunctions
{
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_url_get) urlGet;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_free) free;
};

// libcurl's functions, the library loaded and started (curl_global_init) on
// the first call, from any thread; nullptr when it cannot be loaded or lacks
// one of them, on this call and every later one.
const CurlFunctions *Curl();

} // namespace pv
