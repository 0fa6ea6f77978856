#pragma once
// Rows of suppliers, XML sources, their field mappings and detected price/stock changes.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! One supplier.
struct SupplierRow {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> code;
    std::optional<std::string> website;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(SupplierRow, id, name, code, website, is_active, created_at, updated_at)

//! One XML source with its catalogue, import and price/stock counters.
struct XmlSourceRow {
    std::int64_t id = 0;
    std::int64_t supplier_id = 0;
    std::string supplier_name;
    std::string name;
    std::string source_type;
    std::optional<std::string> source_url;
    std::optional<std::string> file_path;
    std::optional<std::string> product_node_path;
    std::string variant_mode;
    std::optional<std::string> group_code_field;
    std::int64_t is_active = 0;
    std::int64_t product_count = 0;
    std::int64_t catalog_category_ready_count = 0;
    std::int64_t catalog_brand_ready_count = 0;
    std::int64_t catalog_ready_count = 0;
    std::int64_t catalog_pending_count = 0;
    std::optional<std::string> last_imported_at;
    std::string missing_product_policy;
    std::int64_t missing_grace_days = 0;
    double missing_drop_threshold_percent = 0.0;  // written as null when not finite
    std::int64_t missing_send_stock_zero = 0;
    std::int64_t missing_auto_passive = 0;
    std::string price_stock_update_policy;
    std::int64_t price_stock_check_enabled = 0;
    std::int64_t price_stock_check_interval_minutes = 0;
    //! The stock a feed's "in stock" words stand for; null when the seller gave none.
    std::optional<std::int64_t> in_stock_quantity;
    //! 1 when the feed's prices exclude VAT (the import adds it).
    std::int64_t prices_exclude_vat = 0;
    std::optional<std::string> last_price_stock_checked_at;
    std::optional<std::string> last_import_status;
    std::int64_t pending_price_stock_changes = 0;
    std::int64_t queued_price_stock_changes = 0;
    std::int64_t failed_price_stock_changes = 0;
    std::optional<std::string> last_price_stock_change_at;
    std::optional<std::string> active_import_job_status;
    std::int64_t active_import_job_count = 0;
    std::int64_t last_import_total_items = 0;
    std::int64_t last_import_imported_items = 0;
    std::int64_t last_import_failed_items = 0;
    std::int64_t last_import_created_items = 0;
    std::int64_t last_import_updated_items = 0;
    std::int64_t last_import_skipped_items = 0;
    //! The source's field mappings: without one every import fails.
    std::int64_t field_mapping_count = 0;
    //! The error of the source's newest failed import job, or null.
    std::optional<std::string> last_failed_import_job_message;
    //! Why the newest import run failed (a feed that could not be fetched included), or null.
    std::optional<std::string> last_import_error_message;
    //! Why the source's queued import job failed its last attempt (it waits for its retry), or null.
    std::optional<std::string> active_import_job_error;
    //! When and why the feed last could not be fetched or read, while no import has started
    //! since; null otherwise.
    std::optional<std::string> last_fetch_failed_at;
    std::optional<std::string> last_fetch_error;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(XmlSourceRow, id, supplier_id, supplier_name, name, source_type, source_url, file_path,
               product_node_path, variant_mode, group_code_field, is_active, product_count,
               catalog_category_ready_count, catalog_brand_ready_count, catalog_ready_count,
               catalog_pending_count, last_imported_at, missing_product_policy, missing_grace_days,
               missing_drop_threshold_percent, missing_send_stock_zero, missing_auto_passive,
               price_stock_update_policy, price_stock_check_enabled, price_stock_check_interval_minutes,
               in_stock_quantity, prices_exclude_vat, last_price_stock_checked_at, last_import_status,
               pending_price_stock_changes, queued_price_stock_changes, failed_price_stock_changes,
               last_price_stock_change_at, active_import_job_status, active_import_job_count,
               last_import_total_items, last_import_imported_items, last_import_failed_items,
               last_import_created_items, last_import_updated_items, last_import_skipped_items,
               field_mapping_count, last_failed_import_job_message, last_import_error_message,
               active_import_job_error, last_fetch_failed_at, last_fetch_error, created_at, updated_at)

//! One field mapping of an XML source.
struct FieldMappingRow {
    std::int64_t id = 0;
    std::int64_t xml_source_id = 0;
    std::string source_field_path;
    std::string target_field;
    std::optional<std::string> transform_type;
    std::optional<std::string> default_value;
    std::int64_t is_required = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(FieldMappingRow, id, xml_source_id, source_field_path, target_field, transform_type,
               default_value, is_required, created_at, updated_at)

//! One detected price/stock change with its latest marketplace and job state.
struct XmlPriceStockChangeRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> xml_source_id;
    std::optional<std::string> xml_source_name;
    std::optional<std::string> supplier_name;
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::int64_t> variant_id;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> external_variant_code;
    std::string change_type;
    std::optional<double> old_sale_price;
    std::optional<double> new_sale_price;
    std::optional<std::int64_t> old_stock_quantity;
    std::optional<std::int64_t> new_stock_quantity;
    std::optional<std::string> old_currency;
    std::optional<std::string> new_currency;
    std::string status;
    std::string detected_at;
    std::optional<std::string> processed_at;
    std::optional<std::string> marketplace_summary;
    std::optional<std::string> last_price_stock_status;
    std::optional<std::string> last_price_stock_message;
    std::optional<std::string> last_price_stock_batch_id;
    std::optional<std::string> last_price_stock_batch_status;
    std::optional<std::string> last_price_stock_synced_at;
    std::optional<std::int64_t> queued_job_id;
    std::optional<std::string> queued_job_status;
    std::optional<std::string> queued_job_message;
    std::optional<std::string> queued_job_updated_at;
    std::optional<std::int64_t> queued_job_attempt_count;
    std::optional<std::int64_t> queued_job_max_attempts;
    //! When a price/stock send of the product that waits for its planned retry goes out again
    //! (the earliest of its marketplaces); absent when none waits.
    std::optional<std::string> price_stock_retry_at;
    //! "{marketplace}: {barcode}" of each listing that knows the variant by another barcode
    //! than its own, joined by ", ": the change goes out under those.
    std::optional<std::string> listing_barcodes;
};
VELMORA_RECORD(XmlPriceStockChangeRow, id, xml_source_id, xml_source_name, supplier_name, product_id,
               product_name, variant_id, sku, barcode, external_variant_code, change_type, old_sale_price,
               new_sale_price, old_stock_quantity, new_stock_quantity, old_currency, new_currency, status,
               detected_at, processed_at, marketplace_summary, last_price_stock_status,
               last_price_stock_message, last_price_stock_batch_id, last_price_stock_batch_status,
               last_price_stock_synced_at, queued_job_id, queued_job_status, queued_job_message,
               queued_job_updated_at, queued_job_attempt_count, queued_job_max_attempts, price_stock_retry_at,
               listing_barcodes)

//! One history entry of a price/stock change.
struct PriceStockChangeHistoryRow {
    std::int64_t id = 0;
    std::int64_t change_id = 0;
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::optional<std::int64_t> job_id;
    std::optional<std::int64_t> marketplace_id;
    std::optional<std::string> marketplace_name;
    std::string event_type;
    std::string status;
    std::optional<std::string> message;
    std::optional<std::string> batch_id;
    std::optional<std::string> batch_status;
    std::string created_at;
};
VELMORA_RECORD(PriceStockChangeHistoryRow, id, change_id, product_id, variant_id, job_id, marketplace_id,
               marketplace_name, event_type, status, message, batch_id, batch_status, created_at)

}  // namespace velmora
