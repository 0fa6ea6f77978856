/*
 * Settles rows that still claim to be in progress although no run in this process holds them. Each
 * mend compares the database's claims with the runs live here, then updates the remaining rows one
 * by one, testing the status again in the update. Batches and jobs go by interrupted_row_ids,
 * invoices by two sets of live claims. Errors stay inside, and the answer is a count of updates.
 */
#include "core/database/interrupted_runs.hpp"

#include <string>
#include <vector>

#include "core/database/live_rows.hpp"
#include "platform/clock.hpp"

namespace velmora::db {

namespace {

// Runs `update` (bound to message, now, id) for each row of `table` that is `running`
// without a live run in this process; a failure marks nothing.
std::int64_t mark_interrupted(const Pool& pool, std::string_view table, const char* update,
                              std::string_view message) noexcept {
    try {
        const std::vector<std::int64_t> ids = interrupted_row_ids(pool, table);
        Connection connection = pool.acquire();
        const std::string now = clock::now_rfc3339();
        std::int64_t marked = 0;
        // The update tests `running` again, so a row that finished after the ids were read is left
        // alone and adds 0 to the count.
        for (std::int64_t id : ids) marked += connection.execute(update, message, now, id);
        return marked;
    } catch (...) {
        return 0;
    }
}

}  // namespace

// The placeholders must stay in the order message, time, id, which is how mark_interrupted binds
// them. COALESCE keeps a finish time already stored and writes the current time only over a null.
std::int64_t mend_interrupted_import_batches(const Pool& pool) noexcept {
    return mark_interrupted(pool, "import_batches",
                            R"sql(
                                UPDATE import_batches SET status = 'failed', error_message = ?, finished_at =
                                COALESCE(finished_at, ?) WHERE id = ? AND status = 'running'
                            )sql",
                            kInterruptedBatchMessage);
}

// Works in two passes: one transaction per interrupted job, then a sweep over sync rows still
// `sending`. The sweep spares a row whose publish job is still `running`, either because it is
// live in this process or because its own transaction failed here; the latter waits for the next
// start.
std::int64_t mend_interrupted_jobs(const Pool& pool) noexcept {
    std::int64_t marked = 0;
    try {
        const std::vector<std::int64_t> ids = interrupted_row_ids(pool, "jobs");
        const std::string now = clock::now_rfc3339();
        for (std::int64_t id : ids) {
            // The job and its sync row change together: a failure leaves both as they were,
            // the job still `running`, so the next start mends them again.
            try {
                // The try sits inside the loop, so a job that cannot be mended does not stop those
                // after it. Within the transaction the sync row must be updated first: its EXISTS
                // looks for the job as `running`, and would match nothing once the job's status
                // had changed.
                Transaction tx = pool.begin_write();
                // A publish that had begun its send: the marketplace may have the product.
                const std::int64_t sends = tx.execute(R"sql(
                    UPDATE product_marketplace_syncs SET last_publish_status = 'unknown', last_publish_message = ?1,
                    updated_at = ?2 WHERE last_publish_status = 'sending' AND EXISTS (SELECT 1 FROM jobs j
                    WHERE j.id = ?3 AND j.status = 'running' AND j.job_type = 'publish_product'
                    AND CAST(json_extract(j.payload, '$.product_id') AS INTEGER) = product_marketplace_syncs.product_id
                    AND CAST(json_extract(j.payload, '$.marketplace_id') AS INTEGER) =
                    product_marketplace_syncs.marketplace_id)
                )sql",
                                                      kInterruptedPublishSendMessage, now, id);
                // A deletion of products resumes with the products it has left: each batch
                // it ran was whole.
                const std::int64_t resumed = tx.execute(R"sql(
                    UPDATE jobs SET status = 'pending', locked_at = NULL, locked_by = NULL, error_message = ?,
                    next_run_at = ?, updated_at = ? WHERE id = ? AND status = 'running' AND job_type = 'delete_products'
                )sql",
                                                        kInterruptedDeletionMessage, now, now, id);
                // Only a product deletion gives a nonzero `resumed`; other jobs fall through to
                // `failed`. For a publish job with one row `sending`, sends = 1 and resumed = 0,
                // so the job is failed with the text that warns of an unknown outcome. With sends
                // = 0 it gets the general text.
                const std::int64_t job = resumed > 0 ? resumed
                                                     : tx.execute(R"sql(
                    UPDATE jobs SET status = 'failed', locked_at = NULL, locked_by = NULL, error_message = ?,
                    next_run_at = NULL, updated_at = ? WHERE id = ? AND status = 'running'
                )sql",
                                                                  sends > 0 ? kInterruptedPublishSendMessage
                                                                            : kInterruptedJobMessage,
                                                                  now, id);
                // The job is counted only after the commit, so a commit that throws adds nothing.
                tx.commit();
                marked += job;
            } catch (...) {
            }
        }
        // A sync row still `sending` without a running publish job of its product (one an
        // earlier start marked failed without its row): no send is under way for it.
        pool.execute(R"sql(
            UPDATE product_marketplace_syncs SET last_publish_status = 'unknown', last_publish_message = ?1,
            updated_at = ?2 WHERE last_publish_status = 'sending' AND NOT EXISTS (SELECT 1 FROM jobs j
            WHERE j.status = 'running' AND j.job_type = 'publish_product'
            AND CAST(json_extract(j.payload, '$.product_id') AS INTEGER) = product_marketplace_syncs.product_id
            AND CAST(json_extract(j.payload, '$.marketplace_id') AS INTEGER) =
            product_marketplace_syncs.marketplace_id)
        )sql",
                     kInterruptedPublishSendMessage, now);
    } catch (...) {
    }
    // Sync rows changed by the sweep are not in this count, and an error in the sweep does not
    // lose the jobs already committed.
    return marked;
}

// An invoice can carry two separate claims, issuing and link sending, each checked against its own
// set of live ids. That way a live send does not keep an abandoned issue claimed, nor the reverse.
std::int64_t mend_interrupted_invoice_claims(const Pool& pool) noexcept {
    try {
        const auto issuing = live_row_ids(kInvoiceIssueClaim, pool.path());
        const auto sending = live_row_ids(kInvoiceSendClaim, pool.path());
        Connection connection = pool.acquire();
        const std::string now = clock::now_rfc3339();
        std::vector<std::int64_t> drafts;
        std::vector<std::int64_t> sends;
        {
            // The block ends the read before the updates start on the same connection. `IS` yields
            // 0 for a null submission status, where `=` would yield null.
            Statement stmt = connection.prepare(R"sql(
                SELECT id, status = 'issuing', marketplace_submission_status IS 'sending' FROM invoices
                WHERE status = 'issuing' OR marketplace_submission_status = 'sending'
            )sql");
            while (stmt.step()) {
                const std::int64_t id = stmt.column_int64(0);
                // Example: invoice 7 is `issuing` with a null submission status. If 7 is not in
                // the live issuing set it goes to `drafts`, and the second test, reading 0, keeps
                // it out of `sends`.
                if (stmt.column_int64(1) != 0 && !issuing.contains(id)) drafts.push_back(id);
                if (stmt.column_int64(2) != 0 && !sending.contains(id)) sends.push_back(id);
            }
        }
        std::int64_t released = 0;
        for (std::int64_t id : drafts) {
            released += connection.execute(R"sql(
                UPDATE invoices SET status = 'draft' WHERE id = ? AND status = 'issuing'
            )sql",
                                           id);
        }
        // An interrupted send becomes `unknown`, not unsent, because the link may have arrived;
        // the message tells the user to check before resending.
        for (std::int64_t id : sends) {
            released += connection.execute(R"sql(
                UPDATE invoices SET marketplace_submission_status = 'unknown', marketplace_submission_message = ?,
                updated_at = ? WHERE id = ? AND marketplace_submission_status = 'sending'
            )sql",
                                           kInterruptedInvoiceSendMessage, now, id);
        }
        return released;
    } catch (...) {
        return 0;
    }
}

}  // namespace velmora::db
