#include "core/products/product_deletion.hpp"

namespace velmora {

namespace {

bool table_exists(db::Connection& connection, std::string_view table) {
    return connection.query_int64(
               R"sql(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?)sql", table) > 0;
}

// The rows of a product in other tables, each in an order that removes what points at a
// row before the row itself (the profile pool enforces foreign keys).
void delete_dependents(db::Connection& connection, std::int64_t product_id) {
    execute_if_table_exists(connection, "marketplace_order_items",
                            R"sql(
                                UPDATE marketplace_order_items SET variant_id = NULL WHERE variant_id IN
                                (SELECT id FROM product_variants WHERE product_id = ?)
                            )sql",
                            product_id);
    execute_if_table_exists(
        connection, "marketplace_order_items",
        R"sql(UPDATE marketplace_order_items SET product_id = NULL WHERE product_id = ?)sql", product_id);
    // Variant links and price/stock history point at the product, its variants and its
    // jobs: they go (history of other products only loses its job link) before the jobs.
    execute_if_table_exists(connection, "marketplace_variant_links",
                            R"sql(
                                DELETE FROM marketplace_variant_links WHERE product_id = ? OR variant_id IN
                                (SELECT id FROM product_variants WHERE product_id = ?1)
                            )sql",
                            product_id);
    if (table_exists(connection, "jobs")) {
        execute_if_table_exists(connection, "product_change_price_stock_history",
                                R"sql(
                                    UPDATE product_change_price_stock_history SET job_id = NULL
                                    WHERE job_id IN (SELECT id FROM jobs WHERE related_entity_type = 'product'
                                    AND related_entity_id = ?)
                                )sql",
                                product_id);
    }
    execute_if_table_exists(connection, "product_change_price_stock_history",
                            R"sql(DELETE FROM product_change_price_stock_history WHERE product_id = ?)sql",
                            product_id);
    execute_if_table_exists(
        connection, "jobs",
        R"sql(DELETE FROM jobs WHERE related_entity_type = 'product' AND related_entity_id = ?)sql",
        product_id);
    execute_if_table_exists(connection, "product_marketplace_syncs",
                            R"sql(DELETE FROM product_marketplace_syncs WHERE product_id = ?)sql",
                            product_id);
    execute_if_table_exists(connection, "product_marketplace_readiness",
                            R"sql(DELETE FROM product_marketplace_readiness WHERE product_id = ?)sql",
                            product_id);
    connection.execute(R"sql(DELETE FROM product_changes WHERE product_id = ?)sql", product_id);
    connection.execute(R"sql(DELETE FROM product_snapshots WHERE product_id = ?)sql", product_id);
    connection.execute(R"sql(DELETE FROM product_images WHERE product_id = ?)sql", product_id);
    connection.execute(R"sql(DELETE FROM product_variants WHERE product_id = ?)sql", product_id);
}

}  // namespace

void execute_if_table_exists(db::Connection& connection, std::string_view table, std::string_view sql,
                             std::int64_t product_id) {
    if (!table_exists(connection, table)) return;
    connection.execute(sql, product_id);
}

std::uint64_t delete_product_records(const db::Pool& pool, const std::vector<std::int64_t>& product_ids) {
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    std::uint64_t deleted = 0;
    for (std::int64_t id : product_ids) {
        if (connection.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE id = ?)sql", id) == 0) continue;
        delete_dependents(connection, id);
        deleted +=
            static_cast<std::uint64_t>(connection.execute(R"sql(DELETE FROM products WHERE id = ?)sql", id));
    }
    tx.commit();
    return deleted;
}

}  // namespace velmora
