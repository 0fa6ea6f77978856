/*
 * Runs HTTP exchanges over libcurl one hop at a time and holds the text helpers for addresses,
 * statuses and waits. send is a thin layer that collects the chunks of send_streaming into a
 * string. send_streaming checks headers and address first, then loops: a fresh curl handle per
 * hop, the transfer, the failure checks, and either the final head or the next hop. The first URL
 * stays the origin against which later hops are judged, and one deadline covers them all.
 */
#include "platform/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/blocking_calls.hpp"
#include "platform/http_request.hpp"
#include "platform/http_transfer.hpp"
#include "platform/text.hpp"

namespace velmora::http {
namespace {

using namespace detail;
using text::equals_ascii_ci;

// call_once makes threads that arrive together wait until the one global initialisation is
// finished, so none creates a handle before it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Digits alone are a delay, anything else is tried as a date. With now at 1000, a date at 1090
// gives 90 and a date at 900 gives 0. Blank input gives none.
std::optional<std::int64_t> retry_after_seconds(std::string_view value, std::int64_t now_unix_seconds) {
    std::size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = value.find_last_not_of(" \t");
    const std::string trimmed(value.substr(begin, end - begin + 1));
    // This test must come before the date parser, so that a bare number is read as seconds. At
    // most nine digits reach stoll, which cannot overflow on them.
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

// The view points into this Response and is valid only while its headers stay unchanged. When a
// name is repeated, the later values are reachable only through `headers`.
std::optional<std::string_view> Response::header(std::string_view name) const {
    for (const Header& entry : headers) {
        if (equals_ascii_ci(entry.name, name)) return std::string_view(entry.value);
    }
    return std::nullopt;
}

ResponseHead send_streaming(const Request& request, const HeadHandler& on_head,
                            const ChunkHandler& on_chunk) {
    blocking_calls::check("HTTP isteği");
    global_init();
    for (const Header& header : request.headers) check_header(header);
    std::optional<Clock::time_point> deadline;
    // Fixed once, before the first hop, so redirects do not restart the clock: with a timeout of
    // 10 s, a first hop of 4 s leaves 6 s for the rest.
    if (request.timeout) deadline = Clock::now() + *request.timeout;

    Hop hop{request.url, request.method, true};
    const UrlParts origin = parse_url(hop.url);
    check_url(request, origin, hop.url);
    // Decided from the first request and kept for the whole chain, so a redirect target without
    // user info does not make the exchange count as free of credentials.
    const bool credentials = carries_credentials(request, origin);
    // curl does not copy this list, so it has to outlive every handle that uses it; it is built
    // once and shared by all hops.
    const auto headers = header_list(request);

    for (int hops_done = 0;; ++hops_done) {
        // A new handle for each hop starts with curl's defaults, so the method or body options of
        // a POST cannot linger when the next hop is a GET.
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
        // Looked at before curl's own code: an exception kept during the transfer must reach the
        // caller unchanged, not as the transfer error it caused.
        if (exchange.failure) std::rethrow_exception(exchange.failure);
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        // The effective URL belongs to the curl handle; assigning it to the string copies it
        // before the handle is freed.
        exchange.head.url = effective ? effective : hop.url;
        // A stop asked for by on_head is no failure, so it has to return before throw_hop_failure
        // sees the curl code.
        if (exchange.stopped) return exchange.head;
        throw_hop_failure(curl, exchange, request, hop, code, error_buffer);
        if (exchange.first_body) read_status(exchange);

        if (!exchange.is_redirect) {
            // A response without a body may end with its head not yet handed on, so it is
            // delivered here. The failure check after it covers this late delivery.
            if (!exchange.head_done) deliver_head(exchange);
            if (exchange.failure) std::rethrow_exception(exchange.failure);
            return exchange.head;
        }
        // Followed here, not by curl, so every hop is checked.
        hop = next_hop(curl, request, origin, credentials, hop, exchange.head.status, hops_done);
    }
}

// Nothing is returned when send_streaming throws, so a body cut off halfway never looks like a
// complete response.
Response send(const Request& request) {
    Response response;
    const ResponseHead head = send_streaming(
        request, HeadHandler{}, [&response](std::string_view chunk) { response.body.append(chunk); });
    response.status = head.status;
    response.headers = head.headers;
    response.url = head.url;
    return response;
}

// Only whole multiples are shown in MiB: 67108864 becomes "64 MiB", while 1500000 stays "1500000
// bayt".
std::string body_limit_text(std::size_t limit) {
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string amount =
        limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bayt";
    return "Yanıt gövdesi " + amount + " sınırını aşıyor.";
}

namespace {

// The reason phrases of the statuses HTTP defines (RFC 9110 and its registry).
struct StatusReason {
    long status;
    std::string_view phrase;
};

// Searched from front to back, so the order matters only for reading. The phrases are string
// literals, so a view returned by reason_phrase stays valid for the life of the process.
constexpr std::array kReasonPhrases{
    StatusReason{100, "Continue"},
    StatusReason{101, "Switching Protocols"},
    StatusReason{200, "OK"},
    StatusReason{201, "Created"},
    StatusReason{202, "Accepted"},
    StatusReason{203, "Non-Authoritative Information"},
    StatusReason{204, "No Content"},
    StatusReason{205, "Reset Content"},
    StatusReason{206, "Partial Content"},
    StatusReason{300, "Multiple Choices"},
    StatusReason{301, "Moved Permanently"},
    StatusReason{302, "Found"},
    StatusReason{303, "See Other"},
    StatusReason{304, "Not Modified"},
    StatusReason{307, "Temporary Redirect"},
    StatusReason{308, "Permanent Redirect"},
    StatusReason{400, "Bad Request"},
    StatusReason{401, "Unauthorized"},
    StatusReason{402, "Payment Required"},
    StatusReason{403, "Forbidden"},
    StatusReason{404, "Not Found"},
    StatusReason{405, "Method Not Allowed"},
    StatusReason{406, "Not Acceptable"},
    StatusReason{407, "Proxy Authentication Required"},
    StatusReason{408, "Request Timeout"},
    StatusReason{409, "Conflict"},
    StatusReason{410, "Gone"},
    StatusReason{411, "Length Required"},
    StatusReason{412, "Precondition Failed"},
    StatusReason{413, "Payload Too Large"},
    StatusReason{414, "URI Too Long"},
    StatusReason{415, "Unsupported Media Type"},
    StatusReason{416, "Range Not Satisfiable"},
    StatusReason{417, "Expectation Failed"},
    StatusReason{418, "I'm a teapot"},
    StatusReason{421, "Misdirected Request"},
    StatusReason{422, "Unprocessable Entity"},
    StatusReason{423, "Locked"},
    StatusReason{424, "Failed Dependency"},
    StatusReason{425, "Too Early"},
    StatusReason{426, "Upgrade Required"},
    StatusReason{428, "Precondition Required"},
    StatusReason{429, "Too Many Requests"},
    StatusReason{431, "Request Header Fields Too Large"},
    StatusReason{451, "Unavailable For Legal Reasons"},
    StatusReason{500, "Internal Server Error"},
    StatusReason{501, "Not Implemented"},
    StatusReason{502, "Bad Gateway"},
    StatusReason{503, "Service Unavailable"},
    StatusReason{504, "Gateway Timeout"},
    StatusReason{505, "HTTP Version Not Supported"},
    StatusReason{506, "Variant Also Negotiates"},
    StatusReason{507, "Insufficient Storage"},
    StatusReason{508, "Loop Detected"},
    StatusReason{510, "Not Extended"},
    StatusReason{511, "Network Authentication Required"},
};

}  // namespace

std::string_view reason_phrase(long status) {
    const auto found = std::find_if(kReasonPhrases.begin(), kReasonPhrases.end(),
                                    [status](const StatusReason& entry) { return entry.status == status; });
    return found != kReasonPhrases.end() ? found->phrase : std::string_view{};
}

// Every status below 500 is called "client", so callers should pass only error statuses. A status
// without a known phrase, such as 499, gives "(499)" with no trailing space.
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
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative where char is
        // signed and being taken for control characters.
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

// Works byte by byte: "a/b" becomes "a%2Fb" and "ç" in UTF-8 becomes "%C3%A7". '%' is encoded too,
// so a segment must be passed in raw; "%20" would become "%2520".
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
