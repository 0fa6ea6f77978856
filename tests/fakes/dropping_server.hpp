/*
 * Listens on loopback with one background thread that accepts a connection, reads one request from
 * it, counts it and closes the socket unanswered. The constructor brings the listener up before
 * the thread starts, and the destructor wakes and joins that thread before closing the listener.
 * The atomic counter and the listening socket are what the test's thread and the serving thread
 * share.
 */
#pragma once
// A loopback peer that reads each request whole (head and Content-Length body) and then
// closes the connection without a word: a marketplace that took the request and was cut
// off before it answered. It counts the requests it read.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

namespace velmora::testing {

class DroppingServer {
public:
    DroppingServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one; getsockname below reads back which it was, for
        // base().
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~DroppingServer() {
        ::shutdown(listener_, SHUT_RDWR);  // wakes the blocked accept
        thread_.join();
        ::close(listener_);
    }
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t count() const { return count_.load(); }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            // Counted before the close, so a client that sees its connection drop already finds
            // the request in count(). A request cut short is not counted.
            if (read_request(client)) ++count_;
            ::close(client);
        }
    }

    static bool read_request(int client) {
        std::string data;
        char buffer[4096];
        std::size_t body_start = std::string::npos;
        std::size_t body_length = 0;
        for (;;) {
            // With the body starting at byte 64 and a length of 10, this returns once 74 bytes are
            // held. Without a Content-Length the length stays 0 and the head alone completes the
            // request.
            if (body_start != std::string::npos && data.size() >= body_start + body_length) return true;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(got));
            if (body_start != std::string::npos) continue;
            const std::size_t end = data.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            body_start = end + 4;
            std::string head = data.substr(0, end);
            // Header names are case-insensitive, so the head is lowercased before the search.
            for (char& c : head)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            const std::size_t at = head.find("content-length:");
            if (at != std::string::npos) body_length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<std::size_t> count_{0};
    std::thread thread_;
};

}  // namespace velmora::testing
