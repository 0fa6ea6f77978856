#pragma once
// Requests acting on an analysed or imported XML source: catalogue decisions, the
// missing-product and price/stock policies, and the price/stock change list and queue.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! One decision for a category path or a brand text of the feed.
struct SaveXmlCatalogMappingItem {
    std::string source_value;
    std::optional<std::int64_t> target_id;
    std::optional<std::string> target_label;
    bool create_new = false;
    std::int64_t score = 0;
    std::int64_t product_count = 0;
};
VELMORA_RECORD(SaveXmlCatalogMappingItem, source_value, target_id, target_label, create_new, score,
               product_count)

//! One decision for a value of an option of the feed.
struct SaveXmlOptionValueMappingItem {
    std::string source_value;
    std::optional<std::int64_t> matched_id;
    bool create_new = false;
};
VELMORA_RECORD(SaveXmlOptionValueMappingItem, source_value, matched_id, create_new)

//! One decision for an option name of the feed, with its values.
struct SaveXmlOptionMappingItem {
    std::string source_name;
    std::optional<std::int64_t> matched_id;
    std::optional<std::string> matched_label;
    bool create_new = false;
    Defaulted<bool> rejected{false};
    std::vector<SaveXmlOptionValueMappingItem> values;
};
VELMORA_RECORD(SaveXmlOptionMappingItem, source_name, matched_id, matched_label, create_new, rejected, values)

//! `save_xml_catalog_mappings`: the source's complete set of decisions.
struct SaveXmlCatalogMappingsRequest {
    std::int64_t xml_source_id = 0;
    std::vector<SaveXmlCatalogMappingItem> categories;
    std::vector<SaveXmlCatalogMappingItem> brands;
    std::vector<SaveXmlOptionMappingItem> options;
};
VELMORA_RECORD(SaveXmlCatalogMappingsRequest, xml_source_id, categories, brands, options)

//! `update_xml_source_missing_policy`: every key required.
struct UpdateXmlSourceMissingPolicyRequest {
    std::int64_t xml_source_id = 0;
    std::string missing_product_policy;
    std::int64_t missing_grace_days = 0;
    double missing_drop_threshold_percent = 0.0;
    bool missing_send_stock_zero = false;
    bool missing_auto_passive = false;
    std::string price_stock_update_policy;
    bool price_stock_check_enabled = false;
    std::int64_t price_stock_check_interval_minutes = 0;
    //! The stock a feed's "in stock" words stand for: a whole number, or absent or null for
    //! none (such a variant's stock is unknown). Any JSON value, so that the command answers
    //! a wrong one in its own words.
    std::optional<nlohmann::json> in_stock_quantity;
    //! Whether the feed's prices exclude VAT; absent keeps the stored setting.
    std::optional<bool> prices_exclude_vat;
};
VELMORA_RECORD(UpdateXmlSourceMissingPolicyRequest, xml_source_id, missing_product_policy, missing_grace_days,
               missing_drop_threshold_percent, missing_send_stock_zero, missing_auto_passive,
               price_stock_update_policy, price_stock_check_enabled, price_stock_check_interval_minutes,
               in_stock_quantity, prices_exclude_vat)

//! `list_xml_price_stock_changes`.
struct ListXmlPriceStockChangesRequest {
    std::optional<std::int64_t> xml_source_id;
    std::optional<std::string> status;
    std::optional<std::string> change_type;
    std::optional<std::int64_t> limit;
};
VELMORA_RECORD(ListXmlPriceStockChangesRequest, xml_source_id, status, change_type, limit)

//! `enqueue_xml_price_stock_changes`.
struct EnqueueXmlPriceStockChangesRequest {
    std::vector<std::int64_t> change_ids;
    Defaulted<std::string> scope{"price_stock"};
};
VELMORA_RECORD(EnqueueXmlPriceStockChangesRequest, change_ids, scope)

}  // namespace velmora
