#pragma once
// The barcode and stock code a marketplace knows a variant's listing by: those its first
// live send created the listing with, or those of the listing it was matched to. Price
// and stock sends name the variant by them, so a barcode changed later (by hand, or by a
// feed) never sends an update under a barcode the marketplace does not know.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::marketplace {

//! A listing's codes of one variant.
struct ListingCodes {
    std::string barcode;
    std::optional<std::string> sku;
};

//! One variant of a product send, by the codes it went out with.
struct SentVariantCodes {
    std::int64_t variant_id = 0;
    std::string barcode;
    std::string sku;
};

//! True when an earlier send of the product may have created its listing on the
//! marketplace (or the listing was matched to it): then the codes known stand.
bool product_listed(db::Connection& connection, std::int64_t product_id, std::int64_t marketplace_id);

//! Records the codes a live product send went out with, for the variants whose listing's
//! codes are not known yet, or all of them when `replace_sent` (no earlier send created the
//! listing). Codes of a matched listing are kept.
void record_sent_listing_codes(db::Connection& connection, std::int64_t marketplace_id,
                               std::int64_t product_id, const std::vector<SentVariantCodes>& variants,
                               bool replace_sent, const std::string& now);

//! Records the codes of the listing a variant was matched to, in place of what was known;
//! a blank barcode records nothing.
void record_matched_listing_codes(db::Connection& connection, std::int64_t marketplace_id,
                                  std::int64_t product_id, std::int64_t variant_id,
                                  const std::optional<std::string>& barcode,
                                  const std::optional<std::string>& sku, const std::string& now);

//! The known listing codes of the product's variants on the marketplace, by variant id.
std::unordered_map<std::int64_t, ListingCodes> load_listing_codes(db::Connection& connection,
                                                                  std::int64_t product_id,
                                                                  std::int64_t marketplace_id);

}  // namespace velmora::marketplace
