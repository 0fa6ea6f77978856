/*
 * Decides whether a document link can be given to a buyer, and stores the seller's own link on an
 * issued invoice. One check trims the link, tests its length, characters and scheme, then parses
 * it and judges the host, throwing an internal fault at the first problem. The public functions
 * turn that fault into a returned reason or into an Error with their own opening words. What
 * passes is the parser's normalized text, not the text as typed.
 */
#include "core/invoices/invoice_links.hpp"

#include <fmt/format.h>

#include <optional>
#include <variant>

#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "platform/web_url.hpp"

namespace velmora::invoices {

namespace {

// What is wrong with a link, thrown by the checks below and caught by the two entries.
struct LinkFault {
    // Completes the sentence its catcher begins, so it carries no final full stop. The type does
    // not derive from Error, so a function that calls check_link has to catch it itself.
    std::string why;
};

// Being noreturn, it lets the switch cases below end without a break.
[[noreturn]] void refuse(std::string why) { throw LinkFault{std::move(why)}; }

constexpr std::string_view kLocalIp =
    "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz";
constexpr std::string_view kLocalIpv6 =
    "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz";

// Bad hosts and syntax faults share the general text after the switch, which also catches a fault
// value the switch does not list.
[[noreturn]] void refuse_fault(web_url::UrlFault fault) {
    using web_url::UrlFault;
    switch (fault) {
        case UrlFault::no_host:
            refuse("adreste sunucu adı yok");
        case UrlFault::host_chars:
            refuse("sunucu adında geçersiz karakter var");
        case UrlFault::bad_port:
            refuse("bağlantı noktası geçersiz");
        case UrlFault::credentials:
            refuse("linkte kullanıcı adı veya parola var");
        case UrlFault::bad_host:
        case UrlFault::syntax:
            break;
    }
    refuse("sunucu adı geçersiz");
}

std::string check_link(std::string_view url) {
    const std::string_view link = text::trim(url);
    if (link.empty()) refuse("link boş");
    // The size is counted in bytes, so a letter outside ASCII takes more than one of the allowed
    // places.
    if (link.size() > kInvoiceLinkLimit)
        refuse(
            fmt::format("link {} karakter; en fazla {} karakter olabilir", link.size(), kInvoiceLinkLimit));
    for (const char c : link) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character; the cast keeps it at 195.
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
    // The parser's reading is the one judged and the one sent: a host a client would take
    // for a local address is refused whatever form it was written in.
    const auto parsed = web_url::parse_web_url(link);
    if (const auto* fault = std::get_if<web_url::UrlFault>(&parsed)) refuse_fault(*fault);
    // The variant must hold a WebUrl by now, because refuse_fault does not return.
    const web_url::WebUrl& web = std::get<web_url::WebUrl>(parsed);
    if (web.scheme != "https") refuse("sunucu adı geçersiz");
    // A public IP address is accepted like a public name; the local kinds are refused, each with
    // its own text.
    switch (web.kind) {
        case web_url::HostKind::local_ipv4:
            refuse(std::string(kLocalIp));
        case web_url::HostKind::local_ipv6:
            refuse(std::string(kLocalIpv6));
        case web_url::HostKind::local_name:
            refuse("sunucu adı herkese açık bir alan adı değil; alıcı açamaz");
        case web_url::HostKind::public_name:
        case web_url::HostKind::public_ip:
            break;
    }
    // The limit applies again because the normalized text is what gets returned, and its length
    // can differ from that of the input.
    if (web.normalized.size() > kInvoiceLinkLimit)
        refuse(fmt::format("link {} karakter; en fazla {} karakter olabilir", web.normalized.size(),
                           kInvoiceLinkLimit));
    return web.normalized;
}

}  // namespace

// Reports the problem as a value, for callers that want to show it without handling an exception;
// none means the link passed.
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

// A blank url is no fault here: link stays empty and is written over whatever was stored, which
// removes the seller's link. The return value is what was stored, so a caller can show the
// normalized form.
std::optional<std::string> save_seller_document_link(const db::Pool& pool, std::int64_t invoice_id,
                                                     std::string_view url) {
    std::optional<std::string> link;
    if (!text::trim(url).empty()) {
        try {
            // Checked before the transaction opens, so a bad link is refused without taking a
            // write.
            link = check_link(url);
        } catch (const LinkFault& fault) {
            throw Error(fmt::format("Fatura belge linki kaydedilmedi: {}.", fault.why));
        }
    }
    db::Transaction tx = pool.begin_write();
    {
        // Status and submission are read in the transaction that does the update, so the decision
        // and the write see the same row. COALESCE makes a missing submission status an empty
        // text, which passes the test below.
        db::Statement stmt = tx.connection().prepare(
            R"sql(SELECT status, COALESCE(marketplace_submission_status, '') FROM invoices WHERE id = ?)sql");
        stmt.bind_all(invoice_id);
        if (!stmt.step()) throw Error("Fatura bulunamadı.");
        if (stmt.column_text(0) != "issued")
            throw Error("Belge linki yalnız kesilmiş faturaya eklenebilir; önce faturayı kesin.");
        const std::string submission = stmt.column_text(1);
        // "sending" blocks the change as well, since a submission under way may already carry the
        // old link.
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
