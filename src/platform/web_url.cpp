/*
 * Parses a web address, brings its host to ASCII and sorts that host into public or local.
 * parse_web_url runs the text through curl, maps the host with libidn2, sets it back into the curl
 * handle, then parses the rewritten address again and takes its results from that second parse. A
 * failure on the way comes back as a UrlFault. judge_host sorts by the text alone, without a name
 * lookup, so public_name says nothing about the addresses a name resolves to.
 */
#include "platform/web_url.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>

namespace velmora::web_url {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// A part of the parsed address; none when it has none.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    // curl hands out an allocated string; it is copied so that curl_free can release it here and
    // callers own a plain std::string.
    std::string out(value);
    curl_free(value);
    return out;
}

// Codes without a case of their own, such as a missing or unsupported scheme, end up as `syntax`.
UrlFault fault_of(CURLUcode code) {
    switch (code) {
        case CURLUE_NO_HOST:
            return UrlFault::no_host;
        case CURLUE_BAD_PORT_NUMBER:
            return UrlFault::bad_port;
        case CURLUE_BAD_HOSTNAME:
            return UrlFault::host_chars;
        case CURLUE_BAD_IPV6:
            return UrlFault::bad_host;
        case CURLUE_BAD_LOGIN:
        case CURLUE_BAD_USER:
        case CURLUE_BAD_PASSWORD:
            return UrlFault::credentials;
        default:
            return UrlFault::syntax;
    }
}

std::variant<UrlHandle, UrlFault> parse(const std::string& text) {
    UrlHandle url(curl_url());
    if (!url) return UrlFault::syntax;
    // With no flags set curl does not guess a scheme, so "example.com" alone is refused.
    const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
    if (code != CURLUE_OK) return fault_of(code);
    return url;
}

// The host in ASCII by UTS #46 (non-transitional, STD3 rules), trailing dots kept as
// given; none when it is no well-formed name.
std::variant<std::string, UrlFault> ascii_host(std::string_view host) {
    std::string_view name = host;
    while (!name.empty() && name.back() == '.') name.remove_suffix(1);
    // Trailing dots are set aside for the mapping and put back at the end: "example.com.." is
    // mapped as "example.com" while `dots` keeps "..".
    const std::string dots(host.size() - name.size(), '.');
    if (name.empty()) return UrlFault::no_host;
    // ASCII beside letters, digits, hyphens and dots is no host name's (the mapping would
    // drop an underscore, say, and read another name).
    if (std::any_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes from 0x80 up belong to non-ASCII characters and are left for the mapping to
            // judge.
            return u < 0x80 && !std::isalnum(u) && c != '-' && c != '.';
        }))
        return UrlFault::host_chars;
    char* mapped = nullptr;
    // The view has no terminator of its own, so a temporary string supplies one; it lives until
    // the call has returned.
    const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(std::string(name).c_str()),
                                  reinterpret_cast<std::uint8_t**>(&mapped),
                                  IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL | IDN2_USE_STD3_ASCII_RULES);
    if (rc != IDN2_OK || !mapped) {
        idn2_free(mapped);
        // These four codes concern characters that may not appear, or not in that place; other
        // failures, such as an overlong label, become `bad_host`.
        return rc == IDN2_DISALLOWED || rc == IDN2_CONTEXTJ || rc == IDN2_CONTEXTO || rc == IDN2_BIDI
                   ? UrlFault::host_chars
                   : UrlFault::bad_host;
    }
    std::string out(mapped);
    idn2_free(mapped);
    // A full stop the mapping made (an ideographic one) may end the name too.
    std::string_view mapped_name = out;
    std::size_t more_dots = 0;
    while (!mapped_name.empty() && mapped_name.back() == '.') mapped_name.remove_suffix(1), ++more_dots;
    if (mapped_name.empty()) return UrlFault::no_host;
    // A host name is letters, digits, hyphens and dots once mapped (the mapping lets an
    // ASCII name through unchecked).
    if (!std::all_of(mapped_name.begin(), mapped_name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }))
        return UrlFault::host_chars;
    return std::string(mapped_name) + std::string(more_dots, '.') + dots;
}

bool ipv4_local(const std::array<std::uint8_t, 4>& p) {
    return p[0] == 0 || p[0] == 10 || p[0] == 127 || (p[0] == 169 && p[1] == 254) ||
           (p[0] == 172 && p[1] >= 16 && p[1] <= 31) || (p[0] == 192 && p[1] == 168) ||
           (p[0] == 100 && p[1] >= 64 && p[1] <= 127) || (p[0] == 192 && p[1] == 0 && p[2] == 0) ||
           (p[0] == 198 && (p[1] == 18 || p[1] == 19)) || p[0] >= 224;
}

// An IPv6 address by value; an IPv4 address carried inside (mapped, compatible, NAT64,
// 6to4) is judged as that address.
bool ipv6_local(const std::array<std::uint8_t, 16>& a) {
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(a.begin() + from, a.begin() + to, [](std::uint8_t b) { return b == 0; });
    };
    const auto v4_at = [&](std::size_t at) { return std::array{a[at], a[at + 1], a[at + 2], a[at + 3]}; };
    if (zero(0, 10) && a[10] == 0xff && a[11] == 0xff) return ipv4_local(v4_at(12));  // ::ffff:a.b.c.d
    if (zero(0, 12)) return true;  // ::, ::1 and the IPv4-compatible forms
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b && zero(4, 12))
        return ipv4_local(v4_at(12));                                               // 64:ff9b::/96
    if (a[0] == 0x20 && a[1] == 0x02) return ipv4_local(v4_at(2));                  // 2002::/16
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8) return true;  // documentation
    // The masks test prefixes that end inside a byte: fc00::/7, fe80::/10 and fec0::/10. For
    // fe9f::, 0x9f & 0xc0 is 0x80, so it is link-local.
    return (a[0] & 0xfe) == 0xfc || (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) ||
           (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) || a[0] == 0xff;
}

bool local_name(std::string_view name) {
    // Expects lower case and no trailing dots, as judge_host prepares the name; a single label
    // such as "router" counts as local.
    return name == "localhost" || name.ends_with(".localhost") || name.ends_with(".local") ||
           name.ends_with(".internal") || name.find('.') == std::string_view::npos;
}

// A last label of digits (or 0x and hex digits) makes the name an IPv4 number in some form.
bool numeric_last_label(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    std::string_view label = dot == std::string_view::npos ? name : name.substr(dot + 1);
    // Only lower-case "0x" and hex digits are looked for, so the name must already be lower-cased.
    const bool hex = label.starts_with("0x");
    if (hex) label.remove_prefix(2);
    return std::all_of(label.begin(), label.end(),
                       [hex](char c) { return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f'))); });
}

}  // namespace

std::optional<HostKind> judge_host(std::string_view host) {
    std::string name(host);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // No host name or IPv4 address holds a colon, so one settles that the text must be an IPv6
    // address or nothing.
    if (name.find(':') != std::string::npos) {
        std::array<std::uint8_t, 16> address{};
        if (inet_pton(AF_INET6, name.c_str(), address.data()) != 1) return std::nullopt;
        return ipv6_local(address) ? HostKind::local_ipv6 : HostKind::public_ip;
    }
    while (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty()) return std::nullopt;
    std::array<std::uint8_t, 4> address{};
    // Dotted quads have to be recognised before the next check, which would refuse them for their
    // numeric last label.
    if (inet_pton(AF_INET, name.c_str(), address.data()) == 1)
        return ipv4_local(address) ? HostKind::local_ipv4 : HostKind::public_ip;
    // A name still numeric here, such as "127.1", is no dotted quad; it gives none rather than
    // passing as a public name.
    if (numeric_last_label(name)) return std::nullopt;
    if (name.starts_with('.') || name.find("..") != std::string::npos) return std::nullopt;
    return local_name(name) ? HostKind::local_name : HostKind::public_name;
}

std::variant<WebUrl, UrlFault> parse_web_url(std::string_view url) {
    auto first = parse(std::string(url));
    if (auto* fault = std::get_if<UrlFault>(&first)) return *fault;
    // `given` is borrowed from `first`, which keeps the handle alive through the steps below.
    CURLU* given = std::get<UrlHandle>(first).get();
    if (part(given, CURLUPART_USER) || part(given, CURLUPART_PASSWORD) || part(given, CURLUPART_OPTIONS))
        return UrlFault::credentials;
    if (part(given, CURLUPART_ZONEID)) return UrlFault::bad_host;
    const std::optional<std::string> raw_host = part(given, CURLUPART_HOST);
    if (!raw_host || raw_host->empty()) return UrlFault::no_host;
    // A bracketed IPv6 literal skips the mapping, since ascii_host would refuse its brackets and
    // colons.
    if (raw_host->front() != '[') {
        auto mapped = ascii_host(*raw_host);
        if (auto* fault = std::get_if<UrlFault>(&mapped)) return *fault;
        if (curl_url_set(given, CURLUPART_HOST, std::get<std::string>(mapped).c_str(), 0) != CURLUE_OK)
            return UrlFault::host_chars;
    }
    // Read once more as written back, so that a numeric IPv4 form the mapping made is
    // normalised too.
    const std::optional<std::string> written = part(given, CURLUPART_URL);
    if (!written) return UrlFault::syntax;
    // Full-width "１２７．１" is no number to the first parse; it is mapped to "127.1", which this
    // parse turns into 127.0.0.1.
    auto second = parse(*written);
    if (auto* fault = std::get_if<UrlFault>(&second)) return *fault;
    CURLU* final_url = std::get<UrlHandle>(second).get();
    // curl reports a port only when the address writes one, so a default port is not checked here.
    if (const auto port = part(final_url, CURLUPART_PORT)) {
        const bool digits =
            !port->empty() && port->size() <= 5 &&
            std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; });
        // The limit of five digits, tested first, keeps std::stol within its range.
        if (!digits || std::stol(*port) < 1 || std::stol(*port) > 65535) return UrlFault::bad_port;
    }
    WebUrl out;
    out.normalized = part(final_url, CURLUPART_URL).value_or("");
    out.scheme = part(final_url, CURLUPART_SCHEME).value_or("");
    std::string host = part(final_url, CURLUPART_HOST).value_or("");
    // inet_pton takes no brackets, so they come off before the host is judged.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::optional<HostKind> kind = judge_host(host);
    if (!kind) return UrlFault::bad_host;
    out.host = std::move(host);
    out.kind = *kind;
    return out;
}

}  // namespace velmora::web_url
