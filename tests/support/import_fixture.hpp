/*
 * Builds a complete application state on a temporary folder and gives tests one pool on its
 * profile database. The seed helpers chain by id: a supplier's id goes into add_source, the
 * source's id into add_product, and the product's id into variants, links and changes. Time comes
 * from a member that tests set or advance and that the clock source reads. Members are built in
 * declaration order, so the clock is in place before the state, and the folder exists before the
 * registry opens in it.
 */
#pragma once
// A real profile database behind a real application state, with small helpers that seed
// suppliers, sources, products, variants, marketplace links and changes, and a clock
// that tests move by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/app_state.hpp"
#include "core/profiles/registry.hpp"
#include "platform/clock.hpp"
#include "support/temp_folder.hpp"

namespace velmora::testing {

class ImportFixture : public ::testing::Test {
protected:
    ImportFixture()
        : clock_source([this] { return now; }),
          state(init_registry(folder.path())),
          pool(state.active_pool()) {}

    //! Seconds since 2026-03-01T10:00:00+00:00.
    void set_clock(std::chrono::seconds offset) { now = kStart + offset; }
    // Moves relative to the current time, while set_clock counts from kStart: set_clock(60s) then
    // advance(30s) gives 10:01:30, and another set_clock(60s) goes back to 10:01:00.
    void advance(std::chrono::seconds by) { now += by; }

    std::int64_t add_supplier(const std::string& name = "Tedarikçi") {
        pool.execute(R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES (?, 't', 't'))sql",
                     name);
        // The new row is taken to be the one with the largest id, which holds while ids grow and
        // nothing else inserts in between. The other add_ helpers find their ids the same way.
        return pool.query_int64(R"sql(SELECT MAX(id) FROM suppliers)sql");
    }

    std::int64_t add_source(std::int64_t supplier_id, const std::string& name = "Kaynak",
                            const std::string& type = "file",
                            std::optional<std::string> file_path = std::nullopt,
                            std::optional<std::string> url = std::nullopt) {
        // The values follow the column list, so url is bound before file_path although the
        // parameters come the other way round.
        pool.execute(
            R"sql(
                INSERT INTO xml_sources (supplier_id, name, source_type, source_url, file_path, created_at,
                updated_at) VALUES (?, ?, ?, ?, ?, 't', 't')
            )sql",
            supplier_id, name, type, url, file_path);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM xml_sources)sql");
    }

    std::int64_t add_product(
        std::int64_t source_id, const std::string& name,
        std::optional<std::string> last_seen_at = std::string("2026-01-01T00:00:00+00:00")) {
        // The supplier is read from the source, so the product's two parent ids agree. The default
        // last_seen_at lies 59 days and 10 hours before kStart.
        const std::int64_t supplier =
            pool.query_int64(R"sql(SELECT supplier_id FROM xml_sources WHERE id = ?)sql", source_id);
        pool.execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, name, last_seen_at, created_at, updated_at)
                VALUES (?, ?, ?, ?, 't', 't')
            )sql",
            supplier, source_id, name, last_seen_at);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM products)sql");
    }

    std::int64_t add_variant(std::int64_t product_id, std::optional<double> price, std::int64_t stock,
                             std::optional<std::string> sku = std::nullopt) {
        pool.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, sale_price, stock_quantity, created_at,
                updated_at) VALUES (?, ?, ?, ?, 't', 't')
            )sql",
            product_id, sku, price, stock);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_variants)sql");
    }

    //! Links the product to the marketplace with `code` ("trendyol", "pazarama", ...).
    void link(std::int64_t product_id, const std::string& code) {
        // Selecting from marketplaces keeps the stored id and code consistent. A code that is not
        // in that table selects nothing, so no link is written.
        pool.execute(
            R"sql(
                INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                created_at, updated_at) SELECT ?, id, code, 't', 't' FROM marketplaces WHERE code = ?
            )sql",
            product_id, code);
    }

    std::int64_t marketplace_id(const std::string& code) {
        return pool.query_int64(R"sql(SELECT id FROM marketplaces WHERE code = ?)sql", code);
    }

    std::int64_t add_change(std::int64_t product_id, std::optional<std::int64_t> variant_id,
                            const std::string& type, const std::string& status = "pending",
                            const std::string& detected_at = "2026-03-01T10:00:00+00:00") {
        // Both values are fixed whatever the change type: the price goes from 100 to 120.5 and the
        // stock from 5 to 3. detected_at is bound before status, unlike the parameter order.
        pool.execute(
            R"sql(
                INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value,
                detected_at, status) VALUES (?, ?, ?,
                '{"currency":"TRY","sale_price":100,"stock_quantity":5}',
                '{"currency":"TRY","sale_price":120.5,"stock_quantity":3}', ?, ?)
            )sql",
            product_id, variant_id, type, detected_at, status);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM product_changes)sql");
    }

    std::int64_t count(const std::string& sql) { return pool.query_int64(sql); }

    // Answers the first column of the first row, with distinct marks for a missing row and a NULL,
    // so a test can tell the two apart.
    std::string text(const std::string& sql) {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(sql);
        if (!stmt.step()) return "<no row>";
        return stmt.is_null(0) ? "<null>" : stmt.column_text(0);
    }

    //! Makes the active profile one that uses the main catalogue (same database).
    void use_main_catalog() {
        // The pool and path are those already active, so the `pool` member still reaches the
        // active profile's data afterwards.
        state.replace_active_profile(
            ActiveProfileRuntime{state.active_pool(), state.active_database_path(), "main_catalog", 1});
    }

    static constexpr std::chrono::sys_days kStartDay{std::chrono::year{2026} / 3 / 1};
    static inline const clock::TimePoint kStart{kStartDay + std::chrono::hours(10)};

    // Declared before clock_source because the lambda given to it reads this member through
    // `this`; a changed value shows at the next reading.
    clock::TimePoint now = kStart;
    clock::ScopedSource clock_source;
    // Must stay above `state`: the registry is opened inside this folder, and reverse destruction
    // lets go of the pool and the state before the folder.
    TempFolder folder;
    AppState state;
    db::Pool pool;
};

}  // namespace velmora::testing
