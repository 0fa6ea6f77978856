#pragma once
// The currency codes a variant's price may be in, and the everyday names of the Turkish
// lira that feeds and forms carry in place of its code.

#include <string>
#include <string_view>

namespace velmora::products {

//! The codes a stored price may be in, as the forms offer them.
inline constexpr std::string_view kKnownCurrencies[] = {"TRY", "USD", "EUR"};

//! "TRY" for a name of the Turkish lira (TL, ₺, YTL, Türk Lirası: any letter case, blanks
//! around it); any other text trimmed and otherwise as it stands.
std::string canonical_currency(std::string_view text);

//! True when `code` is exactly one of kKnownCurrencies.
bool is_known_currency(std::string_view code);

}  // namespace velmora::products
