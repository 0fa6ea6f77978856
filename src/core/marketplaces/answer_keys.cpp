#include "core/marketplaces/answer_keys.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

using Words = std::initializer_list<std::string_view>;

// Folded key forms, matched whole.
const Words kEcho = {"requestitem", "request", "product", "input", "requestbody", "sentitem"};
const Words kBarcode = {"barcode", "barkod", "gtin", "ean", "barcodeno", "barkodno", "barcodenumber"};
const Words kSku = {"stockcode",       "stokkodu",         "stokkod",   "sku",
                    "merchantsku",     "sellersku",        "vendorsku", "saticistokkodu",
                    "sellerstockcode", "merchantstockcode"};
const Words kOtherCode = {"productcode", "urunkodu", "productmainid", "modelcode", "modelkodu", "id",
                          "productid",   "itemid",   "requestitemid", "variantid", "listingid"};
const Words kStatusCode = {"statuscode", "httpstatus",   "httpstatuscode", "httpcode",
                           "code",       "responsecode", "resultcode",     "durumkodu"};
// A success flag, word or list, with or without its "is" ("isSuccess", "wasSuccessful").
const Words kSuccessStems = {"success",   "succeeded", "successful", "successfully", "ok",
                             "basarili",  "basari",    "basariyla",  "accepted",     "approved",
                             "onaylandi", "kabul",     "kabuledildi"};
const Words kFlagPrefixes = {"is", "was", "has", "did"};
// What follows a success stem in a key that still names success ("successItems").
const Words kSuccessTails = {"", "flag", "items", "item", "list", "barcodes", "codes", "skus", "products"};

// Parts of a key, matched inside it.
const Words kFailureStems = {"error",     "fail",       "hata",      "reject",    "refus",
                             "declin",    "violation",  "basarisiz", "unsuccess", "denied",
                             "rejection", "reddedilen", "gecersiz"};
const Words kNegatedPrefixes = {"no", "non", "without"};
const Words kCountEnds = {"count", "number", "total", "sayisi", "adedi", "adet", "sayi", "qty"};
const Words kCountStarts = {"numberof", "total", "count"};
const Words kStatusEnds = {"status", "state",  "durum",      "durumu",     "sonuc",
                           "sonucu", "result", "statusname", "statustext", "outcome"};
const Words kSaidEnds = {"message",    "messages", "msg",    "note",      "notes",       "description",
                         "detail",     "details",  "reason", "reasons",   "explanation", "aciklama",
                         "aciklamasi", "mesaj",    "mesaji", "mesajlari", "info"};
const Words kUserStarts = {"user", "display", "friendly", "kullanici", "seller"};
const Words kAnswerOwnStarts = {"",       "status", "result", "response", "return", "api",
                                "system", "islem",  "sonuc",  "durum",    "long",   "short"};
const Words kWarningStems = {"warning", "uyari"};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view e) {
    return s.size() >= e.size() && s.substr(s.size() - e.size()) == e;
}
bool is_one_of(std::string_view s, Words words) {
    return std::find(words.begin(), words.end(), s) != words.end();
}
bool contains_any(std::string_view s, Words words) {
    return std::any_of(words.begin(), words.end(),
                       [s](std::string_view w) { return s.find(w) != std::string_view::npos; });
}
bool ends_with_any(std::string_view s, Words words) {
    return std::any_of(words.begin(), words.end(), [s](std::string_view w) { return ends_with(s, w); });
}
bool starts_with_any(std::string_view s, Words words) {
    return std::any_of(words.begin(), words.end(), [s](std::string_view w) { return starts_with(s, w); });
}

// "success", "isSuccess", "successItems": a success stem, its flag prefix and a tail.
bool names_success(std::string_view key) {
    const auto names = [](std::string_view rest) {
        return std::any_of(kSuccessStems.begin(), kSuccessStems.end(), [rest](std::string_view stem) {
            return starts_with(rest, stem) && is_one_of(rest.substr(stem.size()), kSuccessTails);
        });
    };
    if (names(key)) return true;
    return std::any_of(kFlagPrefixes.begin(), kFlagPrefixes.end(), [&](std::string_view prefix) {
        return starts_with(key, prefix) && names(key.substr(prefix.size()));
    });
}

bool names_failure(std::string_view key) {
    if (!contains_any(key, kFailureStems)) return false;
    // "noErrors", "withoutErrors": a negated failure says nothing by itself.
    return !std::any_of(kNegatedPrefixes.begin(), kNegatedPrefixes.end(), [key](std::string_view p) {
        return starts_with(key, p) && starts_with_any(key.substr(p.size()), kFailureStems);
    });
}

// "message", "statusMessage", "userMessage": a text of the answer itself. A text named for
// something else ("productDescription", "categoryNote") is an echo of data, no word of
// the outcome.
std::optional<KeyRole> said_role(std::string_view key) {
    for (std::string_view end : kSaidEnds) {
        if (!ends_with(key, end)) continue;
        const std::string_view before = key.substr(0, key.size() - end.size());
        if (is_one_of(before, kUserStarts)) return KeyRole::user_text;
        if (is_one_of(before, kAnswerOwnStarts)) return KeyRole::said_text;
    }
    return std::nullopt;
}

}  // namespace

std::string fold_key(std::string_view key) {
    // Most keys are ASCII: only those with other letters need the Turkish fold.
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return (c & 0x80) == 0; });
    const std::string folded = ascii ? std::string(key) : text::fold_turkish(key);
    std::string out;
    out.reserve(folded.size());
    for (const char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

KeyRole key_role(std::string_view raw) {
    const std::string folded = fold_key(raw);
    const std::string_view key = folded;
    if (key.empty()) return KeyRole::none;
    if (is_one_of(key, kEcho)) return KeyRole::echo;
    if (is_one_of(key, kBarcode)) return KeyRole::barcode;
    if (is_one_of(key, kSku)) return KeyRole::sku;
    if (is_one_of(key, kOtherCode)) return KeyRole::other_code;
    if (is_one_of(key, kStatusCode)) return KeyRole::status_code;
    const bool failure = names_failure(key);
    const bool counted = ends_with_any(key, kCountEnds) || starts_with_any(key, kCountStarts);
    if (failure && counted) return KeyRole::failure_count;
    // "successCount", "totalItems": counts of anything else say nothing.
    if (counted) return KeyRole::none;
    if (failure) return KeyRole::failure;
    if (contains_any(key, kWarningStems)) return KeyRole::warning;
    if (const auto said = said_role(key)) return *said;
    if (names_success(key)) return KeyRole::success;
    if (ends_with_any(key, kStatusEnds)) return KeyRole::status_word;
    return KeyRole::none;
}

}  // namespace velmora::marketplace
