#pragma once
// The transfer and answer side of the HTTP client (internal to it): the state of one hop
// shared with curl's callbacks, which read the head and hand on the body, and the texts of
// a failed hop.

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <optional>

#include "platform/http_client.hpp"
#include "platform/http_request.hpp"

namespace velmora::http::detail {

using Clock = std::chrono::steady_clock;

//! State of one hop of an exchange, shared with the curl callbacks.
struct Exchange {
    ResponseHead head;
    bool head_done = false;      // the final head was handed on
    bool is_redirect = false;    // this hop's response is a followed redirect
    bool first_body = true;      // no body byte of this hop seen yet
    bool stopped = false;        // `on_head` declined the body
    std::exception_ptr failure;  // thrown by a handler
    CURL* handle = nullptr;
    const HeadHandler* on_head = nullptr;
    const ChunkHandler* on_chunk = nullptr;
    bool follow = false;
    std::optional<std::size_t> max_body_bytes;
    std::size_t body_bytes = 0;  // of the final response
    std::optional<std::chrono::milliseconds> stall_timeout;
    std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
    bool stalled = false;  // no byte came within `stall_timeout`
};

//! Reads the hop's status and whether it is a redirect that is followed.
void read_status(Exchange& exchange);
//! Hands the final head to `on_head`; false when it declined the body or threw.
bool deliver_head(Exchange& exchange);

//! Every option of one hop: http and https only, TLS verified, no redirect followed by
//! curl, the callbacks on `exchange`, the time left of the whole exchange.
void configure_hop(CURL* curl, Exchange& exchange, const Request& request, const Hop& hop,
                   const curl_slist* headers, const std::optional<Clock::time_point>& deadline,
                   char* error_buffer);

//! Throws the hop's failure, if any: a handler's, a stall, or curl's own.
void throw_hop_failure(CURL* curl, const Exchange& exchange, const Request& request, const Hop& hop,
                       CURLcode code, const char* error_buffer);

}  // namespace velmora::http::detail
