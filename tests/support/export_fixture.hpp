/*
 * Prepares a database that holds one supplier and one source, both with id 1, and lets a test add
 * rows through small helpers that share `pool`. `product` returns the id that `variant` and
 * `image` need, so a test calls it first; `bulk` writes its products and variants by itself. After
 * an export into `exports_dir`, `files` finds what was written, and `read_file` and `parse_csv`
 * turn it back into cells to compare. `shell_quote_single` stands apart from the fixture and only
 * prepares text for a command line.
 */
#pragma once
// A profile database made by the real migrations, filled by direct inserts, with an
// export folder beside it; and a small reader of the CSV files the exports write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/database.hpp"
#include "core/exports/export_files.hpp"
#include "platform/clock.hpp"
#include "support/temp_folder.hpp"

namespace velmora::testing {

using Opt = std::optional<std::string>;

//! One variant that the export fixture writes; an absent field is written as NULL.
struct FixtureVariant {
    Opt sku;
    Opt external_variant_code;
    Opt barcode;
    Opt option_1_name;
    Opt option_1_value;
    std::optional<double> sale_price;
    std::optional<double> calculated_price;
    std::int64_t stock = 0;
    std::string status = "active";
    // Option 2 stands after `status`, apart from option 1, which matters to a test that fills the
    // struct by position.
    Opt option_2_name;
    Opt option_2_value;
    // Unlike the other optional fields this one has a value by default, so a test that wants NULL
    // must reset it.
    std::optional<double> tax_rate = 20.0;
};

class ExportFixture : public ::testing::Test {
protected:
    ExportFixture()
        : pool(db::open_profile_database(folder / "quorrin.sqlite")), exports_dir(folder / "exports") {
        std::filesystem::create_directories(exports_dir);
        // The supplier goes in before the source that refers to it; `product` relies on both ids
        // being 1.
        pool.execute(
            R"sql(
                INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi A', 't', 't')
            )sql");
        pool.execute(
            R"sql(
                INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
                VALUES (1, 1, 'Ana Feed', 'url', 't', 't')
            )sql");
        // A fixed instant, so results that depend on `now` are the same on every run.
        clock::parse_rfc3339("2026-03-01T10:00:00+00:00", now);
    }

    // Brand and category are filled unless the caller passes `std::nullopt`. The source is 1
    // whatever `supplier_id` says, and a supplier other than 1 has to be inserted by the test.
    // `updated_at` is fixed at 2026-02-01, a month before `now`.
    std::int64_t product(const std::string& name, Opt external_code = std::nullopt,
                         Opt group_code = std::nullopt, std::string status = "active",
                         Opt description = std::nullopt, Opt brand = "Marka", Opt category = "Giyim > Tişört",
                         std::int64_t supplier_id = 1) {
        pool.execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name,
                description, brand, category_path, status, created_at, updated_at)
                VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 'c', '2026-02-01T00:00:00+00:00')
            )sql",
            supplier_id, external_code, group_code, name, description, brand, category, status);
        // SQLite gives a new row an id above the largest in the table, so the maximum is the row
        // just written, provided nothing else inserts in between.
        return pool.query_int64(R"sql(SELECT MAX(id) FROM products)sql");
    }

    std::int64_t variant(std::int64_t product_id, const FixtureVariant& v) {
        pool.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, external_variant_code, barcode, option_1_name,
                option_1_value, option_2_name, option_2_value, sale_price, calculated_price, tax_rate,
                stock_quantity, status, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'c', 'u')
            )sql",
            product_id, v.sku, v.external_variant_code, v.barcode, v.option_1_name, v.option_1_value,
            v.option_2_name, v.option_2_value, v.sale_price, v.calculated_price, v.tax_rate, v.stock,
            v.status);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_variants)sql");
    }

    // Without a `variant_id` the column is NULL and the image is tied to the product alone.
    void image(std::int64_t product_id, std::optional<std::int64_t> variant_id, const std::string& url,
               std::int64_t sort_order) {
        pool.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at)
                VALUES (?, ?, ?, ?, 'c')
            )sql",
            product_id, variant_id, url, sort_order);
    }

    //! `count` products of one variant each, in one transaction.
    void bulk(int count) {
        db::Transaction tx = pool.begin_write();
        for (int i = 0; i < count; ++i) {
            tx.execute(
                R"sql(
                    INSERT INTO products (supplier_id, xml_source_id, name, status, created_at, updated_at)
                    VALUES (1, 1, ?, 'active', 'c', 'u')
                )sql",
                "Ürün " + std::to_string(i));
            // `last_insert_rowid()` belongs to the connection, so it names the product above only
            // because both inserts run in the same transaction and nothing is inserted between
            // them.
            tx.execute(
                R"sql(
                    INSERT INTO product_variants (product_id, sku, sale_price, stock_quantity, created_at,
                    updated_at) VALUES (last_insert_rowid(), ?, 10.5, 1, 'c', 'u')
                )sql",
                "SKU-" + std::to_string(i));
        }
        tx.commit();
    }

    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(exports_dir))
            out.push_back(entry.path());
        // A directory is listed in no promised order; sorting lets a test pick files by position.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // database opens in it, and the pool goes before the folder does.
    TempFolder folder;
    db::Pool pool;
    std::filesystem::path exports_dir;
    clock::TimePoint now{};
};

inline std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps line ends and any byte order mark as the export wrote them. A file that
    // cannot be opened reads as an empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

//! Records of a CSV text: comma separators, double-quoted cells with "" for a quote.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Tested before the closing quote, since a pair stands for one quote inside the cell;
            // the extra step skips its second half. The cell "a ""b""" reads as a "b".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line feeds between quotes are part of the cell.
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(cell));
            // A moved-from string has no promised content, so it is cleared before the next cell.
            cell.clear();
        } else if (c == '\n') {
            record.push_back(std::move(cell));
            cell.clear();
            // A record is added only when its line feed arrives, so the text has to end with one
            // for the last record to count. A carriage return before it stays in the last cell.
            records.push_back(std::move(record));
            record.clear();
        } else {
            cell += c;
        }
    }
    return records;
}

}  // namespace velmora::testing

namespace velmora::testing {

//! `text` for use between single quotes in a shell command.
inline std::string shell_quote_single(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\'') {
            // Closes the quoted part, adds an escaped quote and opens it again: it's becomes
            // it'\''s. The outer quotes are the caller's to write.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace velmora::testing
