#include "core/products/product_deletion.hpp"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

bool table_exists(db::Connection& connection, std::string_view table) {
    return connection.query_int64(
               R"sql(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?)sql", table) > 0;
}

// The products of a batch, as the JSON array the statements read with json_each.
std::string id_list(std::span<const std::int64_t> ids) {
    std::string json = "[";
    for (const std::int64_t id : ids) {
        if (json.size() > 1) json += ',';
        json += std::to_string(id);
    }
    json += ']';
    return json;
}

// The statements of a batch, in an order that removes what points at a row before the
// row itself (the profile pool enforces foreign keys). ?1 is the batch's id list; every
// child table has an index on the column matched here.
struct BatchStep {
    std::string_view table;  // run only when this table exists; empty: always
    std::string_view sql;
};

const BatchStep kSteps[] = {
    {"marketplace_order_items",
     R"sql(UPDATE marketplace_order_items SET variant_id = NULL WHERE variant_id IN
           (SELECT id FROM product_variants WHERE product_id IN (SELECT value FROM json_each(?1))))sql"},
    {"marketplace_order_items",
     R"sql(UPDATE marketplace_order_items SET product_id = NULL WHERE product_id IN
           (SELECT value FROM json_each(?1)))sql"},
    // Variant links and price/stock history point at the product, its variants and its
    // jobs: they go (history of other products only loses its job link) before the jobs.
    {"marketplace_variant_links",
     R"sql(DELETE FROM marketplace_variant_links WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"marketplace_variant_links",
     R"sql(DELETE FROM marketplace_variant_links WHERE variant_id IN
           (SELECT id FROM product_variants WHERE product_id IN (SELECT value FROM json_each(?1))))sql"},
    {"product_change_price_stock_history",
     R"sql(UPDATE product_change_price_stock_history SET job_id = NULL WHERE job_id IN
           (SELECT id FROM jobs WHERE related_entity_type = 'product'
           AND related_entity_id IN (SELECT value FROM json_each(?1))))sql"},
    {"product_change_price_stock_history",
     R"sql(DELETE FROM product_change_price_stock_history WHERE product_id IN
           (SELECT value FROM json_each(?1)))sql"},
    {"jobs",
     R"sql(DELETE FROM jobs WHERE related_entity_type = 'product' AND related_entity_id IN
           (SELECT value FROM json_each(?1)))sql"},
    {"product_marketplace_syncs",
     R"sql(DELETE FROM product_marketplace_syncs WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"product_marketplace_readiness",
     R"sql(DELETE FROM product_marketplace_readiness WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"", R"sql(DELETE FROM product_changes WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"", R"sql(DELETE FROM product_snapshots WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"", R"sql(DELETE FROM product_images WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
    {"", R"sql(DELETE FROM product_variants WHERE product_id IN (SELECT value FROM json_each(?1)))sql"},
};

}  // namespace

void execute_if_table_exists(db::Connection& connection, std::string_view table, std::string_view sql,
                             std::int64_t product_id) {
    if (!table_exists(connection, table)) return;
    connection.execute(sql, product_id);
}

std::uint64_t delete_product_batch(db::Connection& connection, std::span<const std::int64_t> product_ids) {
    if (product_ids.empty()) return 0;
    const std::string ids = id_list(product_ids);
    std::string_view checked;
    bool exists = true;
    for (const BatchStep& step : kSteps) {
        if (!step.table.empty()) {
            if (step.table != checked) {
                checked = step.table;
                exists = table_exists(connection, step.table);
            }
            if (!exists) continue;
        }
        connection.execute(step.sql, ids);
    }
    return static_cast<std::uint64_t>(connection.execute(
        R"sql(DELETE FROM products WHERE id IN (SELECT value FROM json_each(?1)))sql", ids));
}

std::uint64_t delete_product_records(const db::Pool& pool, const std::vector<std::int64_t>& product_ids) {
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    constexpr std::size_t kChunk = 500;
    std::uint64_t deleted = 0;
    for (std::size_t at = 0; at < product_ids.size(); at += kChunk) {
        const std::size_t size = std::min(kChunk, product_ids.size() - at);
        deleted += delete_product_batch(connection, std::span(product_ids).subspan(at, size));
    }
    tx.commit();
    return deleted;
}

}  // namespace velmora
