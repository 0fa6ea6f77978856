/*
 * Decides what may be sent and where, for the first address and for each redirect. parse_url
 * reduces an address to lower-case scheme and host, effective port and a user-info flag, and the
 * checks work on these parts. Credentials, whether in headers or in the address, tighten two
 * rules: plain http is allowed only to loopback hosts, and a redirect must stay at the origin.
 * set_method and header_list turn the request into curl's options.
 */
#include "platform/http_request.hpp"

#include <string_view>

#include "platform/text.hpp"

namespace velmora::http::detail {
namespace {

using text::ascii_lower;
using text::equals_ascii_ci;

// A part that is absent and one that cannot be read both come back as an empty string. curl
// allocates the value, so it is copied and then released with curl_free.
std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string result(value);
    curl_free(value);
    return result;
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

bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper case onto lower case ('A' 0x41 becomes 0x61). Bytes from 0x80
    // up keep their top bit and stay above 'z'.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string header_text(const Header& header) {
    // "Name;" sends a header with an empty value; "Name:" would remove curl's own one.
    if (header.value.empty()) return header.name + ";";
    return header.name + ": " + header.value;
}

}  // namespace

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

bool carries_credentials(const Request& request, const UrlParts& url) {
    if (url.has_user_info) return true;
    for (const Header& header : request.headers) {
        if (is_credential_header(request, header.name)) return true;
    }
    return false;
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
        // Refusing CR and LF keeps a value from starting a further header line; tab is allowed.
        // The error names the header but leaves out its value, which may be a secret.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            throw TransportError("HTTP başlığı '" + header.name + "' denetim karakteri içeriyor.");
        }
    }
}

void check_url(const Request& request, const UrlParts& url, const std::string& text) {
    if (url.scheme != "http" && url.scheme != "https") {
        throw TransportError("Desteklenmeyen URL şeması (" + redact_url(text) + "): yalnızca http ve https.");
    }
    // The request's headers count for every address tested, so a redirect from https down to http
    // on a remote host is refused when they hold credentials.
    if (url.scheme == "http" && !is_loopback(url.host) && carries_credentials(request, url)) {
        throw TransportError("Kimlik bilgileri şifresiz http üzerinden gönderilmez (" + redact_url(text) +
                             ").");
    }
}

std::unique_ptr<curl_slist, CurlDeleter> header_list(const Request& request) {
    curl_slist* list = nullptr;
    for (const Header& header : request.headers) list = curl_slist_append(list, header_text(header).c_str());
    // A name with a colon and no value tells curl to drop the Expect header it may add by itself
    // before sending a body.
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, CurlDeleter>(list);
}

// A body given with GET or HEAD is not sent. For methods such as PUT, CUSTOMREQUEST changes only
// the word in the request line, and the POSTFIELDS options supply the body.
void set_method(CURL* curl, const Request& request, const Hop& hop) {
    if (hop.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (hop.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
        // POST sets the fields even for an empty body, because that is what makes curl send a
        // POST.
        if (hop.send_body && (hop.method == "POST" || !request.body.empty())) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // curl keeps only the pointer, so request.body must stay unchanged until the transfer
            // ends. The explicit size lets the body contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
}

Hop next_hop(CURL* curl, const Request& request, const UrlParts& origin, bool credentials, const Hop& hop,
             long status, int hops_done) {
    // hops_done counts the redirects already followed: with a maximum of 10, values 0 to 9 pass
    // and the eleventh redirect is refused.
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
    // Compared with the first address, not the previous hop. Scheme, host and port must all match,
    // so another port on the same host is already a different origin.
    const bool same_origin =
        target.scheme == origin.scheme && target.host == origin.host && target.port == origin.port;
    if (credentials && !same_origin) {
        throw TransportError("Yönlendirme kimlik bilgilerini başka bir adrese taşıyacağı için izlenmedi (" +
                             redact_url(next.url) + ").");
    }
    // 303 turns everything but HEAD into GET, while 301 and 302 do so only for POST. A PUT
    // answered with 302, or a POST with 307 or 308, is repeated with its method and body.
    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.send_body = false;
    }
    return next;
}

}  // namespace velmora::http::detail
