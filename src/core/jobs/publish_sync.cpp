/*
 * Writes the publish side of a product's sync row with one upsert keyed on product and
 * marketplace, after turning away a profile on the main catalogue. The price/stock columns of the
 * same row are left as they are.
 */
#include "core/jobs/publish_sync.hpp"

#include "core/profiles/profile_rules.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora::jobs {

void ensure_sync_rows_owned(const ActiveCatalogLink& link) {
    if (link.catalog_scope == kScopeMainCatalog)
        throw Error(
            "Ana kataloğu kullanan bu profilde pazaryeri gönderim kaydı tutulamaz; ürünleri ana katalog "
            "profilinden gönderin.");
}

void record_publish_sync(const ActiveCatalogLink& link, std::string_view marketplace_code,
                         std::string_view status, std::string_view message, std::int64_t product_id,
                         std::int64_t marketplace_id, const std::optional<std::string>& external_product_id,
                         const std::optional<std::string>& batch_id,
                         const std::optional<std::string>& batch_status, BatchColumns batch_columns) {
    // The guard comes before the write, so a refused profile throws with no row touched.
    ensure_sync_rows_owned(link);
    // Read once, so publish time, batch check time and update time of one record are equal;
    // created_at gets it too, but only on insert.
    const std::string now = clock::now_rfc3339();
    // ?10 picks the batch rule. With batch A stored and no new id, KeepWhenAbsent keeps A while
    // Replace clears it; the check time becomes NULL either way. Id and status are kept
    // separately, so a new status alone can join the stored id.
    link.pool.execute(
        R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
            external_product_id, last_publish_status, last_publish_message, last_published_at,
            last_publish_batch_id, last_publish_batch_status, last_publish_batch_checked_at, created_at,
            updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CASE WHEN ?8 IS NULL THEN NULL ELSE ?7 END,
            ?7, ?7)
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET marketplace_code = excluded.marketplace_code,
            external_product_id = COALESCE(excluded.external_product_id, external_product_id),
            last_publish_status = excluded.last_publish_status, last_publish_message =
            excluded.last_publish_message, last_published_at = excluded.last_published_at,
            last_publish_batch_id = CASE WHEN ?10 THEN excluded.last_publish_batch_id
            ELSE COALESCE(excluded.last_publish_batch_id, last_publish_batch_id) END,
            last_publish_batch_status = CASE WHEN ?10 THEN excluded.last_publish_batch_status
            ELSE COALESCE(excluded.last_publish_batch_status, last_publish_batch_status) END,
            last_publish_batch_checked_at = excluded.last_publish_batch_checked_at, updated_at =
            excluded.updated_at
        )sql",
        product_id, marketplace_id, marketplace_code, external_product_id, status, message, now, batch_id,
        batch_status, batch_columns == BatchColumns::Replace ? 1 : 0);
}

}  // namespace velmora::jobs
