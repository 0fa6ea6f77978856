#include "core/jobs/variant_outcomes.hpp"

#include <algorithm>
#include <map>

#include "core/jobs/publish_sync.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora::jobs {

namespace {

// A variant as a send recorded it.
struct SentRow {
    std::int64_t variant_id = 0;
    std::string barcode;
    std::string sku;
};

// Writes each row's judgement and answers the product's status from all its rows.
std::string_view judge_rows(db::Transaction& tx, std::int64_t product_id, std::int64_t marketplace_id,
                            const std::vector<SentRow>& rows,
                            const marketplace::MarketplaceBatchResult& answer) {
    const std::string now = clock::now_rfc3339();
    std::vector<marketplace::SentVariantCodes> sent;
    for (const SentRow& row : rows) sent.push_back({row.variant_id, row.barcode, row.sku});
    const std::vector<marketplace::VariantJudgement> judgements = marketplace::judge_variants(answer, sent);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SentRow& row = rows[i];
        const marketplace::VariantJudgement& judged = judgements[i];
        std::optional<std::string> message;
        std::string_view status = kVariantAccepted;
        if (judged.verdict == marketplace::VariantVerdict::Refused) {
            status = kVariantRefused;
            message = judged.reason;
        } else if (judged.verdict == marketplace::VariantVerdict::Unconfirmed) {
            status = kVariantUnconfirmed;
            message = judged.reason.empty() ? std::string(kUnmentionedVariantMessage) : judged.reason;
        }
        tx.execute(R"sql(
            UPDATE product_marketplace_sync_variants SET status = ?1, message = ?2, updated_at = ?3
            WHERE product_id = ?4 AND marketplace_id = ?5 AND variant_id = ?6
        )sql",
                   status, message, now, product_id, marketplace_id, row.variant_id);
    }
    const auto count = [&](std::string_view status) {
        return tx.connection().query_int64(R"sql(
            SELECT COUNT(*) FROM product_marketplace_sync_variants WHERE product_id = ?1 AND marketplace_id = ?2
            AND status = ?3
        )sql",
                                           product_id, marketplace_id, status);
    };
    const std::int64_t refused = count(kVariantRefused);
    const std::int64_t accepted = count(kVariantAccepted);
    const std::int64_t unconfirmed = count(kVariantUnconfirmed);
    // One part of a two-part send taken and the other refused: taken in part, whatever the
    // variants' rows say.
    if (answer.taken_in_part && unconfirmed == 0) return kSyncPartial;
    if (refused > 0) return accepted + unconfirmed > 0 ? kSyncPartial : kSyncFailed;
    if (unconfirmed > 0) return kSyncUnconfirmed;
    // No variant refused: a batch that failed as a whole stays failed.
    return answer.is_success ? kSyncSuccess : kSyncFailed;
}

std::vector<SentRow> read_rows(db::Statement& stmt) {
    std::vector<SentRow> rows;
    while (stmt.step())
        rows.push_back(
            {stmt.column_int64(0), stmt.column_text(1), stmt.is_null(2) ? "" : stmt.column_text(2)});
    return rows;
}

}  // namespace

std::map<std::int64_t, std::string> sent_variant_statuses(const ActiveCatalogLink& link,
                                                          std::int64_t product_id,
                                                          std::int64_t marketplace_id) {
    std::map<std::int64_t, std::string> statuses;
    db::Connection connection = link.pool.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        SELECT v.variant_id, v.status FROM product_marketplace_sync_variants v JOIN product_marketplace_syncs s
        ON s.product_id = v.product_id AND s.marketplace_id = v.marketplace_id
        WHERE v.product_id = ?1 AND v.marketplace_id = ?2
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    while (stmt.step()) statuses.emplace(stmt.column_int64(0), stmt.column_text(1));
    return statuses;
}

void record_sent_variants(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id,
                          const std::vector<marketplace::SentVariantCodes>& sent, std::string_view status,
                          const std::optional<std::string>& batch_id) {
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = link.pool.begin_write();
    for (const marketplace::SentVariantCodes& variant : sent) {
        tx.execute(R"sql(
            INSERT INTO product_marketplace_sync_variants (product_id, marketplace_id, variant_id, barcode, sku,
            batch_id, status, message, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, ?8)
            ON CONFLICT (product_id, marketplace_id, variant_id) DO UPDATE SET barcode = excluded.barcode,
            sku = excluded.sku, batch_id = excluded.batch_id, status = excluded.status, message = NULL,
            updated_at = excluded.updated_at
        )sql",
                   product_id, marketplace_id, variant.variant_id, std::string(text::trim(variant.barcode)),
                   std::string(text::trim(variant.sku)), batch_id, status, now);
    }
    tx.commit();
}

std::string_view apply_variant_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                        std::int64_t marketplace_id, const std::string& batch_id,
                                        const marketplace::MarketplaceBatchResult& answer) {
    ensure_sync_rows_owned(link);
    db::Transaction tx = link.pool.begin_write();
    std::vector<SentRow> rows;
    {
        db::Statement stmt = tx.prepare(R"sql(
            SELECT variant_id, barcode, sku FROM product_marketplace_sync_variants
            WHERE product_id = ?1 AND marketplace_id = ?2 AND batch_id = ?3
        )sql");
        stmt.bind_all(product_id, marketplace_id, batch_id);
        rows = read_rows(stmt);
    }
    // A send recorded before the rows were kept: the batch's verdict stands.
    if (rows.empty())
        return answer.is_success ? kSyncSuccess : answer.taken_in_part ? kSyncPartial : kSyncFailed;
    const std::string_view status = judge_rows(tx, product_id, marketplace_id, rows, answer);
    tx.commit();
    return status;
}

std::string_view apply_send_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                     std::int64_t marketplace_id,
                                     const std::vector<marketplace::SentVariantCodes>& sent,
                                     const marketplace::MarketplaceBatchResult& answer) {
    ensure_sync_rows_owned(link);
    std::vector<SentRow> rows;
    for (const marketplace::SentVariantCodes& variant : sent)
        rows.push_back({variant.variant_id, variant.barcode, variant.sku});
    db::Transaction tx = link.pool.begin_write();
    const std::string_view status = judge_rows(tx, product_id, marketplace_id, rows, answer);
    tx.commit();
    return status;
}

}  // namespace velmora::jobs
