/*
 * Asks Trendyol about products it took but has not decided on, writes each answer to the product's
 * product_marketplace_syncs row and plans the next look. A job run loads the waiting rows, passes
 * them one by one to read_trendyol_approval_of and then queues its successor from the due times
 * left. The stamps on the row are the shared state: approval_wait_since and approval_read_at set
 * the pace through next_approval_read, and approval_unanswered_at takes a row out of the scheduled
 * reads. An approval or rejection stamp removes the row from the waiting set. Reads asked for by
 * product list or for every waiting product ignore the due times.
 */
#include "core/jobs/approval_reads.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/database/row_queries.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/trendyol/approval.hpp"
#include "records/json_writer.hpp"
#include "records/record.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

// The account's (?1) products Trendyol took in whole or in part and has neither approved nor
// rejected, of those chosen (?2, a JSON array; '' for all).
constexpr std::string_view kWaitingRows = R"sql(
    FROM product_marketplace_syncs WHERE marketplace_id = ?1 AND marketplace_code = 'trendyol'
    AND last_publish_status IN ('success', 'partial') AND marketplace_approved_at IS NULL
    AND marketplace_rejected_at IS NULL AND (?2 = '' OR product_id IN (SELECT value FROM json_each(?2)))
)sql";

// The first listed barcode of the product's listing codes.
std::optional<std::string> first_listed_barcode(const ActiveCatalogLink& link, std::int64_t product_id,
                                                std::int64_t marketplace_id) {
    db::Connection connection = link.pool.acquire();
    std::optional<std::string> barcode;
    std::int64_t first = 0;
    for (const auto& [variant_id, codes] :
         marketplace::load_listing_codes(connection, product_id, marketplace_id)) {
        // The smallest variant id wins whatever order the codes come in: for ids 12, 7, 9 `first`
        // becomes 12, then 7, and stays 7. The test on `barcode` lets the first entry in, as a
        // positive id is not below the starting 0.
        if (!barcode || variant_id < first) {
            barcode = codes.barcode;
            first = variant_id;
        }
    }
    return barcode;
}

// What a read that gave no approval leaves: the rejection (reasons as a JSON array, none
// once Trendyol no longer rejects it), the read's error (none once a read succeeds), and
// whether neither filter lists the product. A product still without a word waits since now
// at the latest.
void record_approval_read(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id,
                          const std::optional<std::vector<std::string>>& rejection,
                          const std::optional<std::string>& read_error, bool not_listed) {
    const std::string now = clock::now_rfc3339();
    // A rejection without reasons becomes the text `[]`, which is not NULL in SQL, so the update
    // still stamps it as a rejection.
    const std::optional<std::string> reasons =
        rejection ? std::optional<std::string>(nlohmann::json(*rejection).dump()) : std::nullopt;
    // ?1 is both the reasons and the flag for a rejection. COALESCE keeps the first moment of a
    // state over repeated reads, while a CASE that falls through gives NULL and clears the column:
    // a listed product loses approval_not_listed_at, a rejected one approval_wait_since.
    link.pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET
        marketplace_rejected_at = CASE WHEN ?1 IS NULL THEN NULL ELSE COALESCE(marketplace_rejected_at, ?3) END,
        marketplace_rejection_reasons = ?1, approval_read_error = ?2, approval_read_at = ?3,
        approval_not_listed_at = CASE WHEN ?6 THEN COALESCE(approval_not_listed_at, ?3) END,
        approval_wait_since = CASE WHEN ?1 IS NULL THEN COALESCE(approval_wait_since, ?3) END,
        updated_at = ?3 WHERE product_id = ?4 AND marketplace_id = ?5
    )sql",
                      reasons, read_error, now, product_id, marketplace_id, not_listed ? 1 : 0);
}

// A failed read keeps what the last read showed and says why on the product's card.
void record_approval_read_error(const ActiveCatalogLink& link, std::int64_t product_id,
                                std::int64_t marketplace_id, const std::string& error) {
    const std::string now = clock::now_rfc3339();
    // approval_read_at moves on a failure too, so a failed read counts in the schedule and the
    // next one waits the usual interval instead of being due at once.
    link.pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET approval_read_error = ?1, approval_read_at = ?2,
        approval_wait_since = COALESCE(approval_wait_since, ?2), updated_at = ?2
        WHERE product_id = ?3 AND marketplace_id = ?4
    )sql",
                      error, now, product_id, marketplace_id);
}

// An approval ends the wait: the rejection, the read error and the not-listed and unanswered marks
// are all cleared. A repeated approval keeps the first approval time, and a stored
// external_product_id stays when no content id comes with the answer.
void record_approval(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id,
                     const marketplace::ListingApproval& approval) {
    const std::string now = clock::now_rfc3339();
    link.pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET marketplace_approved_at = COALESCE(marketplace_approved_at, ?1),
        external_product_id = COALESCE(?2, external_product_id), marketplace_listing_status = ?3,
        marketplace_last_seen_at = ?1, marketplace_rejected_at = NULL, marketplace_rejection_reasons = NULL,
        approval_read_error = NULL, approval_read_at = ?1, approval_not_listed_at = NULL,
        approval_unanswered_at = NULL, updated_at = ?1 WHERE product_id = ?4 AND marketplace_id = ?5
    )sql",
                      now, approval.content_id, approval.on_sale ? "on_sale" : "not_on_sale", product_id,
                      marketplace_id);
}

// A 503 counts only when it names a time to retry after; without one it is recorded like any other
// failed read.
bool rate_limited(const marketplace::MarketplaceStatusError& error) {
    return error.status() == 429 || (error.status() == 503 && error.retry_after_seconds());
}

}  // namespace

// The unapproved filter is asked only when the approved one gives no approval, so an approved
// product costs one call. Both calls share one try block: if the second fails, the first answer is
// dropped and the product is recorded as unread.
ApprovalRead read_trendyol_approval_of(const ActiveCatalogLink& link, const marketplace::Account& account,
                                       std::int64_t product_id, std::int64_t marketplace_id) {
    const std::optional<std::string> barcode = first_listed_barcode(link, product_id, marketplace_id);
    // No request goes out without a barcode; the default answer is `unread` with an empty note.
    if (!barcode) return {};
    marketplace::ListingApproval approval;
    marketplace::PendingApproval pending;
    try {
        approval = marketplace::read_trendyol_approval(account, *barcode);
        if (!approval.approved) pending = marketplace::read_trendyol_unapproved(account, *barcode);
    } catch (const marketplace::MarketplaceStatusError& error) {
        // Thrown on before anything is recorded, so approval_read_at stays as it was and the
        // product is still due when the job runs again.
        if (rate_limited(error)) throw;
        const std::string text = fmt::format("Trendyol onay durumu okunamadı: {}", error.what());
        record_approval_read_error(link, product_id, marketplace_id, text);
        return {ApprovalWord::unread, " " + text};
    } catch (const Error& error) {
        // Unread, the product keeps its last known state; the card says the read failed.
        const std::string text = fmt::format("Trendyol onay durumu okunamadı: {}", error.what());
        record_approval_read_error(link, product_id, marketplace_id, text);
        return {ApprovalWord::unread, " " + text};
    }
    if (approval.approved) {
        record_approval(link, product_id, marketplace_id, approval);
        return {ApprovalWord::approved, " Trendyol ürünü onayladı."};
    }
    using State = marketplace::PendingApprovalState;
    switch (pending.state) {
        case State::rejected: {
            // The reasons are passed even when the list is empty, because their presence is what
            // marks the rejection; nullopt would clear it.
            record_approval_read(link, product_id, marketplace_id, pending.reasons, std::nullopt, false);
            if (pending.reasons.empty())
                return {ApprovalWord::rejected, " Trendyol ürünü reddetti; gerekçe bildirilmedi."};
            return {ApprovalWord::rejected,
                    fmt::format(" Trendyol ürünü reddetti: {}.", fmt::join(pending.reasons, "; "))};
        }
        case State::unknown: {
            // The request succeeded but its status is not one the code knows, so it is kept as a
            // read error with the raw status in the text, and the product goes on waiting.
            const std::string text = fmt::format("Trendyol onay durumu okunamadı: tanınmayan durum \"{}\".",
                                                 pending.status.value_or(""));
            record_approval_read(link, product_id, marketplace_id, std::nullopt, text, false);
            return {ApprovalWord::unread, " " + text};
        }
        case State::not_listed:
            record_approval_read(link, product_id, marketplace_id, std::nullopt, std::nullopt, true);
            return {ApprovalWord::not_listed, " Trendyol ürünü onaylı ve onaysız ürünlerinde listelemiyor."};
        case State::waiting:
            break;
    }
    // With neither rejection nor error given, this clears what earlier reads left, the not-listed
    // stamp included, and starts the wait if it has no start yet.
    record_approval_read(link, product_id, marketplace_id, std::nullopt, std::nullopt, false);
    return {ApprovalWord::waiting, " Trendyol onayı bekleniyor."};
}

std::optional<clock::TimePoint> next_approval_read(clock::TimePoint since,
                                                   std::optional<clock::TimePoint> read_at) {
    const clock::TimePoint end = since + kApprovalWaitLimit;
    // Tested before the end of the wait, so a product that was never read gets one read even when
    // its 14 days have already passed.
    if (!read_at) return since;
    if (*read_at >= end) return std::nullopt;
    // The interval goes by when the last read fell, not by the present time: a read at hour 23.5
    // of the wait is followed by one at 24.5, and that one by the next at 30.5.
    const auto interval =
        *read_at < since + kApprovalFirstDay ? kApprovalFirstDayInterval : kApprovalLaterInterval;
    // The cap puts a last read exactly at the end: after a read at hour 333 the six-hour step
    // would give 339, so hour 336 is returned. A read made at 336 or later then gets no successor.
    return std::min<clock::TimePoint>(*read_at + interval, end);
}

std::int64_t queue_trendyol_approval_reads(const db::Pool& pool, std::int64_t marketplace_id,
                                           clock::TimePoint due,
                                           const std::optional<std::vector<std::int64_t>>& product_ids,
                                           bool every_waiting) {
    const std::string due_text = clock::format_rfc3339(due);
    const std::string now = clock::now_rfc3339();
    // Looking for the standing job and inserting a new one happen in one write transaction, so two
    // callers cannot both find none and each add one.
    db::Transaction tx = pool.begin_write();
    if (!product_ids && !every_waiting) {
        // The account's scheduled reads stand once: an earlier due time moves them forward.
        std::optional<std::int64_t> standing;
        bool later = false;
        {
            // A scheduled job is known by its payload: no product list, and every_waiting false or
            // absent. Jobs for asked reads therefore neither stand in for the scheduled one nor
            // get moved by it.
            db::Statement stmt = tx.connection().prepare(R"sql(
                SELECT id, next_run_at FROM jobs WHERE job_type = 'read_trendyol_approvals'
                AND status = 'pending' AND related_entity_type = 'marketplace' AND related_entity_id = ?
                AND json_extract(payload, '$.product_ids') IS NULL
                AND COALESCE(json_extract(payload, '$.every_waiting'), 0) = 0 ORDER BY id LIMIT 1
            )sql");
            stmt.bind_all(marketplace_id);
            if (stmt.step()) {
                standing = stmt.column_int64(0);
                clock::TimePoint at{};
                // True when the standing job should be moved forward. With the job at 12:00, a due
                // time of 10:00 moves it and 15:00 does not; a time that cannot be parsed is
                // replaced, while a NULL one is left alone.
                later = !stmt.is_null(1) && (!clock::parse_rfc3339(stmt.column_text(1), at) || due < at);
            }
        }
        if (standing) {
            if (later)
                tx.execute("UPDATE jobs SET next_run_at = ?, updated_at = ? WHERE id = ?", due_text, now,
                           *standing);
            tx.commit();
            return *standing;
        }
    }
    const std::string payload =
        write_json(ReadTrendyolApprovalsJobPayload{marketplace_id, product_ids, every_waiting});
    // Inserted over the transaction's own connection, so the job becomes visible with the commit
    // and not before.
    const std::int64_t id = insert_job(tx.connection(),
                                       NewJob{kReadTrendyolApprovals, kReadTrendyolApprovalsPriority, payload,
                                              kEntityMarketplace, marketplace_id, due_text},
                                       now);
    tx.commit();
    return id;
}

std::int64_t count_waiting_approvals(const db::Pool& pool, std::int64_t marketplace_id,
                                     const std::optional<std::vector<std::int64_t>>& product_ids) {
    // No list gives the empty text, which matches every waiting product; an empty list gives `[]`,
    // which matches none.
    const std::string chosen = product_ids ? nlohmann::json(*product_ids).dump() : std::string();
    db::Connection connection = pool.acquire();
    return connection.query_int64(std::string("SELECT COUNT(*) ") + std::string(kWaitingRows), marketplace_id,
                                  chosen);
}

namespace {

// One waiting product of the account, with the times its reads go by.
struct WaitingProduct {
    std::int64_t product_id = 0;
    std::optional<std::string> approval_wait_since;
    std::optional<std::string> approval_read_at;
    // Set once the wait ran out. Scheduled reads skip such a product, but an asked read still
    // takes it.
    std::optional<std::string> approval_unanswered_at;
};
VELMORA_RECORD(WaitingProduct, product_id, approval_wait_since, approval_read_at, approval_unanswered_at)

// Taken (in whole or in part) and neither approved nor rejected.
std::vector<WaitingProduct> load_waiting(const ActiveCatalogLink& link, std::int64_t marketplace_id,
                                         const std::optional<std::vector<std::int64_t>>& product_ids) {
    const std::string chosen = product_ids ? nlohmann::json(*product_ids).dump() : std::string();
    // Products never read come first, as the empty text sorts before a timestamp, then those read
    // longest ago. The order matters because a run stops at its share: products just read move to
    // the back, and the next run starts with those not reached.
    return db::query_rows<WaitingProduct>(
        link.pool,
        std::string("SELECT product_id, approval_wait_since, approval_read_at, approval_unanswered_at ") +
            std::string(kWaitingRows) + " ORDER BY COALESCE(approval_read_at, ''), product_id",
        marketplace_id, chosen);
}

// Missing and unreadable text both give no time, so due_of treats a damaged stamp like an absent
// one.
std::optional<clock::TimePoint> stamp_of(const std::optional<std::string>& text) {
    clock::TimePoint at{};
    if (!text || !clock::parse_rfc3339(*text, at)) return std::nullopt;
    return at;
}

// When the product is read next; none once its wait ran out.
std::optional<clock::TimePoint> due_of(const WaitingProduct& product, clock::TimePoint now) {
    // A row without a start is measured from now: never read, it is due at once; already read, it
    // is due an hour after that read.
    return next_approval_read(stamp_of(product.approval_wait_since).value_or(now),
                              stamp_of(product.approval_read_at));
}

// Keeps the time the wait first ended. The row still counts as neither approved nor rejected, so
// an asked read can find it and a later approval clears the mark.
void mark_unanswered(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id) {
    link.pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET approval_unanswered_at = COALESCE(approval_unanswered_at, ?1),
        updated_at = ?1 WHERE product_id = ?2 AND marketplace_id = ?3
    )sql",
                      clock::now_rfc3339(), product_id, marketplace_id);
}

// What one run did, for its message.
struct RunCounts {
    // `ended` also counts products closed without a read in this run, so it can exceed `read`.
    std::size_t read = 0, approved = 0, rejected = 0, not_listed = 0, unread = 0, ended = 0;
};

void count_word(RunCounts& counts, ApprovalWord word) {
    // A `waiting` answer is counted here alone, so the other counts need not add up to `read`.
    ++counts.read;
    if (word == ApprovalWord::approved) ++counts.approved;
    if (word == ApprovalWord::rejected) ++counts.rejected;
    if (word == ApprovalWord::not_listed) ++counts.not_listed;
    if (word == ApprovalWord::unread) ++counts.unread;
}

// The earliest due time of the account's scheduled reads left, if any.
std::optional<clock::TimePoint> next_due(const ActiveCatalogLink& link, std::int64_t marketplace_id,
                                         clock::TimePoint now) {
    std::optional<clock::TimePoint> next;
    // Loaded afresh, so the stamps this run wrote count, and for the whole account even when the
    // run was given a product list.
    for (const WaitingProduct& product : load_waiting(link, marketplace_id, std::nullopt)) {
        if (product.approval_unanswered_at) continue;
        const auto due = due_of(product, now);
        if (due && (!next || *due < *next)) next = due;
    }
    return next;
}

}  // namespace

// Each product's result is stored as it is read. A rate-limit error leaves the loop before any
// follow-up is queued, but the products read until then keep their results.
std::string handle_read_trendyol_approvals_job(const ActiveCatalogLink& link, const JobRow& job) {
    const auto payload =
        read_job_payload<ReadTrendyolApprovalsJobPayload>(job, "Onay okuma job payload bulunamadi.");
    const marketplace::Account account =
        load_sending_account(link, payload.marketplace_id, "Trendyol onay okuması");
    // One reading of the clock for the whole run, so due tests, ended waits and follow-up jobs are
    // measured against the same moment however long the requests take.
    const clock::TimePoint now = clock::now();
    const bool asked = payload.product_ids || payload.every_waiting.value;
    RunCounts counts;
    bool more = false;
    for (const WaitingProduct& product : load_waiting(link, payload.marketplace_id, payload.product_ids)) {
        if (!asked && product.approval_unanswered_at) continue;
        const auto due = due_of(product, now);
        if (!asked && due && *due > now) continue;
        // No due time means a read was already made at or after the wait's end, so the product is
        // closed without another request.
        if (!asked && !due) {
            mark_unanswered(link, product.product_id, payload.marketplace_id);
            ++counts.ended;
            continue;
        }
        // Tested after the skips, so products that are not due use up none of the share, and
        // `more` is set only when a 51st product is really to be read.
        if (counts.read == kApprovalReadsPerRun) {
            more = true;
            break;
        }
        const ApprovalRead read =
            read_trendyol_approval_of(link, account, product.product_id, payload.marketplace_id);
        count_word(counts, read.word);
        // A read at the wait's end was its last.
        const bool decided = read.word == ApprovalWord::approved || read.word == ApprovalWord::rejected;
        // `now` stands for the read just made, since the loaded row still holds the previous read
        // time. A wait that began 14 days ago or earlier ends here rather than in another run.
        if (!decided && !next_approval_read(stamp_of(product.approval_wait_since).value_or(now), now)) {
            mark_unanswered(link, product.product_id, payload.marketplace_id);
            ++counts.ended;
        }
    }
    // The rest of a long list goes to the next run at once; the waits left, when they fall due.
    if (more && !asked) {
        // The call further down cannot move this job, because the time it asks for is at least
        // `now`.
        queue_trendyol_approval_reads(link.pool, payload.marketplace_id, now);
    } else if (more) {
        queue_trendyol_approval_reads(link.pool, payload.marketplace_id, now, payload.product_ids,
                                      payload.every_waiting.value);
    }
    // An overdue time is raised to now: a product due at 09:00 in a run of 10:00 queues the job
    // for 10:00. Asked runs come through here too, which keeps the account's scheduled reads
    // going.
    if (const auto next = next_due(link, payload.marketplace_id, now))
        queue_trendyol_approval_reads(link.pool, payload.marketplace_id, std::max(*next, now));
    // The 14 days are written into the text, so a change of kApprovalWaitLimit has to be made here
    // as well.
    return fmt::format(
        "Trendyol onay durumu {} ürün için okundu: {} onaylandı, {} reddedildi, {} listelenmedi, {} "
        "okunamadı; "
        "{} üründe 14 günde yanıt gelmedi.",
        counts.read, counts.approved, counts.rejected, counts.not_listed, counts.unread, counts.ended);
}

}  // namespace velmora::jobs
