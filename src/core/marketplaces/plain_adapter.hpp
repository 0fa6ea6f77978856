#pragma once
// The shape shared by the generic and Pazarama adapters: each operation hands its HTTP
// work to the shared live operations with the adapter's default paths and, when not live,
// answers with the adapter's demo data or a preview of the payload. Batch checks and
// order windows keep the interface defaults.

#include <string_view>

#include "core/marketplaces/marketplace_adapter.hpp"

namespace velmora::marketplace {

//! The words and paths that make one plain adapter.
struct PlainAdapterProfile {
    std::string_view code;
    //! Null: the catalogue is always the local one and no settings are read for it.
    std::string_view category_path;
    std::string_view brand_path;
    std::string_view order_path;
    std::string_view submit_path;
    std::string_view price_stock_path;
    std::string_view invoice_link_path;
    std::string_view product_text;       // followed by the product summary
    std::string_view price_stock_text;   // followed by the price/stock summary
    std::string_view invoice_link_text;  // followed by the invoice-link summary
    std::string_view local_id_prefix;    // followed by the product id
    MarketplaceCatalog (*local_catalog)();
    //! A listing the marketplace knows is updated at its own address, never created again.
    bool updates_listings = false;
};

class PlainAdapter : public MarketplaceAdapter {
public:
    explicit constexpr PlainAdapter(const PlainAdapterProfile& profile) : profile_(profile) {}

    std::string_view code() const override { return profile_.code; }
    MarketplaceCatalog fetch_catalog(const Account& account) const override;
    bool fetches_catalog_live(const Account& account) const override;
    OrderList fetch_orders(const Account& account, std::int64_t limit) const override;
    //! Every page the answer declares, with the window's filters where the settings name
    //! their keys (see `fetch_order_pages_live`); demo orders when not live.
    OrderList fetch_order_pages(const Account& account,
                                const MarketplaceOrderPageRequest& window) const override;
    OrderPagesRead read_order_pages(const Account& account,
                                    const MarketplaceOrderPageRequest& window) const override;
    MarketplaceSubmitResult publish_products(const Account& account,
                                             MarketplaceProductPayload payload) const override;
    MarketplaceSubmitResult update_product(const Account& account, const std::string& external_product_id,
                                           MarketplaceProductPayload payload) const override;
    MarketplacePriceStockResult update_price_stock(const Account& account,
                                                   MarketplacePriceStockPayload payload) const override;
    MarketplaceInvoiceLinkResult send_invoice_link(const Account& account,
                                                   MarketplaceInvoiceLinkPayload payload) const override;

private:
    MarketplaceSubmitResult send_product(const Account& account, MarketplaceProductPayload payload,
                                         const std::optional<std::string>& update_id) const;

    const PlainAdapterProfile& profile_;
};

}  // namespace velmora::marketplace
