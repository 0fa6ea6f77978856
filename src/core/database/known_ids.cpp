/*
 * Checks that an id names a row and words the failure when it does not. The lookup and the message
 * draw on the same per-kind entry, so they cannot disagree about what was sought; require joins
 * the two for callers that want a throw.
 */
#include "core/database/known_ids.hpp"

#include <fmt/format.h>

#include "platform/error.hpp"

namespace velmora::known_ids {

namespace {

struct KindInfo {
    std::string_view what;
    std::string_view sql;
};

KindInfo info(Kind kind) {
    switch (kind) {
        case Kind::Product:
            return {"Ürün", R"sql(SELECT 1 FROM products WHERE id = ?)sql"};
        case Kind::Marketplace:
            return {"Pazaryeri", R"sql(SELECT 1 FROM marketplaces WHERE id = ?)sql"};
        case Kind::MarketplaceAccount:
            return {"Pazaryeri hesabı", R"sql(SELECT 1 FROM marketplace_accounts WHERE id = ?)sql"};
        case Kind::XmlSource:
            return {"XML kaynağı", R"sql(SELECT 1 FROM xml_sources WHERE id = ?)sql"};
    }
    // Reached only by a value outside the enumerators. The query still has one placeholder, so
    // exists can bind the id as usual, and WHERE 0 makes it find nothing.
    return {"Kayıt", R"sql(SELECT 1 WHERE 0 AND ? IS NOT NULL)sql"};
}

}  // namespace

std::string not_found_text(Kind kind, std::int64_t id) {
    return fmt::format("{} bulunamadı: #{}", info(kind).what, id);
}

bool exists(db::Connection& connection, Kind kind, std::int64_t id) {
    db::Statement stmt = connection.prepare(info(kind).sql);
    stmt.bind_all(id);
    const bool found = stmt.step();
    // Steps on to the end so that the statement is finished, not left as an open read.
    while (stmt.step()) {
    }
    return found;
}

void require(db::Connection& connection, Kind kind, std::int64_t id) {
    if (!exists(connection, kind, id)) throw Error(not_found_text(kind, id));
}

}  // namespace velmora::known_ids
