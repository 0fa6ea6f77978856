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

// Folded words (Turkish folding, then only letters and digits) and what each says.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kClosedWords{{
    {"cancelled", kCancelled},
    {"canceled", kCancelled},
    {"cancel", kCancelled},
    {"iptal", kCancelled},
    {"iptaledildi", kCancelled},
    {"returned", kReturned},
    {"refunded", kReturned},
    {"undeliveredandreturned", kReturned},
    {"iade", kReturned},
    {"iadeedildi", kReturned},
    {"undelivered", kUndelivered},
    {"undeliverable", kUndelivered},
    {"notdelivered", kUndelivered},
    {"unsupplied", kUndelivered},
    {"teslimedilemedi", kUndelivered},
    {"tedarikedilemedi", kUndelivered},
    {"teslimatbasarisiz", kUndelivered},
    {"deliveryfailed", kUndelivered},
}};

}  // namespace

std::optional<std::string_view> closed_order_state(std::string_view status) {
    const std::string folded = text::fold_turkish(text::trim(status));
    std::string key;
    key.reserve(folded.size());
    for (const char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
        // Blanks, "_" and "-" join words; any other character keeps the status apart.
        else if (c != ' ' && c != '_' && c != '-')
            return std::nullopt;
    }
    for (const auto& [word, state] : kClosedWords) {
        if (key == word) return state;
    }
    return std::nullopt;
}

std::optional<std::string> closed_order_reason(std::string_view status) {
    const auto state = closed_order_state(status);
    if (!state) return std::nullopt;
    return fmt::format("sipariş {} (durum: {})", *state, status);
}

}  // namespace velmora::orders
