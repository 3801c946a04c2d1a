/*
 * Sends HTTP and HTTPS requests through libcurl and turns the answers into text. ParseHttpAddress
 * checks an address and normalizes it into an HttpAddress. Send then builds an HttpCall with
 * browser-like headers and gives it to CurrentHttpTransport, which is the libcurl transport unless
 * a test has installed another. CurlTransport drives one easy handle through a multi handle,
 * polling for cancellation and for a silent server, while TakeBody and TakeHeader fill a Transfer
 * record under size limits. The text functions then decode the body into UTF-8, chosen by byte
 * order mark or by declared charset.
 */
#include "common/uPvcHttp.h"

#include "common/CurlLibrary.h"
#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiting request looks at its cancel flag and its limits.
constexpr milliseconds kPollInterval(50);
// The status lines and headers of an answer and its redirects, together.
constexpr std::size_t kMostHeaderBytes = 64 * 1024;
constexpr int kMostRedirects = 5;
constexpr char kHttpOnly[] = "http,https";

// Rounds to the nearest tenth of a second and drops a zero tenth: 1500 ms gives "1.5", 2449 ms
// gives "2.4" and 30000 ms gives "30".
std::string Seconds(milliseconds limit)
{
    const auto tenths = (limit.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

constexpr char kNoNetworkLibrary[] = "the network library could not be loaded";

// Only made once Curl() has loaded the library.
struct UrlHandle
{
    void operator()(CURLU *url) const { Curl()->urlCleanup(url); }
};

std::string UrlPart(CURLU *url, CURLUPart part)
{
    // Any failure gives "", including a part the address lacks, such as an absent port or query.
    // The library's text is copied and then released with the library's own free.
    char *text = nullptr;
    if (Curl()->urlGet(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string out(text);
    Curl()->free(text);
    return out;
}

// "mailto:x" and "file:/x" name a scheme; "localhost:8080/x" names a host and port.
bool NamesAScheme(std::string_view address)
{
    // The scheme must start with a letter and hold only letters, digits, "+", "-" and ".". The
    // text after the colon, up to "/", "?" or "#", then decides. All digits means a port:
    // "localhost:8080/x" names no scheme. "file:/x" does name one, because the text before its "/"
    // is empty.
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    for (const char c : address.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    const std::string_view rest = address.substr(colon + 1);
    const std::string_view port = rest.substr(0, rest.find_first_of("/?#"));
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    return port.empty() || !std::all_of(port.begin(), port.end(), digit);
}

HttpAddress Refusal(std::string reason)
{
    HttpAddress refused;
    refused.refusal = std::move(reason);
    return refused;
}

// ---- text

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    constexpr char32_t kReplacement = 0xFFFD;
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    std::size_t at = 0;
    // Reads whole 16-bit units. A high surrogate followed by a low one combines: D83D DE00 gives
    // 0x1F600. A lone surrogate of either kind becomes U+FFFD, and a trailing odd byte adds one
    // more U+FFFD.
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t code = unit(at);
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low unit here; the loop's own step skips the high one.
                at += 2;
                continue;
            }
        }
        AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? kReplacement : code);
    }
    if (at < bytes.size())
        AppendUtf8(out, kReplacement);
    return out;
}

// The charset parameter of a Content-Type, lower case; "" when none.
std::string CharsetOf(std::string_view contentType)
{
    // The whole header is lower-cased first, so the search and the result ignore case. "text/html;
    // Charset=\"UTF-8\"" gives utf-8, and the first "charset=" anywhere in the text is the one
    // taken.
    const std::string lowered = LowerText(contentType);
    const auto at = lowered.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string_view value = std::string_view(lowered).substr(at + 8);
    value = TrimView(value.substr(0, value.find(';')));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), value) != names.end();
}

// Every line followed by CR LF, whichever break the text used.
std::string LinesEndedWithCrLf(std::string_view text)
{
    std::string out;
    ForEachLine(text, [&out](const TextLine &line) { out.append(line.text).append("\r\n"); });
    return out;
}

// ---- libcurl

// Only made once Curl() has loaded the library.
struct EasyHandle
{
    void operator()(CURL *easy) const { Curl()->easyCleanup(easy); }
};
struct MultiHandle
{
    void operator()(CURLM *multi) const { Curl()->multiCleanup(multi); }
};
struct HeaderList
{
    void operator()(curl_slist *list) const { Curl()->slistFreeAll(list); }
};

// What the callbacks of one transfer fill.
struct Transfer
{
    std::string body;
    std::string statusText;
    std::size_t maxBody = 0;
    bool tooLong = false;
    std::size_t headerBytes = 0;
    bool headersTooLong = false;
};

std::size_t TakeBody(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const std::size_t bytes = size * count;
    // The check comes before appending, so the body never grows past maxBody; a limit of zero
    // refuses the first non-empty chunk.
    if (transfer.body.size() + bytes > transfer.maxBody) {
        transfer.tooLong = true;
        return 0; // stops the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Keeps the reason of the last status line (after redirects and interim answers).
std::size_t TakeHeader(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const std::string_view line(data, size * count);
    // Every header line of every answer, redirects and interim answers included, counts against
    // the one shared kMostHeaderBytes.
    transfer.headerBytes += line.size();
    if (transfer.headerBytes > kMostHeaderBytes) {
        transfer.headersTooLong = true;
        return 0; // stops the transfer
    }
    // From "HTTP/1.1 404 Not Found" the text after the second space, trimmed, is kept: "Not
    // Found". A line with no reason, such as "HTTP/2 200", gives "".
    if (line.starts_with("HTTP/")) {
        const auto code = line.find(' ');
        const auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        transfer.statusText = reason == std::string_view::npos ? std::string()
                                                               : std::string(TrimView(line.substr(reason + 1)));
    }
    return size * count;
}

class CurlTransport final : public HttpTransport
{
public:
    HttpResponse Send(const HttpCall &call) override;
};

HttpResponse Failed(std::string reason)
{
    HttpResponse response;
    response.status.error = std::move(reason);
    return response;
}

HttpResponse CurlTransport::Send(const HttpCall &call)
{
    const CurlFunctions *curl = Curl();
    if (!curl)
        return Failed(kNoNetworkLibrary);
    // The deleters free both handles on every return path, including the early ones.
    const std::unique_ptr<CURL, EasyHandle> easy(curl->easyInit());
    const std::unique_ptr<CURLM, MultiHandle> multi(curl->multiInit());
    if (!easy || !multi)
        return Failed("the network library could not be started");

    std::unique_ptr<curl_slist, HeaderList> headers;
    for (const std::string &header : call.headers)
        headers.reset(curl->slistAppend(headers.release(), header.c_str()));
    Transfer transfer;
    transfer.maxBody = call.limits.maxBodyBytes;
    // The library writes a readable message here when a transfer fails; zeroing it first means an
    // empty first byte shows that no message was written.
    char errorText[CURL_ERROR_SIZE] = {};

    CURL *handle = easy.get();
    curl->easySetopt(handle, CURLOPT_URL, call.url.c_str());
    // Both the first request and every redirect it follows are limited to http and https.
    curl->easySetopt(handle, CURLOPT_PROTOCOLS_STR, kHttpOnly);
    curl->easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kHttpOnly);
    curl->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easySetopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(kMostRedirects));
    // Neither a configured proxy nor the *_proxy variables are used.
    curl->easySetopt(handle, CURLOPT_PROXY, "");
    // NOSIGNAL keeps the library's timeouts from raising signals, and FORBID_REUSE closes the
    // connection once the transfer ends.
    curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl->easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Turns decoding on; the header itself goes out as the caller's list has it.
    curl->easySetopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(call.limits.perStep.count()));
    // The library enforces the total limit and reports it as CURLE_OPERATION_TIMEDOUT. The
    // per-step limit serves both as the connect timeout and, in the loop below, as the longest
    // silence allowed.
    curl->easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(call.limits.total.count()));
    // Stops early when the server announces a larger size; TakeBody still enforces the limit for
    // answers that do not announce one.
    curl->easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call.limits.maxBodyBytes));
    curl->easySetopt(handle, CURLOPT_WRITEFUNCTION, &TakeBody);
    curl->easySetopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl->easySetopt(handle, CURLOPT_HEADERFUNCTION, &TakeHeader);
    curl->easySetopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl->easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // GET and HEAD send no body. Every other method sends the body as form data: POST keeps the
    // library's own verb, while any other name replaces it through CUSTOMREQUEST.
    if (call.method == "GET") {
        curl->easySetopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (call.method == "HEAD") {
        curl->easySetopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl->easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
        curl->easySetopt(handle, CURLOPT_POSTFIELDS, call.body.c_str());
        if (call.method != "POST")
            curl->easySetopt(handle, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    }

    // Driven here rather than by curl_easy_perform, so that a cancel or a
    // silent server is noticed within a poll interval.
    curl->multiAddHandle(multi.get(), handle);
    const auto started = Clock::now();
    auto lastProgress = started;
    curl_off_t lastBytes = -1;
    int running = 1;
    std::string stopped;
    // Each pass advances the transfer, then checks the cancel flag and progress. Progress is the
    // sum of the bytes moved both ways plus the header bytes, and the request is given up once
    // that sum has not changed for perStep. With perStep at 10 s, a server that stalls is stopped
    // about 10 s after its last byte, give or take one 50 ms poll.
    while (running) {
        if (curl->multiPerform(multi.get(), &running) != CURLM_OK) {
            stopped = "the network library failed";
            break;
        }
        if (!running)
            break;
        if (call.cancelled && call.cancelled->load()) {
            stopped = "the request was cancelled";
            break;
        }
        curl_off_t down = 0, up = 0;
        long headerBytes = 0;
        curl->easyGetinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl->easyGetinfo(handle, CURLINFO_SIZE_UPLOAD_T, &up);
        curl->easyGetinfo(handle, CURLINFO_HEADER_SIZE, &headerBytes);
        const curl_off_t moved = down + up + headerBytes;
        const auto now = Clock::now();
        if (moved != lastBytes) {
            lastBytes = moved;
            lastProgress = now;
        } else if (now - lastProgress >= call.limits.perStep) {
            stopped = "the server did not answer within " + Seconds(call.limits.perStep) + " seconds";
            break;
        }
        // Waits at most one poll interval for activity on the transfer, so the flags above are
        // checked at least that often.
        curl->multiPoll(multi.get(), nullptr, 0, static_cast<int>(kPollInterval.count()), nullptr);
    }

    CURLcode result = CURLE_OK;
    int left = 0;
    // The completion message carries the transfer's result. After an early stop there may be none
    // and result stays CURLE_OK, which is why stopped is checked first.
    while (const CURLMsg *message = curl->multiInfoRead(multi.get(), &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    // Taken out of the multi handle before the deleters free the two handles.
    curl->multiRemoveHandle(multi.get(), handle);

    if (!stopped.empty())
        return Failed(stopped);
    // The checks run from most to least specific: this loop's own stops, the body limit, the
    // header limit, the total timeout, then any other library error.
    if (transfer.tooLong || result == CURLE_FILESIZE_EXCEEDED)
        return Failed("the answer is larger than " + std::to_string(call.limits.maxBodyBytes) + " bytes");
    // The network library tells a header line longer than it takes as a lack
    // of memory; the answer is what was too large.
    if (transfer.headersTooLong || result == CURLE_OUT_OF_MEMORY)
        return Failed("the answer was too large: its headers are longer than " + std::to_string(kMostHeaderBytes)
                      + " bytes");
    if (result == CURLE_OPERATION_TIMEDOUT)
        return Failed("the server did not answer within " + Seconds(call.limits.total) + " seconds");
    if (result != CURLE_OK)
        return Failed(errorText[0] ? std::string(errorText) : std::string(curl->easyStrerror(result)));

    HttpResponse response;
    long code = 0;
    curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    const char *contentType = nullptr;
    curl->easyGetinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    // A code of 0 means no status line was read; the body and content type are passed back all the
    // same.
    response.status.received = code > 0;
    response.status.code = static_cast<int>(code);
    response.status.text = std::move(transfer.statusText);
    if (!response.status.received)
        response.status.error = "the server gave no answer";
    response.contentType = contentType ? contentType : "";
    response.body = std::move(transfer.body);
    return response;
}

// Atomic, so a test can swap the transport while other threads read it; the transport it points to
// is not owned here.
std::atomic<HttpTransport *> &TransportOverride()
{
    static std::atomic<HttpTransport *> transport{nullptr};
    return transport;
}

HttpResponse Send(std::string_view method, std::string_view referer, const HttpAddress &address,
                  std::string_view body, const HttpLimits &limits, const HttpCancelFlag *cancelled)
{
    // A refused address never reaches the transport; its reason becomes the error.
    if (address.Refused())
        return Failed(address.refusal);
    HttpCall call;
    call.method = std::string(method);
    call.url = address.url;
    call.headers = BrowserLikeHeaders(referer);
    // These headers follow the browser-like list. A body also adds a form content type, so a POST
    // without a body sends none.
    call.headers.emplace_back("Connection: close");
    if (!body.empty())
        call.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
    call.body = std::string(body);
    call.limits = limits;
    call.cancelled = cancelled;
    return CurrentHttpTransport().Send(call);
}

HttpTextResponse AsText(HttpResponse response)
{
    HttpTextResponse text;
    // The body is decoded only when response.status converts to true; otherwise the text stays
    // empty and only the status is passed on.
    if (response.status)
        text.text = LinesEndedWithCrLf(DecodeResponseText(response.body, response.contentType));
    text.status = std::move(response.status);
    return text;
}

} // namespace

HttpTransport &CurrentHttpTransport()
{
    // A function-local static made on the first call; any override still set takes its place.
    static CurlTransport libcurl;
    HttpTransport *chosen = TransportOverride().load();
    return chosen ? *chosen : libcurl;
}

void SetHttpTransportForTesting(HttpTransport *transport)
{
    TransportOverride().store(transport);
}

HttpAddress ParseHttpAddress(std::string_view address)
{
    const std::string_view trimmed = TrimView(address);
    if (trimmed.empty())
        return Refusal("the address is empty");
    // Tab, CR and LF count as control characters, so an address split across lines is refused
    // rather than cut short.
    if (std::any_of(trimmed.begin(), trimmed.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return Refusal("the address holds control characters");
    const bool namesAScheme = NamesAScheme(trimmed);
    const std::string named = namesAScheme ? LowerText(trimmed.substr(0, trimmed.find(':'))) : std::string("https");
    if (named != "http" && named != "https")
        return Refusal("only http and https addresses are opened");
    const std::string full = namesAScheme ? std::string(trimmed) : "https://" + std::string(trimmed);

    const CurlFunctions *curl = Curl();
    if (!curl)
        return Refusal(kNoNetworkLibrary);
    const std::unique_ptr<CURLU, UrlHandle> url(curl->url());
    // NON_SUPPORT_SCHEME lets the parser accept the address whatever schemes the installed library
    // supports; the scheme was already limited to http and https above.
    if (!url || curl->urlSet(url.get(), CURLUPART_URL, full.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return Refusal("it is not a valid web address");
    const std::string scheme = LowerText(UrlPart(url.get(), CURLUPART_SCHEME));
    const std::string host = LowerText(UrlPart(url.get(), CURLUPART_HOST));
    // libcurl skips the extra slashes of "https:///etc/x" and takes "etc" for the host.
    const auto authority = full.find("://");
    // The compare catches a third slash right after "://".
    if (host.empty() || authority == std::string::npos || full.compare(authority + 3, 1, "/") == 0)
        return Refusal("the address names no host");

    HttpAddress parsed;
    const std::string port = UrlPart(url.get(), CURLUPART_PORT);
    parsed.host = host;
    parsed.origin = scheme + "://" + host + (port.empty() ? "" : ":" + port);
    const std::string path = UrlPart(url.get(), CURLUPART_PATH);
    const std::string query = UrlPart(url.get(), CURLUPART_QUERY);
    parsed.url = parsed.origin + (path.empty() ? "/" : path) + (query.empty() ? "" : "?" + query);
    return parsed;
}

bool SplitUrl(std::string_view address, std::string &hostPart, std::string &path)
{
    const HttpAddress parsed = ParseHttpAddress(address);
    hostPart.clear();
    path.clear();
    if (parsed.Refused())
        return false;
    hostPart = parsed.origin;
    path = parsed.url.substr(parsed.origin.size() + 1);
    return true;
}

std::vector<std::string> BrowserLikeHeaders(std::string_view referer)
{
    return {
        "Referer: " + std::string(referer),
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword,*/*",
        "Accept-Language: en-us",
        "UA-CPU: x86",
        "Accept-Encoding: gzip, deflate",
        "Pragma: no-cache",
    };
}

HttpResponse HttpRequest(std::string_view method, std::string_view referer, std::string_view address,
                         std::string_view body)
{
    return Send(method, referer, ParseHttpAddress(address), body, kHttpRequestLimits, nullptr);
}

HttpTextResponse HttpRequestText(std::string_view method, std::string_view referer, std::string_view address,
                                 const HttpCancelFlag *cancelled)
{
    // Unlike HttpRequest, this sends no body and uses kHttpRequestTextLimits, and the lines come
    // back each ending in CR LF.
    return AsText(Send(method, referer, ParseHttpAddress(address), {}, kHttpRequestTextLimits, cancelled));
}

HttpTextResponse HttpGetText(std::string_view address, const HttpCancelFlag *cancelled)
{
    const HttpAddress parsed = ParseHttpAddress(address);
    // The referer is the address's own origin. A refused address reaches Send, which returns its
    // refusal before any header is built.
    HttpResponse response = Send("GET", parsed.origin, parsed, {}, kHttpRequestLimits, cancelled);
    HttpTextResponse text;
    // Unlike AsText, line breaks are kept as received and only the two ends are trimmed.
    if (response.status)
        text.text = Trim(DecodeResponseText(response.body, response.contentType));
    text.status = std::move(response.status);
    return text;
}

std::string DecodeResponseText(std::string_view bytes, std::string_view contentType)
{
    // A byte order mark decides ahead of any declared charset; the UTF-8 mark is stripped and the
    // rest is treated like bytes with no charset.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return platform::TextFromFileBytes(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToUtf8(bytes.substr(2), true);
    const std::string charset = CharsetOf(contentType);
    // A "utf-16" charset without a mark is read as little-endian.
    if (IsOneOf(charset, {"utf-16le", "utf-16"}))
        return Utf16ToUtf8(bytes, false);
    if (charset == "utf-16be")
        return Utf16ToUtf8(bytes, true);
    // Browsers read Latin-1 pages as Windows-1252 too.
    if (IsOneOf(charset, {"windows-1252", "cp1252", "iso-8859-1", "latin1", "iso_8859-1", "us-ascii"}))
        return platform::Windows1252ToUtf8(bytes);
    // Any other charset, or none, goes to platform::TextFromFileBytes.
    return platform::TextFromFileBytes(bytes);
}

} // namespace pv
