/*
 * Carries out the marketplace operations by trying the shared live call first and answering
 * locally when that call returns an empty optional. What differs between marketplaces comes from
 * the profile: default paths, message texts, the demo catalogue and the id prefix. Each operation
 * that may go live builds its own HTTP client, so no state passes from one call to the next. An
 * exception from a live call is not caught here and reaches the caller instead of turning into a
 * demo answer.
 */
#include "core/marketplaces/plain_adapter.hpp"

#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/local_answers.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {

MarketplaceCatalog PlainAdapter::fetch_catalog(const Account& account) const {
    // Tests the pointer and not the length: a profile that leaves the path out has a null view,
    // while an empty literal "" would still count as a path. The return comes before a client is
    // built.
    if (profile_.category_path.data() == nullptr) return profile_.local_catalog();
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto catalog = fetch_catalog_live(client, account, profile_.category_path, profile_.brand_path))
        return std::move(*catalog);
    return profile_.local_catalog();
}

bool PlainAdapter::fetches_catalog_live(const Account& account) const {
    // The same null test as in `fetch_catalog`, so the two agree that a profile without a category
    // path is never live, whatever the account says.
    return profile_.category_path.data() != nullptr && MarketplaceAdapter::fetches_catalog_live(account);
}

// The limit has no name because it is not used: neither the live call nor the demo orders are cut
// to it.
OrderList PlainAdapter::fetch_orders(const Account& account, std::int64_t) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto orders = fetch_orders_live(client, account, profile_.order_path)) return std::move(*orders);
    return demo_marketplace_orders(profile_.code);
}

OrderList PlainAdapter::fetch_order_pages(const Account& account,
                                          const MarketplaceOrderPageRequest& window) const {
    // Goes through `read_order_pages`, so both entry points share one read; `orders_or_throw` then
    // turns its result, which may hold a failure, into a plain list.
    return orders_or_throw(read_order_pages(account, window));
}

OrderPagesRead PlainAdapter::read_order_pages(const Account& account,
                                              const MarketplaceOrderPageRequest& window) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto read = fetch_order_pages_live(client, account, profile_.order_path, window))
        return std::move(*read);
    // The other members keep their defaults, so the demo answer carries orders and nothing set
    // here about a failed page.
    return {.orders = demo_marketplace_orders(profile_.code)};
}

MarketplaceSubmitResult PlainAdapter::publish_products(const Account& account,
                                                       MarketplaceProductPayload payload) const {
    return send_product(account, std::move(payload), std::nullopt);
}

MarketplaceSubmitResult PlainAdapter::update_product(const Account& account,
                                                     const std::string& external_product_id,
                                                     MarketplaceProductPayload payload) const {
    // Without `updates_listings` the external id is dropped, and the call becomes the same send as
    // `publish_products`.
    if (!profile_.updates_listings) return send_product(account, std::move(payload), std::nullopt);
    return send_product(account, std::move(payload), external_product_id);
}

MarketplaceSubmitResult PlainAdapter::send_product(const Account& account, MarketplaceProductPayload payload,
                                                   const std::optional<std::string>& update_id) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    // `update_id` is the only thing that separates an update from a creation here; none stands for
    // a new product.
    if (auto sent =
            submit_product_live(client, account, write_json(payload), profile_.submit_path, update_id))
        return std::move(*sent);
    // Reached only when nothing was sent live. The id is made from the prefix and the product's
    // own id, so "pz-local-" and product 42 give "pz-local-42", the same on each call. There is no
    // batch id, as no batch was opened.
    return {.marketplace_code = std::string(profile_.code),
            .message = std::string(profile_.product_text) + describe_product_payload(payload),
            .external_product_id = std::string(profile_.local_id_prefix) + std::to_string(payload.product_id),
            .batch_request_id = std::nullopt};
}

MarketplacePriceStockResult PlainAdapter::update_price_stock(const Account& account,
                                                             MarketplacePriceStockPayload payload) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto sent = submit_price_stock_live(client, account, write_json(payload), profile_.price_stock_path))
        return std::move(*sent);
    // The preview describes the payload itself, which is why the live call above gets a JSON text
    // written from it and not the payload moved away.
    return {.marketplace_code = std::string(profile_.code),
            .message = std::string(profile_.price_stock_text) + describe_price_stock_payload(payload),
            .batch_request_id = std::nullopt};
}

MarketplaceInvoiceLinkResult PlainAdapter::send_invoice_link(const Account& account,
                                                             MarketplaceInvoiceLinkPayload payload) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    // Unlike the product and price sends, this one passes the payload as a struct and leaves the
    // writing of the request to the live operation.
    if (auto sent = submit_invoice_link_live(client, account, payload, profile_.invoice_link_path))
        return std::move(*sent);
    return {.marketplace_code = std::string(profile_.code),
            .message = std::string(profile_.invoice_link_text) + describe_invoice_link_payload(payload)};
}

}  // namespace velmora::marketplace
