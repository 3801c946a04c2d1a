#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// For tests: a small HTTP server on 127.0.0.1 at a free port, in a thread of
// the test program, so that requests make real round trips and never leave the
// machine. Each connection gets one answer from the test's responder and is
// closed; a responder that gives none leaves the connection open and silent
// until the server stops.
namespace pv::test {

class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string requestLine;          // "GET /path HTTP/1.1"
        std::vector<std::string> headers; // "Name: value", as they came, in order
        std::string body;

        // The value of the first header of that name (any letter case).
        std::optional<std::string> Header(const std::string &name) const
        {
            for (const std::string &header : headers) {
                const auto colon = header.find(':');
                if (colon != std::string::npos && Lower(header.substr(0, colon)) == Lower(name))
                    return header.substr(header.find_first_not_of(' ', colon + 1));
            }
            return std::nullopt;
        }
    };
    using Responder = std::function<std::optional<std::string>(const Request &request)>;

    explicit LoopbackHttpServer(Responder responder) : m_responder(std::move(responder))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("the loopback server could not listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer()
    {
        m_stop = true;
        m_thread.join();
        for (const int held : m_silent)
            ::close(held);
        ::close(m_listener);
    }

    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::vector<Request> Requests() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // A whole answer: the status line, Content-Length, the extra headers, the body.
    static std::string Answer(int code, const std::string &reason, const std::string &body,
                              const std::vector<std::string> &extraHeaders = {})
    {
        std::string answer = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n";
        for (const std::string &header : extraHeaders)
            answer += header + "\r\n";
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        return answer + body;
    }

private:
    static std::string Lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    // Waits for the socket to be readable, giving up when the server stops.
    bool Readable(int socket) const
    {
        pollfd wanted{socket, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&wanted, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void Serve()
    {
        while (Readable(m_listener)) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                Answer(connection);
        }
    }

    void Answer(int connection)
    {
        std::string received;
        std::optional<Request> request;
        char buffer[4096];
        while (!request && Readable(connection)) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
            request = Parsed(received);
        }
        if (!request) {
            ::close(connection);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(*request);
        }
        const std::optional<std::string> answer = m_responder(*request);
        if (!answer) {
            m_silent.push_back(connection);
            return;
        }
        for (std::size_t sent = 0; sent < answer->size();) {
            const ssize_t put = ::send(connection, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }

    // The request once its head and body are all there.
    static std::optional<Request> Parsed(const std::string &received)
    {
        const auto headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return std::nullopt;
        Request request;
        std::size_t start = 0;
        while (start < headEnd) {
            const auto end = received.find("\r\n", start);
            const std::string line = received.substr(start, end - start);
            if (request.requestLine.empty())
                request.requestLine = line;
            else
                request.headers.push_back(line);
            start = end + 2;
        }
        const std::size_t length = std::stoul(request.Header("Content-Length").value_or("0"));
        if (received.size() < headEnd + 4 + length)
            return std::nullopt;
        request.body = received.substr(headEnd + 4, length);
        return request;
    }

    Responder m_responder;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_silent; // only the server's thread touches it until it ends
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

} // namespace pv::test
