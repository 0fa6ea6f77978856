// Wall time of one marketplace catalogue sync (`sync_marketplace_catalog`) of 100,000
// brands and 10,000 categories read from a loopback Trendyol fake, side by side with the
// same read (the adapter's HTTP requests and JSON) followed by a bare insert of the same
// rows (categories, brands and the default attributes of the leaves) through prepared
// statements in one transaction on a fresh database: both sides pay the same read. The
// read and the bare insert are printed apart too, so the writes can be told apart.
// The sync runs twice: the first inserts, the second updates every row in place. Peak
// memory (VmHWM) is printed before and after each run.
//
//   bench_marketplace_catalog_sync [brands] [categories]   (default: 100000 10000)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/marketplace_accounts.hpp"
#include "core/database/database.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_fake.hpp"
#include "lib/startup.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace {

using nlohmann::json;

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Roots of 99 children each, `total` nodes in all.
json category_tree(int total) {
    json roots = json::array();
    for (int id = 1; id <= total;) {
        json root{{"id", id}, {"name", "Kök " + std::to_string(id)}, {"subCategories", json::array()}};
        ++id;
        for (int c = 0; c < 99 && id <= total; ++c, ++id)
            root["subCategories"].push_back({{"id", id}, {"name", "Yaprak " + std::to_string(id)}});
        roots.push_back(std::move(root));
    }
    return json{{"categories", roots}};
}

// The same rows, bare: one prepared statement per table, one transaction.
double bare_insert(const std::filesystem::path& path, int brands, int categories) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    const auto start = std::chrono::steady_clock::now();
    velmora::db::Transaction tx = pool.begin_write();
    for (int id = 1; id <= categories; ++id) {
        const bool root = (id - 1) % 100 == 0;
        const int parent = id - (id - 1) % 100;
        tx.execute(
            "INSERT INTO marketplace_categories (marketplace_id, marketplace_category_id, "
            "parent_category_id, "
            "name, full_path, is_leaf, last_synced_at) VALUES (1, ?, ?, ?, ?, ?, 't')",
            std::to_string(id), root ? std::nullopt : std::optional<std::string>(std::to_string(parent)),
            "Yaprak " + std::to_string(id),
            "Kök " + std::to_string(parent) + " > Yaprak " + std::to_string(id), !root);
        if (!root) {
            for (const char* attribute : {"color", "size", "material"})
                tx.execute(
                    "INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id, "
                    "marketplace_attribute_id, name, is_required, is_variant_attribute, allows_custom_value, "
                    "last_synced_at) VALUES (1, ?, ?, 'Renk', 1, 1, 0, 't')",
                    std::to_string(id), attribute);
        }
    }
    for (int i = 1; i <= brands; ++i)
        tx.execute(
            "INSERT INTO marketplace_brands (marketplace_id, marketplace_brand_id, name, normalized_name, "
            "is_active, last_synced_at) VALUES (1, ?, ?, ?, 1, 't')",
            std::to_string(i), "Marka " + std::to_string(i), "marka " + std::to_string(i));
    tx.commit();
    return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int brands = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int categories = argc > 2 ? std::atoi(argv[2]) : 10000;
    velmora::testing::TempFolder folder;
    velmora::MemoryCredentialStore secrets;
    velmora::ScopedCredentialStore scoped(secrets);

    velmora::testing::FakeMarketplace fake;
    velmora::testing::script_trendyol_brands(fake, brands);
    fake.on("GET", "/integration/product/product-categories",
            velmora::testing::FakeAnswer(category_tree(categories).dump()));
    fake.start();

    auto state = velmora::start_up(folder / "data");
    velmora::save_marketplace_account(
        *state, {.id = std::nullopt,
                 .marketplace_id = 1,
                 .name = "TY",
                 .credentials = R"({"api_key":"k","api_secret":"s"})",
                 .settings = R"({"catalog_mode":"live","auth_type":"basic","supplier_id":"1","base_url":")" +
                             fake.base() + "\"}",
                 .is_active = true});

    // The anchor: the adapter's read, which every sync pays before it writes, then the
    // bare insert of what it read.
    const auto anchor_start = std::chrono::steady_clock::now();
    velmora::marketplace::adapter_for_code("trendyol")
        .fetch_catalog(
            {.account_id = 1,
             .code = "trendyol",
             .credentials_encrypted = R"({"api_key":"k","api_secret":"s"})",
             .settings = R"({"catalog_mode":"live","auth_type":"basic","supplier_id":"1","base_url":")" +
                         fake.base() + "\"}",
             .marketplace_id = 1});
    const double fetch_ms = ms_since(anchor_start);
    const double bare_ms = bare_insert(folder / "bare.db", brands, categories);
    const double anchor_ms = fetch_ms + bare_ms;
    const long bare_peak_kib = peak_kib();
    std::printf("%d brands, %d categories; SQLite %s\n", brands, categories, sqlite3_libversion());
    std::printf(
        "the read and a bare insert of the same rows: %.1f ms (the read %.1f ms, the insert %.1f ms); "
        "peak %ld KiB\n",
        anchor_ms, fetch_ms, bare_ms, peak_kib());
    const std::vector<const char*> runs = {"first sync (inserts)", "second sync (updates)"};
    velmora::bench::Measured first;
    for (const char* run : runs) {
        velmora::catalog::CatalogProgress progress;
        const long before = peak_kib();
        const auto start = std::chrono::steady_clock::now();
        const auto result = velmora::sync_marketplace_catalog(*state, 1, progress);
        const double ms = ms_since(start);
        std::printf(
            "%s: %.1f ms (%zu categories, %zu brands), %.2fx the read and bare insert; peak %ld -> %ld "
            "KiB\n",
            run, ms, static_cast<std::size_t>(result.category_count),
            static_cast<std::size_t>(result.brand_count), ms / anchor_ms, before, peak_kib());
        std::printf("  its writes (the sync less the read alone): %.1f ms, %.2fx the bare insert\n",
                    ms - fetch_ms, (ms - fetch_ms) / bare_ms);
        if (run == runs.front()) first = {ms / 1000.0, peak_kib() / 1024.0};
    }
    velmora::bench::print_bench_line("marketplace_catalog_sync", runs.front(), first,
                                     "the same read and a bare insert",
                                     {anchor_ms / 1000.0, bare_peak_kib / 1024.0});
    return 0;
}
