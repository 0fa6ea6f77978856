/*
 * Brings the full-text index up to date for the products and variants whose ids a connection has
 * recorded. The id lists live in the connection's deferred record, which the guard object switches
 * on, drains and finally resets. Draining turns a list into a JSON array and runs four set-based
 * statements over it: old index entries out, old texts out, fresh folded texts in, new index
 * entries in. That order matters, since the stored texts are the only source for the removal.
 */
#include "core/products/search_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

namespace {

// The distinct ids as a JSON array, for json_each; empties the list.
std::string take_id_array(std::vector<std::int64_t>& ids) {
    // std::unique drops only neighbouring repeats, so the sort comes first: 7, 3, 7 becomes [3,7].
    // A repeated id would give two rows from json_each and be indexed twice.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string array = "[";
    for (const std::int64_t id : ids) {
        if (array.size() > 1) array += ',';
        array += std::to_string(id);
    }
    array += ']';
    ids.clear();
    return array;
}

void index_products(db::Connection& connection, const std::string& ids) {
    // The index's 'delete' command has to be given the values that were indexed, so it reads the
    // old texts before they are replaced. A new product has no text row yet and the join skips it.
    connection.execute(R"sql(
        INSERT INTO products_search (products_search, rowid, name, brand, category_path, external_product_code,
            group_code)
        SELECT 'delete', t.id, t.name, t.brand, t.category_path, t.external_product_code, t.group_code
        FROM json_each(?1) j JOIN product_search_texts t ON t.id = j.value
    )sql",
                       ids);
    connection.execute(
        R"sql(DELETE FROM product_search_texts WHERE id IN (SELECT value FROM json_each(?1)))sql", ids);
    connection.execute(R"sql(
        INSERT INTO product_search_texts (id, name, brand, category_path, external_product_code, group_code)
        SELECT p.id, velmora_fold(p.name), velmora_fold(p.brand), velmora_fold(p.category_path),
            velmora_fold(p.external_product_code), velmora_fold(p.group_code)
        FROM json_each(?1) j JOIN products p ON p.id = j.value
    )sql",
                       ids);
    // Reads back the texts just written, so the next 'delete' can present the same strings.
    connection.execute(R"sql(
        INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
        SELECT t.id, t.name, t.brand, t.category_path, t.external_product_code, t.group_code
        FROM json_each(?1) j JOIN product_search_texts t ON t.id = j.value
    )sql",
                       ids);
}

// A recorded variant keeps its product (a move to another is indexed at once), so its
// text row is found under the product it has now.
void index_variants(db::Connection& connection, const std::string& ids) {
    connection.execute(R"sql(
        INSERT INTO variants_search (variants_search, rowid, sku, barcode)
        SELECT 'delete', t.variant_id, t.sku, t.barcode
        FROM json_each(?1) j JOIN product_variants v ON v.id = j.value
        JOIN variant_search_texts t ON t.product_id = v.product_id AND t.variant_id = v.id
    )sql",
                       ids);
    connection.execute(R"sql(
        DELETE FROM variant_search_texts WHERE (product_id, variant_id) IN (
            SELECT v.product_id, v.id FROM json_each(?1) j JOIN product_variants v ON v.id = j.value)
    )sql",
                       ids);
    connection.execute(R"sql(
        INSERT INTO variant_search_texts (product_id, variant_id, sku, barcode)
        SELECT v.product_id, v.id, velmora_fold(v.sku), velmora_fold(v.barcode)
        FROM json_each(?1) j JOIN product_variants v ON v.id = j.value
    )sql",
                       ids);
    connection.execute(R"sql(
        INSERT INTO variants_search (rowid, sku, barcode)
        SELECT t.variant_id, t.sku, t.barcode
        FROM json_each(?1) j JOIN product_variants v ON v.id = j.value
        JOIN variant_search_texts t ON t.product_id = v.product_id AND t.variant_id = v.id
    )sql",
                       ids);
}

}  // namespace

// Starts with both lists empty. The record belongs to the connection, so two of these objects on
// one connection would share it, and the first one destroyed would end the recording for both.
SearchRowsInBulk::SearchRowsInBulk(db::Connection& connection) : connection_(connection) {
    connection_.deferred_search_rows() = {true, {}, {}};
}

SearchRowsInBulk::~SearchRowsInBulk() { connection_.deferred_search_rows() = {}; }

void SearchRowsInBulk::index_recorded() {
    db::DeferredSearchRows& rows = connection_.deferred_search_rows();
    if (!rows.products.empty()) index_products(connection_, take_id_array(rows.products));
    if (!rows.variants.empty()) index_variants(connection_, take_id_array(rows.variants));
}

// Clears only the lists; the flag set by the constructor stays on for the next transaction.
void SearchRowsInBulk::forget_recorded() {
    db::DeferredSearchRows& rows = connection_.deferred_search_rows();
    rows.products.clear();
    rows.variants.clear();
}

}  // namespace velmora
