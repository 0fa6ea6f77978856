/*
 * Carries one hand edit of a variant through a chain of early returns. No difference, or no
 * marketplace listing, writes nothing. A policy that holds the change back leaves a pending
 * product_changes row, and only a non-empty queue moves that row to 'queued' and adds a history
 * row per job. All reads and writes use the caller's connection, so the change, its jobs and its
 * history are committed or dropped together by the caller.
 */
#include "commands/products/hand_price_stock_change.hpp"

#include <vector>

#include "core/import/feed_values.hpp"
#include "core/xml_import/item_writers.hpp"
#include "core/xml_import/price_stock_jobs.hpp"

namespace velmora {

using xml_import::kScopePriceStock;
using xml_import::kScopeStockOnly;
using xml_import::price_stock_value_json;
using xml_import::ProductMarketplace;
using xml_import::queue_sync_price_stock_jobs;

HandPriceStockChange record_hand_price_stock_change(db::Connection& connection, std::int64_t product_id,
                                                    std::int64_t variant_id, const PriceStockSide& before,
                                                    const PriceStockSide& after, const std::string& now) {
    HandPriceStockChange result;
    const auto type =
        import::classify_price_stock_change(before.sale_price, before.stock_quantity, before.currency,
                                            after.sale_price, after.stock_quantity, after.currency);
    if (!type) return result;
    // Product and marketplace id pairs; the queue call takes them, and its result is keyed by the
    // same kind of pair.
    std::vector<ProductMarketplace> pairs;
    {
        db::Statement stmt = connection.prepare(
            R"sql(SELECT marketplace_id FROM product_marketplace_syncs WHERE product_id = ? ORDER BY marketplace_id)sql");
        stmt.bind_all(product_id);
        while (stmt.step()) pairs.emplace_back(product_id, stmt.column_int64(0));
    }
    if (pairs.empty()) return result;
    connection.execute(
        R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value, detected_at,
            status, import_batch_id) VALUES (?, ?, ?, ?, ?, ?, 'pending', NULL)
        )sql",
        product_id, variant_id, *type,
        price_stock_value_json(before.currency, before.sale_price, before.stock_quantity),
        price_stock_value_json(after.currency, after.sale_price, after.stock_quantity), now);
    // Read straight after the insert: the later inserts on this connection would move the last row
    // id.
    const std::int64_t change_id = connection.last_insert_rowid();
    result.change_id = change_id;

    // Stays in force when the join below finds no row, as for a product without a source.
    std::string policy = "auto_price_stock";
    {
        db::Statement stmt = connection.prepare(R"sql(
            SELECT s.price_stock_update_policy FROM products p JOIN xml_sources s ON s.id = p.xml_source_id
            WHERE p.id = ?
        )sql");
        stmt.bind_all(product_id);
        if (stmt.step()) policy = stmt.column_text(0);
    }
    if (policy == "report_only") return result;
    const bool stock_only = policy == "stock_only";
    // The change row is already written by now, so a price change stays visible as pending
    // although no job is sent.
    if (stock_only && *type == "price") return result;
    const auto queued = queue_sync_price_stock_jobs(
        connection, pairs, stock_only ? kScopeStockOnly : kScopePriceStock, false, now);
    if (queued.empty()) return result;
    result.queued_jobs = queued.size();
    // The change row has room for one job, so it names the first entry; with three marketplaces
    // queued, the other two jobs are found only through the history rows below.
    const std::int64_t job_id = queued.begin()->second;
    connection.execute(
        R"sql(
            UPDATE product_changes SET status = 'queued', processed_at = ?1, queued_job_id = ?2,
            queued_job_status = 'pending', queued_job_message = NULL, queued_job_updated_at = ?1 WHERE id = ?3
        )sql",
        now, job_id, change_id);
    for (const auto& [pair, job] : queued) {
        connection.execute(
            R"sql(
                INSERT INTO product_change_price_stock_history (change_id, product_id, variant_id, job_id,
                marketplace_id, event_type, status, message, batch_id, batch_status, created_at)
                VALUES (?, ?, ?, ?, ?, 'auto_queued', 'pending', ?, NULL, NULL, ?)
            )sql",
            change_id, product_id, variant_id, job, pair.second,
            std::string_view("Elle yapılan fiyat/stok değişikliği için pazaryeri job'u kuyruğa alındı."),
            now);
    }
    return result;
}

}  // namespace velmora
