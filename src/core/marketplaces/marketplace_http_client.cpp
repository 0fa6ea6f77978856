/*
 * Builds marketplace requests, sends them and turns answers and failures into texts for the user.
 * A JSON read passes through path filling, address joining, authentication and the agent header
 * before exchange sends it; the authentication must be set by then, because exchange derives its
 * secret scrubber from the finished request. Exchange throws MarketplaceExchangeError for
 * transport trouble and returns any HTTP status as an answer; the JSON read then rejects statuses
 * outside 200 to 299 and parses the body. Bad account settings raise SettingsFault before anything
 * is sent.
 */
#include "core/marketplaces/marketplace_http_client.hpp"

#include <fmt/format.h>
#include <iconv.h>

#include <cerrno>

#include "core/marketplaces/key_answers.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/secret_scrubber.hpp"
#include "platform/text.hpp"
#include "records/json_reader.hpp"

namespace velmora::marketplace {

namespace {

// Replaces the value in place when the name is already there, in any letter case, so setting a
// header twice sends it once with the later value.
void set_header(http::Request& request, std::string_view name, std::string value) {
    for (http::Header& header : request.headers) {
        if (text::equals_ascii_ci(header.name, name)) {
            header.value = std::move(value);
            return;
        }
    }
    request.headers.push_back({std::string(name), std::move(value)});
}

std::string ascii_lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = text::ascii_lower(c);
    return out;
}

// The charset parameter of a content type, lower-cased; none when absent.
std::optional<std::string> content_type_charset(std::string_view content_type) {
    const std::string lower = ascii_lower_copy(content_type);
    std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return std::nullopt;
    // For text/html; charset="ISO-8859-9"; v=1 the value starts 8 characters past the match, the
    // length of "charset=", is cut at the next semicolon and loses its quotes: iso-8859-9.
    std::string_view value = std::string_view(lower).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = text::trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

// The body as UTF-8 by its charset; undecodable bytes become U+FFFD. An unknown charset
// is read as UTF-8.
std::string decode_body(std::string_view bytes, const std::optional<std::string>& charset) {
    // US-ASCII is a subset of UTF-8, so these need no conversion, only repair of bad bytes. An
    // absent charset goes the same way.
    if (!charset || *charset == "utf-8" || *charset == "utf8" || *charset == "us-ascii")
        return text::lossy_utf8(bytes);
    const iconv_t converter = iconv_open("UTF-8", charset->c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return text::lossy_utf8(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char buffer[4096];
    // Each pass converts as much as fits the 4096-byte buffer, and iconv advances in and in_left
    // itself. A full buffer (E2BIG) just leads to another pass; any other failure drops one byte,
    // so the loop cannot stall on bad input.
    while (in_left > 0) {
        char* target = buffer;
        std::size_t out_left = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &in_left, &target, &out_left);
        // Appended before the result is looked at: a failing call may have converted a good
        // stretch first.
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (result == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            out += "\xEF\xBF\xBD";  // an invalid or truncated sequence: skip one byte
            ++in;
            --in_left;
        }
    }
    iconv_close(converter);
    return text::lossy_utf8(out);
}

// " Ayrıntı: {detail}" when there is one, its closing full stop not doubled.
std::string detail_tail(std::string_view detail) {
    std::string_view trimmed = text::trim(detail);
    while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
    // A detail made of nothing but full stops, such as "...", counts as none and adds no tail.
    if (trimmed.empty()) return {};
    return fmt::format(" Ayrıntı: {}.", trimmed);
}

}  // namespace

std::string status_failure_text(std::string_view subject, long status, std::string_view detail) {
    // The detail reaches the text only for 403 and for the statuses that fall through to the last
    // return; the others give fixed advice. The tests exclude each other, so their order does not
    // matter.
    if (status == 429) {
        return fmt::format(
            "{} karşılanmadı: pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429). Birkaç "
            "dakika bekleyip yeniden deneyin.",
            subject);
    }
    if (status >= 500) {
        return fmt::format(
            "{} karşılanmadı: pazaryeri şu an cevap veremiyor (HTTP {}). Birkaç dakika sonra yeniden "
            "deneyin.",
            subject, status);
    }
    if (status == 401) {
        return fmt::format(
            "{} reddedildi: pazaryeri API bilgilerini kabul etmedi (HTTP 401). Pazaryeri Hesapları'nda "
            "satıcı numarasını, API anahtarını ve şifresini kontrol edin.",
            subject);
    }
    if (status == 403) {
        return fmt::format(
            "{} reddedildi: pazaryeri bu API bilgilerine izin vermedi (HTTP 403). Pazaryeri Hesapları'nda "
            "API anahtarını ve erişim yetkisini kontrol edin.{}",
            subject, detail_tail(detail));
    }
    // Redirects arrive here as answers because apply_marketplace_auth lets none be followed for a
    // request that carries credentials.
    if (status >= 300 && status <= 399) {
        return fmt::format(
            "{} karşılanmadı: pazaryeri isteği başka bir adrese yönlendirdi (HTTP {}); bu çoğunlukla "
            "oturumun ya da bağlantı adresinin geçersiz olduğunu gösterir. Hesap ayarlarındaki bağlantı "
            "adresini ve API bilgilerini kontrol edin.",
            subject, status);
    }
    if (status == 404) {
        return fmt::format(
            "{} karşılanmadı: pazaryerinde bu adres bulunamadı (HTTP 404). Hesap ayarlarındaki bağlantı "
            "adresini ve yolu kontrol edin.",
            subject);
    }
    return fmt::format("{} reddedildi: pazaryeri isteği kabul etmedi (HTTP {}).{}", subject, status,
                       detail_tail(detail));
}

bool temporary_status(long status) { return status == 429 || status >= 500; }

// Any status other than 429 gets the second text, so this fits only where temporary_status is
// true; a 404 would be promised a retry.
std::string status_wait_text(long status) {
    if (status == 429)
        return "Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429); iş otomatik olarak "
               "yeniden denenecek.";
    return fmt::format("Pazaryeri şu an cevap veremiyor (HTTP {}); iş otomatik olarak yeniden denenecek.",
                       status);
}

std::string exchange_failure_text(std::string_view subject, const MarketplaceExchangeError& error) {
    // A received head means the marketplace did get the request, so the text speaks of an
    // unreadable answer whatever the transport cause was; this test has to come before the switch.
    if (error.head_received) {
        return fmt::format("{}: pazaryerinin cevabı okunamadı. Biraz sonra yeniden deneyin.{}", subject,
                           detail_tail(error.detail));
    }
    switch (error.cause) {
        // A timeout is worded as unanswered, not as unsent: the request may have arrived.
        case http::TransportCause::TimedOut:
            return fmt::format(
                "{} karşılanmadı: pazaryeri zamanında cevap vermedi. İnternet bağlantınızı kontrol edip "
                "biraz sonra yeniden deneyin.",
                subject);
        case http::TransportCause::NameNotResolved:
            return fmt::format(
                "{} gönderilemedi: pazaryeri sunucusunun adı çözümlenemedi. İnternet bağlantınızı ve hesap "
                "ayarlarındaki bağlantı adresini kontrol edin.{}",
                subject, detail_tail(error.detail));
        case http::TransportCause::NotConnected:
            return fmt::format(
                "{} gönderilemedi: pazaryeri sunucusuna bağlanılamadı. İnternet bağlantınızı kontrol edip "
                "yeniden deneyin.{}",
                subject, detail_tail(error.detail));
        case http::TransportCause::Tls:
            return fmt::format(
                "{} gönderilemedi: pazaryeriyle güvenli bağlantı (TLS) kurulamadı. Bilgisayarınızın saatini "
                "ve ağınızdaki güvenlik yazılımını kontrol edin.{}",
                subject, detail_tail(error.detail));
        case http::TransportCause::Other:
            break;
    }
    // Our own refusals before anything went out (an address, a header): their text is the cause.
    std::string_view cause = text::trim(error.detail);
    while (!cause.empty() && cause.back() == '.') cause.remove_suffix(1);
    return fmt::format("{} gönderilemedi: {}.", subject, cause);
}

namespace {

[[noreturn]] void fail_read_side(const MarketplaceExchangeError& error) {
    throw Error(exchange_failure_text("Pazaryeri isteği", error));
}

// A "{name}" left in a path after its known placeholders were filled would be sent as it
// stands: the request could never be right.
void fail_unfilled_placeholder(std::string_view path) {
    const std::size_t open = path.find('{');
    if (open == std::string_view::npos) return;
    const std::size_t close = path.find('}', open);
    // In /orders/{shopId}/list the brace opens at index 8 and closes at 15, so the 8 characters
    // {shopId} are quoted. Without a closing brace the whole rest of the path is.
    const std::string_view name =
        path.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
    throw SettingsFault(
        fmt::format("Hesap ayarlarındaki yolda doldurulamayan bir yer tutucu var: {}. Bu değeri ayarlardan "
                    "kaldırın ya da gerçek değeriyle yazın.",
                    name));
}

}  // namespace

MarketplaceHttpClient build_marketplace_http_client() { return MarketplaceHttpClient{}; }

// Returns the trimmed text, so blanks pasted around a key are not sent. Absent and blank values
// are refused alike, and the name goes into the message as given.
std::string required_setting_text(const std::optional<std::string>& value, std::string_view name) {
    if (value) {
        const std::string_view trimmed = text::trim(*value);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    throw SettingsFault(fmt::format("{} bos olamaz.", name));
}

std::string marketplace_url(const std::optional<std::string>& base_url, std::string_view path) {
    std::string_view base = base_url ? text::trim(*base_url) : std::string_view{};
    if (base.empty()) throw SettingsFault("base_url bos olamaz.");
    std::string_view trimmed_path = text::trim(path);
    if (trimmed_path.empty()) throw SettingsFault("path bos olamaz.");
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    // The legacy host is swapped only when the base is a scheme and that host and nothing more;
    // trailing slashes are gone by now, so they do not prevent the match. A base with a port or
    // path stays as written.
    const std::string legacy(kLegacyGatewayHost);
    if (text::equals_ascii_ci(base, "http://" + legacy) || text::equals_ascii_ci(base, "https://" + legacy))
        base = kCurrentGatewayBase;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!trimmed_path.empty() && trimmed_path.front() == '/') trimmed_path.remove_prefix(1);
    // A base that already ends in the gateway's `/integration` and a path that starts with
    // it name the same service: the prefix is sent once.
    constexpr std::string_view kPrefix = "integration";
    // The slash after the prefix is required, so a path such as integrations/orders is not taken
    // for the gateway's prefix.
    const bool path_prefixed = trimmed_path.size() > kPrefix.size() &&
                               text::equals_ascii_ci(trimmed_path.substr(0, kPrefix.size()), kPrefix) &&
                               trimmed_path[kPrefix.size()] == '/';
    // Base gw/integration with path integration/orders: the base has 14 characters, the one at
    // index 2 is a slash and the last 11 match, so 12 are cut and gw/integration/orders results.
    // The slash test keeps a base ending in myintegration whole. The length test runs first
    // because the index would wrap below zero on a shorter base.
    if (path_prefixed && base.size() > kPrefix.size() + 1 && base[base.size() - kPrefix.size() - 1] == '/' &&
        text::equals_ascii_ci(base.substr(base.size() - kPrefix.size()), kPrefix))
        base.remove_suffix(kPrefix.size() + 1);
    return std::string(base) + "/" + std::string(trimmed_path);
}

std::string fill_path_placeholders(std::string_view path, const std::optional<std::string>& supplier_id) {
    std::string out(path);
    // A path without either placeholder needs no supplier id, so a missing one is no error here.
    if (out.find("{supplierId}") == std::string::npos && out.find("{sellerId}") == std::string::npos) {
        fail_unfilled_placeholder(out);
        return out;
    }
    const std::string id = http::encode_path_segment(required_setting_text(supplier_id, "supplier_id"));
    text::replace_all(out, "{supplierId}", id);
    text::replace_all(out, "{sellerId}", id);
    fail_unfilled_placeholder(out);
    return out;
}

void apply_marketplace_auth(http::Request& request, const std::optional<std::string>& auth_type,
                            const MarketplaceCredentials& credentials) {
    // An absent type means none: no credentials are added and the request keeps its own redirect
    // limit.
    const std::string type = auth_type.value_or("none");
    if (type == "none") return;
    if (type == "basic") {
        const std::string key = required_setting_text(credentials.api_key, "api_key");
        const std::string secret = required_setting_text(credentials.api_secret, "api_secret");
        set_header(request, "Authorization", "Basic " + base64_encode(key + ":" + secret));
    } else if (type == "bearer") {
        set_header(request, "Authorization", "Bearer " + required_setting_text(credentials.token, "token"));
    } else if (type == "api-key-header") {
        set_header(request, "x-api-key", required_setting_text(credentials.api_key, "api_key"));
        // x-api-key is no standard credential header, so the request is told by name that it holds
        // one.
        request.credential_headers.push_back("x-api-key");
    } else {
        throw SettingsFault("Desteklenmeyen auth_type: " + type);
    }
    // A redirect could carry the credentials elsewhere: none is followed.
    request.max_redirects = 0;
}

void apply_self_integration_agent(http::Request& request, const std::optional<std::string>& supplier_id) {
    if (!supplier_id) return;
    const std::string_view trimmed = text::trim(*supplier_id);
    if (trimmed.empty()) return;
    // For supplier 123 the agent is "123 - SelfIntegration"; exchange then finds a User-Agent and
    // does not add the client's own, which goes out when there is no id.
    set_header(request, "User-Agent", fmt::format("{} - SelfIntegration", trimmed));
}

std::string truncate_error_body(std::string_view body) {
    // The body was scrubbed as it came in (exchange): only the cut is left to do.
    return SecretScrubber().excerpt(body);
}

std::string append_query_pairs(std::string url,
                               std::initializer_list<std::pair<std::string_view, std::uint64_t>> pairs) {
    bool first = true;
    for (const auto& [name, value] : pairs) {
        // Only the first pair has to ask whether the address already has a query: x?page=0 with
        // size 50 becomes x?page=0&size=50, while a bare x gets a question mark. Later pairs
        // follow one in either case.
        url += first ? (url.find('?') == std::string::npos ? '?' : '&') : '&';
        first = false;
        url += name;
        url += '=';
        url += std::to_string(value);
    }
    return url;
}

std::string build_query_string(std::string url,
                               const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Returning early keeps a lone question mark off the address.
    if (pairs.empty()) return url;
    url += url.find('?') == std::string::npos ? '?' : '&';
    bool first = true;
    for (const auto& [name, value] : pairs) {
        if (!first) url += '&';
        first = false;
        url += name;
        url += '=';
        // Only values are encoded; names are written as given and must already fit a query.
        url += http::encode_path_segment(value);
    }
    return url;
}

std::string status_text(long status) {
    const std::string_view reason = http::reason_phrase(status);
    return fmt::format("{:03} {}", status,
                       reason.empty() ? std::string_view("<unknown status code>") : reason);
}

namespace {

// The wait a Retry-After value asks for from now, in seconds.
std::optional<std::int64_t> retry_after_wait(std::string_view value) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock::now().time_since_epoch());
    // Retry-After holds either a number of seconds or a date. A date needs the current time to
    // become a wait, so the same header gives a shorter wait when it is read later.
    return http::retry_after_seconds(value, now.count());
}

}  // namespace

MarketplaceAnswer exchange(const MarketplaceHttpClient& client, http::Request request) {
    bool has_agent = false;
    for (const http::Header& header : request.headers)
        has_agent = has_agent || text::equals_ascii_ci(header.name, "User-Agent");
    if (!has_agent) request.headers.insert(request.headers.begin(), {"User-Agent", client.user_agent});
    request.timeout = client.timeout;
    request.max_body_bytes = client.max_body_bytes;
    // Every text built from the answer starts from the scrubbed body: a peer that echoes
    // the request must not bring its credentials into a message, a row or a log.
    const SecretScrubber scrubber = SecretScrubber::for_request(request);

    MarketplaceAnswer answer;
    // Chunks are gathered as raw bytes and decoded once at the end, since a character of several
    // bytes may be split between two chunks.
    std::string raw;
    std::optional<std::string> charset;
    // Kept outside the callback so that the catch below can tell a failure before the head from
    // one in the middle of the body.
    bool head_received = false;
    long head_status = 0;
    try {
        const http::ResponseHead head = http::send_streaming(
            request,
            [&](const http::ResponseHead& h) {
                head_received = true;
                head_status = h.status;
                // The first Content-Type and the first Retry-After count, while repeated Link
                // headers are joined into one list: a and b become "a, b".
                for (const http::Header& header : h.headers) {
                    if (text::equals_ascii_ci(header.name, "Content-Type") && answer.content_type.empty()) {
                        answer.content_type = header.value;
                        charset = content_type_charset(header.value);
                    } else if (text::equals_ascii_ci(header.name, "Retry-After") && !answer.retry_after)
                        answer.retry_after = header.value;
                    else if (text::equals_ascii_ci(header.name, "Link"))
                        answer.link = answer.link ? *answer.link + ", " + header.value : header.value;
                }
                // Reported from the head callback, so the status is noted even when the body fails
                // afterwards.
                note_key_answer(h.status,
                                answer.retry_after ? retry_after_wait(*answer.retry_after) : std::nullopt);
                return true;
            },
            [&raw](std::string_view chunk) { raw.append(chunk); });
        answer.status = head.status;
    } catch (const http::TransportError& e) {
        // A received head proves the request went out, whatever the transport error says of it.
        // The status stays 0 when no head came.
        throw MarketplaceExchangeError{.head_received = head_received,
                                       .text = scrubber.scrub(e.what()),
                                       .status = head_status,
                                       .request_sent = head_received || e.request_sent(),
                                       .cause = e.cause(),
                                       .detail = scrubber.scrub(e.detail())};
    }
    // Decoding comes before scrubbing: in a body sent as UTF-16, for example, a credential would
    // not match byte for byte.
    answer.body = scrubber.scrub(decode_body(raw, charset));
    return answer;
}

// Carries the status and the wait as values, so that a caller can time a retry without reading the
// message.
void throw_status_error(const std::string& text, const MarketplaceAnswer& answer) {
    throw MarketplaceStatusError(text, answer.status,
                                 answer.retry_after ? retry_after_wait(*answer.retry_after) : std::nullopt);
}

Json parse_json_text(std::string_view text) {
    try {
        return read_record<Json>(text);
    } catch (const JsonReadError& e) {
        // Turned into Error because that is the type marketplace_request_json_answer catches to
        // add its advice.
        throw Error(e.what());
    }
}

Json marketplace_request_json(const MarketplaceHttpClient& client,
                              const std::optional<std::string>& auth_type,
                              const std::optional<std::string>& supplier_id,
                              const std::optional<std::string>& base_url, std::string_view path,
                              const MarketplaceCredentials& credentials) {
    return marketplace_request_json_answer(client, auth_type, supplier_id, base_url, path, credentials).body;
}

MarketplaceJsonAnswer marketplace_request_json_answer(const MarketplaceHttpClient& client,
                                                      const std::optional<std::string>& auth_type,
                                                      const std::optional<std::string>& supplier_id,
                                                      const std::optional<std::string>& base_url,
                                                      std::string_view path,
                                                      const MarketplaceCredentials& credentials) {
    // The placeholders are filled first, so a missing supplier id or a leftover brace stops the
    // read before a request exists.
    const std::string filled = fill_path_placeholders(path, supplier_id);
    http::Request request;
    request.method = "GET";
    request.url = marketplace_url(base_url, filled);
    apply_marketplace_auth(request, auth_type, credentials);
    apply_self_integration_agent(request, supplier_id);
    set_header(request, "Accept", "application/json");

    MarketplaceAnswer answer;
    try {
        answer = exchange(client, std::move(request));
    } catch (const MarketplaceExchangeError& e) {
        fail_read_side(e);
    }
    // Exchange returns any status, so a 404 page must be refused here; otherwise its body would go
    // to the JSON reader and the user would see a format error.
    if (answer.status < 200 || answer.status > 299) {
        throw_status_error(
            status_failure_text("Pazaryeri isteği", answer.status, truncate_error_body(answer.body)), answer);
    }
    try {
        return {parse_json_text(answer.body), std::move(answer.link)};
    } catch (const Error& e) {
        throw Error(fmt::format(
            "Pazaryeri cevabı okunamadı: beklenen JSON biçiminde değil. Biraz sonra yeniden deneyin; "
            "sürerse hesap ayarlarındaki bağlantı adresini kontrol edin. Ayrıntı: {}",
            e.what()));
    }
}

std::uint64_t count_approved_products(const MarketplaceHttpClient& client,
                                      const std::optional<std::string>& base_url,
                                      const std::string& supplier_id,
                                      const MarketplaceCredentials& credentials,
                                      const std::optional<std::string>& auth_type,
                                      const std::optional<std::string>& status_filter) {
    // One product per page is enough because only the total is read. The id is written into the
    // path here, so no placeholder is left to fill; it is still passed on below for the agent
    // header.
    std::string path = fmt::format("/integration/product/sellers/{}/products/approved?page=0&size=1",
                                   http::encode_path_segment(supplier_id));
    if (status_filter) {
        // The filter goes into the query as it is: only the values the approved-products
        // filter documents pass (an undocumented one would be ignored and count everything).
        if (*status_filter != "onSale" && *status_filter != "archived" && *status_filter != "locked" &&
            *status_filter != "blacklisted")
            throw Error("Desteklenmeyen ürün durumu filtresi: " + *status_filter);
        path += "&status=" + *status_filter;
    }
    const Json answer = marketplace_request_json(client, auth_type, supplier_id, base_url, path, credentials);
    const auto total = json_first_integer(answer, {"totalElements", "total_elements", "total"});
    // The sign is tested before the cast, since -1 would become 18446744073709551615. A missing,
    // zero or negative total gives 0.
    return total && *total > 0 ? static_cast<std::uint64_t>(*total) : 0;
}

}  // namespace velmora::marketplace
