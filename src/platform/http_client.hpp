#pragma once
// The one HTTP client of the system (libcurl): http and https only, TLS verification on,
// redirects followed only when they keep credentials at their origin.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::http {

//! One request or response header.
struct Header {
    std::string name;
    std::string value;
};

//! A request as the caller builds it. Headers are sent as given (control characters are
//! refused); `Authorization`, `Cookie`, `Proxy-Authorization` and every header listed in
//! `credential_headers` count as credentials.
struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::string body;
    //! Names of further headers that carry secrets (for example "AccessKey").
    std::vector<std::string> credential_headers;
    //! Overall time-out of the whole exchange, redirects included; none when absent.
    std::optional<std::chrono::milliseconds> timeout;
    //! Longest wait for the next byte (of a head or a body, on every hop); waiting longer
    //! ends the exchange with a timed-out TransportError. None waits up to `timeout`.
    std::optional<std::chrono::milliseconds> stall_timeout;
    //! Redirects followed at most; one more ends the exchange with a TransportError
    //! ("çok fazla yönlendirme"). 0 answers a redirect response as it is.
    int max_redirects = 10;
    //! Largest final body accepted; a longer one ends the exchange with a TransportError
    //! after the head was handed on. None reads any length.
    std::optional<std::size_t> max_body_bytes;
};

//! The final response of an exchange.
struct Response {
    long status = 0;
    //! Headers of the final response, in the order received.
    std::vector<Header> headers;
    std::string body;
    //! The URL that answered (after redirects).
    std::string url;

    //! The first header of that name (ASCII case-insensitive).
    std::optional<std::string_view> header(std::string_view name) const;
};

//! Status line and headers, handed to a streaming call before the first body byte.
struct ResponseHead {
    long status = 0;
    std::vector<Header> headers;
    std::string url;
};

//! What kind of transport failure ended an exchange, for callers that explain it.
enum class TransportCause { Other, TimedOut, NameNotResolved, NotConnected, Tls };

//! A failure of the exchange itself (name resolution, connection, TLS, time-out, a refused
//! URL or header, or a sink that gave up). `what()` is the client's description.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const std::string& text, bool timed_out = false, bool request_sent = false,
                            TransportCause cause = TransportCause::Other, std::string detail = {})
        : std::runtime_error(text),
          timed_out_(timed_out),
          request_sent_(request_sent),
          cause_(timed_out ? TransportCause::TimedOut : cause),
          detail_(std::move(detail)) {}
    bool timed_out() const { return timed_out_; }
    //! Bytes of the request went out before the failure: the peer may have acted on it.
    bool request_sent() const { return request_sent_; }
    TransportCause cause() const { return cause_; }
    //! The transport's own words without the address (curl's description), for a text
    //! that keeps them as a detail; `what()` when there are none.
    std::string detail() const { return detail_.empty() ? std::string(what()) : detail_; }

private:
    bool timed_out_;
    bool request_sent_;
    TransportCause cause_;
    std::string detail_;
};

//! Called once with the final head before any body chunk; return false to stop the
//! exchange (the call then ends without error and without body).
using HeadHandler = std::function<bool(const ResponseHead&)>;
//! Called for each body chunk of the final response as it arrives; throw to abort.
using ChunkHandler = std::function<void(std::string_view)>;

//! Sends `request` and returns the whole final response. Any status is returned; only
//! transport failures throw `TransportError`.
Response send(const Request& request);

//! Sends `request`, handing the final head to `on_head` and then streaming the body to
//! `on_chunk` without holding it. Returns the head. Throws `TransportError` on a transport
//! failure; an exception thrown by a handler is passed on unchanged.
ResponseHead send_streaming(const Request& request, const HeadHandler& on_head, const ChunkHandler& on_chunk);

//! The refusal of a body longer than `limit` bytes: "Yanıt gövdesi 64 MiB sınırını aşıyor."
std::string body_limit_text(std::size_t limit);

//! The reason phrase of a status from our own table ("Not Found"); empty when unknown.
std::string_view reason_phrase(long status);

//! The description of a refused status: "HTTP status client error (404 Not Found) for url
//! (...)" for 400-499, "HTTP status server error (...)" for 500-599.
std::string status_error_text(long status, std::string_view url);

//! True for statuses 400 to 599.
inline bool is_error_status(long status) { return status >= 400 && status <= 599; }

//! True for an absolute http or https address with a host and no control character:
//! the only addresses the system fetches, and so the only ones it keeps for images.
bool is_web_url(std::string_view url);

//! The URL without its user-info part, for texts shown to the user.
std::string redact_url(std::string_view url);

//! Seconds to wait by a Retry-After value: delay-seconds ("120") or an HTTP date (any of
//! the three forms HTTP allows), counted from `now_unix_seconds`; a date in the past is 0.
//! None for a value that is neither.
std::optional<std::int64_t> retry_after_seconds(std::string_view value, std::int64_t now_unix_seconds);

//! Percent-encodes one path segment (everything but RFC 3986 unreserved characters).
std::string encode_path_segment(std::string_view segment);

}  // namespace velmora::http
