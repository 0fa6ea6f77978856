// Wall time of one order import (`import_orders_for_accounts`) of 10,000 orders with
// three lines each, read from a loopback marketplace, side by side with a bare insert of
// the same rows through prepared statements, one transaction per order, on a fresh
// database. The adapter's read alone (HTTP and JSON) is timed too. The import runs twice:
// the first inserts, the second updates every order and replaces its lines. Peak memory
// (VmHWM) is printed before and after each run. The marketplace runs in a child process,
// so its own buffers stay out of the figures.
//
//   bench_order_import [orders] [lines per order]   (default: 10000 3)

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "core/database/database.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/orders/order_import.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/generic_fake.hpp"
#include "lib/startup.hpp"
#include "support/temp_folder.hpp"

namespace {

using nlohmann::json;

// The steady clock never steps back when the system time is adjusted, so differences between two
// readings stay valid.
double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident size in KiB from the kernel's high-water mark, or -1 when the status text has no
// such line. The mark covers the whole life of the process and does not fall when memory is freed,
// so a later reading includes every earlier phase.
long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is six characters long; stol skips the blanks after it and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

json orders_answer(int orders, int lines) {
    json all = json::array();
    for (int i = 0; i < orders; ++i) {
        json items = json::array();
        for (int l = 0; l < lines; ++l)
            items.push_back({{"id", std::to_string(i) + "-" + std::to_string(l)},
                             {"productName", "Ürün " + std::to_string(l)},
                             {"sku", "SKU-" + std::to_string(l)},
                             {"quantity", 1 + l},
                             {"price", 19.9}});
        all.push_back({{"id", "ORD-" + std::to_string(i)},
                       {"orderNumber", "N-" + std::to_string(i)},
                       {"buyerName", "Alıcı " + std::to_string(i)},
                       {"shippingAddress", "Kadıköy, İstanbul"},
                       {"orderDate", "2026-03-01T10:00:00Z"},
                       {"items", std::move(items)}});
    }
    return all;
}

// The same rows, bare: one transaction per order with its lines.
double bare_insert(const std::filesystem::path& path, int orders, int lines) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    // The clock starts once the database is open, so opening it is not counted.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < orders; ++i) {
        // One commit per order is part of the cost being measured: 10,000 orders pay for 10,000
        // commits. A single transaction around the loop would make the anchor much cheaper and
        // raise every ratio.
        velmora::db::Transaction tx = pool.begin_write();
        tx.execute(
            "INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, "
            "order_number, "
            "status, buyer_name, shipping_address, currency, gross_total, invoice_status, ordered_at, "
            "created_at, "
            "updated_at) VALUES (3, 'opencart', ?, ?, 'created', ?, 'Kadıköy, İstanbul', 'TRY', 100, "
            "'pending', "
            "'2026-03-01T10:00:00Z', 't', 't')",
            "ORD-" + std::to_string(i), "N-" + std::to_string(i), "Alıcı " + std::to_string(i));
        // Read before the lines go in, because each line insert replaces the connection's last row
        // id.
        const std::int64_t id = tx.connection().last_insert_rowid();
        for (int l = 0; l < lines; ++l)
            tx.execute(
                "INSERT INTO marketplace_order_items (order_id, marketplace_line_id, sku, product_name, "
                "quantity, "
                "unit_price, tax_amount, line_total, created_at) VALUES (?, ?, ?, ?, ?, 19.9, 0, ?, 't')",
                id, std::to_string(i) + "-" + std::to_string(l), "SKU-" + std::to_string(l),
                "Ürün " + std::to_string(l), 1 + l, 19.9 * (1 + l));
        tx.commit();
    }
    return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int orders = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 3;
    // The marketplace in a child that answers until it is ended; its address comes back
    // through a pipe.
    int address_pipe[2];
    // The pipe has to exist before the fork so that both processes hold its ends.
    if (::pipe(address_pipe) != 0) return 1;
    const pid_t marketplace = ::fork();
    if (marketplace == 0) {
        velmora::testing::FakeMarketplace fake;
        velmora::testing::script_generic_orders(fake, orders_answer(orders, lines));
        fake.start();
        // The newline marks the end of the address for the parent's read loop.
        const std::string base = fake.base() + "\n";
        if (::write(address_pipe[1], base.data(), base.size()) < 0) ::_exit(1);
        // The child stays here until the parent's SIGTERM, so it never reaches the measurements
        // below.
        for (;;) ::pause();
    }
    std::string base;
    // Blocks until the child has started serving, so this is also the point where the two
    // processes synchronise. The newline is consumed but not kept.
    for (char c; ::read(address_pipe[0], &c, 1) == 1 && c != '\n';) base += c;

    // Declared before the state, so it is destroyed after it.
    velmora::testing::TempFolder folder;

    auto state = velmora::start_up(folder / "data");
    const std::string settings = R"({"order_mode":"live","base_url":")" + base + "\"}";
    state->active_pool().execute(
        "INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, "
        "updated_at) "
        "VALUES (3, 'Site', ?, 1, 't', 't')",
        settings);

    // Uses its own database file, so its rows never meet those of the import.
    const double bare_ms = bare_insert(folder / "bare.db", orders, lines);
    // Taken before the adapter's read, so the anchor's memory does not include the parsed orders.
    const long bare_peak_kib = peak_kib();
    const auto fetch_start = std::chrono::steady_clock::now();
    // The fetched pages are dropped; only the time matters here.
    velmora::marketplace::adapter_for_code("opencart")
        .fetch_order_pages({.account_id = 1, .code = "opencart", .settings = settings, .marketplace_id = 3},
                           {});
    const double fetch_ms = ms_since(fetch_start);
    std::printf("%d orders, %d lines each; SQLite %s\n", orders, lines, sqlite3_libversion());
    std::printf("bare insert of the same rows: %.1f ms; the adapter's read alone: %.1f ms; peak %ld KiB\n",
                bare_ms, fetch_ms, peak_kib());

    const std::vector<const char*> runs = {"first import (inserts)", "second import (updates)",
                                           "third import (updates)"};
    velmora::bench::Measured first;
    const velmora::orders::OrderImportWindow window =
        velmora::orders::order_import_window(std::nullopt, 5000);
    for (const char* run : runs) {
        // As the mark only rises, equal values before and after mean that the run stayed within an
        // earlier peak, not that it used no memory.
        const long before = peak_kib();
        const auto start = std::chrono::steady_clock::now();
        const auto result = velmora::orders::import_orders_for_accounts(
            state->active_catalog_link(), state->active_pool(), window, nullptr);
        const double ms = ms_since(start);
        std::printf("%s: %.1f ms (%llu orders, %llu lines), %.2fx the bare insert; peak %ld -> %ld KiB\n",
                    run, ms, static_cast<unsigned long long>(result.order_count),
                    static_cast<unsigned long long>(result.item_count), ms / bare_ms, before, peak_kib());
        // An estimate, as the read was timed separately. With an import of 900 ms, a read of 300
        // ms and a bare insert of 400 ms, the line above shows 2.25x and this one 600 ms and
        // 1.50x.
        std::printf("  its writes (the import less the read alone): %.1f ms, %.2fx the bare insert\n",
                    ms - fetch_ms, (ms - fetch_ms) / bare_ms);
        // Compares pointers, not text, which works because the loop copies them from the same
        // vector. Milliseconds become seconds and KiB become MiB, as Measured expects.
        if (run == runs.front()) first = {ms / 1000.0, peak_kib() / 1024.0};
    }
    ::kill(marketplace, SIGTERM);
    ::waitpid(marketplace, nullptr, 0);
    // The ratio sets the whole import, its read included, against the insert alone. The private
    // sizes stay zero, so the line omits them.
    velmora::bench::print_bench_line("order_import", runs.front(), first, "bare insert",
                                     {bare_ms / 1000.0, bare_peak_kib / 1024.0});
    return 0;
}
