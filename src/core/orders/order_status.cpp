#include "core/orders/order_status.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "platform/text.hpp"

namespace velmora::orders {

namespace {

constexpr std::string_view kCancelled = "iptal edilmiş";
constexpr std::string_view kReturned = "iade edilmiş";
constexpr std::string_view kUndelivered = "teslim edilememiş";

// Stems of folded status words (Turkish folding, then letters and digits only).
// A request or a partial change is the seller's call, even with a closing stem in it.
// ("talebi" is "talep" with its ending.)
constexpr std::array<std::string_view, 8> kSellerDecisionStems{"talep",   "taleb",  "request", "kismi",
                                                               "partial", "onhold", "askida",  "beklemede"};

// What closes an order, and what it says; the first stem found names it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kClosedStems{{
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
}};

// Payment not confirmed yet. "awaiting" alone is Trendyol's word; other shops' "Awaiting
// Shipment" is paid, so only the whole word counts there.
constexpr std::array<std::string_view, 6> kAwaitingPaymentStems{
    "awaitingpayment", "pendingpayment", "paymentpending", "odemebekle", "odemeonay", "unpaid"};

std::string folded_key(std::string_view status) {
    const std::string folded = text::fold_turkish(text::trim(status));
    std::string key;
    key.reserve(folded.size());
    for (const char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    }
    return key;
}

bool has_stem(std::string_view key, std::string_view stem) {
    return key.find(stem) != std::string_view::npos;
}

std::optional<std::string_view> closing_of(std::string_view key) {
    for (const auto& [stem, state] : kClosedStems) {
        if (has_stem(key, stem)) return state;
    }
    return std::nullopt;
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
    const std::string key = folded_key(status);
    if (key.empty()) return OrderState::Open;
    for (const std::string_view stem : kSellerDecisionStems)
        if (has_stem(key, stem)) return OrderState::SellerDecision;
    if (closing_of(key)) return OrderState::Closed;
    if (key == "awaiting") return OrderState::AwaitingPayment;
    for (const std::string_view stem : kAwaitingPaymentStems)
        if (has_stem(key, stem)) return OrderState::AwaitingPayment;
    return OrderState::Open;
}

std::optional<std::string_view> closed_order_state(std::string_view status) {
    if (order_state(status) != OrderState::Closed) return std::nullopt;
    return closing_of(folded_key(status));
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

bool is_closed_line_status(const std::optional<std::string>& status) {
    return status && order_state(*status) == OrderState::Closed;
}

}  // namespace velmora::orders
