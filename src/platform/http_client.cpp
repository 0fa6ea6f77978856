#include "platform/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/blocking_calls.hpp"
#include "platform/text.hpp"

namespace velmora::http {
namespace {

using text::ascii_lower;
using text::equals_ascii_ci;

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme, host and port of an absolute URL, as curl parses it.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
    bool has_user_info = false;
};

std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string result(value);
    curl_free(value);
    return result;
}

UrlParts parse_url(const std::string& text) {
    std::unique_ptr<CURLU, CurlDeleter> url(curl_url());
    if (!url) throw TransportError("URL çözümlenemedi.");
    const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
    if (code != CURLUE_OK) {
        throw TransportError("Geçersiz URL (" + redact_url(text) + "): " + curl_url_strerror(code));
    }
    UrlParts parts;
    parts.scheme = url_part(url.get(), CURLUPART_SCHEME);
    for (char& c : parts.scheme) c = ascii_lower(c);
    parts.host = url_part(url.get(), CURLUPART_HOST);
    for (char& c : parts.host) c = ascii_lower(c);
    parts.port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.has_user_info = !url_part(url.get(), CURLUPART_USER).empty();
    return parts;
}

bool is_loopback(std::string_view host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

bool is_credential_header(const Request& request, std::string_view name) {
    if (equals_ascii_ci(name, "authorization") || equals_ascii_ci(name, "cookie") ||
        equals_ascii_ci(name, "proxy-authorization")) {
        return true;
    }
    for (const std::string& extra : request.credential_headers) {
        if (equals_ascii_ci(name, extra)) return true;
    }
    return false;
}

bool carries_credentials(const Request& request, const UrlParts& url) {
    if (url.has_user_info) return true;
    for (const Header& header : request.headers) {
        if (is_credential_header(request, header.name)) return true;
    }
    return false;
}

bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

void check_header(const Header& header) {
    if (header.name.empty()) throw TransportError("Boş HTTP başlık adı gönderilemez.");
    for (const char c : header.name) {
        if (!is_token_char(static_cast<unsigned char>(c))) {
            throw TransportError("Geçersiz HTTP başlık adı: " + header.name);
        }
    }
    for (const char c : header.value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            throw TransportError("HTTP başlığı '" + header.name + "' denetim karakteri içeriyor.");
        }
    }
}

void check_url(const Request& request, const UrlParts& url, const std::string& text) {
    if (url.scheme != "http" && url.scheme != "https") {
        throw TransportError("Desteklenmeyen URL şeması (" + redact_url(text) + "): yalnızca http ve https.");
    }
    if (url.scheme == "http" && !is_loopback(url.host) && carries_credentials(request, url)) {
        throw TransportError("Kimlik bilgileri şifresiz http üzerinden gönderilmez (" + redact_url(text) +
                             ").");
    }
}

// State of one hop of an exchange, shared with the curl callbacks.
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

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool deliver_head(Exchange& exchange);
void read_status(Exchange& exchange);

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

std::string header_text(const Header& header) {
    // "Name;" sends a header with an empty value; "Name:" would remove curl's own one.
    if (header.value.empty()) return header.name + ";";
    return header.name + ": " + header.value;
}

}  // namespace

std::optional<std::int64_t> retry_after_seconds(std::string_view value, std::int64_t now_unix_seconds) {
    std::size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = value.find_last_not_of(" \t");
    const std::string trimmed(value.substr(begin, end - begin + 1));
    if (trimmed.find_first_not_of("0123456789") == std::string::npos) {
        // A delay longer than any wait we would keep is as good as the longest.
        if (trimmed.size() > 9) return 999'999'999;
        return std::stoll(trimmed);
    }
    // libcurl reads the IMF-fixdate, RFC 850 and asctime forms.
    const time_t at = curl_getdate(trimmed.c_str(), nullptr);
    if (at == static_cast<time_t>(-1)) return std::nullopt;
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(at) - now_unix_seconds);
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    for (const Header& entry : headers) {
        if (equals_ascii_ci(entry.name, name)) return std::string_view(entry.value);
    }
    return std::nullopt;
}

namespace {

using Clock = std::chrono::steady_clock;

// What changes from one hop of an exchange to the next.
struct Hop {
    std::string url;
    std::string method;
    bool send_body = true;
};

// The request's own headers, plus an empty "Expect:" so curl never waits for a 100.
std::unique_ptr<curl_slist, CurlDeleter> header_list(const Request& request) {
    curl_slist* list = nullptr;
    for (const Header& header : request.headers) list = curl_slist_append(list, header_text(header).c_str());
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, CurlDeleter>(list);
}

// The method, and the body where the method carries one.
void set_method(CURL* curl, const Request& request, const Hop& hop) {
    if (hop.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (hop.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
        if (hop.send_body && (hop.method == "POST" || !request.body.empty())) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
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

// The hop a redirect answer leads to, checked as the first one was: within the limit, to
// an http(s) address, never carrying credentials to another origin. A 303, and a 301 or
// 302 after a POST, go on as a GET without the body.
Hop next_hop(CURL* curl, const Request& request, const UrlParts& origin, bool credentials, const Hop& hop,
             long status, int hops_done) {
    if (hops_done >= request.max_redirects) {
        throw TransportError("Yönlendirme izlenemedi (" + redact_url(request.url) +
                             "): çok fazla yönlendirme (en fazla " + std::to_string(request.max_redirects) +
                             ").");
    }
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr)
        throw TransportError("Yönlendirme adresi okunamadı (" + redact_url(hop.url) + ").");
    Hop next{location, hop.method, hop.send_body};
    const UrlParts target = parse_url(next.url);
    check_url(request, target, next.url);
    const bool same_origin =
        target.scheme == origin.scheme && target.host == origin.host && target.port == origin.port;
    if (credentials && !same_origin) {
        throw TransportError("Yönlendirme kimlik bilgilerini başka bir adrese taşıyacağı için izlenmedi (" +
                             redact_url(next.url) + ").");
    }
    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.send_body = false;
    }
    return next;
}

}  // namespace

ResponseHead send_streaming(const Request& request, const HeadHandler& on_head,
                            const ChunkHandler& on_chunk) {
    blocking_calls::check("HTTP isteği");
    global_init();
    for (const Header& header : request.headers) check_header(header);
    std::optional<Clock::time_point> deadline;
    if (request.timeout) deadline = Clock::now() + *request.timeout;

    Hop hop{request.url, request.method, true};
    const UrlParts origin = parse_url(hop.url);
    check_url(request, origin, hop.url);
    const bool credentials = carries_credentials(request, origin);
    const auto headers = header_list(request);

    for (int hops_done = 0;; ++hops_done) {
        std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle) throw TransportError("HTTP istemcisi oluşturulamadı.");
        CURL* curl = handle.get();
        Exchange exchange;
        exchange.handle = curl;
        exchange.on_head = &on_head;
        exchange.on_chunk = &on_chunk;
        // Redirects are recognised on every hop, so one past the limit is refused.
        exchange.follow = request.max_redirects > 0;
        exchange.max_body_bytes = request.max_body_bytes;
        exchange.stall_timeout = request.stall_timeout;
        char error_buffer[CURL_ERROR_SIZE] = {};
        configure_hop(curl, exchange, request, hop, headers.get(), deadline, error_buffer);

        const CURLcode code = curl_easy_perform(curl);
        if (exchange.failure) std::rethrow_exception(exchange.failure);
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        exchange.head.url = effective ? effective : hop.url;
        if (exchange.stopped) return exchange.head;
        throw_hop_failure(curl, exchange, request, hop, code, error_buffer);
        if (exchange.first_body) read_status(exchange);

        if (!exchange.is_redirect) {
            if (!exchange.head_done) deliver_head(exchange);
            if (exchange.failure) std::rethrow_exception(exchange.failure);
            return exchange.head;
        }
        // Followed here, not by curl, so every hop is checked.
        hop = next_hop(curl, request, origin, credentials, hop, exchange.head.status, hops_done);
    }
}

Response send(const Request& request) {
    Response response;
    const ResponseHead head = send_streaming(
        request, HeadHandler{}, [&response](std::string_view chunk) { response.body.append(chunk); });
    response.status = head.status;
    response.headers = head.headers;
    response.url = head.url;
    return response;
}

std::string body_limit_text(std::size_t limit) {
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string amount =
        limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bayt";
    return "Yanıt gövdesi " + amount + " sınırını aşıyor.";
}

std::string_view reason_phrase(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 425:
            return "Too Early";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return {};
    }
}

std::string status_error_text(long status, std::string_view url) {
    const std::string_view kind = status >= 500 ? "server" : "client";
    std::string code = std::to_string(status);
    const std::string_view reason = reason_phrase(status);
    if (!reason.empty()) {
        code += ' ';
        code += reason;
    }
    return "HTTP status " + std::string(kind) + " error (" + code + ") for url (" + redact_url(url) + ")";
}

bool is_web_url(std::string_view url) {
    std::size_t authority = 0;
    if (url.size() > 8 && equals_ascii_ci(url.substr(0, 8), "https://")) {
        authority = 8;
    } else if (url.size() > 7 && equals_ascii_ci(url.substr(0, 7), "http://")) {
        authority = 7;
    } else {
        return false;
    }
    if (std::string_view("/?#").find(url[authority]) != std::string_view::npos) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string redact_url(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::string(url);
    const std::size_t authority = scheme_end + 3;
    const std::size_t authority_end = url.find_first_of("/?#", authority);
    const std::size_t at = url.substr(0, authority_end).rfind('@');
    if (at == std::string_view::npos || at < authority) return std::string(url);
    return std::string(url.substr(0, authority)) + std::string(url.substr(at + 1));
}

std::string encode_path_segment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (const char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0f]);
        }
    }
    return out;
}

}  // namespace velmora::http
