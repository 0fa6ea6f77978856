#pragma once
// Requests of the marketplace, readiness, order, invoice and publishing-job commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! `save_marketplace_account`; `credentials` and `settings` are JSON texts.
struct SaveMarketplaceAccountRequest {
    std::optional<std::int64_t> id;
    std::int64_t marketplace_id = 0;
    std::string name;
    std::optional<std::string> credentials;
    std::optional<std::string> settings;
    bool is_active = false;
    //! New credentials are tested with the saved settings before they are kept (the form's
    //! "save and verify"): a failed test keeps nothing.
    std::optional<bool> verify;
};
VELMORA_RECORD(SaveMarketplaceAccountRequest, id, marketplace_id, name, credentials, settings, is_active,
               verify)

//! `test_marketplace_account`.
struct TestMarketplaceAccountRequest {
    std::int64_t account_id = 0;
};
VELMORA_RECORD(TestMarketplaceAccountRequest, account_id)

//! `get_trendyol_published_product_counts`.
struct PublishedProductCountsRequest {
    std::int64_t account_id = 0;
};
VELMORA_RECORD(PublishedProductCountsRequest, account_id)

//! `import_trendyol_published_products`.
struct ImportPublishedProductsRequest {
    std::int64_t account_id = 0;
    bool create_missing = false;
    std::optional<std::uint64_t> max_pages;
};
VELMORA_RECORD(ImportPublishedProductsRequest, account_id, create_missing, max_pages)

//! `refresh_trendyol_approvals`: the account, and the products to read (none: every waiting one).
struct RefreshTrendyolApprovalsRequest {
    std::int64_t account_id = 0;
    std::optional<std::vector<std::int64_t>> product_ids;
};
VELMORA_RECORD(RefreshTrendyolApprovalsRequest, account_id, product_ids)

//! `save_published_product_manual_match`.
struct SavePublishedProductManualMatchRequest {
    std::int64_t account_id = 0;
    std::optional<std::string> marketplace_product_id;
    std::optional<std::string> product_main_id;
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    std::int64_t local_product_id = 0;
    std::optional<std::int64_t> local_variant_id;
    std::optional<std::string> marketplace_product_name;
};
VELMORA_RECORD(SavePublishedProductManualMatchRequest, account_id, marketplace_product_id, product_main_id,
               barcode, sku, local_product_id, local_variant_id, marketplace_product_name)

//! `list_marketplace_variant_links`.
struct ListMarketplaceVariantLinksRequest {
    std::int64_t account_id = 0;
};
VELMORA_RECORD(ListMarketplaceVariantLinksRequest, account_id)

//! `delete_marketplace_variant_link`.
struct DeleteMarketplaceVariantLinkRequest {
    std::int64_t id = 0;
};
VELMORA_RECORD(DeleteMarketplaceVariantLinkRequest, id)

//! `list_marketplace_publish_syncs`.
struct ListMarketplacePublishSyncsRequest {
    std::int64_t marketplace_id = 0;
    std::optional<std::string> status;
    std::optional<std::int64_t> limit;
};
VELMORA_RECORD(ListMarketplacePublishSyncsRequest, marketplace_id, status, limit)

//! `list_marketplace_publication_matrix`: a page of the matrix's products, searched and
//! filtered over the whole catalogue; every field may be absent.
struct PublicationMatrixRequest {
    std::optional<std::string> query;            // name, SKU, barcode or brand, folded the Turkish way
    std::optional<std::string> status;           // a status filter key; absent or `all` for every product
    std::optional<std::int64_t> marketplace_id;  // cells of one marketplace; absent for every column
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> limit;  // 1 to 200 (200 by default)
};
VELMORA_RECORD(PublicationMatrixRequest, query, status, marketplace_id, offset, limit)

//! `update_product_marketplace_management`.
struct UpdateProductMarketplaceManagementRequest {
    std::int64_t sync_id = 0;
    bool is_managed = false;
    std::optional<std::string> note;
};
VELMORA_RECORD(UpdateProductMarketplaceManagementRequest, sync_id, is_managed, note)

//! `check_product_readiness`.
struct CheckProductReadinessRequest {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
};
VELMORA_RECORD(CheckProductReadinessRequest, product_id, marketplace_id)

//! `list_product_readiness`.
struct ListProductReadinessRequest {
    std::int64_t marketplace_id = 0;
    std::optional<std::int64_t> xml_source_id;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> item_limit;
    std::optional<std::int64_t> offset;
    std::optional<std::string> filter;
};
VELMORA_RECORD(ListProductReadinessRequest, marketplace_id, xml_source_id, limit, item_limit, offset, filter)

//! `enqueue_publish_products_batch`.
struct EnqueuePublishProductsBatchRequest {
    std::vector<std::int64_t> product_ids;
    std::int64_t marketplace_id = 0;
};
VELMORA_RECORD(EnqueuePublishProductsBatchRequest, product_ids, marketplace_id)

//! `import_marketplace_orders` (optional as a whole).
struct MarketplaceOrderImportRequest {
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> days_back;
    std::optional<std::string> status;
};
VELMORA_RECORD(MarketplaceOrderImportRequest, limit, days_back, status)

//! `save_invoice_provider_account`; `credentials` and `settings` are JSON texts.
struct SaveInvoiceProviderAccountRequest {
    std::optional<std::int64_t> id;
    std::string provider_code;
    std::string name;
    std::optional<std::string> credentials;
    std::optional<std::string> settings;
    bool is_active = false;
};
VELMORA_RECORD(SaveInvoiceProviderAccountRequest, id, provider_code, name, credentials, settings, is_active)

}  // namespace velmora
