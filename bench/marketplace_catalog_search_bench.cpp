// The typed look-up of the marketplace brand cache (`list_marketplace_brands` with a
// query) over 300,000 synced brands, next to the same match done without the folded
// search column: every name folded and matched in SQL (a scan of the table). Three
// queries: a prefix that finds a few, an inner text that finds a few, and a single
// letter that finds most of the cache (the limit of 500 ends it early).
//
//   bench_marketplace_catalog_search [brands]   (default: 300000)

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/catalog.hpp"
#include "core/catalog/marketplace_catalog_search.hpp"
#include "core/catalog/marketplace_catalog_writes.hpp"
#include "lib/startup.hpp"
#include "support/temp_folder.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Names over the Turkish initials; every 1,000th is "Şahin Örme N".
std::vector<velmora::marketplace::MarketplaceCatalogBrand> brands(int count) {
    static const char* initials[] = {"A", "B", "C", "Ç", "D", "E", "G", "İ",
                                     "K", "M", "Ö", "S", "Ş", "T", "Ü", "Y"};
    std::vector<velmora::marketplace::MarketplaceCatalogBrand> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = i % 1000 == 0 ? "Şahin Örme " + std::to_string(i)
                                         : std::string(initials[i % 16]) + "rka Tekstil " + std::to_string(i);
        out.push_back({std::to_string(i + 1), std::move(name)});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
    velmora::testing::TempFolder folder;
    auto state = velmora::start_up(folder / "data");
    {
        velmora::db::Transaction tx = state->active_pool().begin_write();
        velmora::catalog::CatalogProgress progress;
        velmora::catalog::write_marketplace_brands(tx.connection(), 1, brands(count), "t", progress);
        tx.commit();
    }

    const std::vector<std::string> queries = {"ŞAHİN ÖRME 29", "tekstil 299", "a"};
    double indexed = 0;
    double scanned = 0;
    std::printf("%d brands\n", count);
    for (const std::string& query : queries) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t found = velmora::list_marketplace_brands(*state, 1, query).size();
        const double with_index = seconds_since(start);

        // The same match without the column: fold every name in SQL.
        const auto scan_start = std::chrono::steady_clock::now();
        velmora::db::Connection connection = state->active_pool().acquire();
        velmora::db::Statement stmt = connection.prepare(R"sql(
            SELECT id FROM marketplace_brands WHERE marketplace_id = 1 AND is_active = 1
            AND velmora_fold(name) LIKE ? ORDER BY velmora_fold(name), id LIMIT 500
        )sql");
        stmt.bind_all("%" + velmora::catalog_search::folded_query(query) + "%");
        std::size_t scan_found = 0;
        while (stmt.step()) ++scan_found;
        const double without = seconds_since(scan_start);
        std::printf("\"%s\": %zu found in %.2f ms; folded in SQL: %zu in %.2f ms\n", query.c_str(), found,
                    with_index * 1000, scan_found, without * 1000);
        indexed += with_index;
        scanned += without;
    }
    const double peak = velmora::bench::peak_rss_mib();
    velmora::bench::print_bench_line("marketplace_catalog_search", "three typed brand look-ups",
                                     {indexed, peak}, "the same matches folded in SQL", {scanned, peak});
    return 0;
}
