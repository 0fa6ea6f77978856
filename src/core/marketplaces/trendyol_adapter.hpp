#pragma once
// The Trendyol seller API (paths under /integration/), or local demo data and previews
// for every operation the account's settings do not make live. The paged order read and
// the batch check have rules of their own; everything else follows the shared live
// operations with Trendyol's default paths and wire items.

#include "core/marketplaces/marketplace_adapter.hpp"

namespace velmora::marketplace {

class TrendyolAdapter final : public MarketplaceAdapter {
public:
    std::string_view code() const override { return "trendyol"; }
    MarketplaceCatalog fetch_catalog(const Account& account) const override;
    //! GET /integration/product/categories/{categoryId}/attributes, and the values path of
    //! every attribute the answer lists without values; live when `catalog_mode` is live.
    std::optional<MarketplaceCategoryAttributes> fetch_category_attributes(
        const Account& account, const std::string& marketplace_category_id) const override;
    bool lists_category_attributes(const Account& account) const override {
        return fetches_catalog_live(account);
    }
    OrderList fetch_orders(const Account& account, std::int64_t limit) const override;
    //! Live whenever the account has settings at all, as `fetch_order_pages` reads.
    bool reads_orders_live(const Account& account) const override;
    //! Pages through the order list (up to the window's limit, at most 5000 orders, in
    //! pages of up to 200) whenever the account has settings at all; without settings,
    //! what `fetch_orders` answers.
    OrderList fetch_order_pages(const Account& account,
                                const MarketplaceOrderPageRequest& window) const override;
    OrderPagesRead read_order_pages(const Account& account,
                                    const MarketplaceOrderPageRequest& window) const override;
    MarketplaceSubmitResult publish_products(const Account& account,
                                             MarketplaceProductPayload payload) const override;
    //! A product already sent, updated through Trendyol's update services, never created
    //! again: one Trendyol has not approved through `unapproved-bulk-update`; an approved
    //! one through `content-bulk-update` and `variant-bulk-update`, without the fields
    //! Trendyol keeps fixed (a local change of them is named in the message). The approval
    //! is asked of the approved-products filter first. Both batches of an approved update
    //! travel as one batch id, "{content},{variant}", checked together.
    bool updates_sent_products() const override { return true; }
    MarketplaceSubmitResult update_product(const Account& account, const std::string& listing_id,
                                           MarketplaceProductPayload payload) const override;
    MarketplacePriceStockResult update_price_stock(const Account& account,
                                                   MarketplacePriceStockPayload payload) const override;
    //! Live when the batch, submit or price/stock mode is live; else a local success.
    MarketplaceBatchResult check_batch_result(const Account& account,
                                              const std::string& batch_request_id) const override;
    BatchQuery batch_query(const Account& account) const override;
    MarketplaceInvoiceLinkResult send_invoice_link(const Account& account,
                                                   MarketplaceInvoiceLinkPayload payload) const override;
};

}  // namespace velmora::marketplace
