#include <algorithm>

#include "commands/products/products.hpp"
#include "core/products/product_deletion.hpp"

namespace velmora {

DeletedCountResult delete_products(const AppState& state, const DeleteProductsRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    std::vector<std::int64_t> ids;
    std::copy_if(request.ids.begin(), request.ids.end(), std::back_inserter(ids),
                 [](std::int64_t id) { return id > 0; });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) throw Error("Silinecek ürün seçilmeli.");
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
            connection.prepare("SELECT id FROM products WHERE xml_source_id = ? ORDER BY id");
        stmt.bind(1, request.xml_source_id);
        while (stmt.step()) ids.push_back(stmt.column_int64(0));
    }
    if (ids.empty()) return DeletedCountResult{0};
    return DeletedCountResult{delete_product_records(pool, ids)};
}

}  // namespace velmora
