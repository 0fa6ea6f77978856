#include "platform/http_transfer.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace velmora::http::detail {
namespace {

using text::equals_ascii_ci;

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->last_byte = std::chrono::steady_clock::now();
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) {
        // End of a head: a final, non-redirect one is handed on now, before any body byte,
        // so a failure while reading the body is told apart from a failed connection.
        read_status(*exchange);
        if (exchange->head.status >= 200 && !exchange->is_redirect && !exchange->head_done &&
            !deliver_head(*exchange))
            return 0;
        return size * count;
    }
    if (line.starts_with("HTTP/")) {
        exchange->head.headers.clear();  // a new response (1xx interim or the next hop)
        return size * count;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    exchange->head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t length = size * count;
    if (exchange->first_body) {
        exchange->first_body = false;
        if (!exchange->head_done) {
            read_status(*exchange);
            if (!exchange->is_redirect && !deliver_head(*exchange)) return 0;
        }
    }
    if (exchange->is_redirect) return length;  // a redirect's own body is dropped
    exchange->body_bytes += length;
    if (exchange->max_body_bytes && exchange->body_bytes > *exchange->max_body_bytes) {
        exchange->failure =
            std::make_exception_ptr(TransportError(body_limit_text(*exchange->max_body_bytes)));
        return 0;
    }
    try {
        if (exchange->on_chunk && *exchange->on_chunk) (*exchange->on_chunk)(std::string_view(data, length));
    } catch (...) {
        exchange->failure = std::current_exception();
        return 0;
    }
    // Counted from the handler's return, so a consumer that holds a chunk is no stall.
    exchange->last_byte = std::chrono::steady_clock::now();
    return length;
}

// Called by curl while it waits (about once a second when nothing arrives); ends the
// hop when no byte came within the stall limit. curl's own low-speed check counts in
// whole seconds and gives no text of ours, so the wait is measured here.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* exchange = static_cast<Exchange*>(user);
    if (!exchange->stall_timeout) return 0;
    if (std::chrono::steady_clock::now() - exchange->last_byte <= *exchange->stall_timeout) return 0;
    exchange->stalled = true;
    return 1;
}

std::string duration_text(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " saniye";
    return std::to_string(duration.count()) + " milisaniye";
}

std::string stall_detail(std::chrono::milliseconds limit) {
    return "sunucu " + duration_text(limit) + " boyunca veri göndermedi";
}

std::string stall_text(const std::string& url, std::chrono::milliseconds limit) {
    return "Sunucu " + duration_text(limit) + " boyunca veri göndermedi; bağlantı kesildi (" +
           redact_url(url) + ").";
}

// What went wrong, in Turkish, for the failures a user meets; curl's own words follow.
std::string_view transport_cause(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "sunucu adı çözümlenemedi";
        case CURLE_COULDNT_CONNECT:
            return "sunucuya bağlanılamadı";
        case CURLE_OPERATION_TIMEDOUT:
            return "süre doldu";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return "güvenli bağlantı (TLS) kurulamadı";
        case CURLE_GOT_NOTHING:
            return "sunucu cevap vermeden bağlantıyı kapattı";
        case CURLE_SEND_ERROR:
            return "istek gönderilirken bağlantı koptu";
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return "cevap okunurken bağlantı koptu";
        case CURLE_BAD_CONTENT_ENCODING:
            return "cevap gövdesi çözülemedi";
        default:
            return "bağlantı hatası";
    }
}

TransportCause transport_cause_kind(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return TransportCause::NameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return TransportCause::NotConnected;
        case CURLE_OPERATION_TIMEDOUT:
            return TransportCause::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return TransportCause::Tls;
        default:
            return TransportCause::Other;
    }
}

// curl's own description of a failure.
std::string curl_words(CURLcode code, const char* buffer) {
    return (buffer && *buffer) ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

// The failure's words for a detail: curl's own, or a Turkish one for a time-out, whose
// English ("Operation timed out after 29999 milliseconds") tells a seller nothing more.
std::string failure_words(const Request& request, CURLcode code, const char* buffer) {
    if (code == CURLE_OPERATION_TIMEDOUT && request.timeout)
        return "istek " + duration_text(*request.timeout) + " içinde tamamlanmadı";
    return curl_words(code, buffer);
}

std::string transport_text(const std::string& url, CURLcode code, const char* buffer) {
    std::string detail = curl_words(code, buffer);
    return "HTTP isteği gönderilemedi (" + redact_url(url) + "): " + std::string(transport_cause(code)) +
           " (" + detail + ")";
}

}  // namespace

bool deliver_head(Exchange& exchange) {
    exchange.head_done = true;
    if (!exchange.on_head || !*exchange.on_head) return true;
    try {
        if (!(*exchange.on_head)(exchange.head)) {
            exchange.stopped = true;
            return false;
        }
    } catch (...) {
        exchange.failure = std::current_exception();
        return false;
    }
    return true;
}

void read_status(Exchange& exchange) {
    long status = 0;
    curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.head.status = status;
    // The head's own Location header: curl makes CURLINFO_REDIRECT_URL only after the
    // head has ended, too late to keep a redirect's head from the caller.
    bool has_location = false;
    for (const Header& header : exchange.head.headers)
        has_location = has_location || equals_ascii_ci(header.name, "location");
    exchange.is_redirect = exchange.follow && is_redirect_status(status) && has_location;
}

// Every option of one hop: http and https only, TLS verified, no redirect followed by
// curl, the callbacks on `exchange`, the time left of the whole exchange.
void configure_hop(CURL* curl, Exchange& exchange, const Request& request, const Hop& hop,
                   const curl_slist* headers, const std::optional<Clock::time_point>& deadline,
                   char* error_buffer) {
    curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    if (request.stall_timeout) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left.count(), 1)));
    }
    set_method(curl, request, hop);
}

// Throws the hop's failure: a handler's, a stall, or curl's own.
void throw_hop_failure(CURL* curl, const Exchange& exchange, const Request& request, const Hop& hop,
                       CURLcode code, const char* error_buffer) {
    if (exchange.failure) std::rethrow_exception(exchange.failure);
    long request_bytes = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request_bytes);
    const bool request_sent = request_bytes > 0;
    if (exchange.stalled)
        throw TransportError(stall_text(hop.url, *request.stall_timeout), true, request_sent,
                             TransportCause::TimedOut, stall_detail(*request.stall_timeout));
    if (code != CURLE_OK) {
        throw TransportError(transport_text(hop.url, code, error_buffer), code == CURLE_OPERATION_TIMEDOUT,
                             request_sent, transport_cause_kind(code),
                             failure_words(request, code, error_buffer));
    }
}

}  // namespace velmora::http::detail
