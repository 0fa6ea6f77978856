// Queueing selected price/stock changes by hand: one `sync_price_stock` job per product
// and linked marketplace under management, the changes marked `queued`, one history event per change that
// got a new job. The reads, gates, jobs and marks of a selection share one write
// transaction (one per 2,000 products of a very large one); each is one statement for the
// whole group but the job inserts, one per job.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "commands/xml_import/xml_import.hpp"
#include "core/collection_rules.hpp"
#include "core/xml_import/price_stock_jobs.hpp"
#include "platform/clock.hpp"
#include "records/row_mapper.hpp"

namespace velmora {

namespace {

// Products per write transaction. A selection of every pending difference can hold tens of
// thousands; each transaction then holds the write lock for about a tenth of a second, so
// the job runner and the other writers never wait long for it.
constexpr std::size_t kProductsPerTransaction = 2000;

// One requested change with one of its product's sync records (none when it has none).
struct PriceStockChangeTargetRow {
    std::int64_t change_id = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::int64_t> marketplace_id;
    std::optional<std::string> marketplace_name;
    std::int64_t is_managed = 1;
};
VELMORA_RECORD(PriceStockChangeTargetRow, change_id, product_id, product_name, marketplace_id,
               marketplace_name, is_managed)

constexpr std::string_view kTargetsSql =
    R"sql(
        SELECT pc.id AS change_id, p.id AS product_id, p.name AS product_name, pms.marketplace_id,
        m.name AS marketplace_name, COALESCE(pms.is_managed, 1) AS is_managed
        FROM product_changes pc JOIN products p ON p.id = pc.product_id
        LEFT JOIN product_marketplace_syncs pms ON pms.product_id = p.id
        LEFT JOIN marketplaces m ON m.id = pms.marketplace_id
        WHERE pc.id IN (SELECT value FROM json_each(?1)) AND pc.status IN ('pending', 'failed')
        ORDER BY pc.id, pms.id
    )sql";

// What a change's rows say: its product, its synced marketplaces and names, and those
// under management.
struct ChangeTarget {
    std::int64_t product_id = 0;
    std::string product_name;
    std::set<std::int64_t> marketplaces;
    std::vector<std::string> names;
    std::set<std::int64_t> managed;
};

struct ProductJobs {
    std::set<std::int64_t> marketplaces;
    std::uint64_t queued = 0;
    std::optional<std::int64_t> last_job;
};

std::string_view settle_scope(const std::string& scope) {
    if (scope.empty() || scope == xml_import::kScopePriceStock) return xml_import::kScopePriceStock;
    if (scope == xml_import::kScopeStockOnly) return xml_import::kScopeStockOnly;
    throw Error("Desteklenmeyen fiyat/stok gönderim kapsamı.");
}

// A JSON array of ids, bound as one parameter and opened with json_each.
std::string id_array(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (const std::int64_t id : ids) {
        if (out.size() > 1) out += ',';
        out += std::to_string(id);
    }
    return out + ']';
}

// The changes (ascending) in groups whose products number at most
// kProductsPerTransaction, all changes of one product in one group. Ids that name no
// change go with the first group, which reports them.
std::vector<std::vector<std::int64_t>> group_by_product(const db::Pool& pool,
                                                        const std::set<std::int64_t>& ids) {
    std::map<std::int64_t, std::vector<std::int64_t>> by_product;
    std::set<std::int64_t> unknown = ids;
    {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(
            SELECT id, product_id FROM product_changes WHERE id IN (SELECT value FROM json_each(?1))
        )sql");
        stmt.bind_all(id_array({ids.begin(), ids.end()}));
        while (stmt.step()) {
            by_product[stmt.column_int64(1)].push_back(stmt.column_int64(0));
            unknown.erase(stmt.column_int64(0));
        }
    }
    std::vector<std::vector<std::int64_t>> groups(1,
                                                  std::vector<std::int64_t>(unknown.begin(), unknown.end()));
    std::size_t products = 0;
    for (auto& [product_id, changes] : by_product) {
        if (products == kProductsPerTransaction) {
            groups.emplace_back();
            products = 0;
        }
        groups.back().insert(groups.back().end(), changes.begin(), changes.end());
        ++products;
    }
    for (auto& group : groups) std::sort(group.begin(), group.end());
    return groups;
}

// The requested changes of the group found still pending or failed, with their product and
// its synced marketplaces.
std::map<std::int64_t, ChangeTarget> read_targets(db::Transaction& tx,
                                                  const std::vector<std::int64_t>& change_ids) {
    std::map<std::int64_t, ChangeTarget> found;
    db::Statement stmt = tx.prepare(kTargetsSql);
    stmt.bind_all(id_array(change_ids));
    if (!stmt.step()) return found;
    RowMapper<PriceStockChangeTargetRow> mapper(stmt.raw());
    do {
        PriceStockChangeTargetRow row = mapper.read();
        ChangeTarget& target = found[row.change_id];
        target.product_id = row.product_id;
        target.product_name = std::move(row.product_name);
        if (!row.marketplace_id) continue;
        target.marketplaces.insert(*row.marketplace_id);
        if (row.marketplace_name &&
            std::find(target.names.begin(), target.names.end(), *row.marketplace_name) == target.names.end())
            target.names.push_back(std::move(*row.marketplace_name));
        if (row.is_managed != 0) target.managed.insert(*row.marketplace_id);
    } while (stmt.step());
    return found;
}

// Gates each change: one not found or without a managed listing is skipped with its reason;
// the rest are marked queued and their products' managed marketplaces collected.
std::map<std::int64_t, ProductJobs> gate_changes(const std::vector<std::int64_t>& change_ids,
                                                 std::map<std::int64_t, ChangeTarget>& found,
                                                 std::map<std::int64_t, PriceStockChangeQueueItem>& items,
                                                 EnqueueXmlPriceStockChangesResult& result) {
    std::map<std::int64_t, ProductJobs> targets;
    for (const std::int64_t id : change_ids) {
        PriceStockChangeQueueItem& item = items[id];
        item.change_id = id;
        const auto at = found.find(id);
        if (at == found.end()) {
            item.status = "skipped";
            item.reason = "Kuyruğa alınabilir değişim bulunamadı veya daha önce işlenmiş.";
            continue;
        }
        ChangeTarget& target = at->second;
        item.product_id = target.product_id;
        item.product_name = target.product_name;
        if (!target.names.empty()) item.marketplace_names = fmt::format("{}", fmt::join(target.names, ","));
        if (target.managed.empty()) {
            item.status = "skipped";
            item.reason = !target.marketplaces.empty() ? "Bu ürünün pazaryeri yayınları yönetim dışı."
                                                       : "Bu ürün için pazaryeri bağlantısı yok.";
            continue;
        }
        ++result.selected_changes;
        item.status = "queued";
        item.marketplace_count = target.marketplaces.size();
        targets[target.product_id].marketplaces.insert(target.managed.begin(), target.managed.end());
    }
    return targets;
}

// One job per product and managed marketplace (none where one is already waiting), counted
// per product with the last one queued.
void queue_jobs(db::Transaction& tx, std::map<std::int64_t, ProductJobs>& targets, std::string_view scope,
                const std::string& now, EnqueueXmlPriceStockChangesResult& result) {
    std::vector<xml_import::ProductMarketplace> pairs;
    for (const auto& [product_id, jobs] : targets)
        for (const std::int64_t marketplace_id : jobs.marketplaces)
            pairs.emplace_back(product_id, marketplace_id);
    const auto queued = xml_import::queue_sync_price_stock_jobs(tx.connection(), pairs, scope, false, now);
    for (const auto& [pair, job] : queued) {
        ProductJobs& jobs = targets[pair.first];
        ++jobs.queued;
        jobs.last_job = job;  // in marketplace order: the last one queued
    }
    result.marketplace_jobs_queued += queued.size();
    result.affected_products += targets.size();
}

// Says on each queued item how many jobs its product got; answers the marks
// [[change, job or null], ...] of the queued changes.
std::string mark_items(const std::vector<std::int64_t>& change_ids,
                       std::map<std::int64_t, ProductJobs>& targets,
                       std::map<std::int64_t, PriceStockChangeQueueItem>& items) {
    std::string marks = "[";
    for (const std::int64_t id : change_ids) {
        PriceStockChangeQueueItem& item = items[id];
        if (item.status != "queued") continue;
        const ProductJobs& jobs = targets[*item.product_id];
        item.queued_job_count = jobs.queued;
        item.reason = item.queued_job_count > 0
                          ? fmt::format("{} pazaryeri job'u oluşturuldu.", item.queued_job_count)
                          : std::string("Pazaryeri job'u zaten kuyrukta veya çalışıyor.");
        if (marks.size() > 1) marks += ',';
        marks += fmt::format("[{},{}]", id, jobs.last_job ? std::to_string(*jobs.last_job) : "null");
    }
    return marks + ']';
}

// Marks the changes queued under their jobs and writes one history event per change that
// got a new job.
void write_marks(db::Transaction& tx, const std::string& marks, const std::string& now) {
    // The unary + keeps the status index out, so the marks drive the update by id
    // instead of every pending change scanning the marks.
    tx.execute(
        R"sql(
            UPDATE product_changes SET status = 'queued', processed_at = ?1, queued_job_id = COALESCE(q.job_id,
            product_changes.queued_job_id), queued_job_status = 'pending', queued_job_message = NULL,
            queued_job_updated_at = ?1
            FROM (SELECT json_extract(value, '$[0]') AS change_id, json_extract(value, '$[1]') AS job_id
                  FROM json_each(?2)) AS q
            WHERE product_changes.id = q.change_id AND +product_changes.status IN ('pending', 'failed')
            AND EXISTS (SELECT 1 FROM product_marketplace_syncs pms WHERE pms.product_id =
            product_changes.product_id AND COALESCE(pms.is_managed, 1) <> 0)
        )sql",
        now, marks);
    tx.execute(
        R"sql(
            INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
            marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
            SELECT pc.id, pc.product_id, pc.variant_id, json_extract(q.value, '$[1]'), NULL, 'queued',
            'pending', ?1, NULL, NULL, ?2
            FROM json_each(?3) AS q CROSS JOIN product_changes pc ON pc.id = json_extract(q.value, '$[0]')
            WHERE json_extract(q.value, '$[1]') IS NOT NULL ORDER BY q.key
        )sql",
        std::string_view("Fiyat/stok job'u kuyruğa alındı."), now, marks);
}

// Reads, gates, queues and marks one group of changes in one write transaction; fills
// their items and adds to the totals.
void queue_group(const db::Pool& pool, const std::vector<std::int64_t>& change_ids, std::string_view scope,
                 const std::string& now, std::map<std::int64_t, PriceStockChangeQueueItem>& items,
                 EnqueueXmlPriceStockChangesResult& result) {
    db::Transaction tx = pool.begin_write();
    std::map<std::int64_t, ChangeTarget> found = read_targets(tx, change_ids);
    std::map<std::int64_t, ProductJobs> targets = gate_changes(change_ids, found, items, result);
    queue_jobs(tx, targets, scope, now, result);
    const std::string marks = mark_items(change_ids, targets, items);
    if (marks.size() > 2) write_marks(tx, marks, now);
    tx.commit();
}

}  // namespace

EnqueueXmlPriceStockChangesResult queue_price_stock_changes(
    AppState& state, const EnqueueXmlPriceStockChangesRequest& request) {
    ensure_catalog_editable(state);
    const std::string_view scope = settle_scope(request.scope.get());
    std::set<std::int64_t> ids;
    collect_positive_ids(request.change_ids, ids);
    if (ids.empty()) throw Error("Kuyruğa alınacak değişim seçilmedi.");

    const db::Pool pool = state.active_pool();
    const std::string now = clock::now_rfc3339();
    EnqueueXmlPriceStockChangesResult result;
    std::map<std::int64_t, PriceStockChangeQueueItem> items;
    for (const auto& group : group_by_product(pool, ids)) {
        if (!group.empty()) queue_group(pool, group, scope, now, items, result);
    }
    result.items.reserve(items.size());
    for (auto& [id, item] : items) result.items.push_back(std::move(item));

    result.skipped_products = ids.size() > result.selected_changes ? ids.size() - result.selected_changes : 0;
    result.message = fmt::format("{} değişim incelendi, {} ürün için {} pazaryeri job'u kuyruğa alındı.",
                                 ids.size(), result.affected_products, result.marketplace_jobs_queued);
    return result;
}

}  // namespace velmora
