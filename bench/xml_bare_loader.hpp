#pragma once
// The anchors of the import benchmarks: the rows an import of the generated feed writes
// (raw items, products, variants, images), written with prepared statements in
// transactions of 500 and none of the import's logic. The feed is read with the same
// product-node reader and written as the same raw payload.

#include <filesystem>
#include <optional>
#include <string>

#include "core/database/connection.hpp"
#include "core/import/byte_source.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/xml_import/import_batches.hpp"
#include "xml_feed.hpp"

namespace velmora::bench {

namespace detail {

inline std::string value_at(import::XmlNode item, const std::string& path) {
    return std::string(item.value_at(path).value_or(""));
}

// Reads the feed node by node and hands each to `write` inside transactions of 500, each
// begun with `begin`. Statement journals are kept in memory, as the import keeps them.
template <typename Write, typename Begin>
int for_each_feed_node(db::Connection& connection, const std::filesystem::path& feed, const Write& write,
                       const Begin& begin) {
    connection.execute_batch(R"sql(PRAGMA temp_store = MEMORY;)sql");
    import::ProductNodeReader reader(import::open_buffered_file(feed.string()), "/Urunler/Urun",
                                     "/Urunler/Urun/Varyantlar/Varyant");
    import::XmlProductNode node;
    std::string payload;
    int n = 0;
    std::optional<db::Transaction> tx(std::in_place, connection, db::TransactionMode::Immediate);
    begin();
    while (reader.next(node)) {
        payload.clear();
        import::write_node_values_json(node, payload);
        write(node, payload);
        if (++n % 500 == 0) {
            tx->commit();
            tx.reset();
            tx.emplace(connection, db::TransactionMode::Immediate);
            begin();
        }
    }
    tx->commit();
    connection.execute_batch(R"sql(PRAGMA temp_store = DEFAULT;)sql");
    return n;
}

}  // namespace detail

//! The source of the generated feed and the batch row 1 the anchors write under.
inline void seed_bare_source(db::Connection& connection, const std::filesystem::path& feed) {
    seed_source(connection, feed);
    connection.execute(
        R"sql(
            INSERT INTO import_batches (id, xml_source_id, status, total_items, started_at, created_at)
            VALUES (1, 1, 'running', 0, 't', 't')
        )sql");
}

inline void insert_raw_item(db::Connection& connection, std::int64_t batch, const std::string& code,
                            const std::string& payload, const std::string& stamp) {
    connection.execute(
        R"sql(
            INSERT INTO raw_import_items (import_batch_id, xml_source_id, external_product_code,
            raw_payload, payload_hash, status, created_at) VALUES (?, 1, ?, ?, ?, 'success', ?)
        )sql",
        batch, code, payload, xml_import::sha256_digest(payload), stamp);
}

//! A first import's rows: one raw item, the product, its two images, its three variants
//! and their images per node. Answers the nodes read.
inline int bare_insert_rows(db::Connection& connection, const std::filesystem::path& feed) {
    using detail::value_at;
    const std::string stamp = "2026-03-01T10:00:00+00:00";
    return detail::for_each_feed_node(
        connection, feed,
        [&](const import::XmlProductNode& node, const std::string& payload) {
            const std::string code = value_at(node, "/Urunler/Urun/UrunKodu");
            insert_raw_item(connection, 1, code, payload, stamp);
            connection.execute(
                R"sql(
                INSERT INTO products (supplier_id, xml_source_id, external_product_code, name, description,
                brand, category_path, data_hash, last_seen_at, created_at, updated_at)
                VALUES (1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
                code, value_at(node, "/Urunler/Urun/UrunAdi"), value_at(node, "/Urunler/Urun/Aciklama"),
                value_at(node, "/Urunler/Urun/Marka"), value_at(node, "/Urunler/Urun/Kategori"),
                xml_import::sha256_digest(code), stamp, stamp, stamp);
            const std::int64_t product_id = connection.last_insert_rowid();
            std::int64_t sort = 0;
            for (const char* tag : {"/Urunler/Urun/Resim", "/Urunler/Urun/Resim2"}) {
                connection.execute(
                    R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status,
                    created_at) VALUES (?, NULL, ?, ?, 'remote', ?)
                )sql",
                    product_id, value_at(node, tag), sort++, stamp);
            }
            for (import::XmlNode variant : node.variants()) {
                const std::string prefix = kVariantPath;
                connection.execute(
                    R"sql(
                    INSERT INTO product_variants (product_id, external_variant_code, barcode, sale_price,
                    currency, stock_quantity, option_1_name, option_1_value, option_2_name, option_2_value,
                    data_hash, last_seen_at, created_at, updated_at)
                    VALUES (?, ?, ?, ?, 'TRY', ?, 'Renk', ?, 'Beden', ?, ?, ?, ?, ?)
                )sql",
                    product_id, value_at(variant, prefix + "VaryantKodu"),
                    value_at(variant, prefix + "Barkod"), std::stod(value_at(variant, prefix + "Fiyat")),
                    std::stoll(value_at(variant, prefix + "Stok")), value_at(variant, prefix + "Renk"),
                    value_at(variant, prefix + "Beden"), xml_import::sha256_digest(code), stamp, stamp,
                    stamp);
                connection.execute(
                    R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status,
                    created_at) VALUES (?, ?, ?, 0, 'remote', ?)
                )sql",
                    product_id, connection.last_insert_rowid(), value_at(variant, prefix + "VaryantResim"),
                    stamp);
            }
        },
        [] {});
}

//! An unchanged re-import's rows over what bare_insert_rows wrote: a new raw item under
//! batch `batch`, and each product and variant found by its code and given its new seen
//! and updated times, the columns an unchanged re-import writes; the raw items of batch
//! `batch` - 1 are removed as fast, 1,000 at the start of each transaction, as the import's
//! retention does. Answers the nodes read.
inline int bare_update_rows(db::Connection& connection, const std::filesystem::path& feed,
                            std::int64_t batch) {
    using detail::value_at;
    const std::string stamp = "2026-03-02T10:00:00+00:00";
    connection.execute(
        R"sql(
            INSERT INTO import_batches (id, xml_source_id, status, total_items, started_at, created_at)
            VALUES (?, 1, 'running', 0, 't', 't')
        )sql",
        batch);
    return detail::for_each_feed_node(
        connection, feed,
        [&](const import::XmlProductNode& node, const std::string& payload) {
            const std::string code = value_at(node, "/Urunler/Urun/UrunKodu");
            insert_raw_item(connection, batch, code, payload, stamp);
            db::Statement product = connection.prepare(
                R"sql(
                UPDATE products SET last_seen_at = ?, updated_at = ? WHERE xml_source_id = 1
                AND external_product_code = ? RETURNING id
            )sql");
            product.bind_all(stamp, stamp, code);
            if (!product.step()) return;
            const std::int64_t product_id = product.column_int64(0);
            while (product.step()) {
            }
            for (import::XmlNode variant : node.variants()) {
                connection.execute(
                    R"sql(
                    UPDATE product_variants SET last_seen_at = ?, updated_at = ? WHERE product_id = ?
                    AND external_variant_code = ?
                )sql",
                    stamp, stamp, product_id, value_at(variant, std::string(kVariantPath) + "VaryantKodu"));
            }
        },
        [&] {
            connection.execute(
                R"sql(DELETE FROM raw_import_items WHERE id IN (SELECT id FROM raw_import_items
                  WHERE import_batch_id = ? LIMIT 1000))sql",
                batch - 1);
        });
}

}  // namespace velmora::bench
