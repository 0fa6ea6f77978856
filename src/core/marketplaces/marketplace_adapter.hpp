#pragma once
// The one interface of every marketplace integration, its factory and the readers of an
// account's settings and credentials texts.
//
//   const MarketplaceAdapter& adapter = adapter_for_code(account.code);
//   MarketplaceCatalog catalog = adapter.fetch_catalog(account);
//
// Each operation either calls the marketplace (its mode key in the account's settings is
// exactly "live") or answers locally with a preview text or demo data and sends nothing.
// Operations run on the caller's task, one request after another, and store nothing.
// Every failure throws velmora::Error with the text the user sees; the caller records or
// shows it unchanged. Adapters hold no state: one instance serves any number of calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/marketplace_category_attributes.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

using Account = MarketplaceAccountCredentialsRow;
using OrderList = std::vector<NormalizedMarketplaceOrder>;

//! How `check_batch_result` answers for an account: the default answers "unsupported"
//! without asking anyone; an adapter with batch queries asks the marketplace only in
//! live mode and otherwise answers a local stand-in that is no marketplace verdict.
enum class BatchQuery { Unsupported, Local, Live };

//! One read of an account's order pages: the orders of the pages read, in the order the
//! marketplace listed them, and whether the read ended before the marketplace's last page.
struct OrderPagesRead {
    OrderList orders;
    //! The window's limit ended the read while the marketplace listed more orders.
    bool more_waiting = false;
    //! The page (counted from 1) after the first that failed, and its text; the orders of
    //! the pages before it are kept. A failing first page throws instead.
    std::optional<std::int64_t> failed_page;
    std::string failure;
    //! Why the read stopped before the end the answers promised (a cursor given again, a
    //! total that grew); the orders of the pages before are kept.
    std::optional<std::string> stop_reason;
};

//! The orders of a read, or its failure thrown as "{page}. sayfa okunamadi: {text}".
OrderList orders_or_throw(OrderPagesRead read);

class MarketplaceAdapter {
public:
    virtual ~MarketplaceAdapter() = default;

    //! "trendyol", "pazarama" or "generic".
    virtual std::string_view code() const = 0;
    //! Categories (flattened, pre-order) and brands of the marketplace.
    virtual MarketplaceCatalog fetch_catalog(const Account& account) const = 0;
    //! True when `fetch_catalog` asks the marketplace for this account; otherwise it answers
    //! demo data. Default: the settings read and their `catalog_mode` is live.
    virtual bool fetches_catalog_live(const Account& account) const;
    //! The attributes of one leaf category with their values, read from the marketplace;
    //! none when this marketplace or account cannot list them (the catalogue then keeps
    //! its built-in default set). Default: none.
    virtual std::optional<MarketplaceCategoryAttributes> fetch_category_attributes(
        const Account& account, const std::string& marketplace_category_id) const;
    //! True when `fetch_category_attributes` reads from the marketplace for this account.
    //! Default: false.
    virtual bool lists_category_attributes(const Account& account) const;
    //! Orders of one plain read; `limit` is carried but not applied.
    virtual OrderList fetch_orders(const Account& account, std::int64_t limit) const = 0;
    //! True when the order fetches ask the marketplace for this account; otherwise they
    //! answer demo orders, which are no seller's orders. Default: the settings read and
    //! their `order_mode` is live.
    virtual bool reads_orders_live(const Account& account) const;
    //! Orders of a window. Default: `fetch_orders` with the window's limit.
    virtual OrderList fetch_order_pages(const Account& account,
                                        const MarketplaceOrderPageRequest& window) const;
    //! Orders of a window page by page, up to the marketplace's last page or the window's
    //! limit; a page after the first that fails ends the read with the pages before it.
    //! Default: the list of `fetch_order_pages`.
    virtual OrderPagesRead read_order_pages(const Account& account,
                                            const MarketplaceOrderPageRequest& window) const;
    //! Sends one product with all its variants.
    virtual MarketplaceSubmitResult publish_products(const Account& account,
                                                     MarketplaceProductPayload payload) const = 0;
    //! Sends again a product the marketplace lists under `external_product_id`. Default:
    //! `publish_products` (the marketplace's create takes care of a listing it knows).
    //! True when the marketplace knows a product sent before by its own codes, so that
    //! every later send of it is an `update_product`, whether or not an id came back.
    virtual bool updates_sent_products() const { return false; }
    virtual MarketplaceSubmitResult update_product(const Account& account,
                                                   const std::string& external_product_id,
                                                   MarketplaceProductPayload payload) const;
    //! Sends new prices and stock of one product's variants.
    virtual MarketplacePriceStockResult update_price_stock(const Account& account,
                                                           MarketplacePriceStockPayload payload) const = 0;
    //! The outcome of an earlier batch. Default: "unsupported", completed and successful.
    virtual MarketplaceBatchResult check_batch_result(const Account& account,
                                                      const std::string& batch_request_id) const;
    //! What `check_batch_result` does for this account. Default: unsupported.
    virtual BatchQuery batch_query(const Account& account) const;
    //! Tells the marketplace where an order's invoice document is.
    virtual MarketplaceInvoiceLinkResult send_invoice_link(const Account& account,
                                                           MarketplaceInvoiceLinkPayload payload) const = 0;
};

//! The adapter for a marketplace code: exactly "trendyol" or "pazarama", every other code
//! (capitals, spaces and the empty code included) the generic adapter. Never fails and
//! allocates nothing.
const MarketplaceAdapter& adapter_for_code(std::string_view code);

//! The account's settings; none for an absent or blank text. A text that does not read
//! throws "Pazaryeri HTTP ayarlari gecersiz: {}".
std::optional<MarketplaceHttpSettings> parse_marketplace_http_settings(
    const std::optional<std::string>& text);

//! The account's credentials; all fields absent for an absent or blank text. A text that
//! does not read throws "Pazaryeri credential JSON gecersiz: {}".
MarketplaceCredentials parse_marketplace_credentials(const std::optional<std::string>& text);

//! The product defaults in an account's settings text; all absent for a blank text. A
//! text that does not read throws "Pazaryeri ürün varsayılan ayarları geçersiz: {}".
MarketplaceProductDefaults parse_marketplace_product_defaults(const std::optional<std::string>& text);

//! True only for the exact mode text "live" (case-sensitive, untrimmed).
bool is_live_mode(const std::optional<std::string>& mode);

//! True when `publish_products` calls the marketplace for this account (its submit mode
//! is live); otherwise the adapter only prepares the payload and sends nothing. Throws
//! the settings text for unreadable settings, as the send itself would.
bool sends_products_live(const Account& account);

//! True when `send_invoice_link` of this account calls the marketplace: its settings read
//! and their `invoice_submission_mode` is live (a Trendyol account: it has settings, as
//! its orders are read). Unreadable settings count as not live here (the send itself
//! refuses them).
bool sends_invoice_links_live(const Account& account);

}  // namespace velmora::marketplace
