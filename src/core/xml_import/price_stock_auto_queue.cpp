/*
 * Turns the price and stock changes an import recorded into marketplace jobs, or only reports
 * them. The policy becomes a rule whose change types go into one SQL condition, shared by the
 * count, the marketplace look-up and the update, so that all three select changes the same way.
 * Jobs are committed first; then each product's changes are set to queued with a job id, which
 * takes them out of the pending set. Changes the policy leaves out, or for which no job comes
 * back, stay pending.
 */
#include "core/xml_import/price_stock_auto_queue.hpp"

#include <fmt/format.h>

#include <map>
#include <vector>

#include "core/xml_import/price_stock_jobs.hpp"
#include "platform/clock.hpp"

namespace velmora::xml_import {

namespace {

// `types` is spliced into the SQL as it stands, so it has to remain fixed text from rule_of. An
// absent `scope` means that nothing is queued.
struct PolicyRule {
    std::string_view types;  // SQL list of the change types considered
    std::optional<std::string_view> scope;
    std::string_view label;
};

// Any policy other than the two named here, an empty one included, queues both price and stock.
// Under "stock_only" a change of type 'price' is not even counted, while a 'price_stock' change is
// queued with the stock scope.
PolicyRule rule_of(const std::string& policy) {
    if (policy == "stock_only") return {"('stock', 'price_stock')", kScopeStockOnly, "sadece stok"};
    if (policy == "report_only") return {"('price', 'stock', 'price_stock')", std::nullopt, ""};
    return {"('price', 'stock', 'price_stock')", kScopePriceStock, "fiyat ve stok"};
}

// The run's changes: pending changes of the source's products detected since its start,
// of the types the policy considers.
struct RunChanges {
    // Kept apart from the condition because listed_pairs puts another JOIN between the two. The
    // space at the end is needed: the text that follows is appended directly.
    static constexpr std::string_view kFrom =
        "FROM product_changes pc JOIN products p ON p.id = pc.product_id ";
    // Has to be declared before `all`: members are initialised in declaration order, and `all` is
    // built from this text.
    std::string where;
    std::string all;  // kFrom and where

    explicit RunChanges(const PolicyRule& rule)
        : where(
              fmt::format("WHERE p.xml_source_id = ?1 AND pc.change_type IN {} AND pc.detected_at >= ?2 AND "
                          "pc.status = 'pending'",
                          rule.types)),
          all(fmt::format("{}{}", kFrom, where)) {}
};

void count_changes(db::Connection& connection, const RunChanges& changes, std::int64_t source_id,
                   const std::string& started_at, XmlPriceStockSummary& summary) {
    // The second figure counts change rows, so it equals the number of variants when each has one
    // pending change. One product with three changed variants gives 1 and 3.
    db::Statement stmt = connection.prepare("SELECT COUNT(DISTINCT pc.product_id), COUNT(*) " + changes.all);
    stmt.bind_all(source_id, started_at);
    if (stmt.step()) {
        summary.changed_products = static_cast<std::uint64_t>(stmt.column_int64(0));
        summary.changed_variants = static_cast<std::uint64_t>(stmt.column_int64(1));
    }
}

// The changed products with the marketplaces each is listed on.
std::vector<ProductMarketplace> listed_pairs(db::Connection& connection, const RunChanges& changes,
                                             std::int64_t source_id, const std::string& started_at) {
    std::vector<ProductMarketplace> pairs;
    db::Statement stmt = connection.prepare(fmt::format(R"sql(
            SELECT DISTINCT pc.product_id, pms.marketplace_id {}JOIN product_marketplace_syncs pms
            ON pms.product_id = pc.product_id {}
        )sql",
                                                        RunChanges::kFrom, changes.where));
    stmt.bind_all(source_id, started_at);
    while (stmt.step()) pairs.emplace_back(stmt.column_int64(0), stmt.column_int64(1));
    return pairs;
}

// The product's run changes name the job queued for it, and its history says so.
void mark_queued(db::Connection& connection, const RunChanges& changes, std::int64_t source_id,
                 const std::string& started_at, const std::string& now, std::int64_t product_id,
                 std::int64_t job_id) {
    // The subquery still asks for 'pending', so a change that has left that state since the count
    // is not given this job. Its ?1 and ?2 are the source and the start time, which is why the
    // values added here begin at ?3.
    connection
        .prepare(fmt::format(
            R"sql(
                UPDATE product_changes SET status = 'queued', processed_at = ?3, queued_job_id = ?4,
                queued_job_status = 'pending', queued_job_message = NULL, queued_job_updated_at = ?3
                WHERE product_id = ?5 AND id IN (SELECT pc.id {}) AND EXISTS (SELECT 1
                FROM product_marketplace_syncs pms WHERE pms.product_id = ?5)
            )sql",
            changes.all))
        .bind_all(source_id, started_at, now, job_id, product_id)
        .run();
    // Has to follow the update, since it reads the changes by the 'queued' status and finds none
    // of the newly queued ones before it.
    connection.execute(
        R"sql(
            INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
            marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
            SELECT id, product_id, variant_id, ?, NULL, 'auto_queued', 'pending', ?, NULL, NULL, ?
            FROM product_changes WHERE product_id = ? AND status = 'queued'
            AND change_type IN ('price', 'stock', 'price_stock')
        )sql",
        job_id, std::string_view("XML import sonrası fiyat/stok job'u otomatik kuyruğa alındı."), now,
        product_id);
}

}  // namespace

XmlPriceStockSummary queue_import_price_stock_changes(const db::Pool& pool, std::int64_t source_id,
                                                      const std::string& price_stock_update_policy,
                                                      const std::string& started_at) {
    const PolicyRule rule = rule_of(price_stock_update_policy);
    const RunChanges changes(rule);
    XmlPriceStockSummary summary;
    db::Connection connection = pool.acquire();
    count_changes(connection, changes, source_id, started_at, summary);
    if (summary.changed_products == 0) {
        summary.changed_variants = 0;
        summary.message = "Bu importta fiyat/stok değişimi bulunmadı.";
        return summary;
    }
    // The changes stay pending under this policy; only the summary tells of them.
    if (!rule.scope) {
        summary.message = fmt::format(
            "{} ürün / {} varyantta fiyat-stok değişimi bulundu; kaynak politikası gereği kuyruğa alınmadı.",
            summary.changed_products, summary.changed_variants);
        return summary;
    }

    // One time for the jobs, the changes and their history, so the records of one run can be
    // matched by it.
    const std::string now = clock::now_rfc3339();
    const std::vector<ProductMarketplace> pairs = listed_pairs(connection, changes, source_id, started_at);
    // Queued on the connection held here, in one write transaction of its own.
    std::map<ProductMarketplace, std::int64_t> queued;
    {
        db::Transaction tx(connection, db::TransactionMode::Immediate);
        queued = queue_sync_price_stock_jobs(connection, pairs, rule.scope, false, now);
        // Committed before any change is marked, so a change never names a job that was rolled
        // back. If marking fails later, the jobs remain and the unmarked changes are still
        // pending.
        tx.commit();
    }
    std::map<std::int64_t, std::int64_t> product_jobs;
    for (const auto& pair : pairs) {
        const auto job = queued.find(pair);
        // A pair without a job is not counted, and a product with no job on any marketplace keeps
        // its changes pending.
        if (job == queued.end()) continue;
        ++summary.marketplace_jobs_queued;
        // A change has room for one job id, so the last pair of a product wins. If product 7 is
        // listed on marketplaces 1 and 2 and gets jobs 40 and 41 in that order, two jobs are
        // counted and its changes name 41.
        product_jobs[pair.first] = job->second;
    }
    for (const auto& [product_id, job_id] : product_jobs)
        mark_queued(connection, changes, source_id, started_at, now, product_id, job_id);
    summary.message = fmt::format(
        "{} ürün / {} varyantta fiyat-stok değişimi bulundu. {} pazaryeri job'u kuyruğa alındı. Politika: "
        "{}.",
        summary.changed_products, summary.changed_variants, summary.marketplace_jobs_queued, rule.label);
    return summary;
}

}  // namespace velmora::xml_import
