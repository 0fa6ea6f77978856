#pragma once
// Product rows of the product list, the variant commands and the publication matrix.
// The marketplace summary fields hold ","-joined lists whose k-th entries describe the
// same sync record.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! One variant with the URL of its first own image.
struct ProductVariantRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    std::optional<double> sale_price;
    std::string currency;
    std::optional<double> tax_rate;
    std::int64_t stock_quantity = 0;
    //! 1 when the feed said only "in stock" and no quantity is known: stock_quantity means nothing.
    std::int64_t stock_unknown = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::string status;
    std::optional<std::string> image_url;
    std::optional<std::string> last_seen_at;
    std::string updated_at;
    //! The fields the seller set by hand, ","-joined column names.
    std::optional<std::string> hand_edited_fields;
    //! The feed's own SKU and barcode where they differ from those the seller set by hand.
    std::optional<std::string> feed_sku;
    std::optional<std::string> feed_barcode;
    //! "{marketplace}: {barcode}" of each listing that knows the variant by another barcode
    //! than its own, joined by ", ": price and stock go out under those.
    std::optional<std::string> listing_barcodes;
};
VELMORA_RECORD(ProductVariantRow, id, product_id, external_variant_code, sku, barcode, option_1_name,
               option_1_value, option_2_name, option_2_value, option_3_name, option_3_value, purchase_price,
               sale_price, currency, tax_rate, stock_quantity, stock_unknown, weight, desi, status, image_url,
               last_seen_at, updated_at, hand_edited_fields, feed_sku, feed_barcode, listing_barcodes)

//! One product of the product pool with its variant and marketplace summaries.
struct ProductListRow {
    std::int64_t id = 0;
    std::string supplier_name;
    std::string xml_source_name;
    std::int64_t xml_source_id = 0;
    std::optional<std::string> external_product_code;
    std::optional<std::string> group_code;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
    std::optional<std::int64_t> warranty_period_months;
    std::optional<std::int64_t> shipping_time_days;
    std::optional<std::string> cargo_company;
    std::optional<std::string> cargo_payment_type;
    std::optional<std::string> product_condition;
    std::optional<std::string> origin_country;
    std::optional<std::string> gtin;
    std::string status;
    std::int64_t variant_count = 0;
    std::int64_t total_stock = 0;
    //! Variants whose stock is unknown (the feed said only "in stock"); total_stock leaves them out.
    std::int64_t unknown_stock_variants = 0;
    std::optional<double> min_sale_price;
    std::optional<double> max_sale_price;
    std::optional<std::string> currency;
    std::int64_t marketplace_sync_count = 0;
    std::optional<std::string> marketplace_codes;
    std::optional<std::string> marketplace_names;
    std::optional<std::string> marketplace_last_statuses;
    std::optional<std::string> marketplace_last_published_at;
    std::optional<std::string> marketplace_sale_prices;
    std::optional<std::string> marketplace_stock_quantities;
    std::optional<std::string> marketplace_currencies;
    std::optional<std::string> marketplace_listing_statuses;
    std::optional<std::string> marketplace_managed_flags;
    std::optional<std::string> marketplace_last_seen_at;
    std::optional<std::string> last_seen_at;
    std::string updated_at;
    //! The whole list's totals beyond the row limit (the same on every row): products the
    //! filters select, their variants, their stock and how many of them are active; zeros
    //! on a cut list that was not asked to count them.
    std::int64_t matching_product_count = 0;
    std::int64_t matching_variant_count = 0;
    std::int64_t matching_stock_total = 0;
    std::int64_t matching_active_product_count = 0;
    std::int64_t matching_unknown_stock_variants = 0;
};
VELMORA_RECORD(ProductListRow, id, supplier_name, xml_source_name, xml_source_id, external_product_code,
               group_code, name, description, brand, category_path, option_1_name, option_2_name,
               option_3_name, warranty_period_months, shipping_time_days, cargo_company, cargo_payment_type,
               product_condition, origin_country, gtin, status, variant_count, total_stock,
               unknown_stock_variants, min_sale_price, max_sale_price, currency, marketplace_sync_count,
               marketplace_codes, marketplace_names, marketplace_last_statuses, marketplace_last_published_at,
               marketplace_sale_prices, marketplace_stock_quantities, marketplace_currencies,
               marketplace_listing_statuses, marketplace_managed_flags, marketplace_last_seen_at,
               last_seen_at, updated_at, matching_product_count, matching_variant_count, matching_stock_total,
               matching_active_product_count, matching_unknown_stock_variants)

//! The whole pool of the profile, whatever filter a list shows.
struct ProductPoolTotals {
    std::int64_t product_count = 0;
    std::int64_t active_product_count = 0;
    std::int64_t variant_count = 0;
    std::int64_t stock_total = 0;
    //! Variants whose stock is unknown: the stock total does not count them.
    std::int64_t unknown_stock_variant_count = 0;
};
VELMORA_RECORD(ProductPoolTotals, product_count, active_product_count, variant_count, stock_total,
               unknown_stock_variant_count)

//! The marketplace summary of one product (internal, never written as JSON).
struct ProductMarketplaceSummaryRow {
    std::int64_t product_id = 0;
    std::int64_t marketplace_sync_count = 0;
    std::optional<std::string> marketplace_codes;
    std::optional<std::string> marketplace_names;
    std::optional<std::string> marketplace_last_statuses;
    std::optional<std::string> marketplace_last_published_at;
    std::optional<std::string> marketplace_sale_prices;
    std::optional<std::string> marketplace_stock_quantities;
    std::optional<std::string> marketplace_currencies;
    std::optional<std::string> marketplace_listing_statuses;
    std::optional<std::string> marketplace_managed_flags;
    std::optional<std::string> marketplace_last_seen_at;
};
VELMORA_RECORD(ProductMarketplaceSummaryRow, product_id, marketplace_sync_count, marketplace_codes,
               marketplace_names, marketplace_last_statuses, marketplace_last_published_at,
               marketplace_sale_prices, marketplace_stock_quantities, marketplace_currencies,
               marketplace_listing_statuses, marketplace_managed_flags, marketplace_last_seen_at)

//! One product with a short variant summary: the product side of the publication matrix.
struct ProductSearchRow {
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::int64_t variant_count = 0;
    std::int64_t total_stock = 0;
    std::optional<double> min_sale_price;
    std::optional<double> max_sale_price;
    std::optional<std::string> currency;
    std::string status;
};
VELMORA_RECORD(ProductSearchRow, product_id, product_name, brand, category_path, sku, barcode, variant_count,
               total_stock, min_sale_price, max_sale_price, currency, status)

}  // namespace velmora
