// Wall time of the product pool list over a generated profile database (100,000
// products with three variants each, `updated_at` scattered over the ids, a product image
// for most, marketplace sync records for a third, and a few products with each variant
// problem and each marketplace state), for every filter, side by side with the same
// statements stepped bare through sqlite3 on their own connection (the boundary read,
// the bounded walk and, when the walk does not fill the page, the candidates' statement;
// the totals' statement when the page is full). Each case is timed as the interface asks:
// the page first, then the page with the totals of a cut list (`count_totals`).
// The query plan of each case's statements is printed first; each figure is the median
// of the timed runs after one warm-up. The closing line gives the slowest filter.
//
//   bench_product_list [data-dir] [products] [runs]   (default: bench/data, 100000, 7)

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/products/products.hpp"
#include "core/database/connection_settings.hpp"
#include "core/database/database.hpp"
#include "core/products/product_list.hpp"
#include "core/profiles/registry.hpp"
#include "records/json_writer.hpp"

namespace fs = std::filesystem;
using velmora::ProductListFilters;
using velmora::ProductListRequest;

namespace {

const char* const kBrands[] = {"Özgür Tekstil", "Çağdaş Moda", "Işık Giyim", "Ünal Spor", ""};
const char* const kCategories[] = {"Giyim > Kadın > Elbise", "Giyim > Erkek > Gömlek", "Ev > Mutfak",
                                   "Ayakkabı > Spor"};

void generate(const fs::path& path, int products) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    velmora::db::Transaction tx = pool.begin_write();
    for (int s = 1; s <= 4; ++s) {
        tx.execute(
            R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (?, ?, 't', 't'))sql", s,
            "Tedarikçi " + std::to_string(s));
        tx.execute(
            R"sql(
                INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
                VALUES (?, ?, ?, 'url', 't', 't')
            )sql",
            s, s, "Feed " + std::to_string(s));
    }
    // Three of the four category paths and every brand mapped on Trendyol.
    for (int c = 0; c < 3; ++c) {
        tx.execute(
            R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (1, ?, ?, 1, 't', 't')
            )sql",
            kCategories[c], std::to_string(c + 1));
    }
    for (int b = 0; b < 4; ++b) {
        tx.execute(
            R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                created_at, updated_at) VALUES (1, ?, ?, 1, 't', 't')
            )sql",
            kBrands[b], std::to_string(b + 1));
    }
    for (int p = 1; p <= products; ++p) {
        // Updated over a year in an order unrelated to the id, as imports and edits leave it.
        const unsigned spread = static_cast<unsigned>(p) * 2654435761u % 31536000u;
        char updated[32];
        std::snprintf(updated, sizeof updated, "2025-%02u-%02uT%02u:%02u:%02u+00:00", spread / 2628000 + 1,
                      spread % 2628000 / 86400 % 28 + 1, spread / 3600 % 24, spread / 60 % 60, spread % 60);
        const int source = p % 4 + 1;
        const char* brand = kBrands[p % 5];
        tx.execute(
            R"sql(
                INSERT INTO products (id, supplier_id, xml_source_id, external_product_code, group_code, name,
                description, brand, category_path, status, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, 'Pamuklu, rahat kesim.', ?, ?, ?, 'c', ?)
            )sql",
            p, source, source, "URN-" + std::to_string(p), "GRP-" + std::to_string(p / 2),
            "Ürün Model " + std::to_string(p), *brand ? std::optional<std::string>(brand) : std::nullopt,
            kCategories[p % 4], p % 10 ? "active" : "passive", std::string(updated));
        if (p % 7) {
            tx.execute(
                R"sql(
                    INSERT INTO product_images (product_id, image_url, sort_order, created_at)
                    VALUES (?, ?, 0, 'c')
                )sql",
                p, "https://cdn.example.com/p/" + std::to_string(p) + ".jpg");
        }
        for (int v = 0; v < 3; ++v) {
            const int id = (p - 1) * 3 + v + 1;
            // A few variants with a missing price, a negative stock or no barcode.
            const bool first = v == 0;
            tx.execute(
                R"sql(
                    INSERT INTO product_variants (id, product_id, sku, barcode, sale_price, currency,
                    stock_quantity, status, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, 'TRY', ?, 'active', 'c', 'u')
                )sql",
                id, p, "SKU-" + std::to_string(id),
                first && p % 2003 == 0 ? std::string() : "869" + std::to_string(1000000000 + id),
                first && p % 1009 == 0 ? std::nullopt : std::optional<double>(99.9 + (id % 400)),
                first && p % 4001 == 0 ? -1 : id % 250);
        }
        if (p % 3 == 0) {
            tx.execute(
                R"sql(
                    INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                    external_product_id, last_publish_status, created_at, updated_at)
                    VALUES (?, 1, 'trendyol', ?, ?, 'c', 'u')
                )sql",
                p, "TY-" + std::to_string(p), p % 2 ? "success" : "failed");
            // Rarer states: on sale, a pending price/stock send, unmanaged, a price that differs.
            tx.execute(
                R"sql(
                    UPDATE product_marketplace_syncs SET marketplace_listing_status = ?,
                    last_price_stock_status = ?, is_managed = ?, marketplace_sale_price = ?
                    WHERE product_id = ?
                )sql",
                p % 97 == 0 ? std::optional<std::string>("on_sale") : std::nullopt,
                p % 89 == 0 ? std::optional<std::string>("pending") : std::nullopt, p % 83 == 0 ? 0 : 1,
                p % 79 == 0 ? std::optional<double>(1.0) : std::nullopt, p);
        }
    }
    tx.commit();
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
    double first_ms = 0;
    double second_ms = 0;
    std::size_t first_rows = 0;
    std::size_t second_rows = 0;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of two pieces of work run in turns (the order swapped every round), so a
// shared machine's load falls on both alike; one warm-up run of each first.
Timing in_turns(int runs, const std::function<std::size_t()>& first,
                const std::function<std::size_t()>& second) {
    Timing t;
    t.first_rows = first();
    t.second_rows = second();
    std::vector<double> a, b;
    const auto timed = [](const std::function<std::size_t()>& work, std::vector<double>& out) {
        const auto start = std::chrono::steady_clock::now();
        work();
        out.push_back(ms_since(start));
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            timed(second, b);
            timed(first, a);
        } else {
            timed(first, a);
            timed(second, b);
        }
    }
    t.first_ms = median(a);
    t.second_ms = median(b);
    return t;
}

// The list statements' parameters by number, as `bind_product_list` binds them: each
// statement takes only those it names.
void bind_bare(sqlite3_stmt* stmt, const ProductListFilters& f,
               const velmora::ProductListBoundary* boundary) {
    const int count = sqlite3_bind_parameter_count(stmt);
    const auto text = [&](int index, const std::optional<std::string>& value) {
        if (index > count) return;
        if (value) {
            sqlite3_bind_text(stmt, index, value->c_str(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, index);
        }
    };
    const auto integer = [&](int index, std::optional<std::int64_t> value) {
        if (index > count) return;
        if (value) {
            sqlite3_bind_int64(stmt, index, *value);
        } else {
            sqlite3_bind_null(stmt, index);
        }
    };
    text(1, f.status);
    integer(2, f.xml_source_id);
    text(3, f.text_pattern);
    if (f.text_pattern) text(4, velmora::product_search_trigrams(*f.text_pattern));
    if (boundary) {
        text(5, boundary->updated_at);
        integer(6, boundary->id);
    }
    integer(7, velmora::kProductListWalkRows - 1);
}

// One bare statement, prepared once.
struct BareStatement {
    sqlite3_stmt* stmt = nullptr;
    BareStatement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            std::printf("cannot prepare: %s\n", sqlite3_errmsg(db));
    }
    ~BareStatement() { sqlite3_finalize(stmt); }
};

// The statements one case runs: the boundary read and the bounded walk when the filters
// may skip rows, the candidates' statement when the walk does not fill the page, and the
// totals' statement when the page is full (a shorter list is its own total).
struct BareList {
    ProductListFilters filters;
    bool bounded;
    BareStatement boundary, walk, bounded_walk, candidates, totals;
    BareList(sqlite3* db, const ProductListFilters& f)
        : filters(f),
          bounded(velmora::product_list_needs_bound(f)),
          boundary(db, velmora::product_list_boundary_sql(f)),
          walk(db, velmora::product_list_sql(f, velmora::ProductListPage::Walk)),
          bounded_walk(db, velmora::product_list_sql(f, velmora::ProductListPage::BoundedWalk)),
          candidates(db, velmora::product_list_sql(f, velmora::ProductListPage::Candidates)),
          totals(db, velmora::product_list_totals_sql(f)) {}

    // Steps one list statement, reading every column; answers its row count.
    std::size_t step(sqlite3_stmt* stmt, const velmora::ProductListBoundary* at) const {
        sqlite3_reset(stmt);
        bind_bare(stmt, filters, at);
        std::size_t n = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) sqlite3_column_text(stmt, i);
            ++n;
        }
        return n;
    }

    std::size_t run(bool count_totals, std::string* path = nullptr) const {
        const std::size_t rows = page(path);
        if (count_totals && rows == static_cast<std::size_t>(velmora::kProductListLimit))
            step(totals.stmt, nullptr);
        return rows;
    }

    std::size_t page(std::string* path) const {
        if (velmora::product_list_selects_nothing(filters)) return 0;
        if (!bounded) return step(walk.stmt, nullptr);
        sqlite3_reset(boundary.stmt);
        bind_bare(boundary.stmt, filters, nullptr);
        if (sqlite3_step(boundary.stmt) != SQLITE_ROW) return step(walk.stmt, nullptr);
        const velmora::ProductListBoundary at{
            reinterpret_cast<const char*>(sqlite3_column_text(boundary.stmt, 0)),
            sqlite3_column_int64(boundary.stmt, 1)};
        const std::size_t walked = step(bounded_walk.stmt, &at);
        if (walked == static_cast<std::size_t>(velmora::kProductListLimit)) {
            if (path) *path = "bounded walk";
            return walked;
        }
        if (path) *path = "walk, then candidates";
        return step(candidates.stmt, nullptr);
    }
};

// Every distinct step of a statement's plan with how often it appears (the correlated
// sub-selects repeat the same lookups).
void print_plan(sqlite3* db, const char* label, const std::string& list_sql) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "EXPLAIN QUERY PLAN " + list_sql;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::printf("  %s: %s\n", label, sqlite3_errmsg(db));
        return;
    }
    std::vector<std::pair<std::string, int>> steps;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        if (detail.starts_with("CORRELATED") || detail.starts_with("SCALAR")) continue;
        auto found =
            std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.first == detail; });
        if (found == steps.end()) {
            steps.emplace_back(detail, 1);
        } else {
            ++found->second;
        }
    }
    sqlite3_finalize(stmt);
    std::printf("  %s:\n", label);
    for (const auto& [detail, times] : steps) std::printf("    %3dx %s\n", times, detail.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 7;
    fs::create_directories(dir);
    // The seed changed with the variant problems and marketplace states: a new file name.
    const fs::path db_path = dir / ("product-list-2-" + std::to_string(products) + ".sqlite");
    if (!fs::exists(db_path)) {
        const auto start = std::chrono::steady_clock::now();
        generate(db_path, products);
        std::printf("generated %s in %.1f s\n", db_path.c_str(), ms_since(start) / 1000.0);
    }

    // The command runs on an application state whose active profile is the generated file
    // (opening it applies any newer migration).
    const fs::path app_dir = dir / "product-list-app";
    fs::create_directories(app_dir);
    velmora::InitializedRegistry registry = velmora::init_registry(app_dir);
    velmora::db::Pool pool = velmora::db::open_profile_database(db_path);
    velmora::AppState state(registry.app_db_path, registry.profiles_dir, registry.registry_pool,
                            velmora::ActiveProfileRuntime{pool, db_path, "private", std::nullopt});

    // The bare side reads through a connection with the pool's cache settings.
    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("cannot open %s\n", db_path.c_str());
        return 1;
    }
    sqlite3_exec(bare, velmora::db::kConnectionCachePragmas, nullptr, nullptr, nullptr);

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("%d products, %d variants, %d runs; load average %s; %ld cores; SQLite %s\n", products,
                products * 3, runs, load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), sqlite3_libversion());

    struct Case {
        std::string name;
        ProductListRequest request;
    };
    std::vector<Case> cases = {
        {"no filter", {}},
        {"text \"Model 99999\" (rare)", {"Model 99999", {}, {}, {}, {}}},
        {"text \"Model 1\" (common)", {"Model 1", {}, {}, {}, {}}},
        {"text \"URN-12345\" (code)", {"URN-12345", {}, {}, {}, {}}},
        {"text \"Öz\" (short)", {"Öz", {}, {}, {}, {}}},
        {"text \"Tedarikçi 2\" (supplier)", {"Tedarikçi 2", {}, {}, {}, {}}},
        {"text \"zq%9x\" (no match)", {"zq%9x", {}, {}, {}, {}}},
        {"status passive", {{}, "passive", {}, {}, {}}},
        {"xml source 2", {{}, {}, {}, 2, {}}},
        {"xml source 2, passive", {{}, "passive", {}, 2, {}}},
    };
    for (const char* issue : {"category_missing", "brand_missing", "catalog_pending", "image_missing",
                              "price_missing", "stock_problem", "barcode_missing"})
        cases.push_back({std::string("issue ") + issue, {{}, {}, {}, {}, issue}});
    for (const char* state_key : {"not_sent", "published", "price_stock_pending", "price_stock_diff",
                                  "managed", "unmanaged", "error"})
        cases.push_back({std::string("marketplace ") + state_key, {{}, {}, state_key, {}, {}}});
    cases.push_back({"text \"Model 99\", source 4, error", {"Model 99", {}, "error", 4, {}}});

    std::printf("plans:\n");
    for (const auto& c : cases) {
        const ProductListFilters filters = velmora::product_list_filters(c.request);
        std::printf("%s\n", c.name.c_str());
        if (velmora::product_list_needs_bound(filters)) {
            print_plan(bare, "bounded walk",
                       velmora::product_list_sql(filters, velmora::ProductListPage::BoundedWalk));
            print_plan(bare, "candidates",
                       velmora::product_list_sql(filters, velmora::ProductListPage::Candidates));
        } else {
            print_plan(bare, "walk", velmora::product_list_sql(filters, velmora::ProductListPage::Walk));
        }
    }
    std::printf("%-44s %12s %12s %7s %6s  %s\n", "case", "list_products", "bare SQL", "ratio", "rows",
                "path");
    std::string slowest_name, slowest_totals_name;
    Timing slowest, slowest_totals;
    for (const auto& c : cases) {
        const ProductListFilters filters = velmora::product_list_filters(c.request);
        const BareList list(bare, filters);
        std::string path = "walk";
        list.run(false, &path);
        for (const bool count_totals : {false, true}) {
            ProductListRequest request = c.request;
            request.count_totals = count_totals;
            const Timing t = in_turns(
                runs,
                [&] {
                    // The command's body and the writing of its answer.
                    const auto rows = velmora::list_products(state, request);
                    return velmora::write_json(rows).empty() ? 0 : rows.size();
                },
                [&] { return list.run(count_totals); });
            const std::string name = c.name + (count_totals ? ", totals" : "");
            std::printf("%-44s %10.1f ms %9.1f ms %6.2fx %6zu  %s%s\n", name.c_str(), t.first_ms, t.second_ms,
                        t.first_ms / t.second_ms, t.first_rows, path.c_str(),
                        t.first_rows == t.second_rows ? "" : "  (row counts differ)");
            std::string& worst_name = count_totals ? slowest_totals_name : slowest_name;
            Timing& worst = count_totals ? slowest_totals : slowest;
            if (worst_name.empty() || t.first_ms > worst.first_ms) {
                worst_name = c.name;
                worst = t;
            }
        }
    }
    sqlite3_close(bare);
    // Both run in this process, so they share its peak.
    const double peak = velmora::bench::peak_rss_mib();
    const double own = velmora::bench::private_rss_mib();
    velmora::bench::print_bench_line("product_list", "list_products (slowest filter: " + slowest_name + ")",
                                     {slowest.first_ms / 1000.0, peak, own},
                                     "bare SQL of the same statements",
                                     {slowest.second_ms / 1000.0, peak, own});
    velmora::bench::print_bench_line(
        "product_list_totals",
        "list_products counting a cut list's totals (slowest filter: " + slowest_totals_name + ")",
        {slowest_totals.first_ms / 1000.0, peak, own}, "bare SQL of the same statements",
        {slowest_totals.second_ms / 1000.0, peak, own});
    return 0;
}
