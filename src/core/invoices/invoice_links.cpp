#include "core/invoices/invoice_links.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::invoices {

namespace {

// What is wrong with a link, thrown by the checks below and caught by the two entries.
struct LinkFault {
    std::string why;
};

[[noreturn]] void refuse(std::string why) { throw LinkFault{std::move(why)}; }

// The four parts of a dotted-quad IPv4 address; none for any other text.
std::optional<std::array<int, 4>> ipv4_parts(std::string_view host) {
    std::array<int, 4> parts{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t dot = i < 3 ? host.find('.') : host.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view part = host.substr(0, dot);
        if (part.empty() || part.size() > 3) return std::nullopt;
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc{} || end != part.data() + part.size() || value > 255) return std::nullopt;
        parts[i] = value;
        host.remove_prefix(i < 3 ? dot + 1 : dot);
    }
    if (!host.empty()) return std::nullopt;
    return parts;
}

// Loopback, private, link-local, shared, unspecified and broadcast ranges: none a buyer reaches.
bool ipv4_not_public(const std::array<int, 4>& p) {
    return p[0] == 0 || p[0] == 10 || p[0] == 127 || (p[0] == 169 && p[1] == 254) ||
           (p[0] == 172 && p[1] >= 16 && p[1] <= 31) || (p[0] == 192 && p[1] == 168) ||
           (p[0] == 100 && p[1] >= 64 && p[1] <= 127) || p[0] >= 224;
}

// The first 16 bits of an IPv6 literal and whether it is all zero but its last group: enough
// to name loopback (::1), unspecified (::), link-local (fe80::/10), unique-local (fc00::/7)
// and an IPv4-mapped address (::ffff:a.b.c.d), judged by its IPv4 part.
bool ipv6_not_public(std::string_view literal) {
    const std::string lower = text::to_lower(literal);
    if (lower == "::1" || lower == "::" || lower == "0:0:0:0:0:0:0:1" || lower == "0:0:0:0:0:0:0:0")
        return true;
    if (lower.starts_with("::ffff:")) {
        const auto v4 = ipv4_parts(std::string_view(lower).substr(7));
        return !v4 || ipv4_not_public(*v4);
    }
    const std::size_t colon = lower.find(':');
    const std::string_view first = std::string_view(lower).substr(0, colon);
    unsigned group = 0;
    if (first.empty()) return true;  // "::…" other than the forms above: nothing public
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), group, 16);
    if (error != std::errc{} || end != first.data() + first.size()) return true;
    return (group & 0xffc0) == 0xfe80 || (group & 0xfe00) == 0xfc00 || (group & 0xff00) == 0xff00;
}

bool host_name_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.';
}

void check_host(std::string_view host) {
    if (host.empty()) refuse("adreste sunucu adı yok");
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) refuse("sunucu adı geçersiz");
        if (ipv6_not_public(host.substr(1, close - 1)))
            refuse("adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz");
        return;
    }
    if (!std::all_of(host.begin(), host.end(), host_name_char)) refuse("sunucu adında geçersiz karakter var");
    std::string name = text::to_lower(host);
    if (name.ends_with('.')) name.pop_back();
    if (const auto v4 = ipv4_parts(name)) {
        if (ipv4_not_public(*v4))
            refuse("adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz");
        return;
    }
    // A name of digits and dots only that is no dotted quad is another form of an IP address.
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        refuse("sunucu adı geçersiz");
    if (name == "localhost" || name.ends_with(".localhost") || name.ends_with(".local") ||
        name.ends_with(".internal") || name.find('.') == std::string::npos)
        refuse("sunucu adı herkese açık bir alan adı değil; alıcı açamaz");
    if (name.starts_with('.') || name.find("..") != std::string::npos) refuse("sunucu adı geçersiz");
}

std::string check_link(std::string_view url) {
    const std::string_view link = text::trim(url);
    if (link.empty()) refuse("link boş");
    if (link.size() > kInvoiceLinkLimit)
        refuse(
            fmt::format("link {} karakter; en fazla {} karakter olabilir", link.size(), kInvoiceLinkLimit));
    for (const char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) refuse("linkte satır sonu ya da kontrol karakteri var");
        if (c == ' ') refuse("linkte boşluk var");
    }
    constexpr std::string_view kScheme = "https://";
    constexpr std::string_view kPlain = "http://";
    if (link.size() >= kPlain.size() && text::equals_ascii_ci(link.substr(0, kPlain.size()), kPlain))
        refuse(fmt::format("{} https adresi değil; pazaryeri yalnız https adresi kabul ediyor", link));
    if (link.size() < kScheme.size() || !text::equals_ascii_ci(link.substr(0, kScheme.size()), kScheme))
        refuse(
            fmt::format("{} bir web adresi değil; alıcı bu bilgisayarda üretilen bir belge linkini açamaz. "
                        "Faturanın e-fatura portalındaki https linkini fatura satırına girin",
                        link));
    const std::string_view rest = link.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) refuse("linkte kullanıcı adı veya parola var");
    // The host, without a port (an IPv6 literal keeps its brackets).
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close != std::string_view::npos) {
            const std::string_view after = host.substr(close + 1);
            if (!after.empty() && after.front() != ':') refuse("sunucu adı geçersiz");
            host = host.substr(0, close + 1);
        }
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            refuse("bağlantı noktası geçersiz");
        host = host.substr(0, colon);
    }
    check_host(host);
    // The scheme in the lower case every reader takes; the rest as given.
    return std::string(kScheme) + std::string(rest);
}

}  // namespace

std::optional<std::string> invoice_link_fault(std::string_view url) {
    try {
        check_link(url);
    } catch (const LinkFault& fault) {
        return fault.why;
    }
    return std::nullopt;
}

std::string checked_invoice_link(std::string_view url) {
    try {
        return check_link(url);
    } catch (const LinkFault& fault) {
        throw Error(fmt::format("Fatura belge linki gönderilemez: {}.", fault.why));
    }
}

std::optional<std::string> save_seller_document_link(const db::Pool& pool, std::int64_t invoice_id,
                                                     std::string_view url) {
    std::optional<std::string> link;
    if (!text::trim(url).empty()) {
        try {
            link = check_link(url);
        } catch (const LinkFault& fault) {
            throw Error(fmt::format("Fatura belge linki kaydedilmedi: {}.", fault.why));
        }
    }
    db::Transaction tx = pool.begin_write();
    {
        db::Statement stmt = tx.connection().prepare(
            R"sql(SELECT status, COALESCE(marketplace_submission_status, '') FROM invoices WHERE id = ?)sql");
        stmt.bind_all(invoice_id);
        if (!stmt.step()) throw Error("Fatura bulunamadı.");
        if (stmt.column_text(0) != "issued")
            throw Error("Belge linki yalnız kesilmiş faturaya eklenebilir; önce faturayı kesin.");
        const std::string submission = stmt.column_text(1);
        if (submission == "submitted" || submission == "sending")
            throw Error(
                "Fatura linki pazaryerine gönderildi ya da gönderiliyor; belge linki değiştirilemez.");
    }
    tx.execute(R"sql(UPDATE invoices SET seller_document_url = ?, updated_at = ? WHERE id = ?)sql", link,
               clock::now_rfc3339(), invoice_id);
    tx.commit();
    return link;
}

}  // namespace velmora::invoices
