// Wall time, statements and peak memory of one listed-product import
// (`import_trendyol_published_products`, creating the missing products) of 25,000 listings
// with three variants each (75,000 variants) read from a loopback Trendyol seller API,
// side by side with a bare loader of the same listings: the same pages read and parsed,
// and the same rows written with plain statements, one transaction per page, nothing
// looked up that the loader did not write itself. Both run at half the size as well, so
// that the peak memory shows whether it grows with the listings. The seller API runs in
// a child process, and each run in a child of its own, so each peak resident size is
// its own.
//
//   bench_published_import [data-dir] [listings]   (default: bench/data, 25000)

// GCC 12 takes the optionals bound into the bare loader's statements for uninitialised
// (a known false positive at -O2).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/marketplace_accounts.hpp"
#include "core/app_state.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_score.hpp"
#include "core/event_sink.hpp"
#include "core/marketplaces/published_page_reading.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "core/marketplaces/published_product_reader.hpp"
#include "fakes/trendyol_fake.hpp"
#include "lib/startup.hpp"
#include "statement_counter.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

constexpr const char* kSupplier = "895613";

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Listing `i`: main id "PM-i", three variants in sizes S, M and L, on sale.
nlohmann::json listing(int i) {
    static const char* kSizes[] = {"S", "M", "L"};
    nlohmann::json variants = nlohmann::json::array();
    for (int v = 0; v < 3; ++v) {
        const std::string key = std::to_string(i) + "-" + std::to_string(v);
        variants.push_back({{"id", i * 10 + v},
                            {"barcode", "BC-" + key},
                            {"stockCode", "SKU-" + key},
                            {"salePrice", 100 + i % 900},
                            {"quantity", (i + v) % 50},
                            {"onSale", true},
                            {"attributes", {{{"attributeName", "Beden"}, {"attributeValue", kSizes[v]}}}}});
    }
    return {{"productMainId", "PM-" + std::to_string(i)},
            {"contentId", 5000 + i},
            {"title", "Ürün " + std::to_string(i)},
            {"brand", bench::brand_name(i % 200)},
            {"categoryName", "Giyim > Kadın > Tür " + std::to_string(i % 300)},
            {"images", {{{"url", "https://cdn.example.com/" + std::to_string(i) + ".jpg"}}}},
            {"variants", variants}};
}

struct Figures {
    double seconds = 0;
    double peak_mib = 0;
    std::uint64_t statements = 0;
    std::uint64_t products = 0;
    std::uint64_t variants = 0;
};

// CPU seconds (user and system) the process has used so far, from /proc.
double cpu_seconds(pid_t pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file) return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return 0;
    // The fields after the command name in parentheses: state is the 3rd, utime the 14th.
    const char* rest = std::strrchr(line, ')');
    unsigned long user = 0, system = 0;
    if (!rest ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

Figures listed_import(const fs::path& data_dir, const std::string& base) {
    auto state = start_up(data_dir);
    const std::string settings =
        nlohmann::json{{"base_url", base}, {"supplier_id", kSupplier}, {"auth_type", "basic"}}.dump();
    state->active_pool().execute(
        R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
            created_at, updated_at) VALUES (1, 'Mağaza', '{"api_key":"K","api_secret":"S"}', ?, 1, 't', 't')
        )sql",
        settings);
    NullEventSink events;
    bench::take_statements();
    const auto start = std::chrono::steady_clock::now();
    const auto result = import_published_products(*state, events, {.account_id = 1, .create_missing = true});
    Figures out{.seconds = seconds_since(start),
                .peak_mib = bench::peak_rss_mib(),
                .statements = bench::take_statements(),
                .products = result.created_products,
                .variants = result.created_variants};
    std::printf("    %s\n", result.message.c_str());
    std::fflush(stdout);
    return out;
}

marketplace::MarketplaceAccountCredentialsRow reader_of(const std::string& base) {
    const std::string settings =
        nlohmann::json{{"base_url", base}, {"supplier_id", kSupplier}, {"auth_type", "basic"}}.dump();
    return {.account_id = 1,
            .code = "trendyol",
            .credentials_encrypted = R"({"api_key":"K","api_secret":"S"})",
            .settings = settings,
            .marketplace_id = 1};
}

// The listings read as the import reads them, each page handed to `page_sink`.
std::uint64_t read_listing(const std::string& base,
                           const std::function<void(marketplace::PublishedProductsPage&&)>& page_sink) {
    const marketplace::MarketplaceAccountCredentialsRow reader = reader_of(base);
    const marketplace::MarketplaceHttpClient client = marketplace::build_marketplace_http_client();
    const std::uint64_t total = marketplace::count_published_products(reader, client).total;
    return marketplace::read_published_product_pages(
        total, std::nullopt,
        [&](std::uint64_t page, const std::optional<std::string>& token) {
            return marketplace::fetch_published_products_page(
                reader, client, page, marketplace::kPublishedPageSize, std::nullopt, token);
        },
        page_sink, [](const std::string&, std::uint64_t, std::uint64_t, marketplace::ReadReport) {});
}

// The same pages read from the seller API and parsed, with nothing written: the part of
// the import's time that is the API's (the fake's serving included) and the reading.
Figures pages_only(const std::string& base) {
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t records = 0;
    read_listing(base, [&](marketplace::PublishedProductsPage&& page) { records += page.products.size(); });
    return {.seconds = seconds_since(start), .peak_mib = bench::peak_rss_mib(), .variants = records};
}

// The import's rows for the same listings with plain statements: supplier and source,
// brands and category levels, products with their image, variants with theirs, and one
// sync row per product; ids the loader wrote are kept in maps, nothing else is read.
Figures bare_loader(const fs::path& data_dir, const std::string& base) {
    auto state = start_up(data_dir);
    db::Connection c = state->active_pool().acquire();
    // Statement journals in memory, as the import's page writer keeps them.
    c.execute_batch(R"sql(PRAGMA temp_store = MEMORY;)sql");
    bench::take_statements();
    const auto start = std::chrono::steady_clock::now();
    const std::string now = "2026-01-01T00:00:00+00:00";
    c.execute(R"sql(
        INSERT INTO suppliers (name, code, is_active, created_at, updated_at)
        VALUES ('Trendyol Yayındaki Ürünler', 'MARKETPLACE-TRENDYOL', 1, ?, ?)
    )sql",
              now, now);
    const std::int64_t supplier = c.last_insert_rowid();
    c.execute(R"sql(
        INSERT INTO xml_sources (supplier_id, name, source_type, auth_type, variant_mode, is_active, created_at,
        updated_at) VALUES (?, 'Trendyol Yayındaki Ürünler', 'marketplace', 'none', 'marketplace', 1, ?, ?)
    )sql",
              supplier, now, now);
    const std::int64_t source = c.last_insert_rowid();
    std::map<std::string, std::int64_t> brands, categories, products;
    Figures out;
    const auto brand_id = [&](const std::string& name) {
        if (const auto found = brands.find(name); found != brands.end()) return found->second;
        c.execute(R"sql(
            INSERT INTO local_brands (name, normalized_name, is_active, created_at, updated_at) VALUES (?, ?, 1, ?, ?)
        )sql",
                  name, catalog::local_brand_key(name), now, now);
        return brands[name] = c.last_insert_rowid();
    };
    const auto category_id = [&](const std::string& path) {
        std::optional<std::int64_t> parent;
        std::string full;
        for (const std::string& level : catalog::split_catalog_path(path)) {
            full += full.empty() ? level : " > " + level;
            if (const auto found = categories.find(full); found != categories.end()) {
                parent = found->second;
                continue;
            }
            c.execute(R"sql(
                INSERT INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at,
                updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)
            )sql",
                      parent, level, full, catalog::local_category_key(full), now, now);
            parent = categories[full] = c.last_insert_rowid();
        }
        return parent;
    };
    const std::uint64_t records = read_listing(base, [&](marketplace::PublishedProductsPage&& page) {
        db::Transaction tx(c, db::TransactionMode::Immediate);
        for (const marketplace::PublishedMarketplaceProduct& p : page.products) {
            const std::string code = marketplace::published_product_group_key(p);
            std::int64_t product_id = 0;
            if (const auto found = products.find(code); found != products.end()) {
                product_id = found->second;
            } else {
                const std::optional<std::int64_t> brand =
                    p.brand ? std::optional<std::int64_t>(brand_id(*p.brand)) : std::nullopt;
                const std::optional<std::int64_t> category =
                    p.category_name ? category_id(*p.category_name) : std::nullopt;
                c.execute(R"sql(
                    INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name,
                    description, brand, category_path, local_brand_id, local_category_id, option_1_name, status,
                    last_seen_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
                )sql",
                          supplier, source, code, p.product_main_id.value_or(code), p.title, p.description,
                          p.brand, p.category_name, brand, category,
                          p.option_pairs.empty() ? std::nullopt : std::optional(p.option_pairs[0].first), now,
                          now, now);
                product_id = products[code] = c.last_insert_rowid();
                ++out.products;
                for (std::size_t i = 0; i < p.image_urls.size() && i < 8; ++i)
                    c.execute(R"sql(
                        INSERT INTO product_images (product_id, image_url, sort_order, status, created_at)
                        VALUES (?, ?, ?, 'remote', ?)
                    )sql",
                              product_id, p.image_urls[i], static_cast<std::int64_t>(i), now);
                c.execute(R"sql(
                    INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                    external_product_id, marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
                    marketplace_listing_status, marketplace_last_seen_at, last_publish_status, last_publish_message,
                    last_published_at, created_at, updated_at)
                    VALUES (?, 1, 'trendyol', ?, ?, ?, ?, ?, ?, 'imported', 'Yayındaki ürün yeni ürün olarak içeri alındı.', ?, ?, ?)
                )sql",
                          product_id, marketplace::published_marketplace_product_id(p), p.sale_price,
                          p.stock_quantity, p.currency, p.status, now, now, now, now);
            }
            const auto option = [&](std::size_t n, bool value) -> std::optional<std::string> {
                if (n >= p.option_pairs.size()) return std::nullopt;
                return value ? p.option_pairs[n].second : p.option_pairs[n].first;
            };
            c.execute(R"sql(
                INSERT INTO product_variants (product_id, external_variant_code, sku, barcode, option_1_name,
                option_1_value, option_2_name, option_2_value, sale_price, calculated_price, currency, tax_rate,
                stock_quantity, status, last_seen_at, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
            )sql",
                      product_id, marketplace::published_marketplace_product_id(p), p.stock_code, p.barcode,
                      option(0, false), option(0, true), option(1, false), option(1, true), p.sale_price,
                      p.sale_price, p.currency, p.vat_rate.value_or(20.0), p.stock_quantity, now, now, now);
            const std::int64_t variant_id = c.last_insert_rowid();
            ++out.variants;
            if (!p.image_urls.empty())
                c.execute(R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                    VALUES (?, ?, ?, 0, 'remote', ?)
                )sql",
                          product_id, variant_id, p.image_urls.front(), now);
        }
        tx.commit();
    });
    out.seconds = seconds_since(start);
    out.peak_mib = bench::peak_rss_mib();
    out.statements = bench::take_statements();
    if (records != out.variants)
        std::printf("    bare loader read %ju records\n", static_cast<std::uintmax_t>(records));
    return out;
}

void report(const char* name, const Figures& f, int count) {
    std::printf(
        "%-30s %7.2f s  %7.3f ms/product  %6.1f statements/product  peak %7.1f MiB  (%ju products, "
        "%ju variants)\n",
        name, f.seconds, f.seconds * 1000 / count, static_cast<double>(f.statements) / count, f.peak_mib,
        static_cast<std::uintmax_t>(f.products), static_cast<std::uintmax_t>(f.variants));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int count = argc > 2 ? std::stoi(argv[2]) : 25000;
    const int sizes[] = {count / 2, count};
    fs::create_directories(dir);
    bench::install_statement_counter();

    // The seller API in a child that answers until it is ended, one listing per size; their
    // addresses come back through a pipe.
    int address_pipe[2];
    if (::pipe(address_pipe) != 0) return 1;
    const pid_t marketplace = ::fork();
    if (marketplace == 0) {
        testing::FakeMarketplace fakes[2];
        std::string bases;
        for (int s = 0; s < 2; ++s) {
            auto listed = std::make_shared<testing::TrendyolListing>();
            // Past 20,000 records the seller API pages by token only.
            listed->tokens = true;
            for (int i = 0; i < sizes[s]; ++i) listed->products.push_back(listing(i));
            testing::script_trendyol_listing(fakes[s], kSupplier, listed);
            fakes[s].start();
            bases += fakes[s].base() + "\n";
        }
        if (::write(address_pipe[1], bases.data(), bases.size()) < 0) ::_exit(1);
        for (;;) ::pause();
    }
    std::string base[2];
    for (int s = 0; s < 2; ++s)
        for (char c; ::read(address_pipe[0], &c, 1) == 1 && c != '\n';) base[s] += c;

    std::printf("%d and %d listings, 3 variants each; SQLite %s\n", sizes[0], sizes[1], sqlite3_libversion());
    const fs::path work = dir / "published-import-work";
    Figures listed[2], bare[2];
    // The second round's figures count: the first warms the page cache.
    for (int round = 0; round < 2; ++round) {
        std::printf("round %d\n", round + 1);
        for (int s = 0; s < 2; ++s) {
            fs::remove_all(work);
            fs::create_directories(work);
            std::printf("  %d listings\n", sizes[s]);
            const double fake_before = cpu_seconds(marketplace);
            listed[s] = bench::in_child([&] { return listed_import(work / "listed", base[s]); });
            report("listed-product import", listed[s], sizes[s]);
            // The seller API is another process: its serving is not in the import's CPU, only
            // in its waiting.
            std::printf("    of which the fake seller API's own CPU time: %.2f s\n",
                        cpu_seconds(marketplace) - fake_before);
            bare[s] = bench::in_child([&] { return bare_loader(work / "bare", base[s]); });
            report("bare loader", bare[s], sizes[s]);
            report("  of both: pages only", bench::in_child([&] { return pages_only(base[s]); }), sizes[s]);
        }
    }
    ::kill(marketplace, SIGTERM);
    ::waitpid(marketplace, nullptr, 0);
    std::printf("ratios (listed / bare) at %d listings: time %.2fx, statements %.2fx, peak memory %.2fx\n",
                count, listed[1].seconds / bare[1].seconds,
                static_cast<double>(listed[1].statements) / static_cast<double>(bare[1].statements),
                listed[1].peak_mib / bare[1].peak_mib);
    std::printf("peak memory at %d / %d listings: import %.1f / %.1f MiB, bare loader %.1f / %.1f MiB\n",
                sizes[0], sizes[1], listed[0].peak_mib, listed[1].peak_mib, bare[0].peak_mib,
                bare[1].peak_mib);
    bench::print_bench_line("published_import",
                            "listed-product import of " + std::to_string(count) + " listings",
                            {listed[1].seconds, listed[1].peak_mib}, "bare loader of the same listings",
                            {bare[1].seconds, bare[1].peak_mib});
    return 0;
}
