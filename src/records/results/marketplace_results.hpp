#pragma once
// Results of the marketplace account, published-product import and readiness commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! Listing counts of a marketplace account.
//! An import's figures other than `total` count the listings it read, each by its own
//! fields (`onSale`, `locked`, `archived` of any of its variants); the counts command's
//! come from Trendyol's filter totals, and say nothing of locked or archived.
struct PublishedProductCounts {
    std::uint64_t total = 0;
    std::uint64_t on_sale = 0;
    std::uint64_t not_on_sale = 0;
    std::uint64_t locked = 0;
    std::uint64_t archived = 0;
};
VELMORA_RECORD(PublishedProductCounts, total, on_sale, not_on_sale, locked, archived)

//! One product read from a marketplace's listing.
struct PublishedProductRow {
    std::optional<std::string> marketplace_product_id;
    std::optional<std::string> product_main_id;
    std::string name;
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    std::optional<std::string> brand;
    std::optional<std::string> category;
    std::string status;
    std::optional<std::int64_t> local_product_id;
    std::optional<std::int64_t> local_variant_id;
    std::string reason;
};
VELMORA_RECORD(PublishedProductRow, marketplace_product_id, product_main_id, name, barcode, sku, brand,
               category, status, local_product_id, local_variant_id, reason)

//! The listings an import answer leaves out of `items`, counted by status.
struct PublishedUnlistedItems {
    std::uint64_t total = 0;
    std::uint64_t auto_matched = 0;
    std::uint64_t created = 0;
    std::uint64_t manual_review = 0;
    std::uint64_t ignored = 0;
    std::uint64_t failed = 0;
};
VELMORA_RECORD(PublishedUnlistedItems, total, auto_matched, created, manual_review, ignored, failed)

//! `import_trendyol_published_products`.
struct PublishedProductImportResult {
    std::optional<PublishedProductCounts> counts;
    std::uint64_t fetched_products = 0;
    std::uint64_t fetched_variants = 0;
    std::uint64_t auto_matched_variants = 0;
    std::uint64_t created_products = 0;
    std::uint64_t created_variants = 0;
    std::uint64_t manual_review_products = 0;
    std::uint64_t ignored_products = 0;
    //! Listings whose writes failed and were rolled back alone (status "failed").
    std::uint64_t failed_products = 0;
    //! The first 1,000 listings in listing order, then failed and manual-review ones up
    //! to 1,000 more.
    std::vector<PublishedProductRow> items;
    std::string message;
    //! The listings `items` leaves out.
    PublishedUnlistedItems unlisted_items;
    //! Listings the marketplace stated but the reading did not reach (it stopped short).
    std::uint64_t unread_listings = 0;
};
VELMORA_RECORD(PublishedProductImportResult, counts, fetched_products, fetched_variants,
               auto_matched_variants, created_products, created_variants, manual_review_products,
               ignored_products, failed_products, items, message, unlisted_items, unread_listings)

//! Payload of the event `published-products-import-progress`.
struct PublishedProductsImportProgress {
    std::string phase;
    std::string message;
    std::uint64_t current = 0;
    //! Never below 1.
    std::uint64_t total = 1;
    //! current / total × 100, at most 100.
    double percent = 0;
};
VELMORA_RECORD(PublishedProductsImportProgress, phase, message, current, total, percent)

//! `save_published_product_manual_match`.
struct PublishedProductManualMatchResult {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::string external_product_id;
    std::string message;
};
VELMORA_RECORD(PublishedProductManualMatchResult, product_id, variant_id, external_product_id, message)

//! `test_marketplace_account`.
struct MarketplaceAccountTestResult {
    bool success = false;
    std::string marketplace_name;
    std::string message;
    std::uint64_t category_count = 0;
    std::uint64_t brand_count = 0;
};
VELMORA_RECORD(MarketplaceAccountTestResult, success, marketplace_name, message, category_count, brand_count)

//! `check_product_readiness`.
struct ProductReadinessCheck {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string status;
    std::vector<std::string> missing_fields;
    std::string checked_at;
};
VELMORA_RECORD(ProductReadinessCheck, product_id, marketplace_id, status, missing_fields, checked_at)

//! One product's readiness in the readiness list.
struct ProductReadinessRow {
    std::int64_t product_id = 0;
    std::string name;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::string status;
    std::int64_t variant_count = 0;
    std::int64_t image_count = 0;
    std::string readiness_status;
    std::vector<std::string> missing_fields;
};
VELMORA_RECORD(ProductReadinessRow, product_id, name, brand, category_path, status, variant_count,
               image_count, readiness_status, missing_fields)

//! `list_product_readiness`.
struct ProductReadinessSummary {
    std::int64_t marketplace_id = 0;
    std::int64_t checked_count = 0;
    std::int64_t ready_count = 0;
    std::int64_t blocked_count = 0;
    std::int64_t missing_category_mapping_count = 0;
    std::int64_t missing_brand_mapping_count = 0;
    std::int64_t missing_attribute_mapping_count = 0;
    std::int64_t missing_image_count = 0;
    std::int64_t invalid_variant_count = 0;
    std::int64_t filtered_count = 0;
    std::int64_t offset = 0;
    std::int64_t item_limit = 0;
    std::string checked_at;
    std::vector<ProductReadinessRow> items;
};
VELMORA_RECORD(ProductReadinessSummary, marketplace_id, checked_count, ready_count, blocked_count,
               missing_category_mapping_count, missing_brand_mapping_count, missing_attribute_mapping_count,
               missing_image_count, invalid_variant_count, filtered_count, offset, item_limit, checked_at,
               items)

}  // namespace velmora
