#include "core/jobs/variant_outcomes.hpp"

#include <algorithm>

#include "core/jobs/publish_sync.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora::jobs {

namespace {

// The answer's item for a variant sent under `barcode`, if the answer names it.
const marketplace::MarketplaceBatchItemResult* item_for(const marketplace::MarketplaceBatchResult& answer,
                                                        std::string_view barcode) {
    const auto found = std::find_if(answer.items.begin(), answer.items.end(), [barcode](const auto& item) {
        return item.barcode && text::trim(*item.barcode) == barcode;
    });
    return found == answer.items.end() ? nullptr : &*found;
}

}  // namespace

std::vector<std::int64_t> accepted_variants_of_partial(const ActiveCatalogLink& link, std::int64_t product_id,
                                                       std::int64_t marketplace_id) {
    std::vector<std::int64_t> accepted;
    db::Connection connection = link.pool.acquire();
    db::Statement stmt = connection.prepare(R"sql(
        SELECT v.variant_id FROM product_marketplace_sync_variants v JOIN product_marketplace_syncs s
        ON s.product_id = v.product_id AND s.marketplace_id = v.marketplace_id
        WHERE v.product_id = ?1 AND v.marketplace_id = ?2 AND v.status = ?3 AND s.last_publish_status = ?4
        ORDER BY v.variant_id
    )sql");
    stmt.bind_all(product_id, marketplace_id, kVariantAccepted, kSyncPartial);
    while (stmt.step()) accepted.push_back(stmt.column_int64(0));
    return accepted;
}

void record_sent_variants(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id,
                          const std::vector<marketplace::SentVariantCodes>& sent, std::string_view status,
                          const std::optional<std::string>& batch_id) {
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = link.pool.begin_write();
    for (const marketplace::SentVariantCodes& variant : sent) {
        tx.execute(R"sql(
            INSERT INTO product_marketplace_sync_variants (product_id, marketplace_id, variant_id, barcode,
            batch_id, status, message, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7)
            ON CONFLICT (product_id, marketplace_id, variant_id) DO UPDATE SET barcode = excluded.barcode,
            batch_id = excluded.batch_id, status = excluded.status, message = NULL,
            updated_at = excluded.updated_at
        )sql",
                   product_id, marketplace_id, variant.variant_id, std::string(text::trim(variant.barcode)),
                   batch_id, status, now);
    }
    tx.commit();
}

std::string_view apply_variant_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                        std::int64_t marketplace_id, const std::string& batch_id,
                                        const marketplace::MarketplaceBatchResult& answer,
                                        bool batch_success) {
    const std::string_view verdict = batch_success ? kSyncSuccess : kSyncFailed;
    ensure_sync_rows_owned(link);
    const std::string now = clock::now_rfc3339();
    db::Transaction tx = link.pool.begin_write();
    struct Sent {
        std::int64_t variant_id;
        std::string barcode;
    };
    std::vector<Sent> sent;
    {
        db::Statement stmt = tx.prepare(R"sql(
            SELECT variant_id, barcode FROM product_marketplace_sync_variants
            WHERE product_id = ?1 AND marketplace_id = ?2 AND batch_id = ?3
        )sql");
        stmt.bind_all(product_id, marketplace_id, batch_id);
        while (stmt.step()) sent.push_back({stmt.column_int64(0), stmt.column_text(1)});
    }
    if (sent.empty()) return verdict;

    for (const Sent& variant : sent) {
        const marketplace::MarketplaceBatchItemResult* item = item_for(answer, variant.barcode);
        const bool refused = item ? item->failed : !batch_success;
        std::optional<std::string> message;
        if (refused) message = item && !item->reason.empty() ? item->reason : answer.message;
        tx.execute(R"sql(
            UPDATE product_marketplace_sync_variants SET status = ?1, message = ?2, updated_at = ?3
            WHERE product_id = ?4 AND marketplace_id = ?5 AND variant_id = ?6
        )sql",
                   refused ? kVariantRefused : kVariantAccepted, message, now, product_id, marketplace_id,
                   variant.variant_id);
    }
    const std::int64_t refused = tx.connection().query_int64(R"sql(
        SELECT COUNT(*) FROM product_marketplace_sync_variants WHERE product_id = ?1 AND marketplace_id = ?2
        AND status = ?3
    )sql",
                                                             product_id, marketplace_id, kVariantRefused);
    const std::int64_t accepted = tx.connection().query_int64(R"sql(
        SELECT COUNT(*) FROM product_marketplace_sync_variants WHERE product_id = ?1 AND marketplace_id = ?2
        AND status = ?3
    )sql",
                                                              product_id, marketplace_id, kVariantAccepted);
    tx.commit();
    // A failed batch whose refusal names no variant it holds stays failed.
    if (refused == 0) return verdict;
    return accepted > 0 ? kSyncPartial : kSyncFailed;
}

}  // namespace velmora::jobs
