/*
 * Decides what a key of an answer means from its spelling. Every key first passes through
 * ascii_letters, then is either folded into one string (fold_key) or split into words (key_words).
 * key_role compares the folded form with the word tables below, exact names first and parts of
 * names after, and the first rule that fits wins, so the order of its tests is part of the result.
 * FoldedMembers applies the same folding to the members of one object, so that lookups ignore case
 * and separators.
 */
#include "core/marketplaces/answer_keys.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool is_small(char c) { return c >= 'a' && c <= 'z'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key with Turkish letters folded to ASCII, case kept where the letter has none in
// ASCII ("Oranı" → "Orani"); ASCII keys as they are.
std::string ascii_letters(std::string_view key) {
    if (is_ascii(key)) return std::string(key);
    std::string out;
    std::size_t pos = 0;
    while (pos < key.size()) {
        const std::size_t start = pos;
        text::next_code_point(key, pos);
        const std::string_view piece = key.substr(start, pos - start);
        if (piece.size() == 1) {
            out += piece;
            continue;
        }
        const std::string folded = text::fold_turkish(piece);
        // A letter that lower-casing changes was a capital, and its folded form is raised again:
        // "Ö" gives "O", while "ı" gives "i". key_words needs that case to find where a word
        // starts.
        const bool capital = text::to_lower(piece) != piece;
        for (const char c : folded) out += capital && is_small(c) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

using Words = std::initializer_list<std::string_view>;

// Folded key forms, matched whole.
const Words kEcho = {"requestitem", "request", "product", "input", "requestbody", "sentitem"};
// Entries in these tables must be in folded form, small ASCII letters and digits only; one with a
// capital or an underscore would never match.
const Words kBarcode = {"barcode", "barkod", "gtin", "ean", "barcodeno", "barkodno", "barcodenumber"};
const Words kSku = {"stockcode",       "stokkodu",         "stokkod",   "sku",
                    "merchantsku",     "sellersku",        "vendorsku", "saticistokkodu",
                    "sellerstockcode", "merchantstockcode"};
const Words kOtherCode = {"productcode", "urunkodu", "productmainid", "modelcode", "modelkodu", "id",
                          "productid",   "itemid",   "requestitemid", "variantid", "listingid"};
// Matched whole, so "code" is a status code here while "errorCode" passes on and becomes a
// failure.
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
    // The length test keeps the subtraction from wrapping around when the ending is longer than
    // the key; starts_with needs none because substr shortens by itself.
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
    // What is left after the stem must be a known tail: "successrate" fails on "rate". Stems are
    // tried until one fits, so "successfulitems" fails with "success" (left "fulitems") and passes
    // with "successful" (left "items").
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
        // The failure word must follow the prefix directly. "noerrors" is negated, but
        // "notificationerror" also starts with "no" and stays a failure, as "tificationerror"
        // starts with no failure stem.
        return starts_with(key, p) && starts_with_any(key.substr(p.size()), kFailureStems);
    });
}

// "message", "statusMessage", "userMessage": a text of the answer itself. A text named for
// something else ("productDescription", "categoryNote") is an echo of data, no word of
// the outcome.
std::optional<KeyRole> said_role(std::string_view key) {
    for (std::string_view end : kSaidEnds) {
        if (!ends_with(key, end)) continue;
        // The part before the ending must match a whole entry: "usermessage" leaves "user" and is
        // a text for the seller, "productdescription" leaves "product" and gets no role here.
        const std::string_view before = key.substr(0, key.size() - end.size());
        if (is_one_of(before, kUserStarts)) return KeyRole::user_text;
        if (is_one_of(before, kAnswerOwnStarts)) return KeyRole::said_text;
    }
    return std::nullopt;
}

}  // namespace

// A key without a single letter or digit, such as "__", folds to an empty string, which key_role
// answers with none.
std::string fold_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : ascii_letters(key))
        if (is_small(c) || is_digit(c))
            out += c;
        else if (is_capital(c))
            out += text::ascii_lower(c);
    return out;
}

std::vector<std::string> key_words(std::string_view key) {
    const std::string letters = ascii_letters(key);
    std::vector<std::string> words;
    std::string word;
    const auto close = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no guaranteed content, so it is emptied before the next word
        // starts.
        word.clear();
    };
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i];
        if (!is_small(c) && !is_capital(c) && !is_digit(c)) {
            close();
            continue;
        }
        if (is_capital(c) && i > 0) {
            const char before = letters[i - 1];
            const bool next_small = i + 1 < letters.size() && is_small(letters[i + 1]);
            // In "KDVOrani" the D and V follow capitals but no small letter comes after them, so
            // the run holds; the O is followed by "r" and starts a new word, giving kdv and orani.
            // A small letter after a digit doesn't split: "tax2Rate" gives tax2 and rate.
            if (is_small(before) || is_digit(before) || (is_capital(before) && next_small)) close();
        }
        word += text::ascii_lower(c);
    }
    close();
    return words;
}

// Keeps views of the keys and pointers to the values, not copies: the object must outlive this
// index and stay unchanged meanwhile. Anything but an object gives an empty index.
FoldedMembers::FoldedMembers(const Json& object) {
    if (!object.is_object()) return;
    members_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().is_null()) members_.push_back({fold_key(it.key()), it.key(), &it.value()});
}

const Json* FoldedMembers::find(Keys keys) const {
    // The order of `keys` decides before the order of the object. When two members fold alike, as
    // "barcode" and "BARCODE" do, the one that comes first in the object is returned.
    for (const std::string_view key : keys) {
        const std::string folded = fold_key(key);
        for (const Member& member : members_)
            if (member.folded == folded) return member.value;
    }
    return nullptr;
}

KeyRole key_role(std::string_view raw) {
    const std::string folded = fold_key(raw);
    const std::string_view key = folded;
    if (key.empty()) return KeyRole::none;
    // Whole names come before the rules on parts, so "statusCode" or "productId" is settled before
    // its pieces are looked at.
    if (is_one_of(key, kEcho)) return KeyRole::echo;
    if (is_one_of(key, kBarcode)) return KeyRole::barcode;
    if (is_one_of(key, kSku)) return KeyRole::sku;
    if (is_one_of(key, kOtherCode)) return KeyRole::other_code;
    if (is_one_of(key, kStatusCode)) return KeyRole::status_code;
    // Both facts are needed together: "faileditemcount" holds "fail" and ends with "count", so it
    // is a failure count. Tested singly, it would pass for a plain failure.
    const bool failure = names_failure(key);
    const bool counted = ends_with_any(key, kCountEnds) || starts_with_any(key, kCountStarts);
    if (failure && counted) return KeyRole::failure_count;
    // "successCount", "totalItems": counts of anything else say nothing.
    if (counted) return KeyRole::none;
    // Failure and warning go ahead of the texts, so "errorMessage" is a failure and
    // "warningMessage" a warning rather than a mere message.
    if (failure) return KeyRole::failure;
    if (contains_any(key, kWarningStems)) return KeyRole::warning;
    if (const auto said = said_role(key)) return *said;
    if (names_success(key)) return KeyRole::success;
    if (ends_with_any(key, kStatusEnds)) return KeyRole::status_word;
    return KeyRole::none;
}

}  // namespace velmora::marketplace
