#pragma once
// The small rules by which the listed-product import names what it reads: which id of a
// listing is its marketplace product id, which value groups listed variants into one
// local product, how a text becomes a code, whether a listing is inactive, and the row
// the import reports per listing. Brands and categories are keyed by the local
// catalogue's own key functions (core/catalog/catalog_keys.hpp), never by a key of
// their own here.

#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/published_product_reader.hpp"
#include "records/results/marketplace_results.hpp"

namespace velmora::marketplace {

//! ASCII letters upper-cased, digits kept, every other character (each non-ASCII code
//! point once) a separator; runs of separators become one "-", none at either end.
std::string code_key(std::string_view text);

//! The key by which a listing's barcode or stock code finds a local variant's: trimmed of
//! white space, ASCII letters lower-cased, leading zeros dropped; none when nothing is
//! left. A stored code's key is the SQL expression ltrim(lower(trim(code)), '0'), on
//! which the variants' barcode and SKU key indexes are built.
std::optional<std::string> variant_code_match_key(const std::optional<std::string>& code);

//! The first present of content id, variant id, product main id, barcode, stock code.
std::optional<std::string> published_marketplace_product_id(const PublishedMarketplaceProduct& product);

//! The first present of product main id, content id, variant id, barcode, stock code;
//! else "TY-" and the code key of the title. It is also the local product's code.
std::string published_product_group_key(const PublishedMarketplaceProduct& product);

//! True for a status that, ASCII lower-cased, contains "archiv" or "passive" or is
//! exactly "deleted"; a listing without status is active.
bool published_product_is_inactive(const PublishedMarketplaceProduct& product);

PublishedProductRow build_published_product_row(const PublishedMarketplaceProduct& product,
                                                std::string status, std::optional<std::int64_t> product_id,
                                                std::optional<std::int64_t> variant_id, std::string reason);

}  // namespace velmora::marketplace
