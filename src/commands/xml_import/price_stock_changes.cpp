// The two read-only price/stock lists: the detected changes and one change's history.

#include <algorithm>

#include "commands/xml_import/xml_import.hpp"
#include "core/database/row_queries.hpp"
#include "core/products/variant_store.hpp"
#include "platform/text.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// A status or type filter: absent takes `fallback`; blank or exactly "all" is no filter.
std::optional<std::string> list_filter(const std::optional<std::string>& value, std::string_view fallback) {
    // The fallback serves only an absent value. A blank one is present, so it trims to nothing and
    // lifts the filter instead of taking the fallback.
    const std::string_view trimmed = text::trim(value ? std::string_view(*value) : fallback);
    // The comparison is case-sensitive: "ALL" would be kept as a filter and matched against the
    // column as it stands.
    if (trimmed.empty() || trimmed == "all") return std::nullopt;
    return std::string(trimmed);
}

// An absent limit gives 200 rows without passing through the clamp.
std::int64_t list_limit(const std::optional<std::int64_t>& limit) {
    if (!limit) return 200;
    // Asking for 5 gives a limit of 20, and asking for 5000 gives 1000.
    return std::clamp<std::int64_t>(*limit, 20, 1000);
}

// The marketplace summary of a product is built inside the query, one item per sync row,
// in marketplace order.
constexpr std::string_view kChangesSql = R"(
WITH marketplace_state AS (
    SELECT product_id,
           GROUP_CONCAT(item, ' | ') AS marketplace_summary,
           MAX(last_price_stock_status) AS last_price_stock_status,
           MAX(last_price_stock_message) AS last_price_stock_message,
           MAX(last_price_stock_batch_id) AS last_price_stock_batch_id,
           MAX(last_price_stock_batch_status) AS last_price_stock_batch_status,
           MAX(last_price_stock_synced_at) AS last_price_stock_synced_at
    FROM (
        SELECT pms.product_id,
               m.name || ': ' || COALESCE(pms.last_price_stock_status, 'durum yok')
                   || CASE WHEN pms.last_price_stock_batch_status IS NOT NULL
                           THEN ' / batch ' || pms.last_price_stock_batch_status ELSE '' END
                   || CASE WHEN pms.last_price_stock_message IS NOT NULL
                           THEN ' - ' || pms.last_price_stock_message ELSE '' END AS item,
               pms.last_price_stock_status, pms.last_price_stock_message, pms.last_price_stock_batch_id,
               pms.last_price_stock_batch_status, pms.last_price_stock_synced_at
        FROM product_marketplace_syncs pms
        JOIN marketplaces m ON m.id = pms.marketplace_id
        WHERE pms.product_id IN (SELECT product_id FROM product_changes)
        ORDER BY pms.product_id, m.id
    )
    GROUP BY product_id
)
SELECT pc.id, p.xml_source_id, xs.name AS xml_source_name, s.name AS supplier_name,
       pc.product_id, p.name AS product_name, pc.variant_id, pv.sku, pv.barcode, pv.external_variant_code,
       pc.change_type,
       CAST(json_extract(pc.old_value, '$.sale_price') AS REAL) AS old_sale_price,
       CAST(json_extract(pc.new_value, '$.sale_price') AS REAL) AS new_sale_price,
       CAST(json_extract(pc.old_value, '$.stock_quantity') AS INTEGER) AS old_stock_quantity,
       CAST(json_extract(pc.new_value, '$.stock_quantity') AS INTEGER) AS new_stock_quantity,
       json_extract(pc.old_value, '$.currency') AS old_currency,
       json_extract(pc.new_value, '$.currency') AS new_currency,
       pc.status, pc.detected_at, pc.processed_at,
       ms.marketplace_summary, ms.last_price_stock_status, ms.last_price_stock_message,
       ms.last_price_stock_batch_id, ms.last_price_stock_batch_status, ms.last_price_stock_synced_at,
       pc.queued_job_id,
       CASE WHEN j.id IS NOT NULL THEN j.status ELSE pc.queued_job_status END AS queued_job_status,
       COALESCE(j.error_message, pc.queued_job_message) AS queued_job_message,
       CASE WHEN j.id IS NOT NULL THEN j.updated_at ELSE pc.queued_job_updated_at END AS queued_job_updated_at,
       j.attempt_count AS queued_job_attempt_count, j.max_attempts AS queued_job_max_attempts,
       (SELECT MIN(w.next_run_at) FROM jobs w
        WHERE w.job_type = 'sync_price_stock' AND w.status = 'pending' AND w.attempt_count > 0
          AND w.next_run_at IS NOT NULL
          AND json_extract(w.payload, '$.product_id') = pc.product_id) AS price_stock_retry_at,
)";

// What follows the listing barcodes of the change's variant.
constexpr std::string_view kChangesFrom = R"(
FROM product_changes pc
JOIN products p ON p.id = pc.product_id
LEFT JOIN product_variants pv ON pv.id = pc.variant_id
LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id
LEFT JOIN suppliers s ON s.id = xs.supplier_id
LEFT JOIN jobs j ON j.id = pc.queued_job_id
LEFT JOIN marketplace_state ms ON ms.product_id = pc.product_id
WHERE (?1 IS NULL OR p.xml_source_id = ?1)
  AND (?2 IS NULL OR pc.status = ?2)
  AND (?3 IS NULL OR pc.change_type = ?3)
ORDER BY pc.detected_at DESC, pc.id DESC
LIMIT ?4
)";

}  // namespace

// Each change is joined to a summary grouped per product, so several changes of one product show
// the same marketplace text. The product must exist, while a missing variant, source, supplier or
// job leaves its fields NULL and keeps the change. Status and update time come from the job while
// its row exists, and from the copy stored on the change once it is gone; the stored message also
// stands in when the job has no error text.
std::vector<XmlPriceStockChangeRow> list_xml_price_stock_changes(
    AppState& state, const ListXmlPriceStockChangesRequest& request) {
    // Without a status only pending changes are listed; the caller must send "all" or a blank to
    // see every status.
    const std::optional<std::string> status = list_filter(request.status, "pending");
    // Here the fallback is itself "all", so an absent type means no filter.
    const std::optional<std::string> change_type = list_filter(request.change_type, "all");
    const std::int64_t limit = list_limit(request.limit);

    const db::Pool pool = state.active_pool();
    db::Connection connection = pool.acquire();
    // Joined once, on the first call, and reused afterwards. The first part ends in a comma after
    // the retry time, so the barcodes column has to complete the select list before FROM; "pv" is
    // the variant's alias in the last part.
    static const std::string sql =
        std::string(kChangesSql) + listing_barcodes_column("pv") + std::string(kChangesFrom);
    db::Statement stmt = connection.prepare(sql);
    // The order follows ?1 to ?4 in the query's last part. An empty optional is bound as NULL,
    // which makes its "IS NULL OR" condition true for every row.
    stmt.bind(1, request.xml_source_id).bind(2, status).bind(3, change_type).bind(4, limit);
    return db::step_rows<XmlPriceStockChangeRow>(stmt);
}

// Uses only the source and the type of the request; its status and limit play no part, so the
// figures stay the same whichever status the list is showing.
XmlPriceStockChangeCounts count_xml_price_stock_changes(AppState& state,
                                                        const ListXmlPriceStockChangesRequest& request) {
    const std::optional<std::string> change_type = list_filter(request.change_type, "all");
    const db::Pool pool = state.active_pool();
    db::Connection connection = pool.acquire();
    // Each comparison yields 1 or 0, so the sums count rows: two pending changes and one failed
    // give 2, 0, 0 and 1. Without a GROUP BY there is one row even when nothing matches, and
    // COALESCE turns its NULL sums into 0. Types other than the three named are not counted, even
    // when no type is asked for.
    return db::query_one_row<XmlPriceStockChangeCounts>(connection, R"sql(
        SELECT COALESCE(SUM(pc.status = 'pending'), 0) AS pending, COALESCE(SUM(pc.status = 'queued'), 0) AS queued,
               COALESCE(SUM(pc.status = 'completed'), 0) AS completed,
               COALESCE(SUM(pc.status = 'failed'), 0) AS failed
        FROM product_changes pc JOIN products p ON p.id = pc.product_id
        WHERE pc.change_type IN ('price', 'stock', 'price_stock') AND (?1 IS NULL OR p.xml_source_id = ?1)
          AND (?2 IS NULL OR pc.change_type = ?2)
    )sql",
                                                        request.xml_source_id, change_type);
}

// Answers the latest 100 events at most. An id that is positive but unknown gives an empty list,
// not an error.
std::vector<PriceStockChangeHistoryRow> list_xml_price_stock_change_history(AppState& state,
                                                                            std::int64_t change_id) {
    // Checked before a connection is taken, so an invalid id costs no database work.
    if (change_id <= 0) throw Error("Geçersiz değişim kaydı.");
    const db::Pool pool = state.active_pool();
    db::Connection connection = pool.acquire();
    // The left join keeps events that have no marketplace, with a NULL name. Events with the same
    // time are ordered by id, the higher first.
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT h.id, h.change_id, h.product_id, h.variant_id, h.job_id, h.marketplace_id, m.name AS
            marketplace_name, h.event_type, h.status, h.message, h.batch_id, h.batch_status, h.created_at
            FROM product_change_price_stock_history h LEFT JOIN marketplaces m ON m.id = h.marketplace_id
            WHERE h.change_id = ? ORDER BY h.created_at DESC, h.id DESC LIMIT 100
        )sql");
    stmt.bind_all(change_id);
    return db::step_rows<PriceStockChangeHistoryRow>(stmt);
}

}  // namespace velmora
