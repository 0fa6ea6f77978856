#pragma once
// The five live operations the adapters share. Each first decides from the account's
// settings whether it is live (its mode key exactly "live"); not live, it sends nothing
// and answers none, and the adapter answers locally. Live, it checks the base URL, reads
// the credentials, sends and reads the answer. Every failure throws its text.

#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"

namespace velmora::marketplace {

//! What a live operation knows once its gate is open.
struct LiveGate {
    MarketplaceHttpSettings settings;
    std::string base_url;  // trimmed
    std::string path;      // the path setting as written, else the default
    MarketplaceCredentials credentials;
};

using SettingsField = std::optional<std::string> MarketplaceHttpSettings::*;

//! The gate of an operation: none when not live; throws for unreadable settings or
//! credentials and for a blank base URL.
std::optional<LiveGate> open_live_gate(const Account& account, SettingsField mode, SettingsField path,
                                       std::string_view default_path);

std::optional<OrderList> fetch_orders_live(const MarketplaceHttpClient& client, const Account& account,
                                           std::string_view default_path);

std::optional<MarketplaceCatalog> fetch_catalog_live(const MarketplaceHttpClient& client,
                                                     const Account& account,
                                                     std::string_view default_category_path,
                                                     std::string_view default_brand_path);

//! The product send with `body` (the payload's JSON, or a marketplace's own form).
std::optional<MarketplaceSubmitResult> submit_product_live(const MarketplaceHttpClient& client,
                                                           const Account& account, const std::string& body,
                                                           std::string_view default_path);
std::optional<MarketplacePriceStockResult> submit_price_stock_live(const MarketplaceHttpClient& client,
                                                                   const Account& account,
                                                                   const std::string& body,
                                                                   std::string_view default_path);
std::optional<MarketplaceInvoiceLinkResult> submit_invoice_link_live(
    const MarketplaceHttpClient& client, const Account& account, const MarketplaceInvoiceLinkPayload& payload,
    std::string_view default_path);

}  // namespace velmora::marketplace
