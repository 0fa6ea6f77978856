#include "core/jobs/price_stock_handler.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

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
#include "core/marketplaces/barcode_claims.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/price_stock_items.hpp"
#include "core/marketplaces/published_product_keys.hpp"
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
    const std::vector<std::string> reasons = marketplace::settle_price_stock_rows(
        rows, overrides, last_price, stock_zero, marketplace::sole_price_currency(marketplace_code));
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

namespace {

// One price/stock job as its steps share it.
struct PriceStockSend {
    const ActiveCatalogLink& link;
    const db::Pool& pool;
    std::int64_t job_id = 0;
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    bool stock_zero = false;
    bool stock_only = false;
    std::optional<std::string> trigger;  // none for an automatic job
    marketplace::Account account;
    marketplace::PriceOverrides overrides;

    bool automatic() const { return !trigger; }
};

PriceStockSend read_send(const ActiveCatalogLink& link, const JobRow& job) {
    const auto payload =
        read_job_payload<SyncPriceStockJobPayload>(job, "Fiyat/stok job payload bulunamadi.");
    return PriceStockSend{.link = link,
                          .pool = link.pool,
                          .job_id = job.id,
                          .product_id = payload.product_id,
                          .marketplace_id = payload.marketplace_id,
                          .stock_zero = payload.force_stock_zero.get(),
                          .stock_only = payload.scope.get() == kStockOnly,
                          .trigger = read_trigger(*job.payload)};
}

// Refuses a listing not ready or out of management; answers the job's message when an
// automatic send leaves a sale the user closed as it is. Reads the held prices of a
// stock-only send.
std::optional<std::string> check_send_gates(PriceStockSend& send) {
    db::Connection connection = send.pool.acquire();
    if (!send.stock_zero) ensure_price_stock_ready(connection, send.product_id, send.marketplace_id);
    ensure_marketplace_managed(connection, send.product_id, send.marketplace_id);
    if (send.automatic() && !send.stock_zero && sale_closed(connection, send.product_id, send.marketplace_id))
        return fmt::format(
            "Ürün #{} için pazaryeri satışı kapalı; otomatik fiyat/stok gönderimi yapılmadı, "
            "kapatılırken "
            "tutulan fiyatlar korunuyor.",
            send.product_id);
    if (send.stock_only) send.overrides = held_prices(connection, send.product_id);
    return std::nullopt;
}

// The product's variants the send may carry: the active ones, or every one for stock 0.
std::vector<marketplace::PriceStockVariantRow> load_send_rows(const AppState& state,
                                                              const PriceStockSend& send) {
    std::vector<marketplace::PriceStockVariantRow> rows;
    {
        const db::Pool catalog = resolve_catalog_database(state, send.link);
        db::Connection connection = catalog.acquire();
        rows = db::query_rows<marketplace::PriceStockVariantRow>(connection, R"sql(
            SELECT id AS variant_id, sku, barcode, sale_price, currency, stock_quantity, stock_unknown
            FROM product_variants
            WHERE product_id = ?1 AND (?2 OR status = 'active') ORDER BY id
        )sql",
                                                                 send.product_id, send.stock_zero);
    }
    if (rows.empty()) throw Error("Fiyat/stok sync için aktif varyant bulunamadı.");
    return rows;
}

// Keeps the variants the marketplace took (only they have a price and stock there), named by
// the codes their listing was made with, and adds the note of those whose barcode differs;
// answers the job's message when none is left for an automatic send.
std::optional<std::string> keep_listed_variants(const PriceStockSend& send,
                                                std::vector<marketplace::PriceStockVariantRow>& rows,
                                                std::string& notes) {
    db::Connection connection = send.pool.acquire();
    const std::vector<std::int64_t> untaken =
        untaken_variants(connection, send.product_id, send.marketplace_id);
    std::erase_if(rows, [&untaken](const marketplace::PriceStockVariantRow& row) {
        return std::find(untaken.begin(), untaken.end(), row.variant_id) != untaken.end();
    });
    if (rows.empty()) {
        if (!send.automatic()) throw Error(std::string(kNothingTakenText));
        return fmt::format("Ürün #{} {}: {}", send.product_id, send.account.code, kNothingTakenText);
    }
    const std::vector<marketplace::ListingBarcodeDifference> differences = marketplace::use_listing_codes(
        rows, marketplace::load_listing_codes(connection, send.product_id, send.marketplace_id));
    notes += marketplace::listing_difference_note(differences);
    return std::nullopt;
}

// One barcode goes for one variant: a barcode another product holds on the marketplace is
// that product's listing's, and of the product's own variants of one barcode only the first
// goes. Answers the note of what was left out; refuses a send left with nothing.
std::string leave_out_claimed_barcodes(const AppState& state, const PriceStockSend& send,
                                       std::vector<marketplace::PriceStockVariantRow>& rows) {
    const db::Pool catalog_pool = resolve_catalog_database(state, send.link);
    db::Connection active = send.pool.acquire();
    std::optional<db::Connection> catalog;
    if (!catalog_pool.same_pool(send.pool)) catalog.emplace(catalog_pool.acquire());
    std::vector<std::string> left_out;
    std::vector<std::string> seen;
    std::erase_if(rows, [&](const marketplace::PriceStockVariantRow& row) {
        const auto key = marketplace::variant_code_match_key(row.barcode);
        if (!key) return false;
        if (std::find(seen.begin(), seen.end(), *key) != seen.end()) {
            left_out.push_back(fmt::format("Barkod {} bu üründe iki varyantta var; yalnız ilki gönderildi.",
                                           text::trim(row.barcode.value_or(""))));
            return true;
        }
        seen.push_back(*key);
        const auto claimant =
            marketplace::other_barcode_claimant(active, catalog ? *catalog : active, send.marketplace_id,
                                                send.product_id, row.barcode.value_or(""));
        if (!claimant) return false;
        left_out.push_back(marketplace::barcode_claim_text(row.barcode.value_or(""), *claimant));
        return true;
    });
    if (left_out.empty()) return std::string();
    const std::string note = fmt::format("{}", fmt::join(left_out, " "));
    if (rows.empty())
        throw JobRefused(fmt::format("Ürün #{}: fiyat/stok gönderilmedi. {}", send.product_id, note));
    return " " + note;
}

// A product the marketplace never took has no listing to update, open or close: refused for
// the user, the job's message for an automatic send.
std::optional<std::string> check_listed(const PriceStockSend& send) {
    db::Connection connection = send.pool.acquire();
    if (marketplace::product_listed(connection, send.product_id, send.marketplace_id)) return std::nullopt;
    if (!send.automatic()) throw Error(std::string(kNotListedText));
    return fmt::format("Ürün #{} {}: {}", send.product_id, send.account.code, kNotListedText);
}

// An automatic send that had nothing to carry: the product's queued changes will never go
// by it, so they end with the reason, never left "Kuyrukta" beside a finished job.
std::string close_unsent_changes(const PriceStockSend& send, std::string message) {
    update_price_stock_change_status(send.pool, send.job_id, send.marketplace_id, "failed", message,
                                     send.product_id);
    record_price_stock_history(send.pool, send.job_id, send.marketplace_id, "failed", "failed", message,
                               send.product_id, std::nullopt, std::nullopt);
    return message;
}

// Prepared only: the marketplace has not seen it, so nothing counts as sent.
std::string record_local_send(const PriceStockSend& send,
                              const marketplace::MarketplacePriceStockResult& answer,
                              const std::string& notes) {
    const std::string message =
        fmt::format("Yerel mod: fiyat/stok pazaryerine gönderilmedi. {}", answer.message);
    record_price_stock_sync(send.pool, answer.marketplace_code, "local", message, send.product_id,
                            send.marketplace_id, std::nullopt, std::nullopt, std::nullopt);
    record_price_stock_history(send.pool, send.job_id, send.marketplace_id, "local", "local", message,
                               send.product_id, std::nullopt, std::nullopt);
    return fmt::format("Ürün #{} {} fiyat/stok yerel modda hazırlandı; pazaryerine gönderilmedi. {}{}",
                       send.product_id, answer.marketplace_code, answer.message, notes);
}

// What a live send's answer came to.
struct SendOutcome {
    std::optional<std::string> batch_id;
    std::optional<std::string> batch_status;
    bool follow = false;     // a batch to ask for later
    bool judge_now = false;  // judged variant by variant now (its changes closed)
    std::string_view status;
    std::string message;
};

// The send's own answer is judged on every marketplace: a refusal in its own words stands
// at once; otherwise a batch is followed where the marketplace answers batch queries, and
// elsewhere the answer is judged now, variant by variant (closing the queued changes).
SendOutcome judge_send(const PriceStockSend& send, const marketplace::MarketplaceAdapter& adapter,
                       const marketplace::MarketplacePriceStockResult& answer,
                       const std::vector<marketplace::SentVariantCodes>& sent) {
    SendOutcome out;
    if (answer.batch_request_id && !text::trim(*answer.batch_request_id).empty())
        out.batch_id = std::string(text::trim(*answer.batch_request_id));
    const bool batch_asked = adapter.batch_query(send.account) != marketplace::BatchQuery::Unsupported;
    const bool refused_now =
        !answer.unconfirmed && answer.verdict && answer.verdict->is_completed && !answer.verdict->is_success;
    out.follow = out.batch_id && batch_asked && !answer.unconfirmed && !refused_now;
    // Where batches can be asked for, an answer without one is judged now only when it
    // refuses or names its items; a plain acceptance is recorded as sent.
    out.judge_now = !out.follow && !answer.unconfirmed && answer.verdict && answer.verdict->is_completed &&
                    (!batch_asked || refused_now || !answer.verdict->items.empty());
    out.status = out.follow ? kSyncPending : kSyncSuccess;
    out.message = answer.message;
    if (answer.unconfirmed) {
        out.status = kSyncUnconfirmed;
        out.message = fmt::format("{} {}", answer.message, kUnconfirmedAdvice);
    } else if (!out.follow && answer.verdict && !answer.verdict->is_completed) {
        out.status = kSyncUnconfirmed;
        out.message = fmt::format("{} {}", answer.message, kUnjudgedAdvice);
    } else if (out.judge_now && !answer.verdict->is_success) {
        out.message = answer.verdict->message;
    }
    if (out.batch_id && !answer.unconfirmed)
        out.batch_status = out.follow ? kBatchSubmitted : kBatchUnsupported;
    if (!out.judge_now) return out;
    std::string reasons;
    out.status = close_price_stock_changes(send.pool, send.job_id, send.marketplace_id, send.product_id, sent,
                                           *answer.verdict, "submitted", out.batch_id, out.batch_status,
                                           !send.stock_zero, &reasons);
    if (out.status == kSyncUnconfirmed) out.message = fmt::format("{} {}", out.message, kUnjudgedAdvice);
    // The marketplace's own reasons stand on the row, not only the names of the refused items.
    if (!reasons.empty() && out.message.find(reasons) == std::string::npos)
        out.message = fmt::format("{} Pazaryerinin gerekçesi: {}", out.message, reasons);
    return out;
}

// Records a live send's outcome on the sync row, its pending figures, the sale's state, the
// history and the queued changes, and queues the batch check it waits for.
void record_send_outcome(const PriceStockSend& send, const marketplace::MarketplacePriceStockResult& answer,
                         const SendOutcome& out, const MarketplaceLiveSnapshot& snapshot,
                         const std::vector<marketplace::SentVariantCodes>& sent, const std::string& notes) {
    // The figures sent become the marketplace's only once it took every variant; an answer
    // that could not be read and a refusal keep the figures it last took, and a batch's
    // figures wait for its verdict.
    const bool figures_taken = out.status == kSyncSuccess;
    // A fresh send's batch, or none, replaces an earlier send's.
    record_price_stock_sync(send.pool, answer.marketplace_code, out.status, out.message + notes,
                            send.product_id, send.marketplace_id,
                            answer.unconfirmed ? std::nullopt : out.batch_id, out.batch_status,
                            figures_taken ? std::optional(snapshot) : std::nullopt, true);
    stash_pending_price_stock(send.pool, send.product_id, send.marketplace_id,
                              out.follow ? std::optional(snapshot) : std::nullopt, sent);
    // Only the user closes or opens a sale; an automatic stock-zero send (a product gone
    // from its feed) leaves the next automatic send free to put it back.
    if (send.trigger && out.status != kSyncFailed)
        record_sale_closed(send.pool, send.product_id, send.marketplace_id,
                           *send.trigger == kTriggerCloseSale);
    if (!out.judge_now)
        record_price_stock_history(send.pool, send.job_id, send.marketplace_id, "submitted", out.status,
                                   out.message, send.product_id, out.batch_id, out.batch_status);
    if (out.follow) {
        enqueue_batch_check_job(send.pool, kBatchPriceStock, *out.batch_id, send.product_id,
                                send.marketplace_id, 1);
    } else if (!send.stock_zero && !out.judge_now) {
        // A closed sale sent stock 0 with held prices: the queued changes wait for its opening.
        // A send the marketplace took without saying how it came out leaves them queued.
        const bool unconfirmed = out.status == kSyncUnconfirmed;
        update_price_stock_change_status(
            send.pool, send.job_id, send.marketplace_id, unconfirmed ? "unconfirmed" : "completed",
            unconfirmed ? "Fiyat/stok değişimi pazaryerine gönderildi; sonucu doğrulanamadı."
                        : "Fiyat/stok değişimi pazaryerine gönderildi.",
            send.product_id);
    }
}

}  // namespace

std::string handle_sync_price_stock_job(const AppState& state, const ActiveCatalogLink& link,
                                        const JobRow& job) {
    PriceStockSend send = read_send(link, job);
    if (auto closed = check_send_gates(send)) return *closed;
    // A job of an account that cannot send waits for it: done as a local preview, it would
    // pass for a send.
    send.account = load_sending_account(link, send.marketplace_id, "fiyat/stok gönderimi");
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(send.account.code);

    std::vector<marketplace::PriceStockVariantRow> rows = load_send_rows(state, send);
    std::string notes;
    if (auto nothing = keep_listed_variants(send, rows, notes)) return close_unsent_changes(send, *nothing);
    notes += leave_out_claimed_barcodes(state, send, rows);
    notes += leave_out_unknown_stock(send.pool, send.account.code, send.job_id, send.product_id,
                                     send.marketplace_id, rows, send.stock_zero);
    hold_unsendable(send.pool, send.account.code, send.job_id, send.product_id, send.marketplace_id, rows,
                    send.overrides, send.stock_zero);
    notes += marketplace::negative_stock_note(rows, send.stock_zero);
    std::vector<marketplace::MarketplacePriceStockItem> items =
        marketplace::build_price_stock_items(std::move(rows), send.overrides, send.stock_zero);
    const MarketplaceLiveSnapshot snapshot = variant_stock_summary(items);

    const bool live = sends_live(send.account);
    if (live) {
        if (auto unlisted = check_listed(send)) return close_unsent_changes(send, *unlisted);
    }
    const std::vector<marketplace::MarketplacePriceStockItem> sent_items = items;
    const auto answer = marketplace::watch_account_key(
        send.pool, send.account.account_id, marketplace::kKeyRoadPriceStock, [&] {
            return adapter.update_price_stock(send.account, {send.product_id, std::move(items)});
        });
    if (!live) return record_local_send(send, answer, notes);

    const SendOutcome outcome = judge_send(send, adapter, answer, codes_of(sent_items));
    record_send_outcome(send, answer, outcome, snapshot, codes_of(sent_items), notes);
    if (outcome.status == kSyncFailed)
        throw JobRefused(fmt::format("Ürün #{} {} fiyat/stok güncellemesini reddetti. {}{}", send.product_id,
                                     answer.marketplace_code, outcome.message, notes));
    return fmt::format("Ürün #{} {} fiyat/stok sync kuyruğunda işlendi. {}{}", send.product_id,
                       answer.marketplace_code, outcome.message, notes);
}

}  // namespace velmora::jobs
