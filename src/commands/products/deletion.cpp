#include <set>

#include "commands/products/products.hpp"
#include "core/collection_rules.hpp"
#include "core/products/product_deletion.hpp"

namespace velmora {

DeletedCountResult delete_products(const AppState& state, const DeleteProductsRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    std::set<std::int64_t> requested;
    collect_positive_ids(request.ids, requested);
    if (requested.empty()) throw Error("Silinecek ürün seçilmeli.");
    const std::vector<std::int64_t> ids(requested.begin(), requested.end());
    return DeletedCountResult{delete_product_records(pool, ids)};
}

DeletedCountResult delete_products_by_xml_source(const AppState& state,
                                                 const DeleteProductsByXmlSourceRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.xml_source_id <= 0) throw Error("Geçerli bir XML kaynağı seçilmeli.");
    std::vector<std::int64_t> ids;
    {
        db::Connection connection = pool.acquire();
        db::Statement stmt =
            connection.prepare(R"sql(SELECT id FROM products WHERE xml_source_id = ? ORDER BY id)sql");
        stmt.bind(1, request.xml_source_id);
        while (stmt.step()) ids.push_back(stmt.column_int64(0));
    }
    if (ids.empty()) return DeletedCountResult{0};
    return DeletedCountResult{delete_product_records(pool, ids)};
}

}  // namespace velmora
