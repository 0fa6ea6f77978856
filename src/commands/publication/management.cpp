/*
 * Takes a product's marketplace record into or out of management, with a note on why, and counts
 * the records whose publication failed. Both work on the active profile's sync table.
 */
#include "commands/publication/publication.hpp"
#include "commands/publication/sync_row_sql.hpp"
#include "core/database/row_queries.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

ProductMarketplaceSyncRow update_product_marketplace_management(
    const AppState& state, const UpdateProductMarketplaceManagementRequest& request) {
    const std::string now = clock::now_rfc3339();
    // A missing note and one of blanks are treated alike: both get a standard text that matches
    // the new state, so a changed record always carries a note.
    std::string note(text::trim(request.note.value_or("")));
    if (note.empty())
        note = request.is_managed ? "Yeniden Velmora yönetimine alındı."
                                  : "Kullanıcı tarafından yönetim dışı bırakıldı.";
    db::Connection connection = state.active_pool().acquire();
    const std::int64_t changed = connection.execute(
        R"sql(
            UPDATE product_marketplace_syncs SET is_managed = ?, management_note = ?, management_updated_at = ?,
            updated_at = ? WHERE id = ?
        )sql",
        request.is_managed ? 1 : 0, note, now, now, request.sync_id);
    // An unknown id changes no row, which is how it is noticed.
    if (changed == 0) throw Error("Pazaryeri yayın kaydı bulunamadı.");
    return db::query_one_row<ProductMarketplaceSyncRow>(
        connection, std::string(kProductMarketplaceSyncSelect) + R"sql( WHERE pms.id = ? LIMIT 1)sql",
        request.sync_id);
}

FailedPublicationCounts count_failed_publications(const AppState& state) {
    // SQLite's comparisons give 1 or 0, so each SUM counts the rows where its test holds, and
    // COALESCE turns the null of an empty set into 0. A send that succeeded but was rejected later
    // counts as failed; a partial one stays partial even when rejected. Rows failed, success with
    // rejection, and partial with rejection thus give 2 failed and 1 partial.
    return db::query_one_row<FailedPublicationCounts>(state.active_pool(), R"sql(
        SELECT COALESCE(SUM(last_publish_status = 'failed' OR (last_publish_status = 'success'
        AND marketplace_rejected_at IS NOT NULL)), 0) AS failed_count,
        COALESCE(SUM(last_publish_status = 'partial'), 0) AS partial_count FROM product_marketplace_syncs
        WHERE last_publish_status IN ('failed', 'partial') OR marketplace_rejected_at IS NOT NULL
    )sql");
}

}  // namespace velmora
