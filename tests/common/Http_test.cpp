#include "common/uPvcHttp.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace pv {
namespace {

using test::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string Gzipped(const std::string &text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::map<std::string, std::string> CannedAnswers()
{
    const std::string page = "<html><body>Not here</body></html>";
    return {
        {"/build.txt", LoopbackHttpServer::Answer(200, "OK", "  1234 \r\n")},
        {"/missing", LoopbackHttpServer::Answer(404, "Not Found", page, {"Content-Type: text/html"})},
        {"/zipped", LoopbackHttpServer::Answer(200, "OK", Gzipped("plot twist\r\n"), {"Content-Encoding: gzip"})},
        {"/latin", LoopbackHttpServer::Answer(200, "OK", "caf\xE9", {"Content-Type: text/plain; charset=ISO-8859-1"})},
        {"/huge", LoopbackHttpServer::Answer(200, "OK", std::string((4u << 20) + 1, 'x'))},
        // One header line longer than the network library takes, and many that are each short.
        {"/huge-header", LoopbackHttpServer::Answer(200, "OK", "121", {"X-Long: " + std::string(200000, 'a')})},
        {"/many-headers",
         LoopbackHttpServer::Answer(200, "OK", "121", std::vector<std::string>(2000, "X-Many: " + std::string(60, 'a')))},
        {"/moved", "HTTP/1.1 302 Found\r\nLocation: /build.txt\r\nContent-Length: 0\r\n\r\n"},
        {"/to-file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"},
        {"/lines", LoopbackHttpServer::Answer(200, "OK", "one\ntwo\r\nthree")},
    };
}

// A server with a canned answer per path; any other path gets no answer at all.
class HttpTest : public ::testing::Test
{
protected:
    std::string Address(const std::string &path) const { return server.Origin() + path; }

    const std::map<std::string, std::string> m_answers = CannedAnswers();
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request &request) -> std::optional<std::string> {
        const std::string target = request.requestLine.substr(request.requestLine.find(' ') + 1);
        const auto answer = m_answers.find(target.substr(0, target.find_first_of(" ?")));
        if (answer == m_answers.end())
            return std::nullopt;
        return answer->second;
    }};
};

TEST_F(HttpTest, AGetSendsTheRequestLineAndTheSixHeadersInOrder)
{
    const HttpTextResponse answer = HttpGetText(Address("/build.txt?build=1&x=%20"));
    EXPECT_TRUE(answer.status.Succeeded()) << answer.status.error;
    EXPECT_EQ(answer.text, "1234");

    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /build.txt?build=1&x=%20 HTTP/1.1");
    const std::vector<std::string> wanted = BrowserLikeHeaders(server.Origin());
    ASSERT_EQ(wanted.front(), "Referer: " + server.Origin());
    const std::vector<std::string> &sent = requests[0].headers;
    auto from = sent.begin();
    for (const std::string &header : wanted) {
        from = std::find(from, sent.end(), header);
        ASSERT_NE(from, sent.end()) << "missing or out of order: " << header;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), header), 1) << header;
    }
    EXPECT_EQ(requests[0].Header("Connection"), "close");
}

TEST_F(HttpTest, AnswersAreReadWhateverTheirStatusAndFailuresSaySo)
{
    const struct
    {
        const char *path;
        bool received;
        int code;
        std::string text;
        std::string error; // a part of it
    } cases[] = {
        {"/build.txt", true, 200, "1234", ""},
        {"/missing", true, 404, "<html><body>Not here</body></html>", ""},
        {"/zipped", true, 200, "plot twist", ""},
        {"/latin", true, 200, "caf\xC3\xA9", ""},
        {"/moved", true, 200, "1234", ""},
        {"/huge", false, 0, "", "larger than"},
        {"/huge-header", false, 0, "", "the answer was too large"},
        {"/many-headers", false, 0, "", "the answer was too large"},
        {"/to-file", false, 0, "", ""},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.path);
        const HttpTextResponse answer = HttpGetText(Address(each.path));
        EXPECT_EQ(answer.status.received, each.received) << answer.status.error;
        EXPECT_EQ(answer.status.code, each.code);
        EXPECT_EQ(answer.text, each.text);
        if (!each.received) {
            EXPECT_NE(answer.status.error.find(each.error), std::string::npos) << answer.status.error;
        }
    }
    EXPECT_EQ(HttpGetText(Address("/missing")).status.text, "Not Found");
}

TEST_F(HttpTest, TextAnswersEndEveryLineWithCrLf)
{
    const HttpTextResponse answer = HttpRequestText("GET", "http://referer.example", Address("/lines"));
    EXPECT_EQ(answer.text, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(server.Requests().at(0).Header("Referer"), "http://referer.example");
}

TEST_F(HttpTest, ABodyGoesAsAForm)
{
    const HttpResponse answer = HttpRequest("POST", "r", Address("/build.txt"), "a=1&b=2");
    EXPECT_TRUE(answer.status.Succeeded()) << answer.status.error;
    const LoopbackHttpServer::Request request = server.Requests().at(0);
    EXPECT_EQ(request.requestLine, "POST /build.txt HTTP/1.1");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "a=1&b=2");
}

TEST_F(HttpTest, AServerThatNeverAnswersIsGivenUpAfterTheStepLimit)
{
    const auto start = Clock::now();
    const HttpTextResponse answer = HttpGetText(Address("/silent"));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_FALSE(answer.status);
    EXPECT_EQ(answer.text, "");
    // The step's limit gave it up, not the whole request's (10 s). How soon
    // after the limit it ended is the machine's load, not the program's.
    EXPECT_EQ(answer.status.error, "the server did not answer within 2 seconds");
    EXPECT_GE(took, kHttpRequestLimits.perStep);
}

TEST_F(HttpTest, ACancelledRequestStopsAtOnce)
{
    HttpCancelFlag cancelled{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancelled = true;
    });
    const auto start = Clock::now();
    const HttpTextResponse answer = HttpRequestText("GET", "", Address("/silent"), &cancelled);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    canceller.join();
    EXPECT_FALSE(answer.status);
    EXPECT_NE(answer.status.error.find("cancelled"), std::string::npos) << answer.status.error;
    EXPECT_LT(took, milliseconds(1000));
}

TEST(HttpRefusalTest, OnlyHttpAndHttpsAddressesAreRequested)
{
    for (const char *address : {"file:///etc/passwd", "ftp://example.org/x", "javascript:alert(1)", "", "http://"}) {
        SCOPED_TRACE(address);
        const HttpTextResponse answer = HttpGetText(address);
        EXPECT_FALSE(answer.status);
        EXPECT_FALSE(answer.status.error.empty());
        EXPECT_EQ(answer.text, "");
    }
    // Nothing listens on the port of a server that has stopped.
    std::string closed;
    {
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request &) { return std::nullopt; });
        closed = gone.Origin() + "/";
    }
    const HttpTextResponse answer = HttpRequestText("GET", "", closed);
    EXPECT_FALSE(answer.status);
    EXPECT_EQ(answer.text, "");
}

bool LibcurlIsMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libcurl.so") != std::string::npos)
            return true;
    return false;
}

// A program that links the requests does not load libcurl (and the libraries
// it needs) until an address is first read; a fresh process shows it.
TEST(HttpLibraryTest, LibcurlIsLoadedByTheFirstAddressNotWithTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = LibcurlIsMapped();
            const bool parsed = !ParseHttpAddress("example.org/page").Refused();
            std::fprintf(stderr, "before %d parsed %d after %d\n", before, parsed, LibcurlIsMapped());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "before 0 parsed 1 after 1");
}

TEST(HttpAddressTest, AnAddressKeepsItsSchemeAndGetsHttpsOnlyWithoutOne)
{
    const struct
    {
        const char *address;
        const char *url;
        const char *origin;
    } cases[] = {
        {"http://127.0.0.1:8080/u", "http://127.0.0.1:8080/u", "http://127.0.0.1:8080"},
        {"https://example.org", "https://example.org/", "https://example.org"},
        {"example.org/find?q=a:b", "https://example.org/find?q=a:b", "https://example.org"},
        {"localhost:8080/x", "https://localhost:8080/x", "https://localhost:8080"},
        {"HTTP://Example.ORG/Path#part", "http://example.org/Path", "http://example.org"},
        {"https://user:secret@example.org/p", "https://example.org/p", "https://example.org"},
        {"http://x/cgi?string=caf%C3%A9", "http://x/cgi?string=caf%C3%A9", "http://x"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.address);
        const HttpAddress parsed = ParseHttpAddress(each.address);
        EXPECT_EQ(parsed.refusal, "");
        EXPECT_EQ(parsed.url, each.url);
        EXPECT_EQ(parsed.origin, each.origin);
        std::string host, path;
        ASSERT_TRUE(SplitUrl(each.address, host, path));
        EXPECT_EQ(host + "/" + path, each.url);
    }
    for (const char *refused : {"file:///etc/passwd", "mailto:a@example.org", "https:///etc/passwd", "http://a b/"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(ParseHttpAddress(refused).Refused());
        std::string host = "x", path = "y";
        EXPECT_FALSE(SplitUrl(refused, host, path));
        EXPECT_EQ(host + path, "");
    }
}

TEST(HttpTextTest, AByteOrderMarkThenTheCharsetThenUtf8DecideTheText)
{
    const struct
    {
        std::string bytes;
        const char *contentType;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "text/html; charset=windows-1252", "caf\xC3\xA9"},
        {std::string("\xFF\xFE" "c\0\xE9\0", 6), "", "c\xC3\xA9"},
        {std::string("\xFE\xFF\0c\0\xE9", 6), "", "c\xC3\xA9"},
        {"caf\xE9", "text/plain; charset=\"windows-1252\"", "caf\xC3\xA9"},
        {"caf\xC3\xA9 \x93quoted\x94", "text/plain", "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"caf\xC3\xA9", "", "caf\xC3\xA9"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.contentType);
        EXPECT_EQ(DecodeResponseText(each.bytes, each.contentType), each.text);
    }
}

} // namespace
} // namespace pv
