/*
 * Lists sync records from the active profile's database, either for one product or for one
 * marketplace's publishing. Both listings sort by last change, with the id settling ties so that
 * the order stays stable, and both cap the number of rows.
 */
#include <algorithm>

#include "commands/publication/publication.hpp"
#include "commands/publication/sync_row_sql.hpp"
#include "core/database/row_queries.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

constexpr std::int64_t kDefaultPublishSyncLimit = 100;
constexpr std::int64_t kMaxPublishSyncLimit = 500;

}  // namespace

std::vector<ProductMarketplaceSyncRow> list_product_marketplace_syncs(const AppState& state,
                                                                      std::int64_t product_id) {
    db::Connection connection = state.active_pool().acquire();
    // The shared SELECT ends after its joins, so the WHERE, ORDER BY and LIMIT can be appended
    // directly.
    return db::query_rows<ProductMarketplaceSyncRow>(connection,
                                                     std::string(kProductMarketplaceSyncSelect) + R"sql(
            WHERE pms.product_id = ? ORDER BY pms.updated_at DESC, pms.id DESC LIMIT 50
        )sql",
                                                     product_id);
}

std::vector<PublishSyncRow> list_marketplace_publish_syncs(
    const AppState& state, const ListMarketplacePublishSyncsRequest& request) {
    // Lowered here and compared with LOWER of the stored status, so " Failed " finds 'failed' and
    // 'FAILED' alike.
    std::optional<std::string> filter = text::to_lower(text::trim(request.status.value_or("")));
    // An empty optional leaves ?2 NULL, which switches the status condition off.
    if (filter->empty() || *filter == "all") filter.reset();
    // An absent limit gives 100, while 0 becomes 1 and 900 becomes 500.
    const std::int64_t limit =
        std::clamp<std::int64_t>(request.limit.value_or(kDefaultPublishSyncLimit), 1, kMaxPublishSyncLimit);
    db::Connection connection = state.active_pool().acquire();
    // Records without a publish status are left out even when no filter is set, and the inner
    // joins drop those whose product or marketplace is not in this database.
    return db::query_rows<PublishSyncRow>(connection, R"sql(
        SELECT pms.id, pms.product_id, pms.marketplace_id, p.name AS product_name, p.brand, p.category_path,
               m.name AS marketplace_name, pms.marketplace_code, pms.external_product_id,
               pms.last_publish_status, pms.last_publish_message, pms.last_published_at,
               pms.last_publish_batch_id, pms.last_publish_batch_status, pms.last_publish_batch_checked_at,
               pms.updated_at
        FROM product_marketplace_syncs pms
        JOIN products p ON p.id = pms.product_id
        JOIN marketplaces m ON m.id = pms.marketplace_id
        WHERE pms.marketplace_id = ?1 AND pms.last_publish_status IS NOT NULL
          AND (?2 IS NULL OR LOWER(pms.last_publish_status) = ?2)
        ORDER BY pms.updated_at DESC, pms.id DESC
        LIMIT ?3
    )sql",
                                          request.marketplace_id, filter, limit);
}

}  // namespace velmora
