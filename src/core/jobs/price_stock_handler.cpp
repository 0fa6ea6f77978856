#include "core/jobs/price_stock_handler.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/collection_rules.hpp"
#include "core/database/row_queries.hpp"
#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/jobs/price_stock_gates.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/jobs/variant_outcomes.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/price_stock_items.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

constexpr std::string_view kStockOnly = "stock_only";
constexpr std::string_view kNothingTakenText =
    "Pazaryeri bu ürünün hiçbir varyantını kabul etmedi (reddedildi ya da sonucu doğrulanamadı); fiyat/stok "
    "gönderilmedi. Önce ürünü pazaryerine yeniden gönderin.";
constexpr std::string_view kNotListedText =
    "Ürün bu pazaryerinde yayında değil (pazaryeri ürünü kabul etmedi ya da ürün yalnız yerel kaydedildi); "
    "fiyat/stok, satış açma ve kapatma gönderilmedi. Önce ürünü pazaryerine gönderin.";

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

// The variants of the product as a price/stock send names them: by its listing's codes
// where the listing is known, else by their own.
std::vector<marketplace::SentVariantCodes> sent_codes_of(const AppState& state, const ActiveCatalogLink& link,
                                                         std::int64_t product_id,
                                                         std::int64_t marketplace_id) {
    std::vector<marketplace::PriceStockVariantRow> rows;
    {
        const db::Pool catalog = resolve_catalog_database(state, link);
        db::Connection connection = catalog.acquire();
        rows = db::query_rows<marketplace::PriceStockVariantRow>(connection, R"sql(
            SELECT id AS variant_id, sku, barcode, sale_price, currency, stock_quantity, stock_unknown
            FROM product_variants
            WHERE product_id = ?1 ORDER BY id
        )sql",
                                                                 product_id);
    }
    {
        db::Connection connection = link.pool.acquire();
        marketplace::use_listing_codes(
            rows, marketplace::load_listing_codes(connection, product_id, marketplace_id));
    }
    std::vector<marketplace::SentVariantCodes> codes;
    for (const marketplace::PriceStockVariantRow& row : rows)
        codes.push_back({row.variant_id, std::string(text::trim(row.barcode.value_or(""))),
                         std::string(text::trim(row.sku.value_or("")))});
    return codes;
}

// The variants whose last send the marketplace refused or never confirmed: they have no
// listing there to update.
std::vector<std::int64_t> untaken_variants(db::Connection& connection, std::int64_t product_id,
                                           std::int64_t marketplace_id) {
    std::vector<std::int64_t> ids;
    db::Statement stmt = connection.prepare(R"sql(
        SELECT variant_id FROM product_marketplace_sync_variants WHERE product_id = ?1 AND marketplace_id = ?2
        AND status IN (?3, ?4)
    )sql");
    stmt.bind_all(product_id, marketplace_id, kVariantRefused, kVariantUnconfirmed);
    while (stmt.step()) ids.push_back(stmt.column_int64(0));
    return ids;
}

std::vector<marketplace::SentVariantCodes> codes_of(
    const std::vector<marketplace::MarketplacePriceStockItem>& items) {
    std::vector<marketplace::SentVariantCodes> codes;
    for (const marketplace::MarketplacePriceStockItem& item : items)
        codes.push_back({item.variant_id, item.barcode, item.sku});
    return codes;
}

// The price the marketplace last took for the listing, if it is known.
std::optional<double> listing_price(db::Connection& connection, std::int64_t product_id,
                                    std::int64_t marketplace_id) {
    db::Statement stmt = connection.prepare(R"sql(
        SELECT marketplace_sale_price FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
    return stmt.column_double(0);
}

// Refuses the send when a variant lacks what a price/stock update itself needs, saying why
// in sentences on the queued changes and the job (whose failure the listing's record shows).
void hold_unsendable(const db::Pool& pool, std::string_view marketplace_code, std::int64_t job_id,
                     std::int64_t product_id, std::int64_t marketplace_id,
                     std::vector<marketplace::PriceStockVariantRow>& rows,
                     const marketplace::PriceOverrides& overrides, bool stock_zero) {
    std::optional<double> last_price;
    {
        db::Connection connection = pool.acquire();
        last_price = listing_price(connection, product_id, marketplace_id);
    }
    const std::vector<std::string> reasons =
        marketplace::settle_price_stock_rows(rows, overrides, last_price, stock_zero);
    if (reasons.empty()) return;
    const std::string message = fmt::format("Fiyat/stok gönderimi bekletildi. {}", fmt::join(reasons, " "));
    if (!stock_zero)
        update_price_stock_change_status(pool, job_id, marketplace_id, "failed", message, product_id);
    const std::string refusal = fmt::format("Ürün #{} {}: {}", product_id, marketplace_code, message);
    // The listing's card shows why; the job fails for good, as a retry would be held the same.
    mark_price_stock_sync_failed(pool, product_id, marketplace_id, marketplace_code, refusal);
    throw JobRefused(refusal);
}

// Leaves out the variants whose stock is unknown, so that no made-up figure of theirs goes
// out: their queued changes fail with the reason, and a product with no other variant is
// held, the listing's card saying why. Answers the note the job's message carries.
std::string leave_out_unknown_stock(const db::Pool& pool, std::string_view marketplace_code,
                                    std::int64_t job_id, std::int64_t product_id, std::int64_t marketplace_id,
                                    std::vector<marketplace::PriceStockVariantRow>& rows, bool stock_zero) {
    const std::vector<marketplace::PriceStockVariantRow> unknown =
        marketplace::take_unknown_stock_rows(rows, stock_zero);
    if (unknown.empty()) return {};
    const std::string sentence = marketplace::unknown_stock_sentence(unknown);
    if (rows.empty()) {
        const std::string message = fmt::format("Fiyat/stok gönderimi bekletildi. {}", sentence);
        update_price_stock_change_status(pool, job_id, marketplace_id, "failed", message, product_id);
        const std::string refusal = fmt::format("Ürün #{} {}: {}", product_id, marketplace_code, message);
        mark_price_stock_sync_failed(pool, product_id, marketplace_id, marketplace_code, refusal);
        throw JobRefused(refusal);
    }
    std::vector<std::int64_t> ids;
    for (const marketplace::PriceStockVariantRow& row : unknown) ids.push_back(row.variant_id);
    const std::string note = fmt::format("{} Bu varyantlar gönderilmedi.", sentence);
    update_price_stock_change_status(pool, job_id, marketplace_id, "failed", note, product_id, {ids, false});
    return " " + note;
}

}  // namespace

std::string_view close_price_stock_changes(
    const db::Pool& pool, std::int64_t job_id, std::int64_t marketplace_id, std::int64_t product_id,
    const std::vector<marketplace::SentVariantCodes>& sent, const marketplace::MarketplaceBatchResult& answer,
    std::string_view event_type, const std::optional<std::string>& batch_id,
    const std::optional<std::string>& batch_status, bool close_changes, std::string* reasons) {
    std::vector<std::int64_t> accepted;
    std::vector<std::int64_t> unconfirmed;
    std::vector<std::pair<std::int64_t, std::string>> refused;
    const std::vector<marketplace::VariantJudgement> judgements = marketplace::judge_variants(answer, sent);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const marketplace::VariantJudgement& judged = judgements[i];
        switch (judged.verdict) {
            case marketplace::VariantVerdict::Accepted:
                accepted.push_back(sent[i].variant_id);
                break;
            case marketplace::VariantVerdict::Refused:
                refused.emplace_back(sent[i].variant_id, judged.reason);
                break;
            case marketplace::VariantVerdict::Unconfirmed:
                unconfirmed.push_back(sent[i].variant_id);
                break;
        }
    }
    const auto close = [&](std::string_view outcome, std::string_view message, ChangeScope scope) {
        if (!close_changes) return;
        update_price_stock_change_status(pool, job_id, marketplace_id, outcome, message, product_id, scope);
        record_price_stock_history(pool, job_id, marketplace_id, event_type, outcome, message, product_id,
                                   batch_id, batch_status, scope);
    };
    std::vector<std::string> distinct;
    for (const auto& [variant_id, reason] : refused) {
        close("failed", reason, {std::vector<std::int64_t>{variant_id}, false});
        push_unique_text({reason}, distinct);
    }
    if (reasons) *reasons = fmt::format("{}", fmt::join(distinct, " | "));
    if (!unconfirmed.empty()) close("unconfirmed", kUnmentionedVariantMessage, {unconfirmed, false});
    if (!accepted.empty()) close("completed", answer.message, {accepted, false});
    // Changes of no one variant follow the product.
    const std::string_view product = !refused.empty()       ? "failed"
                                     : !unconfirmed.empty() ? "unconfirmed"
                                                            : "completed";
    close(product, answer.message, {std::vector<std::int64_t>{}, true});
    if (!refused.empty()) return accepted.empty() && unconfirmed.empty() ? kSyncFailed : kSyncPartial;
    if (!unconfirmed.empty()) return kSyncUnconfirmed;
    return answer.is_success ? kSyncSuccess : kSyncFailed;
}

std::string_view close_price_stock_batch(const AppState& state, const ActiveCatalogLink& link,
                                         std::int64_t job_id, std::int64_t product_id,
                                         std::int64_t marketplace_id,
                                         const marketplace::MarketplaceBatchResult& answer) {
    // The variants the send named, as it kept them; a send kept before that names all.
    std::vector<marketplace::SentVariantCodes> sent =
        pending_price_stock_variants(link.pool, product_id, marketplace_id)
            .value_or(std::vector<marketplace::SentVariantCodes>{});
    if (sent.empty()) sent = sent_codes_of(state, link, product_id, marketplace_id);
    const std::string_view status =
        close_price_stock_changes(link.pool, job_id, marketplace_id, product_id, sent, answer, "batch_result",
                                  answer.batch_request_id, answer.status, true);
    close_pending_price_stock(link.pool, product_id, marketplace_id, status == kSyncSuccess);
    return status;
}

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
        if (!stock_zero) ensure_price_stock_ready(connection, product_id, marketplace_id);
        ensure_marketplace_managed(connection, product_id, marketplace_id);
        if (automatic && !stock_zero && sale_closed(connection, product_id, marketplace_id))
            return fmt::format(
                "Ürün #{} için pazaryeri satışı kapalı; otomatik fiyat/stok gönderimi yapılmadı, "
                "kapatılırken "
                "tutulan fiyatlar korunuyor.",
                product_id);
        if (stock_only) overrides = held_prices(connection, product_id);
    }
    // A job of an account that cannot send waits for it: done as a local preview, it would
    // pass for a send.
    account = load_sending_account(link, marketplace_id, "fiyat/stok gönderimi");
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(account.code);

    std::vector<marketplace::PriceStockVariantRow> rows;
    {
        const db::Pool catalog = resolve_catalog_database(state, link);
        db::Connection connection = catalog.acquire();
        rows = db::query_rows<marketplace::PriceStockVariantRow>(connection, R"sql(
            SELECT id AS variant_id, sku, barcode, sale_price, currency, stock_quantity, stock_unknown
            FROM product_variants
            WHERE product_id = ?1 AND (?2 OR status = 'active') ORDER BY id
        )sql",
                                                                 product_id, stock_zero);
    }
    if (rows.empty()) throw Error("Fiyat/stok sync için aktif varyant bulunamadı.");
    // The marketplace knows a listed variant by the codes its listing was made with.
    std::vector<marketplace::ListingBarcodeDifference> differences;
    {
        db::Connection connection = pool.acquire();
        // Only the variants the marketplace took have a price and stock there.
        const std::vector<std::int64_t> untaken = untaken_variants(connection, product_id, marketplace_id);
        std::erase_if(rows, [&untaken](const marketplace::PriceStockVariantRow& row) {
            return std::find(untaken.begin(), untaken.end(), row.variant_id) != untaken.end();
        });
        if (rows.empty()) {
            if (!automatic) throw Error(std::string(kNothingTakenText));
            return fmt::format("Ürün #{} {}: {}", product_id, account.code, kNothingTakenText);
        }
        differences = marketplace::use_listing_codes(
            rows, marketplace::load_listing_codes(connection, product_id, marketplace_id));
    }
    const std::string difference_note =
        marketplace::listing_difference_note(differences) +
        leave_out_unknown_stock(pool, account.code, job.id, product_id, marketplace_id, rows, stock_zero);
    hold_unsendable(pool, account.code, job.id, product_id, marketplace_id, rows, overrides, stock_zero);
    std::vector<marketplace::MarketplacePriceStockItem> items =
        marketplace::build_price_stock_items(std::move(rows), overrides, stock_zero);
    const MarketplaceLiveSnapshot snapshot = variant_stock_summary(items);

    const bool live = sends_live(account);
    if (live) {
        // A product the marketplace never took has no listing to update, open or close.
        db::Connection connection = pool.acquire();
        if (!marketplace::product_listed(connection, product_id, marketplace_id)) {
            if (!automatic) throw Error(std::string(kNotListedText));
            return fmt::format("Ürün #{} {}: {}", product_id, account.code, kNotListedText);
        }
    }
    const std::vector<marketplace::MarketplacePriceStockItem> sent_items = items;
    const auto answer =
        marketplace::watch_account_key(pool, account.account_id, marketplace::kKeyRoadPriceStock, [&] {
            return adapter.update_price_stock(account, {product_id, std::move(items)});
        });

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

    std::optional<std::string> batch_id;
    if (answer.batch_request_id && !text::trim(*answer.batch_request_id).empty())
        batch_id = std::string(text::trim(*answer.batch_request_id));
    // The send's own answer is judged on every marketplace: a refusal in its own words
    // stands at once; otherwise a batch is followed where the marketplace answers batch
    // queries, and elsewhere the answer is judged now, variant by variant.
    const bool batch_asked = adapter.batch_query(account) != marketplace::BatchQuery::Unsupported;
    const bool refused_now =
        !answer.unconfirmed && answer.verdict && answer.verdict->is_completed && !answer.verdict->is_success;
    const bool follow = batch_id && batch_asked && !answer.unconfirmed && !refused_now;
    // Where batches can be asked for, an answer without one is judged now only when it
    // refuses or names its items; a plain acceptance is recorded as sent.
    const bool judge_now = !follow && !answer.unconfirmed && answer.verdict && answer.verdict->is_completed &&
                           (!batch_asked || refused_now || !answer.verdict->items.empty());
    std::string_view status = follow ? kSyncPending : kSyncSuccess;
    std::string message = answer.message;
    if (answer.unconfirmed) {
        status = kSyncUnconfirmed;
        message = fmt::format("{} {}", answer.message, kUnconfirmedAdvice);
    } else if (!follow && answer.verdict && !answer.verdict->is_completed) {
        status = kSyncUnconfirmed;
        message = fmt::format("{} {}", answer.message, kUnjudgedAdvice);
    } else if (judge_now && !answer.verdict->is_success) {
        message = answer.verdict->message;
    }
    const std::optional<std::string> batch_status =
        !batch_id || answer.unconfirmed
            ? std::nullopt
            : std::optional<std::string>(follow ? kBatchSubmitted : kBatchUnsupported);
    if (judge_now) {
        std::string reasons;
        status = close_price_stock_changes(pool, job.id, marketplace_id, product_id, codes_of(sent_items),
                                           *answer.verdict, "submitted", batch_id, batch_status, !stock_zero,
                                           &reasons);
        if (status == kSyncUnconfirmed) message = fmt::format("{} {}", message, kUnjudgedAdvice);
        // The marketplace's own reasons stand on the row, not only the names of the refused items.
        if (!reasons.empty() && message.find(reasons) == std::string::npos)
            message = fmt::format("{} Pazaryerinin gerekçesi: {}", message, reasons);
    }
    // The figures sent become the marketplace's only once it took every variant (or took
    // the send without a readable answer); a refusal keeps the figures it last took, and a
    // batch's figures wait for its verdict.
    const bool figures_taken = status == kSyncSuccess || answer.unconfirmed;
    // A fresh send's batch, or none, replaces an earlier send's.
    record_price_stock_sync(pool, answer.marketplace_code, status, message + difference_note, product_id,
                            marketplace_id, answer.unconfirmed ? std::nullopt : batch_id, batch_status,
                            figures_taken ? std::optional(snapshot) : std::nullopt, true);
    stash_pending_price_stock(pool, product_id, marketplace_id,
                              follow ? std::optional(snapshot) : std::nullopt, codes_of(sent_items));
    // Only the user closes or opens a sale; an automatic stock-zero send (a product gone
    // from its feed) leaves the next automatic send free to put it back.
    if (trigger && status != kSyncFailed)
        record_sale_closed(pool, product_id, marketplace_id, *trigger == kTriggerCloseSale);
    if (!judge_now)
        record_price_stock_history(pool, job.id, marketplace_id, "submitted", status, message, product_id,
                                   batch_id, batch_status);
    if (follow) {
        enqueue_batch_check_job(pool, kBatchPriceStock, *batch_id, product_id, marketplace_id, 1);
    } else if (!stock_zero && !judge_now) {
        // A closed sale sent stock 0 with held prices: the queued changes wait for its opening.
        // A send the marketplace took without saying how it came out leaves them queued.
        update_price_stock_change_status(
            pool, job.id, marketplace_id, status == kSyncUnconfirmed ? "unconfirmed" : "completed",
            status == kSyncUnconfirmed ? "Fiyat/stok değişimi pazaryerine gönderildi; sonucu doğrulanamadı."
                                       : "Fiyat/stok değişimi pazaryerine gönderildi.",
            product_id);
    }
    if (status == kSyncFailed)
        throw JobRefused(fmt::format("Ürün #{} {} fiyat/stok güncellemesini reddetti. {}{}", product_id,
                                     answer.marketplace_code, message, difference_note));
    return fmt::format("Ürün #{} {} fiyat/stok sync kuyruğunda işlendi. {}{}", product_id,
                       answer.marketplace_code, message, difference_note);
}

}  // namespace velmora::jobs
