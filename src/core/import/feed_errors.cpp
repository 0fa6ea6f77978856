/*
 * Builds the Turkish texts for a failed feed fetch. One public function picks its sentence and
 * next step from the HTTP status, the other from the transport cause, and a shared helper sets the
 * punctuation. Nothing is fetched or thrown here; the fetching code raises the returned text as an
 * error.
 */
#include "core/import/feed_errors.hpp"

namespace velmora::import {
namespace {

// "Sentence. Next step." and, when there is one, " Ayrıntı: detail." (its own closing full
// stop not doubled).
std::string wrap(std::string_view sentence, std::string_view next_step, std::string detail = {}) {
    while (!detail.empty() && (detail.back() == '.' || detail.back() == ' ')) detail.pop_back();
    std::string text(sentence);
    text += ". ";
    text += next_step;
    // Tested after the trimming, so a detail of only full stops and blanks adds nothing.
    if (!detail.empty()) {
        text += " Ayrıntı: ";
        text += detail;
        text += '.';
    }
    return text;
}

}  // namespace

std::string feed_status_error_text(long status) {
    // Goes inside the sentence, ahead of the full stop that wrap adds, so the sentences passed to
    // wrap end without one.
    const std::string code = " (HTTP " + std::to_string(status) + ")";
    if (status == 404 || status == 410) return wrap("XML adresi bulunamadı" + code, "Adresi kontrol edin.");
    if (status == 401 || status == 403) {
        return wrap("XML adresine erişim izni verilmedi" + code,
                    "Adresin erişim bilgilerini tedarikçinizden isteyin.");
    }
    // These two 4xx codes call for a later retry; the last return would send the reader to check
    // an address that may be right.
    if (status == 408 || status == 429) {
        return wrap("XML sunucusu isteği şu an karşılamadı" + code, "Birkaç dakika sonra yeniden deneyin.");
    }
    if (status >= 500) {
        return wrap("XML sunucusunda hata oluştu" + code,
                    "Bir süre sonra yeniden deneyin; sürerse tedarikçinize bildirin.");
    }
    return wrap("XML adresi isteği kabul etmedi" + code, "Adresi kontrol edin.");
}

std::string feed_transport_error_text(const http::TransportError& error) {
    switch (error.cause()) {
        case http::TransportCause::TimedOut:
            return wrap("XML adresi zamanında cevap vermedi",
                        "İnternet bağlantınızı kontrol edip yeniden deneyin.", error.detail());
        case http::TransportCause::NameNotResolved:
            return wrap("XML adresinin sunucusu bulunamadı", "Adresi ve internet bağlantınızı kontrol edin.",
                        error.detail());
        case http::TransportCause::NotConnected:
            return wrap("XML sunucusuna bağlanılamadı",
                        "Adresi ve internet bağlantınızı kontrol edip yeniden deneyin.", error.detail());
        case http::TransportCause::Tls:
            return wrap("XML adresiyle güvenli bağlantı kurulamadı",
                        "Adresin https sertifikasını ve bilgisayarınızın saatini kontrol edin.",
                        error.detail());
        // Leaves the switch for the text below, which quotes what() in place of detail().
        case http::TransportCause::Other:
            break;
    }
    // Our own refusals (a redirect loop, a refused address) are Turkish: they are the cause.
    std::string cause = error.what();
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ')) cause.pop_back();
    return "XML adresi okunamadı: " + cause + ". Adresi kontrol edip yeniden deneyin.";
}

}  // namespace velmora::import
