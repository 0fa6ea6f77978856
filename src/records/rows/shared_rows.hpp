#pragma once
// Row records that queries of several areas share. Read by column name, except
// PriceStockCheckSourceRow and PreviousSalePriceRow, which are read by position
// (read_row_by_position). MarketplaceAccountRow and MarketplaceVariantLinkRow are also
// command results.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! An identifier with the text that feed values are matched against.
struct IdLabelRow {
    std::int64_t id = 0;
    std::string label;
};
VELMORA_RECORD(IdLabelRow, id, label)

//! One marketplace account with its marketplace; `credentials_encrypted` only names
//! where the credentials are kept ("legacy-keychain", "local-db" or none). `key_refused_at`
//! and `key_refused_road`: when and on which road the marketplace last refused the key,
//! until a call is taken again.
struct MarketplaceAccountRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::string marketplace_code;
    std::string name;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> key_refused_at;
    std::optional<std::string> key_refused_road;
};
VELMORA_RECORD(MarketplaceAccountRow, id, marketplace_id, marketplace_name, marketplace_code, name,
               credentials_encrypted, settings, is_active, created_at, updated_at, key_refused_at,
               key_refused_road)

//! One marketplace account loaded by id with its marketplace's code and name; the raw
//! `credentials_encrypted` of the row, resolved before any marketplace call.
struct MarketplaceAccountContext {
    std::int64_t account_id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::string marketplace_name;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
};
VELMORA_RECORD(MarketplaceAccountContext, account_id, marketplace_id, marketplace_code, marketplace_name,
               credentials_encrypted, settings)

//! One link between a marketplace listing and a local product or variant.
struct MarketplaceVariantLinkRow {
    std::int64_t id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::optional<std::int64_t> marketplace_account_id;
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::string external_product_id;
    std::optional<std::string> marketplace_product_name;
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    std::string match_source;
    std::string status;
    std::string local_product_name;
    std::optional<std::string> local_variant_sku;
    std::optional<std::string> local_variant_barcode;
    std::optional<std::string> local_variant_code;
    std::string updated_at;
};
VELMORA_RECORD(MarketplaceVariantLinkRow, id, marketplace_id, marketplace_code, marketplace_account_id,
               product_id, variant_id, external_product_id, marketplace_product_name, barcode, sku,
               match_source, status, local_product_name, local_variant_sku, local_variant_barcode,
               local_variant_code, updated_at)

//! An XML source whose scheduled price/stock check may be due (read by position).
struct PriceStockCheckSourceRow {
    std::int64_t id = 0;
    std::int64_t price_stock_check_interval_minutes = 0;
    std::optional<std::string> last_price_stock_checked_at;
};
VELMORA_RECORD(PriceStockCheckSourceRow, id, price_stock_check_interval_minutes, last_price_stock_checked_at)

//! A variant's sale price before a queued price change (read by position).
struct PreviousSalePriceRow {
    std::int64_t variant_id = 0;
    std::optional<double> previous_sale_price;
};
VELMORA_RECORD(PreviousSalePriceRow, variant_id, previous_sale_price)

//! A required attribute of a mapped marketplace category with its mapped source field.
struct MappedCategoryAttributeRow {
    std::string marketplace_attribute_id;
    std::string name;
    std::int64_t is_variant_attribute = 0;
    std::int64_t allows_custom_value = 0;
    std::optional<std::string> source_field;
};
VELMORA_RECORD(MappedCategoryAttributeRow, marketplace_attribute_id, name, is_variant_attribute,
               allows_custom_value, source_field)

//! One variant as the readiness rules read it.
struct PublishVariantRow {
    std::int64_t id = 0;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> tax_rate;
    std::optional<double> desi;
    std::optional<double> sale_price;
    std::int64_t stock_quantity = 0;
    std::string status;
    std::string currency;
    //! 1 when no stock figure is known (the feed said only "in stock").
    std::int64_t stock_unknown = 0;
    //! The feed's VAT rate text that is no rate; the variant then holds none.
    std::optional<std::string> tax_rate_unread;
};
VELMORA_RECORD(PublishVariantRow, id, sku, barcode, option_1_value, option_2_value, option_3_value, tax_rate,
               desi, sale_price, stock_quantity, status, currency, stock_unknown, tax_rate_unread)

//! A product with one marketplace it is synced to.
struct ProductMarketplacePairRow {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
};
VELMORA_RECORD(ProductMarketplacePairRow, product_id, marketplace_id)

//! A local category with its full path.
struct CategoryPathRow {
    std::int64_t id = 0;
    std::string full_path;
};
VELMORA_RECORD(CategoryPathRow, id, full_path)

}  // namespace velmora
