#include <fmt/format.h>

#include "core/readiness/readiness.hpp"
#include "platform/error.hpp"

namespace velmora::readiness {

void ensure_product_ready(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id) {
    db::Statement stmt = active.prepare(
        R"sql(
            SELECT status, missing_fields FROM product_marketplace_readiness WHERE product_id = ?
            AND marketplace_id = ? ORDER BY checked_at DESC, id DESC LIMIT 1
        )sql");
    stmt.bind_all(product_id, marketplace_id);
    if (!stmt.step()) throw Error("Önce ürün hazırlık kontrolü çalıştırılmalı.");
    if (stmt.column_text(0) == kReady) return;
    throw Error(fmt::format("Ürün gönderime hazır değil: {}", stmt.column_optional_text(1).value_or("[]")));
}

}  // namespace velmora::readiness
