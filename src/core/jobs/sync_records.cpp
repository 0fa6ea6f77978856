/*
 * Records how publish and price/stock sends ended, in three places: the sync row of a product and
 * marketplace, the queued product changes, and their history. A price/stock snapshot can go
 * straight into the row's live columns, or wait in a pending column until its outcome is known and
 * then be moved over or dropped. The change update and the history insert narrow their rows with
 * the same variant scope. Each function writes with a single SQL statement, so no write here is
 * left half done.
 */
#include "core/jobs/sync_records.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/database/connection.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"

namespace velmora::jobs {

namespace {

// One upsert per side; only that side's status, message and time change on conflict.
void mark_sync_failed(const db::Pool& pool, std::string_view sql, std::int64_t product_id,
                      std::int64_t marketplace_id, std::string_view marketplace_code,
                      std::string_view message) {
    // One stamp serves as the side's time, created_at and updated_at, all through ?5.
    const std::string now = clock::now_rfc3339();
    // The bind order is fixed here, so a statement passed in must number its parameters as
    // product, marketplace, code, message, time.
    pool.execute(sql, product_id, marketplace_id, marketplace_code, message, now);
}

// The scope's variant ids as a JSON array text; none for every change.
std::optional<std::string> scope_ids(const ChangeScope& scope) {
    // No list and an empty list differ: no list binds NULL, which switches the variant filter off,
    // while an empty list gives "[]", which matches no variant and leaves at most the
    // product-level changes.
    if (!scope.variant_ids) return std::nullopt;
    std::string ids = "[";
    for (const std::int64_t id : *scope.variant_ids) {
        // The text is longer than the opening bracket only after a first id, so ids 7 and 9 give
        // "[7,9]" with no leading comma.
        if (ids.size() > 1) ids += ',';
        ids += std::to_string(id);
    }
    return ids + "]";
}

}  // namespace

// Takes a connection from the pool for this one lookup, for callers that hold no connection of
// their own.
std::string marketplace_code_by_id(const db::Pool& pool, std::int64_t marketplace_id) {
    db::Connection connection = pool.acquire();
    return readiness::marketplace_code_by_id(connection, marketplace_id);
}

// Creates the row if the pair has none yet. On an existing row the external product id, the
// publish batch columns and the whole price/stock side stay as they were.
void mark_publish_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                              std::string_view marketplace_code, std::string_view message) {
    mark_sync_failed(pool,
                     R"sql(
                         INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                         last_publish_status, last_publish_message, last_published_at, created_at, updated_at)
                         VALUES (?1, ?2, ?3, 'failed', ?4, ?5, ?5, ?5)
                         ON CONFLICT (product_id, marketplace_id) DO UPDATE
                         SET marketplace_code = excluded.marketplace_code, last_publish_status = 'failed',
                         last_publish_message = excluded.last_publish_message, last_published_at =
                         excluded.last_published_at, updated_at = excluded.updated_at
                     )sql",
                     product_id, marketplace_id, marketplace_code, message);
}

// The price/stock counterpart of the publish failure. The stored batch, the live marketplace
// values and a pending snapshot are not touched, so a failure does not erase what was last seen on
// the marketplace.
void mark_price_stock_sync_failed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                                  std::string_view marketplace_code, std::string_view message) {
    mark_sync_failed(pool,
                     R"sql(
                         INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                         last_price_stock_status, last_price_stock_message, last_price_stock_synced_at,
                         created_at, updated_at) VALUES (?1, ?2, ?3, 'failed', ?4, ?5, ?5, ?5)
                         ON CONFLICT (product_id, marketplace_id) DO UPDATE
                         SET marketplace_code = excluded.marketplace_code, last_price_stock_status = 'failed',
                         last_price_stock_message = excluded.last_price_stock_message,
                         last_price_stock_synced_at = excluded.last_price_stock_synced_at, updated_at =
                         excluded.updated_at
                     )sql",
                     product_id, marketplace_id, marketplace_code, message);
}

void record_price_stock_sync(const db::Pool& pool, std::string_view marketplace_code, std::string_view status,
                             std::string_view message, std::int64_t product_id, std::int64_t marketplace_id,
                             std::optional<std::string> batch_id, std::optional<std::string> batch_status,
                             std::optional<MarketplaceLiveSnapshot> snapshot, bool replace_batch) {
    const std::string now = clock::now_rfc3339();
    // This flag, bound as ?9, decides whether the live columns are written. Without it the
    // default-built snapshot below would overwrite the stored price, stock, currency and listing
    // status.
    const bool seen = snapshot.has_value();
    const MarketplaceLiveSnapshot live = snapshot.value_or(MarketplaceLiveSnapshot{});
    // ?14 is replace_batch: with batch A stored and no new id, false keeps A and true clears it,
    // and the batch check time becomes NULL in both cases. The last-seen time moves only together
    // with a snapshot, so it keeps telling the age of the live values beside it.
    pool.execute(
        R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            last_price_stock_status, last_price_stock_message, last_price_stock_synced_at,
            last_price_stock_batch_id, last_price_stock_batch_status, last_price_stock_batch_checked_at,
            marketplace_sale_price, marketplace_stock_quantity, marketplace_currency, marketplace_listing_status,
            marketplace_last_seen_at, created_at, updated_at)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, CASE WHEN ?7 IS NULL THEN NULL ELSE ?6 END,
            CASE WHEN ?9 THEN ?10 END, CASE WHEN ?9 THEN ?11 END, CASE WHEN ?9 THEN ?12 END,
            CASE WHEN ?9 THEN ?13 END, CASE WHEN ?9 THEN ?6 END, ?6, ?6)
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET
            marketplace_code = excluded.marketplace_code,
            last_price_stock_status = excluded.last_price_stock_status,
            last_price_stock_message = excluded.last_price_stock_message,
            last_price_stock_synced_at = excluded.last_price_stock_synced_at,
            last_price_stock_batch_id = CASE WHEN ?14 THEN excluded.last_price_stock_batch_id
            ELSE COALESCE(excluded.last_price_stock_batch_id, last_price_stock_batch_id) END,
            last_price_stock_batch_status = CASE WHEN ?14 THEN excluded.last_price_stock_batch_status
            ELSE COALESCE(excluded.last_price_stock_batch_status, last_price_stock_batch_status) END,
            last_price_stock_batch_checked_at = excluded.last_price_stock_batch_checked_at,
            marketplace_sale_price = CASE WHEN ?9 THEN excluded.marketplace_sale_price
            ELSE marketplace_sale_price END,
            marketplace_stock_quantity = CASE WHEN ?9 THEN excluded.marketplace_stock_quantity
            ELSE marketplace_stock_quantity END,
            marketplace_currency = CASE WHEN ?9 THEN excluded.marketplace_currency ELSE marketplace_currency END,
            marketplace_listing_status = CASE WHEN ?9 THEN excluded.marketplace_listing_status
            ELSE marketplace_listing_status END,
            marketplace_last_seen_at = CASE WHEN ?9 THEN excluded.marketplace_last_seen_at
            ELSE marketplace_last_seen_at END,
            updated_at = excluded.updated_at
        )sql",
        product_id, marketplace_id, marketplace_code, status, message, now, batch_id, batch_status, seen,
        live.sale_price, live.stock_quantity, live.currency, live.listing_status, replace_batch);
}

// Parks the values of a send until its outcome is known. Each call overwrites the earlier stash,
// and a call without a snapshot stores NULL, which clears it; the sent variants are then ignored.
void stash_pending_price_stock(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                               const std::optional<MarketplaceLiveSnapshot>& snapshot,
                               const std::vector<marketplace::SentVariantCodes>& sent) {
    std::optional<std::string> kept;
    if (snapshot) {
        // These keys are a stored format: close_pending_price_stock reads the four values by JSON
        // path and pending_price_stock_variants reads the list. A renamed key must change there
        // too, and rows already stashed would still carry the old one.
        nlohmann::json json = {{"sale_price", snapshot->sale_price},
                               {"stock_quantity", snapshot->stock_quantity},
                               {"currency", snapshot->currency},
                               {"listing_status", snapshot->listing_status},
                               {"variants", nlohmann::json::array()}};
        // The codes are kept as they were at the send, so a later reader gets those rather than
        // the product's current ones.
        for (const marketplace::SentVariantCodes& variant : sent)
            json["variants"].push_back(
                {{"variant_id", variant.variant_id}, {"barcode", variant.barcode}, {"sku", variant.sku}});
        kept = json.dump();
    }
    // A plain update, so the sync row must already exist; for a pair without a row nothing is
    // stored.
    pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET pending_price_stock_snapshot = ? WHERE product_id = ? AND marketplace_id = ?
    )sql",
                 kept, product_id, marketplace_id);
}

// Answers nothing when there is no usable stash, but an empty list when the stash exists and names
// no variants, so callers can tell the two apart.
std::optional<std::vector<marketplace::SentVariantCodes>> pending_price_stock_variants(
    const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id) {
    std::optional<std::string> kept;
    {
        // The block ends the statement and the connection's use before the text is parsed.
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(
            SELECT pending_price_stock_snapshot FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        )sql");
        stmt.bind_all(product_id, marketplace_id);
        // A missing row and a NULL column both leave the value empty and end in the same answer.
        if (stmt.step()) kept = stmt.column_optional_text(0);
    }
    if (!kept) return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so fails the next test instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(*kept, nullptr, false);
    // The order matters: indexing a const object by a key it lacks is undefined, so contains has
    // to come before the lookup.
    if (!json.is_object() || !json.contains("variants") || !json["variants"].is_array()) return std::nullopt;
    std::vector<marketplace::SentVariantCodes> sent;
    for (const nlohmann::json& variant : json["variants"]) {
        if (!variant.is_object()) continue;
        // The defaults stand in for missing keys only: an entry without a sku gets an empty one,
        // and one without a variant_id gets 0.
        sent.push_back({variant.value("variant_id", std::int64_t{0}), variant.value("barcode", std::string()),
                        variant.value("sku", std::string())});
    }
    return sent;
}

// Settles the stash: taken moves its four values into the live columns and stamps them as seen
// now, otherwise they are dropped. SQLite evaluates the right-hand sides against the row as it was
// before the update, so the stash can be read and cleared in one statement. A second call finds it
// NULL and changes nothing, so a repeated close cannot blank the live values.
void close_pending_price_stock(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                               bool taken) {
    pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET
        marketplace_sale_price = CASE WHEN ?1 THEN json_extract(pending_price_stock_snapshot, '$.sale_price')
        ELSE marketplace_sale_price END,
        marketplace_stock_quantity = CASE WHEN ?1 THEN json_extract(pending_price_stock_snapshot,
        '$.stock_quantity') ELSE marketplace_stock_quantity END,
        marketplace_currency = CASE WHEN ?1 THEN json_extract(pending_price_stock_snapshot, '$.currency')
        ELSE marketplace_currency END,
        marketplace_listing_status = CASE WHEN ?1 THEN json_extract(pending_price_stock_snapshot,
        '$.listing_status') ELSE marketplace_listing_status END,
        marketplace_last_seen_at = CASE WHEN ?1 THEN ?2 ELSE marketplace_last_seen_at END,
        pending_price_stock_snapshot = NULL
        WHERE product_id = ?3 AND marketplace_id = ?4 AND pending_price_stock_snapshot IS NOT NULL
    )sql",
                 taken, clock::now_rfc3339(), product_id, marketplace_id);
}

// The CASE has no ELSE, so reopening a sale sets sale_closed_at to NULL. Closing one that is
// already closed moves its time forward, and a pair without a sync row is left without one.
void record_sale_closed(const db::Pool& pool, std::int64_t product_id, std::int64_t marketplace_id,
                        bool closed) {
    const std::string now = clock::now_rfc3339();
    pool.execute(
        R"sql(
            UPDATE product_marketplace_syncs SET sale_closed_at = CASE WHEN ?1 THEN ?2 END, updated_at = ?2
            WHERE product_id = ?3 AND marketplace_id = ?4
        )sql",
        closed, now, product_id, marketplace_id);
}

// Touches only changes still queued. Suppose job 8 completes while job 9, another price/stock send
// of the product, is pending: no row is updated, and the changes wait for job 9. Had job 8 failed,
// they would close at once and job 9 would find none queued. An unconfirmed outcome skips that
// wait too, but leaves status and processed_at alone and only fills the queued_job columns and the
// stored result.
void update_price_stock_change_status(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                      std::int64_t marketplace_id, std::string_view status,
                                      std::string_view message, std::int64_t product_id,
                                      const ChangeScope& scope) {
    // The status is written straight into the change rows, so any other word is refused before the
    // database is touched.
    if (status != "completed" && status != "failed" && status != "unconfirmed")
        throw Error("Desteklenmeyen fiyat/stok değişim durumu.");
    const bool failed = status == "failed";
    db::Connection connection = pool.acquire();
    // The id as text stands in for code and name when the marketplace row is gone, so marketplace
    // 12 is reported as "12" and the outcome is still recorded.
    std::string code = std::to_string(marketplace_id);
    std::string name = code;
    {
        db::Statement stmt = connection.prepare(R"sql(SELECT code, name FROM marketplaces WHERE id = ?)sql");
        stmt.bind_all(marketplace_id);
        if (stmt.step()) {
            code = stmt.column_text(0);
            name = stmt.column_text(1);
        }
    }
    // Only a failure carries the marketplace's name in front, as in "Name: message"; the other
    // texts are stored as given.
    const std::string stored = failed ? fmt::format("{}: {}", name, message) : std::string(message);
    // Members sorted by name: marketplace, message, status.
    std::string result = "{\"marketplace\":";
    // The strings go through append_json because the finished text is handed to SQLite's json(),
    // which raises an error on malformed input. That call also makes the result a nested object in
    // new_value rather than a quoted string.
    append_json(result, code);
    result += ",\"message\":";
    append_json(result, stored);
    result += ",\"status\":";
    append_json(result, status);
    result += '}';
    // The job id is compared with IS NOT, so the calling job does not block itself, and a missing
    // id still counts every open job. The first job id stored on a change is kept, while its
    // status, message and time follow the latest outcome.
    const std::string now = clock::now_rfc3339();
    // A success closes the changes only once no other marketplace's send or batch check
    // of the product is still to come; a failure for good closes them at once.
    connection.execute(
        R"sql(
            UPDATE product_changes SET status = CASE WHEN ?1 = 'unconfirmed' THEN status ELSE ?1 END,
            processed_at = CASE WHEN ?1 = 'unconfirmed' THEN processed_at ELSE ?2 END,
            queued_job_id = COALESCE(queued_job_id, ?3), queued_job_status = ?1, queued_job_message = ?4,
            queued_job_updated_at = ?2, new_value =
            json_set(COALESCE(new_value, '{}'), '$.marketplace_result', json(?5)) WHERE product_id = ?6
            AND status = 'queued' AND change_type IN ('price', 'stock', 'price_stock')
            AND (?8 IS NULL OR (variant_id IS NULL AND ?9) OR variant_id IN (SELECT value FROM json_each(?8)))
            AND (?7 OR ?1 = 'unconfirmed' OR NOT EXISTS (SELECT 1 FROM jobs j WHERE j.id IS NOT ?3 AND j.status IN ('pending',
            'running') AND CAST(json_extract(j.payload, '$.product_id') AS INTEGER) = ?6 AND (j.job_type =
            'sync_price_stock' OR (j.job_type = 'check_marketplace_batch' AND json_extract(j.payload,
            '$.operation') = 'sync_price_stock'))))
        )sql",
        status, now, job_id, stored, result, product_id, failed, scope_ids(scope), scope.product_level);
}

// Adds one history row per matching change and none when no change matches. Completed and failed
// changes are included beside queued ones, so it also finds those that
// update_price_stock_change_status has just closed. With a job id, changes of that job or of no
// job match; without one, the job is not filtered. For variants 7 and 9, changes without a variant
// are added only when product_level is set.
void record_price_stock_history(const db::Pool& pool, std::optional<std::int64_t> job_id,
                                std::optional<std::int64_t> marketplace_id, std::string_view event_type,
                                std::string_view status, std::string_view message, std::int64_t product_id,
                                std::optional<std::string> batch_id, std::optional<std::string> batch_status,
                                const ChangeScope& scope) {
    // Rows written by one call share this time, and the ORDER BY inserts them in the order of
    // their change ids.
    const std::string now = clock::now_rfc3339();
    pool.execute(
        R"sql(
            INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
            marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
            SELECT id, product_id, variant_id, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8 FROM product_changes
            WHERE product_id = ?9 AND status IN ('queued', 'completed', 'failed')
            AND change_type IN ('price', 'stock', 'price_stock') AND (?1 IS NULL OR queued_job_id = ?1
            OR queued_job_id IS NULL)
            AND (?10 IS NULL OR (variant_id IS NULL AND ?11) OR variant_id IN (SELECT value FROM json_each(?10)))
            ORDER BY id
        )sql",
        job_id, marketplace_id, event_type, status, message, batch_id, batch_status, now, product_id,
        scope_ids(scope), scope.product_level);
}

}  // namespace velmora::jobs
