// Wall time, statements and peak memory of one XML import of a generated feed (50,000
// products with three variants each: 150,000 variants): the first import, a re-import of the
// unchanged feed and one with 30 % of the prices changed, side by side with a bare loader that reads the same
// feed with the same reader and inserts the same rows (raw items, products, variants, images) with prepared
// statements in transactions of 500. Each measurement runs in its own child process, so its peak resident
// size is its own.
//
//   bench_xml_import [data-dir] [products]   (default: bench/data, 50000)
//
// With VELMORA_BENCH_FIXED_CLOCK set, every clock reading advances a fixed clock by one
// millisecond, so two builds leave equal databases to compare (for example with `sqlite3
// .dump`): the profile after the first import in data-dir/import-work/app/after-first.sqlite,
// after the last re-import in data-dir/import-work/app/profiles.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_line.hpp"
#include "core/app_state.hpp"
#include "core/database/database.hpp"
#include "core/import/byte_source.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_batches.hpp"
#include "core/xml_import/import_run.hpp"
#include "platform/clock.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;
using bench::generate;
using bench::kVariantPath;
using bench::seed_source;

namespace {

std::atomic<std::uint64_t> g_statements{0};

int count_statement(unsigned, void*, void*, void*) {
    g_statements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Installed on every connection opened after it: counts each statement run.
int trace_connection(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
    return SQLITE_OK;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of this process: on a shared machine it moves less than the wall time.
double cpu_seconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peak_mib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void report(const char* name, double wall, double cpu, std::uint64_t statements, int products) {
    std::printf("%-28s %8.2f s (cpu %6.2f s)   %6.1f statements/product   peak %7.1f MiB\n", name, wall, cpu,
                static_cast<double>(statements) / products, peak_mib());
    std::fflush(stdout);
}

// Runs `work` in a child process and answers what it measured.
template <typename Work>
auto in_child(const Work& work) {
    bench::SharedSlot<decltype(work())> measured;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        *measured = work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return *measured;
}

// The same rows as the import, written without any of its logic.
bench::Measured bare_load(const fs::path& db_path, const fs::path& feed, int products) {
    db::Pool pool = db::open_profile_database(db_path);
    db::Connection connection = pool.acquire();
    seed_source(connection, feed);
    connection.execute(
        R"sql(
            INSERT INTO import_batches (id, xml_source_id, status, total_items, started_at, created_at)
            VALUES (1, 1, 'running', 0, 't', 't')
        )sql");
    g_statements = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    import::ProductNodeReader reader(import::open_buffered_file(feed.string()), "/Urunler/Urun",
                                     "/Urunler/Urun/Varyantlar/Varyant");
    import::XmlProductNode node;
    std::string payload;
    int n = 0;
    std::optional<db::Transaction> tx(std::in_place, connection, db::TransactionMode::Immediate);
    const std::string stamp = "2026-03-01T10:00:00+00:00";
    const auto at = [](import::XmlNode item, const std::string& path) {
        return std::string(item.value_at(path).value_or(""));
    };
    while (reader.next(node)) {
        payload.clear();
        import::write_node_values_json(node, payload);
        const std::string code = at(node, "/Urunler/Urun/UrunKodu");
        connection.execute(
            R"sql(
                INSERT INTO raw_import_items (import_batch_id, xml_source_id, external_product_code,
                raw_payload, payload_hash, status, created_at) VALUES (1, 1, ?, ?, ?, 'success', ?)
            )sql",
            code, payload, xml_import::sha256_digest(payload), stamp);
        connection.execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, external_product_code, name, description,
                brand, category_path, data_hash, last_seen_at, created_at, updated_at)
                VALUES (1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
            code, at(node, "/Urunler/Urun/UrunAdi"), at(node, "/Urunler/Urun/Aciklama"),
            at(node, "/Urunler/Urun/Marka"), at(node, "/Urunler/Urun/Kategori"),
            xml_import::sha256_digest(code), stamp, stamp, stamp);
        const std::int64_t product_id = connection.last_insert_rowid();
        std::int64_t sort = 0;
        for (const char* tag : {"/Urunler/Urun/Resim", "/Urunler/Urun/Resim2"}) {
            connection.execute(
                R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status,
                    created_at) VALUES (?, NULL, ?, ?, 'remote', ?)
                )sql",
                product_id, at(node, tag), sort++, stamp);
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
                product_id, at(variant, prefix + "VaryantKodu"), at(variant, prefix + "Barkod"),
                std::stod(at(variant, prefix + "Fiyat")), std::stoll(at(variant, prefix + "Stok")),
                at(variant, prefix + "Renk"), at(variant, prefix + "Beden"), xml_import::sha256_digest(code),
                stamp, stamp, stamp);
            connection.execute(
                R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status,
                    created_at) VALUES (?, ?, ?, 0, 'remote', ?)
                )sql",
                product_id, connection.last_insert_rowid(), at(variant, prefix + "VaryantResim"), stamp);
        }
        if (++n % 500 == 0) {
            tx->commit();
            tx.reset();
            tx.emplace(connection, db::TransactionMode::Immediate);
        }
    }
    tx->commit();
    const double wall = seconds_since(start);
    report("bare loader", wall, cpu_seconds() - cpu_start, g_statements.load(), products);
    return {wall, peak_mib()};
}

// The figures of the first import and of the unchanged re-import.
struct ImportFigures {
    bench::Measured first;
    bench::Measured unchanged;
};

// Answers the figures of the first import and of the re-import of the unchanged feed.
ImportFigures import_three_times(const fs::path& data_dir, const fs::path& feed, const fs::path& changed,
                                 int products) {
    ImportFigures figures;
    AppState state(init_registry(data_dir));
    {
        db::Connection connection = state.active_pool().acquire();
        seed_source(connection, feed);
    }
    const char* const kNames[] = {"import (first)", "re-import (unchanged)", "re-import (30 % prices)"};
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            state.active_pool().execute(R"sql(UPDATE xml_sources SET file_path = ?)sql", changed.string());
        }
        g_statements = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        const auto result = xml_import::run_xml_import(state, 1);
        const double wall = seconds_since(start);
        if (round == 0) figures.first = {wall, peak_mib()};
        if (round == 1) figures.unchanged = {wall, peak_mib()};
        report(kNames[round], wall, cpu_seconds() - cpu_start, g_statements.load(), products);
        std::printf(
            "    %ju items: %ju created, %ju updated, %ju failed; %ju variants written, %ju changed\n",
            static_cast<std::uintmax_t>(result.total_items),
            static_cast<std::uintmax_t>(result.created_items),
            static_cast<std::uintmax_t>(result.updated_items),
            static_cast<std::uintmax_t>(result.failed_items),
            static_cast<std::uintmax_t>(result.written_variants),
            static_cast<std::uintmax_t>(result.price_stock_summary.changed_variants));
        if (result.first_error_message)
            std::printf("    first error: %s\n", result.first_error_message->c_str());
        if (round == 0 && std::getenv("VELMORA_BENCH_FIXED_CLOCK")) {
            const fs::path copy = data_dir / "after-first.sqlite";
            fs::remove(copy);
            state.active_pool().execute(R"sql(VACUUM INTO ?)sql", copy.string());
        }
    }
    db::Connection connection = state.active_pool().acquire();
    std::printf(
        "    rows: %lld products, %lld variants, %lld images, %lld brands, %lld categories, %lld option "
        "values\n",
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM products)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_images)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_brands)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_categories)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_option_values)sql")));
    std::fflush(stdout);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 50000;
    fs::create_directories(dir);
    const fs::path feed = dir / ("import-" + std::to_string(products) + ".xml");
    const fs::path changed = dir / ("import-" + std::to_string(products) + "-changed.xml");
    if (!fs::exists(feed) || !fs::exists(changed)) {
        const auto start = std::chrono::steady_clock::now();
        generate(feed, products, false);
        generate(changed, products, true);
        std::printf("generated %s (%.1f MiB) in %.1f s\n", feed.c_str(), fs::file_size(feed) / 1048576.0,
                    seconds_since(start));
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
    if (std::getenv("VELMORA_BENCH_FIXED_CLOCK")) {
        auto ticks = std::make_shared<std::int64_t>(0);
        clock::set_source([ticks] {
            return clock::TimePoint(std::chrono::hours(24 * 20500) + std::chrono::milliseconds(++*ticks));
        });
    }

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("%d products, %d variants; load average %s; %ld cores\n", products, products * 3,
                load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));
    // The second round's figures count: the first warms the page cache.
    bench::Measured bare;
    ImportFigures imported;
    for (int round = 0; round < 2; ++round) {
        std::printf("round %d\n", round + 1);
        const fs::path work = dir / "import-work";
        fs::remove_all(work);
        fs::create_directories(work);
        bare = in_child([&] { return bare_load(work / "bare.sqlite", feed, products); });
        imported = in_child([&] { return import_three_times(work / "app", feed, changed, products); });
    }
    bench::print_bench_line("xml_import", "import (first)", imported.first, "bare loader", bare);
    bench::print_bench_line("xml_import", "re-import (unchanged)", imported.unchanged, "bare loader", bare);
    return 0;
}
