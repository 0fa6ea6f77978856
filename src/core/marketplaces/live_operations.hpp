#pragma once
// The five live operations the adapters share. Each first decides from the account's
// settings whether it is live (its mode key exactly "live"); not live, it sends nothing
// and answers none, and the adapter answers locally. Live, it checks the base URL, reads
// the credentials, sends and reads the answer. Every failure throws its text; a send whose
// outcome is unknown throws SendOutcomeUnknown. A 2xx answer is an accepted send, also when
// its body cannot be read: the message then says so and a product or price/stock result
// is marked unconfirmed.

#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

//! A send whose outcome is not known: it timed out or its connection broke after the
//! request went out and before an answer came, so the marketplace may have acted on it.
//! Callers keep such a send apart from a failure and never resend it by themselves.
class SendOutcomeUnknown : public Error {
public:
    using Error::Error;
};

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

//! Every page of the order list the answer declares (a page count, a current page or a
//! next link on the account's origin, read where the settings say or under the usual
//! keys), asking each by the settings' page parameter; the window's dates and status
//! sent under the query keys the settings name. Pages are read up to the last one, an
//! empty one or one that repeats the one before, and at most the window's limit (up to
//! 5000) of orders; a later page that fails ends the read with the pages before it.
std::optional<OrderPagesRead> fetch_order_pages_live(const MarketplaceHttpClient& client,
                                                     const Account& account, std::string_view default_path,
                                                     const MarketplaceOrderPageRequest& window);

std::optional<MarketplaceCatalog> fetch_catalog_live(const MarketplaceHttpClient& client,
                                                     const Account& account,
                                                     std::string_view default_category_path,
                                                     std::string_view default_brand_path);

//! The product send with `body` (the payload's JSON, or a marketplace's own form). With
//! `update_id` the send updates that listing: PUT to the path followed by "/" and the id
//! (one encoded segment), whatever method the settings name.
std::optional<MarketplaceSubmitResult> submit_product_live(
    const MarketplaceHttpClient& client, const Account& account, const std::string& body,
    std::string_view default_path, const std::optional<std::string>& update_id = std::nullopt);
std::optional<MarketplacePriceStockResult> submit_price_stock_live(const MarketplaceHttpClient& client,
                                                                   const Account& account,
                                                                   const std::string& body,
                                                                   std::string_view default_path);
std::optional<MarketplaceInvoiceLinkResult> submit_invoice_link_live(
    const MarketplaceHttpClient& client, const Account& account, const MarketplaceInvoiceLinkPayload& payload,
    std::string_view default_path);
//! The same with a marketplace's own body in place of the payload's JSON.
std::optional<MarketplaceInvoiceLinkResult> submit_invoice_link_live(const MarketplaceHttpClient& client,
                                                                     const Account& account,
                                                                     const std::string& body,
                                                                     std::string_view default_path);

}  // namespace velmora::marketplace
