/*
 * Serves the marketplace account commands, the catalogue syncs and the commands for already
 * published products. Long syncs report while they run: progress_events wraps the event sink of
 * the call in a callback, the body calls it with a phase and two counts, and the callback sends
 * these on as an event with a message and a percentage. The Trendyol syncs to local records also
 * get a live fetcher made for that one call. Saving an account rewrites errors from reading the
 * request before they leave.
 */
#include <fmt/format.h>

#include "commands/catalog.hpp"
#include "commands/marketplace_accounts.hpp"
#include "core/event_sink.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/trendyol/catalog_fetch.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

namespace {

// Maps a phase key to the Turkish text shown to the user. The views point at string literals, so
// they stay valid for the whole run.
std::string_view phase_message(std::string_view phase) {
    if (phase == "categories") return "Pazaryeri kategorileri kaydediliyor.";
    if (phase == "brands") return "Pazaryeri markaları kaydediliyor.";
    if (phase == "attributes") return "Kategori özellikleri hazırlanıyor.";
    // Serves every phase not named above, so a new phase would show this text about local
    // categories until it gets a line of its own.
    return "Yerel kategoriler oluşturuluyor.";
}

// Sends the writers' progress as events, as often as the writers hand it on.
catalog::CatalogProgress progress_events(EventSink& events) {
    // The callback holds the sink by reference, so it must not outlive the call. The entries below
    // keep it as a local for that reason.
    return catalog::CatalogProgress(
        [&events](std::string_view phase, std::uint64_t done, std::uint64_t total) {
            // A total of 0 is shown as 1, which keeps the division below defined: 0 of 0 gives 0
            // percent.
            const std::uint64_t shown_total = total == 0 ? 1 : total;
            // Converting to double first keeps fractions: 3 of 8 gives 37.5. The cap holds when
            // done passes the total: 5 of 0 is counted as 5 of 1, and 500 becomes 100.
            const double percent =
                std::min(100.0, static_cast<double>(done) * 100.0 / static_cast<double>(shown_total));
            // The event gets its own copies of phase and message, and carries the adjusted total,
            // so its counts agree with its percentage.
            emit_event(events, kMarketplaceCatalogSyncProgress,
                       MarketplaceCatalogSyncProgress{std::string(phase), std::string(phase_message(phase)),
                                                      done, shown_total, percent});
        });
}

}  // namespace

std::string save_marketplace_account(const CommandCall& call) {
    SaveMarketplaceAccountRequest request;
    try {
        request = call.args.request<SaveMarketplaceAccountRequest>();
    } catch (const Error& e) {
        // The request carries credentials: the reason names no value it found.
        throw Error(marketplace::without_found_values(e.what()));
    }
    // Outside the try, so errors from the save itself pass through with their text unchanged.
    return write_json(velmora::save_marketplace_account(call.state, request));
}

std::string list_marketplace_accounts(const CommandCall& call) {
    return write_json(velmora::list_marketplace_accounts(call.state));
}

std::string test_marketplace_account(const CommandCall& call) {
    auto request = call.args.request<TestMarketplaceAccountRequest>();
    return write_json(velmora::test_marketplace_account(call.state, request));
}

std::string sync_marketplace_catalog(const CommandCall& call) {
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    catalog::CatalogProgress progress = progress_events(call.events);
    return write_json(velmora::sync_marketplace_catalog(call.state, marketplace_id, progress));
}

std::string sync_trendyol_categories_to_local(const CommandCall& call) {
    catalog::CatalogProgress progress = progress_events(call.events);
    // The body receives the fetcher as an argument instead of creating it, so the source of the
    // catalogue can be exchanged without touching the sync.
    const marketplace::LiveTrendyolCatalogFetcher fetcher;
    return write_json(velmora::sync_trendyol_categories_to_local(call.state, fetcher, progress));
}

std::string list_marketplace_categories(const CommandCall& call) {
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(
        velmora::list_marketplace_categories(call.state, marketplace_id, call.args.optional_text("query")));
}

std::string sync_trendyol_brands_to_local(const CommandCall& call) {
    const marketplace::LiveTrendyolCatalogFetcher fetcher;
    return write_json(velmora::sync_trendyol_brands_to_local(call.state, fetcher));
}

std::string get_trendyol_published_product_counts(const CommandCall& call) {
    auto request = call.args.request<PublishedProductCountsRequest>();
    return write_json(velmora::get_published_product_counts(call.state, request));
}

std::string import_trendyol_published_products(const CommandCall& call) {
    auto request = call.args.request<ImportPublishedProductsRequest>();
    return write_json(velmora::import_published_products(call.state, call.events, request));
}

std::string save_published_product_manual_match(const CommandCall& call) {
    auto request = call.args.request<SavePublishedProductManualMatchRequest>();
    return write_json(velmora::save_published_product_manual_match(call.state, request));
}

}  // namespace velmora::entries
