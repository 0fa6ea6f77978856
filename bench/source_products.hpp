#pragma once
// The catalogue the listing benchmarks start from: one supplier and XML source, and
// `products` products spread over 20 brands ("Marka 0" …) and 50 category paths
// ("Giyim > Kategori 0" …), their `updated_at` scattered over the ids (a multiplicative
// permutation), as months of imports and edits leave a catalogue: the newest page then
// lies all over the table, not in its last pages.

#include "core/database/connection.hpp"

namespace velmora::bench {

inline void insert_source_products(const db::Pool& pool, int products) {
    db::Transaction tx = pool.begin_write();
    tx.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
    tx.execute(
        R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 'X', 'url', 't', 't')
        )sql");
    tx.execute(
        R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
            INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, created_at,
            updated_at) SELECT 1, 1, 'Ürün ' || i, 'Marka ' || (i % 20), 'Giyim > Kategori ' || (i % 50), 't',
            printf('2026-03-01T10:%010d', i * 2654435761 % 4294967296) FROM n
        )sql",
        products);
    tx.commit();
}

}  // namespace velmora::bench
