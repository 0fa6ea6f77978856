#include "core/products/currency.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace velmora::products {

std::string canonical_currency(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    // The codes themselves (nearly every feed's value) and texts longer than any lira name
    // need no folding.
    if (is_known_currency(trimmed) || trimmed.size() > 16) return std::string(trimmed);
    // Folded: "TL", "tl" and "Tl" alike, "Türk Lirası" and "TÜRK LİRASI" alike.
    static constexpr std::string_view kLiraNames[] = {"tl", "ytl", "₺", "turk lirasi"};
    const std::string folded = text::fold_turkish(trimmed);
    if (std::find(std::begin(kLiraNames), std::end(kLiraNames), folded) != std::end(kLiraNames)) return "TRY";
    return std::string(trimmed);
}

bool is_known_currency(std::string_view code) {
    return std::find(std::begin(kKnownCurrencies), std::end(kKnownCurrencies), code) !=
           std::end(kKnownCurrencies);
}

}  // namespace velmora::products
