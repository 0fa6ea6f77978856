#include "core/jobs/price_stock_handler.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/database/row_queries.hpp"
#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/jobs/price_stock_gates.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/price_stock_items.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

constexpr std::string_view kStockOnly = "stock_only";

// True when the adapter will call the marketplace: an active account whose price/stock
// mode is exactly "live".
bool sends_live(const marketplace::Account& account) {
    if (!account.account_id) return false;
    const auto settings = marketplace::parse_marketplace_http_settings(account.settings);
    return settings && marketplace::is_live_mode(settings->price_stock_mode);
}

// The old sale price of each variant's newest queued price change (none when it has none).
marketplace::PriceOverrides held_prices(db::Connection& connection, std::int64_t product_id) {
    marketplace::PriceOverrides held;
    db::Statement stmt = connection.prepare(R"sql(
        SELECT variant_id, CAST(json_extract(old_value, '$.sale_price') AS REAL) FROM product_changes
        WHERE product_id = ? AND change_type IN ('price', 'price_stock') AND status = 'queued'
        AND variant_id IS NOT NULL ORDER BY detected_at DESC, id DESC
    )sql");
    stmt.bind_all(product_id);
    while (stmt.step()) {
        std::optional<double> price;
        if (!stmt.is_null(1)) price = stmt.column_double(1);
        held.emplace(stmt.column_int64(0), price);  // the first row met wins
    }
    return held;
}

// The user's action that queued the job; none for an automatic job (or a payload in the
// array form, which only automatic writers could have used).
std::optional<std::string> read_trigger(const std::string& payload) {
    try {
        return read_record_from_text<SyncPriceStockTrigger>(payload).trigger;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool sale_closed(db::Connection& connection, std::int64_t product_id, std::int64_t marketplace_id) {
    db::Statement stmt = connection.prepare(R"sql(
        SELECT 1 FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND sale_closed_at IS NOT NULL
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    return stmt.step();
}

}  // namespace

MarketplaceLiveSnapshot variant_stock_summary(
    const std::vector<marketplace::MarketplacePriceStockItem>& items) {
    MarketplaceLiveSnapshot snapshot;
    snapshot.sale_price = items.front().sale_price;
    snapshot.currency = items.front().currency;
    for (const auto& item : items) {
        snapshot.sale_price = std::min(snapshot.sale_price, item.sale_price);
        snapshot.stock_quantity += item.stock_quantity;
    }
    snapshot.listing_status = snapshot.stock_quantity >= 1 ? "on_sale" : "not_on_sale";
    return snapshot;
}

std::string handle_sync_price_stock_job(const AppState& state, const ActiveCatalogLink& link,
                                        const JobRow& job) {
    const auto payload =
        read_job_payload<SyncPriceStockJobPayload>(job, "Fiyat/stok job payload bulunamadi.");
    const std::int64_t product_id = payload.product_id;
    const std::int64_t marketplace_id = payload.marketplace_id;
    const bool stock_zero = payload.force_stock_zero.get();
    const bool stock_only = payload.scope.get() == kStockOnly;
    const db::Pool& pool = link.pool;
    const std::optional<std::string> trigger = read_trigger(*job.payload);
    const bool automatic = !trigger;

    marketplace::Account account;
    marketplace::PriceOverrides overrides;
    {
        db::Connection connection = pool.acquire();
        if (!stock_zero) readiness::ensure_product_ready(connection, product_id, marketplace_id);
        ensure_marketplace_managed(connection, product_id, marketplace_id);
        if (automatic && !stock_zero && sale_closed(connection, product_id, marketplace_id))
            return fmt::format(
                "Ürün #{} için pazaryeri satışı kapalı; otomatik fiyat/stok gönderimi yapılmadı, "
                "kapatılırken "
                "tutulan fiyatlar korunuyor.",
                product_id);
        if (stock_only) overrides = held_prices(connection, product_id);
    }
    account = load_marketplace_with_account(link, marketplace_id);
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(account.code);

    std::vector<marketplace::PriceStockVariantRow> rows;
    {
        const db::Pool catalog = resolve_catalog_database(state, link);
        db::Connection connection = catalog.acquire();
        rows = db::query_rows<marketplace::PriceStockVariantRow>(connection, R"sql(
            SELECT id AS variant_id, sku, barcode, sale_price, currency, stock_quantity FROM product_variants
            WHERE product_id = ?1 AND (?2 OR status = 'active') ORDER BY id
        )sql",
                                                                 product_id, stock_zero);
    }
    if (rows.empty()) throw Error("Fiyat/stok sync için aktif varyant bulunamadı.");
    // The marketplace knows a listed variant by the codes its listing was made with.
    std::vector<marketplace::ListingBarcodeDifference> differences;
    {
        db::Connection connection = pool.acquire();
        differences = marketplace::use_listing_codes(
            rows, marketplace::load_listing_codes(connection, product_id, marketplace_id));
    }
    const std::string difference_note = marketplace::listing_difference_note(differences);
    std::vector<marketplace::MarketplacePriceStockItem> items =
        marketplace::build_price_stock_items(std::move(rows), overrides, stock_zero);
    const MarketplaceLiveSnapshot snapshot = variant_stock_summary(items);

    const bool live = sends_live(account);
    const auto answer = adapter.update_price_stock(account, {product_id, std::move(items)});

    if (!live) {
        // Prepared only: the marketplace has not seen it, so nothing counts as sent.
        const std::string message =
            fmt::format("Yerel mod: fiyat/stok pazaryerine gönderilmedi. {}", answer.message);
        record_price_stock_sync(pool, answer.marketplace_code, "local", message, product_id, marketplace_id,
                                std::nullopt, std::nullopt, std::nullopt);
        record_price_stock_history(pool, job.id, marketplace_id, "local", "local", message, product_id,
                                   std::nullopt, std::nullopt);
        return fmt::format("Ürün #{} {} fiyat/stok yerel modda hazırlandı; pazaryerine gönderilmedi. {}{}",
                           product_id, answer.marketplace_code, answer.message, difference_note);
    }

    const std::optional<std::string>& batch_id = answer.batch_request_id;
    // An answer that could not be read: taken, never sent again by itself, but unconfirmed.
    const std::string_view status = batch_id ? "pending" : answer.unconfirmed ? kSyncUnconfirmed : "success";
    const std::optional<std::string> batch_status =
        batch_id ? std::optional<std::string>("submitted") : std::nullopt;
    const std::string message =
        answer.unconfirmed ? fmt::format("{} {}", answer.message, kUnconfirmedAdvice) : answer.message;
    record_price_stock_sync(pool, answer.marketplace_code, status, message + difference_note, product_id,
                            marketplace_id, batch_id, batch_status, snapshot);
    // Only the user closes or opens a sale; an automatic stock-zero send (a product gone
    // from its feed) leaves the next automatic send free to put it back.
    if (trigger) record_sale_closed(pool, product_id, marketplace_id, *trigger == kTriggerCloseSale);
    record_price_stock_history(pool, job.id, marketplace_id, "submitted", status, message, product_id,
                               batch_id, batch_status);
    if (batch_id) {
        enqueue_batch_check_job(pool, kBatchPriceStock, *batch_id, product_id, marketplace_id, 1);
    } else if (!stock_zero) {
        // A closed sale sent stock 0 with held prices: the queued changes wait for its opening.
        update_price_stock_change_status(
            pool, job.id, marketplace_id, "completed",
            answer.unconfirmed ? "Fiyat/stok değişimi pazaryerine gönderildi; sonucu doğrulanamadı."
                               : "Fiyat/stok değişimi pazaryerine gönderildi.",
            product_id);
    }
    return fmt::format("Ürün #{} {} fiyat/stok sync kuyruğunda işlendi. {}{}", product_id,
                       answer.marketplace_code, message, difference_note);
}

}  // namespace velmora::jobs
