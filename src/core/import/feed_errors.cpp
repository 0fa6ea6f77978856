#include "core/import/feed_errors.hpp"

namespace velmora::import {
namespace {

// "Sentence (HTTP n): cause. Next step." The cause keeps the client's words; a full stop
// that ends them is not doubled.
std::string wrap(std::string_view sentence, std::string cause, std::string_view next_step) {
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ')) cause.pop_back();
    std::string text(sentence);
    text += ": ";
    text += cause;
    text += ". ";
    text += next_step;
    return text;
}

}  // namespace

std::string feed_status_error_text(long status, std::string_view url) {
    const std::string cause = http::status_error_text(status, url);
    const std::string code = " (HTTP " + std::to_string(status) + ")";
    if (status == 404 || status == 410)
        return wrap("XML adresi bulunamadı" + code, cause, "Adresi kontrol edin.");
    if (status == 401 || status == 403) {
        return wrap("XML adresine erişim izni verilmedi" + code, cause,
                    "Adresin erişim bilgilerini tedarikçinizden isteyin.");
    }
    if (status == 408 || status == 429) {
        return wrap("XML sunucusu isteği şu an karşılamadı" + code, cause,
                    "Birkaç dakika sonra yeniden deneyin.");
    }
    if (status >= 500) {
        return wrap("XML sunucusunda hata oluştu" + code, cause,
                    "Bir süre sonra yeniden deneyin; sürerse tedarikçinize bildirin.");
    }
    return wrap("XML adresi isteği kabul etmedi" + code, cause, "Adresi kontrol edin.");
}

std::string feed_transport_error_text(const http::TransportError& error) {
    switch (error.cause()) {
        case http::TransportCause::TimedOut:
            return wrap("XML adresi zamanında cevap vermedi", error.what(),
                        "İnternet bağlantınızı kontrol edip yeniden deneyin.");
        case http::TransportCause::NameNotResolved:
            return wrap("XML adresinin sunucusu bulunamadı", error.what(),
                        "Adresi ve internet bağlantınızı kontrol edin.");
        case http::TransportCause::NotConnected:
            return wrap("XML sunucusuna bağlanılamadı", error.what(),
                        "Adresi ve internet bağlantınızı kontrol edip yeniden deneyin.");
        case http::TransportCause::Tls:
            return wrap("XML adresiyle güvenli bağlantı kurulamadı", error.what(),
                        "Adresin https sertifikasını ve bilgisayarınızın saatini kontrol edin.");
        case http::TransportCause::Other:
            break;
    }
    return wrap("XML adresi okunamadı", error.what(), "Adresi kontrol edip yeniden deneyin.");
}

}  // namespace velmora::import
