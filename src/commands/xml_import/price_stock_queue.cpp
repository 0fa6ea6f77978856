// Queueing selected price/stock changes by hand: one `sync_price_stock` job per product
// and linked marketplace under management, the changes marked `queued`, one history event per change that
// got a new job.

#include <fmt/format.h>

#include <map>
#include <set>

#include "commands/xml_import/xml_import.hpp"
#include "core/collection_rules.hpp"
#include "core/xml_import/price_stock_jobs.hpp"
#include "platform/clock.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

struct PriceStockChangeTargetRow {
    std::int64_t change_id = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    std::int64_t marketplace_count = 0;
    std::optional<std::string> marketplace_names;
};
VELMORA_RECORD(PriceStockChangeTargetRow, change_id, product_id, product_name, marketplace_count,
               marketplace_names)

constexpr std::string_view kTargetSql =
    R"sql(
        SELECT pc.id AS change_id, p.id AS product_id, p.name AS product_name, COUNT(DISTINCT
        pms.marketplace_id) AS marketplace_count, GROUP_CONCAT(DISTINCT m.name) AS marketplace_names
        FROM product_changes pc JOIN products p ON p.id = pc.product_id LEFT
        JOIN product_marketplace_syncs pms ON pms.product_id = p.id LEFT JOIN marketplaces m
        ON m.id = pms.marketplace_id WHERE pc.id = ? AND pc.status IN ('pending', 'failed')
        GROUP BY pc.id, p.id, p.name
    )sql";

constexpr std::string_view kPairsSql =
    R"sql(
        SELECT DISTINCT pms.marketplace_id FROM product_changes pc JOIN product_marketplace_syncs pms
        ON pms.product_id = pc.product_id WHERE pc.id = ? AND pc.status IN ('pending', 'failed')
        AND COALESCE(pms.is_managed, 1) <> 0
    )sql";

std::string_view settle_scope(const std::string& scope) {
    if (scope.empty() || scope == xml_import::kScopePriceStock) return xml_import::kScopePriceStock;
    if (scope == xml_import::kScopeStockOnly) return xml_import::kScopeStockOnly;
    throw Error("Desteklenmeyen fiyat/stok gönderim kapsamı.");
}

struct ProductJobs {
    std::set<std::int64_t> marketplaces;
    std::uint64_t queued = 0;
    std::optional<std::int64_t> last_job;
};

}  // namespace

EnqueueXmlPriceStockChangesResult queue_price_stock_changes(
    AppState& state, const EnqueueXmlPriceStockChangesRequest& request) {
    ensure_catalog_editable(state);
    const std::string_view scope = settle_scope(request.scope.get());
    std::set<std::int64_t> ids;
    collect_positive_ids(request.change_ids, ids);
    if (ids.empty()) throw Error("Kuyruğa alınacak değişim seçilmedi.");

    const db::Pool pool = state.active_pool();
    EnqueueXmlPriceStockChangesResult result;
    std::map<std::int64_t, ProductJobs> targets;
    {
        db::Connection connection = pool.acquire();
        for (std::int64_t id : ids) {
            PriceStockChangeQueueItem item;
            item.change_id = id;
            std::optional<PriceStockChangeTargetRow> target;
            {
                db::Statement stmt = connection.prepare(kTargetSql);
                stmt.bind_all(id);
                if (stmt.step()) target = read_row<PriceStockChangeTargetRow>(stmt.raw());
            }
            if (!target) {
                item.status = "skipped";
                item.reason = "Kuyruğa alınabilir değişim bulunamadı veya daha önce işlenmiş.";
                result.items.push_back(std::move(item));
                continue;
            }
            item.product_id = target->product_id;
            item.product_name = target->product_name;
            item.marketplace_names = target->marketplace_names;
            std::vector<std::int64_t> marketplaces;
            {
                db::Statement stmt = connection.prepare(kPairsSql);
                stmt.bind_all(id);
                while (stmt.step()) marketplaces.push_back(stmt.column_int64(0));
            }
            if (marketplaces.empty()) {
                item.status = "skipped";
                item.reason = target->marketplace_count > 0 ? "Bu ürünün pazaryeri yayınları yönetim dışı."
                                                            : "Bu ürün için pazaryeri bağlantısı yok.";
                result.items.push_back(std::move(item));
                continue;
            }
            ++result.selected_changes;
            item.status = "queued";
            item.marketplace_count =
                static_cast<std::uint64_t>(std::max<std::int64_t>(target->marketplace_count, 0));
            targets[target->product_id].marketplaces.insert(marketplaces.begin(), marketplaces.end());
            result.items.push_back(std::move(item));
        }
    }

    const std::string now = clock::now_rfc3339();
    for (auto& [product_id, jobs] : targets) {
        for (std::int64_t marketplace_id : jobs.marketplaces) {
            auto job =
                xml_import::queue_sync_price_stock_job(pool, product_id, marketplace_id, scope, false, now);
            if (!job) continue;
            ++result.marketplace_jobs_queued;
            ++jobs.queued;
            jobs.last_job = job;
        }
    }

    for (PriceStockChangeQueueItem& item : result.items) {
        if (item.status != "queued") continue;
        const auto found = targets.find(*item.product_id);
        item.queued_job_count = found == targets.end() ? 0 : found->second.queued;
        item.reason = item.queued_job_count > 0
                          ? fmt::format("{} pazaryeri job'u oluşturuldu.", item.queued_job_count)
                          : std::string("Pazaryeri job'u zaten kuyrukta veya çalışıyor.");
    }

    for (const PriceStockChangeQueueItem& item : result.items) {
        std::optional<std::int64_t> job_id;
        if (item.product_id) {
            const auto found = targets.find(*item.product_id);
            if (found != targets.end()) job_id = found->second.last_job;
        }
        pool.execute(
            R"sql(
                UPDATE product_changes SET status = 'queued', processed_at = ?, queued_job_id = COALESCE(?,
                queued_job_id), queued_job_status = 'pending', queued_job_message = NULL,
                queued_job_updated_at = ? WHERE id = ? AND status IN ('pending', 'failed') AND EXISTS
                (SELECT 1 FROM product_marketplace_syncs pms WHERE pms.product_id =
                product_changes.product_id AND COALESCE(pms.is_managed, 1) <> 0)
            )sql",
            now, job_id, now, item.change_id);
        if (job_id) {
            pool.execute(
                R"sql(
                    INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
                    marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
                    SELECT id, product_id, variant_id, ?, NULL, 'queued', 'pending', ?, NULL, NULL, ?
                    FROM product_changes WHERE id = ?
                )sql",
                *job_id, std::string_view("Fiyat/stok job'u kuyruğa alındı."), now, item.change_id);
        }
    }

    result.affected_products = targets.size();
    result.skipped_products = ids.size() > result.selected_changes ? ids.size() - result.selected_changes : 0;
    result.message = fmt::format("{} değişim incelendi, {} ürün için {} pazaryeri job'u kuyruğa alındı.",
                                 ids.size(), result.affected_products, result.marketplace_jobs_queued);
    return result;
}

}  // namespace velmora
