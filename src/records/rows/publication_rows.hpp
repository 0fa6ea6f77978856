#pragma once
// Marketplace sync records as rows, and the publication matrix of accounts and products.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"
#include "records/rows/product_rows.hpp"

namespace velmora {

//! One sync record as a line of a marketplace's publish log.
struct PublishSyncRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string product_name;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::string marketplace_name;
    std::string marketplace_code;
    std::optional<std::string> external_product_id;
    std::optional<std::string> last_publish_status;
    std::optional<std::string> last_publish_message;
    std::optional<std::string> last_published_at;
    std::optional<std::string> last_publish_batch_id;
    std::optional<std::string> last_publish_batch_status;
    std::optional<std::string> last_publish_batch_checked_at;
    std::string updated_at;
};
VELMORA_RECORD(PublishSyncRow, id, product_id, marketplace_id, product_name, brand, category_path,
               marketplace_name, marketplace_code, external_product_id, last_publish_status,
               last_publish_message, last_published_at, last_publish_batch_id, last_publish_batch_status,
               last_publish_batch_checked_at, updated_at)

//! One product's sync record with one marketplace, in full.
struct ProductMarketplaceSyncRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_name;
    std::string marketplace_code;
    std::optional<std::string> external_product_id;
    std::optional<double> marketplace_sale_price;
    std::optional<std::int64_t> marketplace_stock_quantity;
    std::optional<std::string> marketplace_currency;
    std::optional<std::string> marketplace_listing_status;
    std::optional<std::string> marketplace_last_seen_at;
    std::int64_t is_managed = 0;
    std::optional<std::string> management_note;
    std::optional<std::string> management_updated_at;
    std::optional<std::string> last_publish_status;
    std::optional<std::string> last_publish_message;
    std::optional<std::string> last_published_at;
    std::optional<std::string> last_publish_batch_id;
    std::optional<std::string> last_publish_batch_status;
    std::optional<std::string> last_publish_batch_checked_at;
    std::optional<std::string> last_price_stock_status;
    std::optional<std::string> last_price_stock_message;
    std::optional<std::string> last_price_stock_synced_at;
    std::optional<std::string> last_price_stock_batch_id;
    std::optional<std::string> last_price_stock_batch_status;
    std::optional<std::string> last_price_stock_batch_checked_at;
    std::string updated_at;
    //! Trendyol's rejection reasons (a JSON array of texts) while it rejects the product.
    std::optional<std::string> rejection_reasons;
};
VELMORA_RECORD(ProductMarketplaceSyncRow, id, product_id, marketplace_id, marketplace_name, marketplace_code,
               external_product_id, marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
               marketplace_listing_status, marketplace_last_seen_at, is_managed, management_note,
               management_updated_at, last_publish_status, last_publish_message, last_published_at,
               last_publish_batch_id, last_publish_batch_status, last_publish_batch_checked_at,
               last_price_stock_status, last_price_stock_message, last_price_stock_synced_at,
               last_price_stock_batch_id, last_price_stock_batch_status, last_price_stock_batch_checked_at,
               updated_at, rejection_reasons)

//! The part of a sync record that the publication matrix shows (internal).
struct ProductMarketplaceSyncBriefRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::optional<std::string> external_product_id;
    std::optional<double> marketplace_sale_price;
    std::optional<std::int64_t> marketplace_stock_quantity;
    std::optional<std::string> marketplace_currency;
    std::optional<std::string> marketplace_listing_status;
    std::optional<std::string> marketplace_last_seen_at;
    std::int64_t is_managed = 0;
    std::optional<std::string> last_publish_status;
    std::optional<std::string> last_publish_message;
    std::optional<std::string> last_published_at;
    std::optional<std::string> last_price_stock_status;
    std::optional<std::string> last_price_stock_message;
    std::optional<std::string> last_price_stock_synced_at;
    std::string updated_at;
    std::int64_t sent_variant_count = 0;
    std::int64_t accepted_variant_count = 0;
    std::int64_t refused_variant_count = 0;
    //! 1 while a marketplace that approves what it takes (Trendyol) has not shown the
    //! product in its approved listing, nor rejected it.
    std::int64_t awaiting_approval = 0;
    //! Trendyol's reasons (a JSON array of texts) while it rejects the product; none otherwise.
    std::optional<std::string> rejection_reasons;
    //! Why the last approval read could not be done; none once a read succeeds.
    std::optional<std::string> approval_read_error;
    //! The content fingerprint of the last send the marketplace accepted; none before one.
    std::optional<std::string> accepted_content_hash;
    //! When a price/stock job of the product that failed for a while is tried again; none
    //! when no such retry is planned.
    std::optional<std::string> price_stock_retry_at;
    //! Since when neither of Trendyol's filters lists the product it took.
    std::optional<std::string> approval_not_listed_at;
    //! The start of a wait that ran out without Trendyol's word (its reads stopped).
    std::optional<std::string> approval_unanswered_since;
};
VELMORA_RECORD(ProductMarketplaceSyncBriefRow, id, product_id, marketplace_id, external_product_id,
               marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
               marketplace_listing_status, marketplace_last_seen_at, is_managed, last_publish_status,
               last_publish_message, last_published_at, last_price_stock_status, last_price_stock_message,
               last_price_stock_synced_at, updated_at, sent_variant_count, accepted_variant_count,
               refused_variant_count, awaiting_approval, rejection_reasons, approval_read_error,
               accepted_content_hash, price_stock_retry_at, approval_not_listed_at, approval_unanswered_since)

//! How many publications the marketplaces refused at the last send: in whole (`failed`)
//! and in part (`partial`), over every product and marketplace of the profile.
struct FailedPublicationCounts {
    std::int64_t failed_count = 0;
    std::int64_t partial_count = 0;
    //! Taken by the marketplace, then rejected (Trendyol), whatever the last send's status.
    std::int64_t rejected_count = 0;
};
VELMORA_RECORD(FailedPublicationCounts, failed_count, partial_count, rejected_count)

//! One connected marketplace account: a column of the publication matrix.
struct MarketplaceAccountOptionRow {
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::string marketplace_name;
    std::int64_t account_id = 0;
    std::string account_name;
};
VELMORA_RECORD(MarketplaceAccountOptionRow, marketplace_id, marketplace_code, marketplace_name, account_id,
               account_name)

//! One cell of the matrix: the column's account and the product's sync record, if any.
//! Without a sync record every field from `sync_id` on is none, and `is_managed` is 1.
struct MarketplacePublicationCell : MarketplaceAccountOptionRow {
    std::optional<std::int64_t> sync_id;
    std::optional<std::string> external_product_id;
    std::optional<double> marketplace_sale_price;
    std::optional<std::int64_t> marketplace_stock_quantity;
    std::optional<std::string> marketplace_currency;
    std::optional<std::string> marketplace_listing_status;
    std::optional<std::string> marketplace_last_seen_at;
    std::int64_t is_managed = 1;
    std::optional<std::string> last_publish_status;
    std::optional<std::string> last_publish_message;
    std::optional<std::string> last_published_at;
    std::optional<std::string> last_price_stock_status;
    std::optional<std::string> last_price_stock_message;
    std::optional<std::string> last_price_stock_synced_at;
    std::optional<std::string> updated_at;
    //! The variants of the product's sends on the marketplace, and how many of them the
    //! marketplace accepted and refused (the rest wait for their batch).
    std::int64_t sent_variant_count = 0;
    std::int64_t accepted_variant_count = 0;
    std::int64_t refused_variant_count = 0;
    //! 1 while the marketplace (Trendyol) has not shown the product as approved (nor
    //! rejected it): an accepted price/stock update does not make it so.
    std::int64_t awaiting_approval = 0;
    //! Trendyol's rejection reasons (a JSON array of texts) while it rejects the product.
    std::optional<std::string> rejection_reasons;
    //! Why the last approval read failed; none once a read succeeds.
    std::optional<std::string> approval_read_error;
    //! 1 when the product's title, description or images changed since the last send the
    //! marketplace accepted.
    std::int64_t content_differs = 0;
    //! When the failed price/stock update is tried again by itself; none when no retry waits.
    std::optional<std::string> price_stock_retry_at;
    //! Since when neither of Trendyol's filters lists the product it took ("Listelenmedi").
    std::optional<std::string> approval_not_listed_at;
    //! When the wait began, for a product Trendyol left without a word for 14 days.
    std::optional<std::string> approval_unanswered_since;
};
VELMORA_RECORD_EXTENDS(MarketplacePublicationCell, MarketplaceAccountOptionRow, sync_id, external_product_id,
                       marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
                       marketplace_listing_status, marketplace_last_seen_at, is_managed, last_publish_status,
                       last_publish_message, last_published_at, last_price_stock_status,
                       last_price_stock_message, last_price_stock_synced_at, updated_at, sent_variant_count,
                       accepted_variant_count, refused_variant_count, awaiting_approval, rejection_reasons,
                       approval_read_error, content_differs, price_stock_retry_at, approval_not_listed_at,
                       approval_unanswered_since)

//! One product of the matrix: the twelve search-row fields and one cell per column.
struct MarketplacePublicationProductRow : ProductSearchRow {
    std::vector<MarketplacePublicationCell> marketplaces;
};
VELMORA_RECORD_EXTENDS(MarketplacePublicationProductRow, ProductSearchRow, marketplaces)

//! The answer of `list_marketplace_publication_matrix`.
//! The matrix's figures over every product the search finds (whatever the status filter
//! and the page): products, and cells by state.
struct PublicationMatrixCounts {
    std::int64_t products = 0;
    std::int64_t linked = 0;
    std::int64_t not_sent = 0;
    std::int64_t difference = 0;
    std::int64_t content = 0;
    std::int64_t failed = 0;
    std::int64_t unmanaged = 0;
    std::int64_t on_sale = 0;
    std::int64_t awaiting = 0;
    std::int64_t closed = 0;
};
VELMORA_RECORD(PublicationMatrixCounts, products, linked, not_sent, difference, content, failed, unmanaged,
               on_sale, awaiting, closed)

struct MarketplacePublicationMatrix {
    std::vector<MarketplaceAccountOptionRow> columns;
    //! One page of the products that pass the search and the filters, newest first.
    std::vector<MarketplacePublicationProductRow> products;
    //! The first row's place among the passing products.
    std::int64_t offset = 0;
    //! The products that pass the search and the filters.
    std::int64_t matching_product_count = 0;
    //! The catalogue's products (deleted ones aside), whatever the search.
    std::int64_t catalog_product_count = 0;
    PublicationMatrixCounts counts;
};
VELMORA_RECORD(MarketplacePublicationMatrix, columns, products, offset, matching_product_count,
               catalog_product_count, counts)

}  // namespace velmora
