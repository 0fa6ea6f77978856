// Wall time and peak memory of the catalogue exports over a generated profile database
// (100,000 products with three variants each: 300,000 rows, one product-level and one
// variant image per variant), side by side with the sqlite3 shell's own CSV output of
// the same standard query on the same file. Each measurement runs in its own child
// process, so its peak resident size is its own; the database is made once and reused.
//
//   bench_exports [data-dir] [products]   (default: bench/data, 100000)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench_line.hpp"
#include "core/database/database.hpp"
#include "core/exports/csv_exporter.hpp"
#include "core/exports/standard_export.hpp"
#include "core/exports/xlsx_exporter.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;
namespace exports = velmora::exports;

namespace {

const char* const kColours[] = {"Kırmızı", "Mavi", "Yeşil", "Siyah", "Beyaz", "Gri"};
const char* const kSizes[] = {"S", "M", "L"};
const char* const kBrands[] = {"Özgür Tekstil", "Çağdaş Moda", "Işık Giyim", "Ünal Spor"};

void generate(const fs::path& path, int products) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    velmora::db::Transaction tx = pool.begin_write();
    tx.execute(
        R"sql(
            INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi, A.Ş.', 't', 't')
        )sql");
    tx.execute(
        R"sql(
            INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 1, 'Ana Feed', 'url', 't', 't')
        )sql");
    for (int p = 1; p <= products; ++p) {
        tx.execute(
            R"sql(
                INSERT INTO products (id, supplier_id, xml_source_id, external_product_code, group_code, name,
                description, brand, category_path, status, created_at, updated_at)
                VALUES (?, 1, 1, ?, ?, ?, ?, ?, 'Giyim > Kadın > Elbise', ?, 'c', '2026-02-01T10:00:00+00:00')
            )sql",
            p, "URN-" + std::to_string(p), "GRP-" + std::to_string(p / 2),
            "Ürün \"Model\" " + std::to_string(p), "<p>Pamuklu, rahat kesim.\nMakinede yıkanabilir.</p>",
            kBrands[p % 4], p % 10 ? "active" : "passive");
        tx.execute(
            R"sql(
                INSERT INTO product_images (product_id, image_url, sort_order, created_at)
                VALUES (?, ?, 0, 'c')
            )sql",
            p, "https://cdn.example.com/p/" + std::to_string(p) + ".jpg");
        for (int v = 0; v < 3; ++v) {
            const int id = (p - 1) * 3 + v + 1;
            tx.execute(
                R"sql(
                    INSERT INTO product_variants (id, product_id, external_variant_code, sku, barcode,
                    option_1_name, option_1_value, option_2_name, option_2_value, purchase_price, sale_price,
                    calculated_price, stock_quantity, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, 'Beden', ?, 'Renk', ?, ?, ?, ?, ?, 'c', 'u')
                )sql",
                id, p, "V-" + std::to_string(id), "SKU-" + std::to_string(id),
                "869" + std::to_string(1000000000 + id), kSizes[v], kColours[(p + v) % 6], 50.0 + (id % 100),
                99.9 + (id % 400), 119.88 + (id % 400), id % 250);
            tx.execute(
                R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at)
                    VALUES (?, ?, ?, 1, 'c')
                )sql",
                p, id, "https://cdn.example.com/v/" + std::to_string(id) + ".jpg");
        }
    }
    tx.commit();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` in a child process; prints its wall time, peak resident size and the
// peak's growth over the child's size before the work began, and answers the first two.
// The peak counts the processes the work started, as the sqlite3 shell.
velmora::bench::Measured measure(const char* name, const std::function<void()>& work) {
    velmora::bench::SharedSlot<velmora::bench::Measured> measured;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        struct rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        work();
        const double wall = seconds_since(start);
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        std::printf("%-34s %8.2f s   peak %7.1f MiB   growth %7.1f MiB\n", name, wall,
                    after.ru_maxrss / 1024.0, (after.ru_maxrss - before.ru_maxrss) / 1024.0);
        std::fflush(stdout);
        struct rusage children {};
        ::getrusage(RUSAGE_CHILDREN, &children);
        *measured = {wall, std::max(after.ru_maxrss, children.ru_maxrss) / 1024.0};
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return *measured;
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's start-up sets it.
    velmora::settle_heap_thresholds();
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 100000;
    fs::create_directories(dir);
    const fs::path db_path = dir / ("exports-" + std::to_string(products) + ".sqlite");
    if (!fs::exists(db_path)) {
        const auto start = std::chrono::steady_clock::now();
        generate(db_path, products);
        std::printf("generated %s in %.1f s\n", db_path.c_str(), seconds_since(start));
    }
    const fs::path out = dir / "exports-out";
    fs::remove_all(out);
    fs::create_directories(out);

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("%d products, %d rows; load average %s; %ld cores\n", products, products * 3, load.c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));

    velmora::clock::TimePoint now = velmora::clock::now();
    const auto pool = [&] { return velmora::db::open_profile_database(db_path); };
    // The second round's figures count: the first warms the page cache.
    velmora::bench::Measured shell, standard;
    for (int round = 0; round < 2; ++round) {
        std::printf("round %d\n", round + 1);
        shell = measure("sqlite3 -csv (same query)", [&] {
            // Every parameter of the unfiltered query is NULL, as the shell binds them.
            const std::string command = "sqlite3 -csv -header '" + db_path.string() + "' \"" +
                                        std::string(exports::kStandardExportSql) + "\" > '" +
                                        (out / "sqlite3.csv").string() + "'";
            if (std::system(command.c_str()) != 0) std::printf("sqlite3 failed\n");
        });
        standard = measure("export_products_csv standard", [&] {
            exports::export_csv(pool(), out, {}, exports::standard_csv_layout(), now);
        });
        measure("export_products_csv opencart",
                [&] { exports::export_csv(pool(), out, {}, exports::opencart_csv_layout(), now); });
        measure("export_products_csv woocommerce",
                [&] { exports::export_csv(pool(), out, {}, exports::woocommerce_csv_layout(), now); });
        measure("export_products_xlsx", [&] { exports::export_xlsx(pool(), out, {}, now); });
    }
    for (const auto& entry : fs::directory_iterator(out)) {
        std::printf("%12ju B  %s\n", static_cast<std::uintmax_t>(entry.file_size()),
                    entry.path().filename().c_str());
    }
    velmora::bench::print_bench_line("exports", "export_products_csv standard", standard,
                                     "sqlite3 -csv (same query)", shell);
    return 0;
}
