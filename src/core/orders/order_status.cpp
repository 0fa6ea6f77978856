#include "core/orders/order_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "platform/text.hpp"

namespace velmora::orders {

namespace {

constexpr std::string_view kCancelled = "iptal edilmiş";
constexpr std::string_view kReturned = "iade edilmiş";
constexpr std::string_view kUndelivered = "teslim edilememiş";
constexpr std::string_view kReplaced = "bölünüp yeni paketlere aktarılmış";

// Stems of folded status words (Turkish folding, then letters and digits only). A stem
// decides only where a word of the status begins: "Returned" closes, "Nonreturnable"
// does not. Words begin after a blank or a mark, or at a capital after a small letter
// ("CustomerCancelled", "UnDelivered").

// What closes an order, and what it says; the first stem found names it. A stem may run
// over several words ("Teslim Edilemedi").
// Trendyol's "UnPacked": the seller split the package and Trendyol made new packages of
// it, which carry its lines; the old one is never invoiced.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kClosedStems{{
    {"iade", kReturned},
    {"return", kReturned},
    {"refund", kReturned},
    {"geriode", kReturned},
    {"chargeback", kReturned},
    {"revers", kReturned},
    {"iptal", kCancelled},
    {"cancel", kCancelled},
    {"void", kCancelled},
    {"fail", kCancelled},
    {"denied", kCancelled},
    {"expire", kCancelled},
    {"trash", kCancelled},
    {"undeliver", kUndelivered},
    {"unsupplied", kUndelivered},
    {"teslimedilemedi", kUndelivered},
    {"tedarikedilemedi", kUndelivered},
    {"teslimatbasarisiz", kUndelivered},
    {"unpacked", kReplaced},
}};

// A word that takes back the closing word beside it: "İade Reddedildi", "Cancel
// Rejected", "İptal Edilemedi" leave the order open. The last two count only as whole
// words.
// "İadeden Vazgeçildi" (given up), "Return Withdrawn" take it back too.
constexpr std::array<std::string_view, 10> kNegationStems{"redded",    "reddet",    "reject",    "declin",
                                                          "edilmedi",  "edilemedi", "yapilmadi", "vazgec",
                                                          "withdrawn", "revoked"};
constexpr std::array<std::string_view, 2> kNegationWords{"not", "degil"};

// A request for, or a part of, a cancellation or return is the seller's call ("İptal
// Talebi", "Cancel Requested", "Kısmi İade"); beside no closing word it says nothing
// ("Kargo Talebi Oluşturuldu", "Partially Shipped"). ("talebi" is "talep" with its
// ending.)
constexpr std::array<std::string_view, 5> kRequestStems{"talep", "taleb", "request", "kismi", "partial"};

// An order held for the seller, with or without a closing word ("on-hold", "Askıda").
constexpr std::array<std::string_view, 3> kHoldStems{"onhold", "askida", "beklemede"};

// Payment not confirmed yet. "awaiting" alone is Trendyol's word; other shops' "Awaiting
// Shipment" is paid, so only the whole word counts there.
constexpr std::array<std::string_view, 6> kAwaitingPaymentStems{
    "awaitingpayment", "pendingpayment", "paymentpending", "odemebekle", "odemeonay", "unpaid"};

// A status word folded to its letters and digits, and where each of its words begins.
struct StatusKey {
    std::string key;
    std::vector<bool> word_start;  // one per character of `key`

    bool starts_word(std::size_t at) const { return at >= key.size() || word_start[at]; }

    // Every place where `stem` begins a word.
    template <typename Visit>
    void each_at_word_start(std::string_view stem, Visit&& visit) const {
        for (std::size_t at = key.find(stem); at != std::string::npos; at = key.find(stem, at + 1))
            if (word_start[at]) visit(at);
    }
    bool has(std::string_view stem) const {
        bool found = false;
        each_at_word_start(stem, [&](std::size_t) { found = true; });
        return found;
    }
};

StatusKey status_key(std::string_view status) {
    const std::string_view trimmed = text::trim(status);
    StatusKey out;
    out.key.reserve(trimmed.size());
    out.word_start.reserve(trimmed.size());
    bool after_gap = true;
    bool after_small_letter = false;
    std::size_t pos = 0;
    while (pos < trimmed.size()) {
        const std::size_t start = pos;
        const char32_t cp = text::next_code_point(trimmed, pos);
        std::string folded;
        bool capital = false;
        if (cp < 0x80) {
            const char c = static_cast<char>(cp);
            capital = c >= 'A' && c <= 'Z';
            folded = text::ascii_lower(c);
        } else {
            const std::string_view piece = trimmed.substr(start, pos - start);
            folded = text::fold_turkish(piece);
            capital = text::to_lower(piece) != piece;
        }
        bool first = true;
        bool letter = false;
        for (const char c : folded) {
            const bool small = c >= 'a' && c <= 'z';
            if (!small && !(c >= '0' && c <= '9')) continue;
            out.key += c;
            out.word_start.push_back(first && (after_gap || (capital && after_small_letter)));
            first = false;
            letter = small;
        }
        if (first) {
            after_gap = true;
            after_small_letter = false;
            continue;
        }
        after_gap = false;
        after_small_letter = letter && !capital;
    }
    return out;
}

// Whether a negation stands in a word of its own beside [at, at + size).
bool negated(const StatusKey& status, std::size_t at, std::size_t size) {
    bool found = false;
    const auto outside = [&](std::size_t where) {
        if (where < at || where >= at + size) found = true;
    };
    for (const std::string_view stem : kNegationStems) status.each_at_word_start(stem, outside);
    for (const std::string_view word : kNegationWords)
        status.each_at_word_start(word, [&](std::size_t where) {
            if (status.starts_word(where + word.size())) outside(where);
        });
    return found;
}

// A cancelling word after a return word cancels the return, not the sale ("İade İptal
// Edildi", "Return Cancelled", "Refund Voided"): neither closes the order.
constexpr std::array<std::string_view, 3> kReturnStems{"iade", "return", "refund"};
constexpr std::array<std::string_view, 3> kCancelStems{"iptal", "cancel", "void"};

std::optional<std::size_t> first_at_word_start(const StatusKey& status,
                                               std::span<const std::string_view> stems) {
    std::optional<std::size_t> first;
    for (const std::string_view stem : stems)
        status.each_at_word_start(stem, [&](std::size_t at) {
            if (!first || at < *first) first = at;
        });
    return first;
}

bool return_cancelled(const StatusKey& status) {
    const auto returned = first_at_word_start(status, kReturnStems);
    if (!returned) return false;
    bool after = false;
    for (const std::string_view stem : kCancelStems)
        status.each_at_word_start(stem, [&](std::size_t at) { after = after || at > *returned; });
    return after;
}

std::optional<std::string_view> closing_of(const StatusKey& status) {
    if (return_cancelled(status)) return std::nullopt;
    for (const auto& [stem, state] : kClosedStems) {
        bool closes = false;
        status.each_at_word_start(stem, [&](std::size_t at) {
            if (!negated(status, at, stem.size())) closes = true;
        });
        if (closes) return state;
    }
    return std::nullopt;
}

bool has_any(const StatusKey& status, std::span<const std::string_view> stems) {
    return std::any_of(stems.begin(), stems.end(), [&](std::string_view stem) { return status.has(stem); });
}

}  // namespace

std::string_view order_state_word(OrderState state) {
    switch (state) {
        case OrderState::AwaitingPayment:
            return "awaiting_payment";
        case OrderState::SellerDecision:
            return "seller_decision";
        case OrderState::Closed:
            return "closed";
        case OrderState::Open:
            break;
    }
    return "open";
}

OrderState order_state_of_word(std::string_view word) {
    for (const OrderState state :
         {OrderState::AwaitingPayment, OrderState::SellerDecision, OrderState::Closed})
        if (word == order_state_word(state)) return state;
    return OrderState::Open;
}

OrderState order_state(std::string_view status) {
    const StatusKey key = status_key(status);
    if (key.key.empty()) return OrderState::Open;
    const bool closing = closing_of(key).has_value();
    if (closing && (has_any(key, kRequestStems) || has_any(key, kHoldStems)))
        return OrderState::SellerDecision;
    if (closing) return OrderState::Closed;
    if (key.key == "awaiting" || has_any(key, kAwaitingPaymentStems)) return OrderState::AwaitingPayment;
    if (has_any(key, kHoldStems)) return OrderState::SellerDecision;
    return OrderState::Open;
}

std::optional<std::string_view> closed_order_state(std::string_view status) {
    if (order_state(status) != OrderState::Closed) return std::nullopt;
    return closing_of(status_key(status));
}

std::optional<std::string> closed_order_reason(std::string_view status) {
    const auto state = closed_order_state(status);
    if (!state) return std::nullopt;
    return fmt::format("sipariş {} (durum: {})", *state, status);
}

std::optional<std::string> held_order_reason(std::string_view status) {
    if (order_state(status) == OrderState::Closed) return std::nullopt;
    return stored_order_reason(status, {});
}

OrderState stored_order_state(std::string_view status, std::string_view stored_word) {
    const OrderState said = order_state(status);
    const OrderState stored = order_state_of_word(stored_word);
    if (said == OrderState::Closed || stored == OrderState::Closed) return OrderState::Closed;
    return said != OrderState::Open ? said : stored;
}

std::optional<std::string> stored_order_reason(std::string_view status, std::string_view stored_word) {
    switch (stored_order_state(status, stored_word)) {
        case OrderState::Closed:
            return closed_order_reason(status).value_or("siparişin tüm kalemleri iptal/iade edilmiş");
        case OrderState::AwaitingPayment:
            return fmt::format("Ödeme onayı bekleniyor (durum: {})", status);
        case OrderState::SellerDecision:
            return fmt::format("satıcı kararı bekleniyor (durum: {})", status);
        case OrderState::Open:
            break;
    }
    return std::nullopt;
}

std::string_view waiting_invoice_status(OrderState state, bool has_draft, std::string_view current) {
    if (current == kInvoiceDemo) return kInvoiceDemo;
    if (state == OrderState::Closed) return kInvoiceNotInvoiceable;
    const bool held = current == kInvoiceNotInvoiceable || current == kInvoiceAwaitingPayment;
    if (state == OrderState::AwaitingPayment && !has_draft &&
        (current.empty() || current == kInvoicePending || held))
        return kInvoiceAwaitingPayment;
    if (held) return has_draft ? kInvoiceDraftCreated : kInvoicePending;
    return current.empty() ? kInvoicePending : current;
}

bool is_closed_line_status(const std::optional<std::string>& status) {
    return status && order_state(*status) == OrderState::Closed;
}

}  // namespace velmora::orders
