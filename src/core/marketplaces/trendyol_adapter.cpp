/*
 * Reads the catalog and the orders of a Trendyol account, falling back to demo data where no live
 * answer applies. The plain catalog and order reads ask a shared live operation first and use the
 * demo set when it returns nothing. The paged order read decides by the presence of settings
 * alone, then follows pages newest change first, gathering orders in one reader until the pages
 * end, a page is not taken or the limit is reached. fetch_order_pages is the same read passed
 * through orders_or_throw.
 */
#include "core/marketplaces/trendyol_adapter.hpp"

#include <algorithm>

#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/local_answers.hpp"
#include "core/marketplaces/order_normalizer.hpp"
#include "core/marketplaces/order_page_reader.hpp"
#include "core/marketplaces/trendyol/order_amounts.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::string_view kOrderPath = "/integration/order/sellers/{supplierId}/orders";
constexpr std::int64_t kOrderTotalLimit = 5000;
constexpr std::int64_t kOrderPageSize = 200;

MarketplaceCatalog trendyol_demo_catalog() {
    return {.categories = {{"ty-100", "Giyim", "Giyim", std::nullopt, false},
                           {"ty-101", "Kadın Giyim", "Giyim > Kadın Giyim", "ty-100", true},
                           {"ty-102", "Erkek Giyim", "Giyim > Erkek Giyim", "ty-100", true},
                           {"ty-200", "Ayakkabı & Çanta", "Ayakkabı & Çanta", std::nullopt, true}},
            .brands = {{"tyb-1", "Nike"}, {"tyb-2", "Adidas"}, {"tyb-3", "Mavi"}, {"tyb-4", "LC Waikiki"}}};
}

// "all" in any ASCII letter case stands for no status filter and is not sent as a status.
bool is_all_statuses(std::string_view status) { return text::equals_ascii_ci(status, "all"); }

}  // namespace

MarketplaceCatalog TrendyolAdapter::fetch_catalog(const Account& account) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto catalog = fetch_catalog_live(client, account, "/integration/product/product-categories",
                                          "/integration/product/brands"))
        return std::move(*catalog);
    return trendyol_demo_catalog();
}

// The limit argument is ignored here; fetch_order_pages is the read that honours one.
OrderList TrendyolAdapter::fetch_orders(const Account& account, std::int64_t) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto orders = fetch_orders_live(client, account, kOrderPath)) return std::move(*orders);
    return demo_marketplace_orders("trendyol");
}

// The same test as in read_order_pages, so the two must change together or callers would take demo
// orders for live ones.
bool TrendyolAdapter::reads_orders_live(const Account& account) const {
    return parse_marketplace_http_settings(account.settings).has_value();
}

OrderList TrendyolAdapter::fetch_order_pages(const Account& account,
                                             const MarketplaceOrderPageRequest& window) const {
    return orders_or_throw(read_order_pages(account, window));
}

OrderPagesRead TrendyolAdapter::read_order_pages(const Account& account,
                                                 const MarketplaceOrderPageRequest& window) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    auto settings = parse_marketplace_http_settings(account.settings);
    // Without settings the demo orders; with settings the read is live whatever
    // `order_mode` says, so an account that reads its orders never stores a demo order.
    if (!settings) return {.orders = fetch_orders(account, window.limit)};
    // Both settings are demanded before the first request, so an incomplete account fails here and
    // not halfway through the pages.
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = required_setting_text(settings->supplier_id, "supplier_id");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    std::string path(kOrderPath);
    if (settings->order_path && !text::trim(*settings->order_path).empty()) path = *settings->order_path;
    // This path lacks the {supplierId} placeholder, so the default path that has it takes its
    // place.
    if (path == "/integration/order/sellers/orders") path = kOrderPath;
    const std::string array_path = settings->order_array_path.value_or("content");
    const std::string items_path = settings->order_items_path.value_or("lines");
    // Zero, negative and one all become 1, which keeps the cast to size_t below from wrapping and
    // the page size above zero. A limit of 450 gives a total of 450 in pages of 200; 50 gives
    // pages of 50; 9000 is cut to 5000.
    const std::int64_t wanted = window.limit < 2 ? 1 : window.limit;
    const std::size_t total_limit = static_cast<std::size_t>(std::min(wanted, kOrderTotalLimit));
    const std::int64_t page_size = std::min(wanted, kOrderPageSize);
    std::optional<std::string> status;
    if (window.status) {
        const std::string_view trimmed = text::trim(*window.status);
        if (!trimmed.empty() && !is_all_statuses(trimmed)) status = std::string(trimmed);
    }
    // Sorting by last modification, descending, means that a read cut at the limit keeps the most
    // recently changed packages. These filters go to the follower too, while the page number is
    // added to the first query only.
    std::vector<std::pair<std::string, std::string>> filters = {{"size", std::to_string(page_size)},
                                                                {"orderByField", "PackageLastModifiedDate"},
                                                                {"orderByDirection", "DESC"}};
    if (window.start_date_ms) filters.emplace_back("startDate", std::to_string(*window.start_date_ms));
    if (window.end_date_ms) filters.emplace_back("endDate", std::to_string(*window.end_date_ms));
    if (status) filters.emplace_back("status", *status);
    // Trendyol counts pages from 0 and says its page count; the one page reader follows it.
    PageFollower follower(
        {.path = path, .filters = filters, .base_url = base_url, .page_size = page_size, .first_page = 0});
    std::vector<std::pair<std::string, std::string>> first = {{"page", "0"}};
    first.insert(first.end(), filters.begin(), filters.end());
    std::optional<std::string> next_path = build_query_string(path, first);

    OrderPageReader reader;
    // A reference into the reader, so the size checks below see the orders that take_order_page
    // adds to reader.read.
    OrderList& collected = reader.read.orders;
    // Every page followed adds an order (an empty or repeated page ends the read), so the
    // limit bounds the number of requests.
    // More wait behind the limit only where the answer said so, not where a full page
    // merely may have had a next one.
    bool said_more = false;
    // This counter starts at 1 while the query starts at page 0: the first pass has page 1 and
    // requests page=0.
    for (std::int64_t page = 1; next_path; ++page) {
        // Checked before the request, so a limit met exactly costs no further page.
        if (collected.size() >= total_limit) {
            reader.read.more_waiting = said_more;
            break;
        }
        std::optional<std::string> following;
        const bool taken = reader.read_page(page, [&] {
            const MarketplaceJsonAnswer answer = marketplace_request_json_answer(
                client, settings->auth_type, supplier_id, base_url, *next_path, credentials);
            const Json& orders = json_array_at_path(
                answer.body, {array_path, "orders", "content", "data.orders", "data.content"});
            OrderList page_orders = normalize_marketplace_orders(orders, items_path);
            // Needs the raw orders beside the normalized ones, and must run before page_orders is
            // moved away in the next step.
            read_trendyol_package_amounts(orders, items_path, page_orders);
            const OrderPageTaken step = take_order_page(follower, reader.read, answer.body,
                                                        std::move(page_orders), page, answer.link);
            said_more = step.next_path && step.said_more;
            following = step.next_path;
        });
        // A page not taken ends the loop, but the orders gathered before it are still returned.
        if (!taken) break;
        next_path = std::move(following);
    }
    // The last page can overshoot: with a limit of 450, three full pages collect 600 and 150 are
    // dropped. Those dropped orders prove that more wait, whatever the answer said.
    if (collected.size() > total_limit) {
        collected.resize(total_limit);
        reader.read.more_waiting = true;
    }
    // The move is needed because a member of a local is not moved implicitly on return; without it
    // the whole order list would be copied.
    return std::move(reader.read);
}

}  // namespace velmora::marketplace
