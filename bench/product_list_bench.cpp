// Wall time of the product pool list over a generated profile database (100,000
// products with three variants each, a product image for most, marketplace sync records
// for a third), side by side with the same SQL text stepped bare through one prepared
// statement on its own connection. Cases: no filter, a rare search text (every row is
// read) and a status filter. The query plan of each case is printed first; each figure
// is the median of the timed runs after one warm-up.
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
            tx.execute(
                R"sql(
                    INSERT INTO product_variants (id, product_id, sku, barcode, sale_price, currency,
                    stock_quantity, status, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, 'TRY', ?, 'active', 'c', 'u')
                )sql",
                id, p, "SKU-" + std::to_string(id), "869" + std::to_string(1000000000 + id),
                99.9 + (id % 400), id % 250);
        }
        if (p % 3 == 0) {
            tx.execute(
                R"sql(
                    INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                    external_product_id, last_publish_status, created_at, updated_at)
                    VALUES (?, 1, 'trendyol', ?, ?, 'c', 'u')
                )sql",
                p, "TY-" + std::to_string(p), p % 2 ? "success" : "failed");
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

// The list statement's parameters, in the order `bind_product_list` binds them.
void bind_bare(sqlite3_stmt* stmt, const ProductListFilters& f) {
    int index = 0;
    const auto text = [&](const std::optional<std::string>& value, int times) {
        for (int i = 0; i < times; ++i) {
            if (value) {
                sqlite3_bind_text(stmt, ++index, value->c_str(), static_cast<int>(value->size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, ++index);
            }
        }
    };
    text(f.status, 2);
    for (int i = 0; i < 2; ++i) {
        if (f.xml_source_id) {
            sqlite3_bind_int64(stmt, ++index, *f.xml_source_id);
        } else {
            sqlite3_bind_null(stmt, ++index);
        }
    }
    text(f.text_pattern, 8);
    text(f.issue, 8);
    text(f.marketplace_state, 8);
}

// Every distinct step of the plan with how often it appears (the correlated sub-selects
// repeat the same lookups).
void print_plan(sqlite3* db, const ProductListFilters& filters) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "EXPLAIN QUERY PLAN " + velmora::product_list_sql(filters);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    bind_bare(stmt, filters);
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
    for (const auto& [detail, times] : steps) std::printf("    %3dx %s\n", times, detail.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 7;
    fs::create_directories(dir);
    const fs::path db_path = dir / ("product-list-" + std::to_string(products) + ".sqlite");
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

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("cannot open %s\n", db_path.c_str());
        return 1;
    }

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("%d products, %d variants, %d runs; load average %s; %ld cores; SQLite %s\n", products,
                products * 3, runs, load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), sqlite3_libversion());

    struct Case {
        const char* name;
        std::optional<ProductListRequest> request;
    };
    const std::vector<Case> cases = {
        {"no filter", std::nullopt},
        {"text query \"Model 99999\"", ProductListRequest{"Model 99999", {}, {}, {}, {}}},
        {"status passive", ProductListRequest{{}, "passive", {}, {}, {}}},
    };
    std::printf("%-28s %12s %12s %7s %6s\n", "case", "list_products", "bare SQL", "ratio", "rows");
    std::optional<Timing> unfiltered;  // the first case's figures make the closing line
    for (const auto& c : cases) {
        const ProductListFilters filters = velmora::product_list_filters(c.request);
        std::printf("%s: plan\n", c.name);
        print_plan(bare, filters);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v3(bare, velmora::product_list_sql(filters).c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr);
        const Timing t = in_turns(
            runs,
            [&] {
                // The command's body and the writing of its answer.
                const auto rows = velmora::list_products(state, c.request);
                return velmora::write_json(rows).empty() ? 0 : rows.size();
            },
            [&] {
                sqlite3_reset(stmt);
                bind_bare(stmt, filters);
                std::size_t n = 0;
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) sqlite3_column_text(stmt, i);
                    ++n;
                }
                return n;
            });
        std::printf("%-28s %10.1f ms %9.1f ms %6.2fx %6zu%s\n", c.name, t.first_ms, t.second_ms,
                    t.first_ms / t.second_ms, t.first_rows,
                    t.first_rows == t.second_rows ? "" : "  (row counts differ)");
        sqlite3_finalize(stmt);
        if (!unfiltered) unfiltered = t;
    }
    sqlite3_close(bare);
    // Both run in this process, so they share its peak.
    const double peak = velmora::bench::peak_rss_mib();
    velmora::bench::print_bench_line("product_list", "list_products (no filter)",
                                     {unfiltered->first_ms / 1000.0, peak}, "bare SQL (no filter)",
                                     {unfiltered->second_ms / 1000.0, peak});
    return 0;
}
