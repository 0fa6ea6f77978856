#pragma once
// The smaller product rows that marketplace work and the feed import read: what a
// product's marketplace payload is built from, the stored price and stock of a variant,
// and the own marketplace summaries of a profile that reads a main catalogue.
//
//   db::Connection c = pool.acquire();
//   auto product = load_payload_product(c, product_id, marketplace_id);   // none: not mapped
//   auto variants = load_payload_variants(c, product_id);                 // active only
//   auto images = load_payload_image_urls(c, product_id);                 // at most 8, distinct

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"
#include "records/record.hpp"
#include "records/rows/product_rows.hpp"

namespace velmora {

//! A product as its marketplace payload reads it, with the marketplace's category and
//! brand ids of its approved mappings.
struct PayloadProductRow {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::string marketplace_category_id;
    std::string marketplace_brand_id;
    //! The product's own code, the one its variants are grouped by on a marketplace.
    std::optional<std::string> product_main_id;
};
VELMORA_RECORD(PayloadProductRow, id, name, description, brand, category_path, marketplace_category_id,
               marketplace_brand_id, product_main_id)

//! One active variant of a payload product.
struct PayloadVariantRow {
    std::int64_t id = 0;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<double> sale_price;
    std::string currency;
    std::int64_t stock_quantity = 0;
    std::optional<double> tax_rate;
    std::optional<double> desi;
    //! 1 when no stock figure is known: such a variant has no stock to send.
    std::int64_t stock_unknown = 0;
};
VELMORA_RECORD(PayloadVariantRow, id, sku, barcode, option_1_name, option_1_value, option_2_name,
               option_2_value, option_3_name, option_3_value, sale_price, currency, stock_quantity, tax_rate,
               desi, stock_unknown)

//! The stored price and stock of one variant, read before an import overwrites them.
struct StoredPriceStockRow {
    std::optional<double> sale_price;
    std::string currency;
    std::int64_t stock_quantity = 0;
};
VELMORA_RECORD(StoredPriceStockRow, sale_price, currency, stock_quantity)

//! Images a payload carries at most.
inline constexpr int kPayloadImageLimit = 8;

//! The product with its category mapping (active) and brand mapping (approved) for the
//! marketplace; none when the product or either mapping is missing.
std::optional<PayloadProductRow> load_payload_product(db::Connection& connection, std::int64_t product_id,
                                                      std::int64_t marketplace_id);

//! The product's `active` variants, ascending by id.
std::vector<PayloadVariantRow> load_payload_variants(db::Connection& connection, std::int64_t product_id);

//! The addresses a send carries of the product's images (product and variant images
//! alike): not blank, trimmed, each once at its first place by sort order then id, at most
//! eight. The content fingerprint counts the same ones.
std::vector<std::string> load_payload_image_urls(db::Connection& connection, std::int64_t product_id);

//! The variant's stored price and stock; none when there is no such variant.
std::optional<StoredPriceStockRow> load_stored_price_stock(db::Connection& connection,
                                                           std::int64_t variant_id);

//! The marketplace summary of each of `product_ids` that has a sync record in this
//! database, grouped by product (the same lists as the product list computes).
std::vector<ProductMarketplaceSummaryRow> load_marketplace_summaries(
    db::Connection& connection, const std::vector<std::int64_t>& product_ids);

//! The summaries by product id; a later row of the same id replaces an earlier one.
std::unordered_map<std::int64_t, ProductMarketplaceSummaryRow> collect_sync_summaries(
    std::vector<ProductMarketplaceSummaryRow> rows);

}  // namespace velmora
