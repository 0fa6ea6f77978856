/*
 * Picks the adapter for a marketplace code, supplies the defaults an adapter inherits, and reads
 * an account's JSON texts into records. The default order reads form a chain: read_order_pages
 * calls fetch_order_pages, which calls fetch_orders, so an adapter that overrides one link changes
 * what the links above it return. The live checks parse the settings again on each call and
 * compare one mode key; unreadable settings throw from them, except in the invoice link check,
 * which answers false.
 */
#include "core/marketplaces/marketplace_adapter.hpp"

#include <fmt/format.h>

#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/generic_adapter.hpp"
#include "core/marketplaces/pazarama_adapter.hpp"
#include "core/marketplaces/trendyol_adapter.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/command_args.hpp"
#include "records/json_reader.hpp"

namespace velmora::marketplace {

namespace {

// adapter_for_code returns references to these objects, so they need static storage; a local
// instance would leave callers with a dangling reference.
const TrendyolAdapter kTrendyol;
const PazaramaAdapter kPazarama;
const GenericAdapter kGeneric;

// Reads a stored JSON text into R after trimming; none for an absent or blank text.
template <typename R>
std::optional<R> read_stored(const std::optional<std::string>& text, std::string_view failure) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = text::trim(*text);
    if (trimmed.empty()) return std::nullopt;
    try {
        return read_record_from_text<R>(trimmed);
    } catch (const JsonReadError& e) {
        // The pattern arrives at run time, hence fmt::runtime. Each pattern needs one {} for the
        // reason; a malformed one would raise fmt's own exception instead of Error.
        throw Error(fmt::format(fmt::runtime(failure), json_reading_refusal(e)));
    }
}

}  // namespace

OrderList MarketplaceAdapter::fetch_order_pages(const Account& account,
                                                const MarketplaceOrderPageRequest& window) const {
    // Only the limit is passed on; an adapter that can use the rest of the window has to override
    // this.
    return fetch_orders(account, window.limit);
}

OrderPagesRead MarketplaceAdapter::read_order_pages(const Account& account,
                                                    const MarketplaceOrderPageRequest& window) const {
    return {.orders = fetch_order_pages(account, window)};
}

OrderList orders_or_throw(OrderPagesRead read) {
    // The orders of the pages before the failed one are lost here, so a caller that wants them
    // must work with the OrderPagesRead itself. A read that merely stopped early still returns its
    // list as a plain success.
    if (read.failed_page)
        throw Error(fmt::format("{}. sayfa okunamadi: {}", *read.failed_page, read.failure));
    return std::move(read.orders);
}

MarketplaceBatchResult MarketplaceAdapter::check_batch_result(const Account&,
                                                              const std::string& batch_request_id) const {
    // Completed is true so that a caller waiting for an end stops at once; the status text is what
    // tells this from a real verdict.
    return {.marketplace_code = std::string(code()),
            .batch_request_id = batch_request_id,
            .status = "unsupported",
            .message = "Bu pazaryeri için batch sonuç sorgulama desteklenmiyor.",
            .is_completed = true,
            .is_success = true};
}

MarketplaceSubmitResult MarketplaceAdapter::update_product(const Account& account, const std::string&,
                                                           MarketplaceProductPayload payload) const {
    return publish_products(account, std::move(payload));
}

// Has to agree with check_batch_result: an adapter that overrides one needs to override the other.
BatchQuery MarketplaceAdapter::batch_query(const Account&) const { return BatchQuery::Unsupported; }

bool MarketplaceAdapter::reads_orders_live(const Account& account) const {
    const auto settings = parse_marketplace_http_settings(account.settings);
    return settings && is_live_mode(settings->order_mode);
}

bool MarketplaceAdapter::fetches_catalog_live(const Account& account) const {
    const auto settings = parse_marketplace_http_settings(account.settings);
    return settings && is_live_mode(settings->catalog_mode);
}

std::optional<MarketplaceCategoryAttributes> MarketplaceAdapter::fetch_category_attributes(
    const Account&, const std::string&) const {
    return std::nullopt;
}

bool MarketplaceAdapter::lists_category_attributes(const Account&) const { return false; }

const MarketplaceAdapter& adapter_for_code(std::string_view code) {
    if (code == "trendyol") return kTrendyol;
    if (code == "pazarama") return kPazarama;
    return kGeneric;
}

std::optional<MarketplaceHttpSettings> parse_marketplace_http_settings(
    const std::optional<std::string>& text) {
    return read_stored<MarketplaceHttpSettings>(text, "Pazaryeri HTTP ayarlari gecersiz: {}");
}

MarketplaceCredentials parse_marketplace_credentials(const std::optional<std::string>& text) {
    try {
        // A blank text becomes a record with no fields set, so missing credentials are refused
        // only when apply_marketplace_auth asks for one.
        return read_stored<MarketplaceCredentials>(text, "Pazaryeri credential JSON gecersiz: {}")
            .value_or(MarketplaceCredentials{});
    } catch (const Error& e) {
        // A value the reader found in the wrong place may be a secret.
        throw Error(without_found_values(e.what()));
    }
}

MarketplaceProductDefaults parse_marketplace_product_defaults(const std::optional<std::string>& text) {
    return read_stored<MarketplaceProductDefaults>(text, "Pazaryeri ürün varsayılan ayarları geçersiz: {}")
        .value_or(MarketplaceProductDefaults{});
}

bool is_live_mode(const std::optional<std::string>& mode) { return mode && *mode == "live"; }

bool sends_products_live(const Account& account) {
    const auto settings = parse_marketplace_http_settings(account.settings);
    return settings && is_live_mode(settings->submit_mode);
}

bool sends_invoice_links_live(const Account& account) {
    try {
        const auto settings = parse_marketplace_http_settings(account.settings);
        // A Trendyol account sends its links as it reads its orders: live whenever it has
        // settings, whatever mode they name.
        if (account.code == "trendyol")
            return settings && settings->base_url && !text::trim(*settings->base_url).empty();
        return settings && is_live_mode(settings->invoice_submission_mode);
    } catch (const Error&) {
        return false;
    }
}

}  // namespace velmora::marketplace
