#pragma once
// How a line of an order answer is read (`parse_marketplace_order_line`, declared with the
// other answer readers): its keys matched by their folded spelling, its figures by the one
// number reader, its VAT keys by their words.

#include <string_view>

namespace velmora::marketplace {

//! What a key of a line says of its VAT by its words: a rate ("vatRate", "taxRate",
//! "kdvOrani", "tax_percent"), an amount ("vatAmount", "kdvTutari", "taxTotal"), or
//! neither (a base — "vatBaseAmount", "matrah" —, a price with VAT included, a code, a
//! flag, or no VAT word at all). A key naming an amount or base is never a rate.
enum class TaxKey { none, rate, amount };
TaxKey tax_key_kind(std::string_view key);

}  // namespace velmora::marketplace
