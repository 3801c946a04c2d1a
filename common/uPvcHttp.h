#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The program's few HTTP requests: http and https only, certificates checked,
// never through a proxy, with a fixed set of browser-like headers. Every
// request is bounded in time and size, and a request that got no whole answer
// says so: its status is not received, with the reason.
namespace pv {

// How long a request may take, and how much it may bring back.
struct HttpLimits
{
    // Connecting, and any silence of the server after that.
    std::chrono::milliseconds perStep{2000};
    std::chrono::milliseconds total{10000};
    // A longer answer is refused as a failure (checked after decompression).
    std::size_t maxBodyBytes = 4u << 20;
};

// Set when the request is to stop; checked many times a second.
using HttpCancelFlag = std::atomic<bool>;

// One request as a transport sends it.
struct HttpCall
{
    std::string method = "GET";
    std::string url;                  // an http or https address (see ParseHttpAddress)
    std::vector<std::string> headers; // "Name: value", sent in this order
    std::string body;
    HttpLimits limits;
    const HttpCancelFlag *cancelled = nullptr;
};

struct HttpStatus
{
    bool received = false; // a whole answer came back, whatever its code
    int code = 0;
    std::string text;      // the status line's reason, when the server gave one
    std::string error;     // for the user: why no answer came back
    explicit operator bool() const { return received; }
    // A received answer with a 2xx code.
    bool Succeeded() const { return received && code >= 200 && code < 300; }
};

struct HttpResponse
{
    HttpStatus status;
    std::string contentType;
    std::string body; // the bytes, decompressed when the server compressed them
};

struct HttpTextResponse
{
    HttpStatus status;
    std::string text; // UTF-8
};

// Whatever actually sends a request. Tests may put one of their own in place.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse Send(const HttpCall &call) = 0;
};

HttpTransport &CurrentHttpTransport();
// Replaces the transport until called again; nullptr brings back libcurl. The
// caller keeps it alive while it is in use.
void SetHttpTransportForTesting(HttpTransport *transport);

// An address as it is requested. An address without a scheme is taken as
// https; one with a scheme keeps it, and only http and https with a host are
// accepted.
struct HttpAddress
{
    std::string url;     // origin + "/" + path and query, without a fragment or user name
    std::string origin;  // scheme://host[:port]
    std::string host;    // lower case
    std::string refusal; // why the address is not requested; the rest empty then
    bool Refused() const { return !refusal.empty(); }
};
HttpAddress ParseHttpAddress(std::string_view address);

// Splits an address into its origin and the rest after the "/" that follows
// it, so that hostPart + "/" + path requests it unchanged. False (both empty)
// for an address that is refused.
bool SplitUrl(std::string_view address, std::string &hostPart, std::string &path);

// The six headers every request carries, in order, with `referer` in the first.
std::vector<std::string> BrowserLikeHeaders(std::string_view referer);

// Per step 2000 ms, 10 s in all.
inline constexpr HttpLimits kHttpRequestLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(10000)};
// 90 s, for a page the writer waits for with a way to cancel.
inline constexpr HttpLimits kHttpRequestTextLimits{std::chrono::milliseconds(90000),
                                                   std::chrono::milliseconds(90000)};

// Sends one request with the browser-like headers; a non-empty body goes as a
// form ("application/x-www-form-urlencoded").
HttpResponse HttpRequest(std::string_view method, std::string_view referer, std::string_view address,
                         std::string_view body);

// The answer's text, each line followed by CR LF; empty unless received.
HttpTextResponse HttpRequestText(std::string_view method, std::string_view referer, std::string_view address,
                                 const HttpCancelFlag *cancelled = nullptr);

// A GET of the address with its origin as referer: the answer's text without
// blanks and line breaks at its ends; empty unless received.
HttpTextResponse HttpGetText(std::string_view address, const HttpCancelFlag *cancelled = nullptr);

// An answer's bytes as UTF-8: a byte-order mark chooses the encoding, else the
// charset of the Content-Type, else UTF-8 with stray bytes read as Windows-1252.
std::string DecodeResponseText(std::string_view bytes, std::string_view contentType);

} // namespace pv
