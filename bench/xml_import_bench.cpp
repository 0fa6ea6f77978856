// Wall time, statements and peak memory of XML imports of a generated feed (50,000 products
// with three variants each: 150,000 variants): the first import, nine re-imports of the
// unchanged feed (ten imports of the same feed, and the database's size after the first
// and after the tenth) and one with 30 % of the prices changed. Beside them the anchors:
// a bare loader that reads the same feed with the same reader and inserts the same rows
// (raw items, products, variants, images), and bare updates of those rows as an unchanged
// re-import writes them (xml_bare_loader.hpp), with prepared statements in transactions
// of 500. Each round runs the anchors in one child process and the imports in another, so
// each peak resident size is its own; the figures are the medians over the rounds.
//
// What the raw items cost: the database after the first import beside the bare loader's,
// and the bytes an unchanged re-import writes beside the feed's size. One re-import of
// each round keeps its write-ahead log whole (a reader holds its snapshot), which then
// tells how many of the pages it wrote it wrote more than once (by the table or index they
// belong to). After the rounds, ten imports that alternate the feed and the copy with 30 %
// of the prices changed, on a profile of their own: the database after the tenth beside it
// after the sixth (the older runs' price/stock changes are removed by the runs that follow).
//
//   bench_xml_import [data-dir] [products] [rounds]   (default: bench/data, 50000, 3)
//
// With VELMORA_BENCH_FIXED_CLOCK set, every clock reading advances a fixed clock by one
// millisecond, so two builds leave equal databases to compare (for example with `sqlite3
// .dump`): the profile after the first import in data-dir/import-work/app/after-first.sqlite,
// after the last re-import in data-dir/import-work/app/profiles.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "core/app_state.hpp"
#include "core/database/database.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_run.hpp"
#include "platform/clock.hpp"
#include "platform/runtime.hpp"
#include "xml_bare_loader.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;
using bench::generate;
using bench::seed_source;

namespace {

// Bare updates and unchanged re-imports per round.
constexpr int kBareUpdates = 3;
constexpr int kUnchangedImports = 9;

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

// Bytes this process has handed to write(2) so far (the database, its log and the feed's
// temporary copy).
double written_mib() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") return value / 1048576.0;
    }
    return 0;
}

std::uint32_t big_endian(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// The frames of the write-ahead log, and how many distinct pages they hold; pages written
// more than once, by the table or index they belong to now (most first).
struct WalPages {
    std::uint64_t frames = 0;
    std::uint64_t pages = 0;
    std::uint64_t rewritten = 0;
    std::vector<std::pair<std::string, std::uint64_t>> rewritten_by_name;
};

WalPages read_wal_pages(const db::Pool& pool, const fs::path& database) {
    WalPages out;
    std::ifstream wal(database.string() + "-wal", std::ios::binary);
    unsigned char header[32];
    if (!wal.read(reinterpret_cast<char*>(header), sizeof header)) return out;
    const std::uint32_t page_size = big_endian(header + 8);
    std::vector<char> frame(24 + page_size);
    std::map<std::uint32_t, std::uint64_t> writes;
    while (wal.read(frame.data(), static_cast<std::streamsize>(frame.size()))) {
        const auto* at = reinterpret_cast<const unsigned char*>(frame.data());
        // A frame of an earlier generation of the log ends the current one.
        if (std::memcmp(at + 8, header + 16, 8) != 0) break;
        ++writes[big_endian(at)];
        ++out.frames;
    }
    out.pages = writes.size();
    std::map<std::string, std::uint64_t> by_name;
    for (const auto& [page, times] : writes)
        if (times > 1) ++out.rewritten;
    // One walk over every page of the file names the owner of each page written again.
    db::Connection connection = pool.acquire();
    db::Statement owners = connection.prepare(R"sql(SELECT name, pageno FROM dbstat)sql");
    std::uint64_t named = 0;
    while (owners.step()) {
        const auto found = writes.find(static_cast<std::uint32_t>(owners.column_int64(1)));
        if (found == writes.end() || found->second < 2) continue;
        by_name[owners.column_text(0)] += 1;
        ++named;
    }
    if (out.rewritten > named) by_name["(free or header)"] += out.rewritten - named;
    out.rewritten_by_name.assign(by_name.begin(), by_name.end());
    std::sort(out.rewritten_by_name.begin(), out.rewritten_by_name.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The profile's size on disk, its write-ahead log folded in first.
double database_mib(const db::Pool& pool, const fs::path& path) {
    pool.execute(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
    std::error_code ignored;
    const auto wal = fs::file_size(fs::path(path.string() + "-wal"), ignored);
    return (fs::file_size(path) + (ignored ? 0 : wal)) / 1048576.0;
}

// What one round measured; the medians over the rounds are the figures.
struct Round {
    double bare_insert = 0;
    double bare_update[kBareUpdates] = {};
    double bare_peak = 0;
    double first = 0;
    double first_peak = 0;
    double unchanged[kUnchangedImports] = {};
    double unchanged_peak = 0;
    double mib_after_first = 0;
    double mib_after_ten = 0;
    double bare_mib = 0;
    double unchanged_written_mib[kUnchangedImports] = {};
    std::uint64_t held_frames = 0;
    std::uint64_t held_pages = 0;
    std::uint64_t held_rewritten = 0;
};

// The re-import whose write-ahead log is kept whole.
constexpr int kHeldRun = 2;

// Runs `work` in a child process on a round it fills in; answers the round.
template <typename Work>
Round in_child(const Work& work) {
    bench::SharedSlot<Round> measured;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        work(*measured);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return *measured;
}

// The bare loader's rows, then bare updates of them.
void bare_round(const fs::path& db_path, const fs::path& feed, int products, Round& round) {
    db::Pool pool = db::open_profile_database(db_path);
    {
        db::Connection connection = pool.acquire();
        bench::seed_bare_source(connection, feed);
        g_statements = 0;
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds();
        bench::bare_insert_rows(connection, feed);
        round.bare_insert = seconds_since(start);
        report("bare loader", round.bare_insert, cpu_seconds() - cpu_start, g_statements.load(), products);
        for (int i = 0; i < kBareUpdates; ++i) {
            g_statements = 0;
            start = std::chrono::steady_clock::now();
            cpu_start = cpu_seconds();
            bench::bare_update_rows(connection, feed, 2 + i);
            round.bare_update[i] = seconds_since(start);
            report("bare update", round.bare_update[i], cpu_seconds() - cpu_start, g_statements.load(),
                   products);
        }
        round.bare_peak = peak_mib();
    }
    round.bare_mib = database_mib(pool, db_path);
}

// The first import, nine unchanged re-imports (ten imports of the same feed) and one with
// 30 % of the prices changed.
void import_round(const fs::path& data_dir, const fs::path& feed, const fs::path& changed, int products,
                  Round& round) {
    AppState state(init_registry(data_dir));
    const fs::path database = state.active_database_path();
    {
        db::Connection connection = state.active_pool().acquire();
        seed_source(connection, feed);
    }
    const int imports = 2 + kUnchangedImports;
    for (int run = 0; run < imports; ++run) {
        const bool last = run == imports - 1;
        if (last)
            state.active_pool().execute(R"sql(UPDATE xml_sources SET file_path = ?)sql", changed.string());
        // A reader that began before the run keeps every frame the run writes in the log:
        // no checkpoint can copy a frame past the snapshot it reads.
        sqlite3* reader = nullptr;
        if (run == kHeldRun) {
            state.active_pool().execute(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
            sqlite3_open_v2(database.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        }
        g_statements = 0;
        const double written_start = written_mib();
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        const auto result = xml_import::run_xml_import(state, 1);
        const double wall = seconds_since(start);
        if (run > 0 && !last) round.unchanged_written_mib[run - 1] = written_mib() - written_start;
        if (run == kHeldRun) {
            const WalPages held = read_wal_pages(state.active_pool(), database);
            sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(reader);
            round.held_frames = held.frames;
            round.held_pages = held.pages;
            round.held_rewritten = held.rewritten;
            std::printf("    log of this run: %ju frames, %ju distinct pages, %ju written more than once:",
                        static_cast<std::uintmax_t>(held.frames), static_cast<std::uintmax_t>(held.pages),
                        static_cast<std::uintmax_t>(held.rewritten));
            for (std::size_t i = 0; i < held.rewritten_by_name.size() && i < 8; ++i)
                std::printf(" %s %ju", held.rewritten_by_name[i].first.c_str(),
                            static_cast<std::uintmax_t>(held.rewritten_by_name[i].second));
            std::printf("\n");
            state.active_pool().execute(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
        }
        const std::string name = run == 0 ? "import (first)"
                                 : last   ? "re-import (30 % prices)"
                                          : "re-import (unchanged) " + std::to_string(run);
        if (run == 0) {
            round.first = wall;
            round.first_peak = peak_mib();
        } else if (!last) {
            round.unchanged[run - 1] = wall;
            round.unchanged_peak = peak_mib();
        }
        report(name.c_str(), wall, cpu_seconds() - cpu_start, g_statements.load(), products);
        if (run == 0 || last) {
            std::printf(
                "    %ju items: %ju created, %ju updated, %ju failed; %ju variants written, %ju changed\n",
                static_cast<std::uintmax_t>(result.total_items),
                static_cast<std::uintmax_t>(result.created_items),
                static_cast<std::uintmax_t>(result.updated_items),
                static_cast<std::uintmax_t>(result.failed_items),
                static_cast<std::uintmax_t>(result.written_variants),
                static_cast<std::uintmax_t>(result.price_stock_summary.changed_variants));
        }
        if (result.first_error_message)
            std::printf("    first error: %s\n", result.first_error_message->c_str());
        if (run == 0) round.mib_after_first = database_mib(state.active_pool(), database);
        if (run == kUnchangedImports) round.mib_after_ten = database_mib(state.active_pool(), database);
        if (run == 0 && std::getenv("VELMORA_BENCH_FIXED_CLOCK")) {
            const fs::path copy = data_dir / "after-first.sqlite";
            fs::remove(copy);
            state.active_pool().execute(R"sql(VACUUM INTO ?)sql", copy.string());
        }
    }
    std::printf("    database: %.1f MiB after the first import, %.1f MiB after ten\n", round.mib_after_first,
                round.mib_after_ten);
    db::Connection connection = state.active_pool().acquire();
    std::printf(
        "    rows: %lld products, %lld variants, %lld images, %lld brands, %lld categories, %lld option "
        "values, %lld raw items\n",
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM products)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM product_images)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_brands)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_categories)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM local_option_values)sql")),
        static_cast<long long>(connection.query_int64(R"sql(SELECT COUNT(*) FROM raw_import_items)sql")));
    std::fflush(stdout);
}

// The profile's size after the sixth and after the tenth of ten imports that alternate the
// feed and its copy with 30 % of the prices changed.
struct Alternating {
    double mib_after_six = 0;
    double mib_after_ten = 0;
    std::int64_t changes_after_ten = 0;
};

void alternating_round(const fs::path& data_dir, const fs::path& feed, const fs::path& changed, int products,
                       Alternating& out) {
    AppState state(init_registry(data_dir));
    const fs::path database = state.active_database_path();
    {
        db::Connection connection = state.active_pool().acquire();
        seed_source(connection, feed);
    }
    for (int run = 1; run <= 10; ++run) {
        state.active_pool().execute(R"sql(UPDATE xml_sources SET file_path = ?)sql",
                                    (run % 2 ? feed : changed).string());
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        const auto result = xml_import::run_xml_import(state, 1);
        const double wall = seconds_since(start);
        const double mib = database_mib(state.active_pool(), database);
        std::printf(
            "alternating import %-2d %8.2f s (cpu %6.2f s)   %ju changed variants, database %.1f MiB\n", run,
            wall, cpu_seconds() - cpu_start,
            static_cast<std::uintmax_t>(result.price_stock_summary.changed_variants), mib);
        std::fflush(stdout);
        if (run == 6) out.mib_after_six = mib;
        if (run == 10) out.mib_after_ten = mib;
    }
    out.changes_after_ten = state.active_pool().query_int64(R"sql(SELECT COUNT(*) FROM product_changes)sql");
    (void)products;
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's start-up sets it.
    velmora::settle_heap_thresholds();
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 50000;
    const int rounds = std::max(1, argc > 3 ? std::stoi(argv[3]) : 3);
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
    db::configure_sqlite_engine();  // registering the extension starts the engine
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
    std::printf("%d products, %d variants; load average %s; %ld cores; %d rounds\n", products, products * 3,
                load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), rounds);
    {
        // The feed in the page cache before the first figure.
        std::ifstream warm(feed, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        while (warm.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || warm.gcount() > 0) {
        }
    }
    std::vector<Round> measured;
    for (int r = 0; r < rounds; ++r) {
        std::printf("round %d\n", r + 1);
        const fs::path work = dir / "import-work";
        fs::remove_all(work);
        fs::create_directories(work);
        Round round = in_child([&](Round& out) { bare_round(work / "bare.sqlite", feed, products, out); });
        const Round imported =
            in_child([&](Round& out) { import_round(work / "app", feed, changed, products, out); });
        round.first = imported.first;
        round.first_peak = imported.first_peak;
        std::copy(std::begin(imported.unchanged), std::end(imported.unchanged), std::begin(round.unchanged));
        round.unchanged_peak = imported.unchanged_peak;
        round.mib_after_first = imported.mib_after_first;
        round.mib_after_ten = imported.mib_after_ten;
        std::copy(std::begin(imported.unchanged_written_mib), std::end(imported.unchanged_written_mib),
                  std::begin(round.unchanged_written_mib));
        round.held_frames = imported.held_frames;
        round.held_pages = imported.held_pages;
        round.held_rewritten = imported.held_rewritten;
        measured.push_back(round);
    }
    const auto all = [&](auto pick) {
        std::vector<double> values;
        for (const Round& round : measured) pick(round, values);
        return median(values);
    };
    const double bare_insert = all([](const Round& r, auto& v) { v.push_back(r.bare_insert); });
    const double bare_update = all([](const Round& r, auto& v) {
        v.insert(v.end(), std::begin(r.bare_update), std::end(r.bare_update));
    });
    const double first = all([](const Round& r, auto& v) { v.push_back(r.first); });
    const double unchanged = all(
        [](const Round& r, auto& v) { v.insert(v.end(), std::begin(r.unchanged), std::end(r.unchanged)); });
    const double after_first = all([](const Round& r, auto& v) { v.push_back(r.mib_after_first); });
    const double after_ten = all([](const Round& r, auto& v) { v.push_back(r.mib_after_ten); });
    const double bare_peak = all([](const Round& r, auto& v) { v.push_back(r.bare_peak); });
    const double first_peak = all([](const Round& r, auto& v) { v.push_back(r.first_peak); });
    const double unchanged_peak = all([](const Round& r, auto& v) { v.push_back(r.unchanged_peak); });
    std::printf(
        "medians: bare loader %.2f s, import %.2f s (%.2fx); bare update %.2f s, unchanged re-import %.2f s "
        "(%.2fx); database %.1f MiB after one import, %.1f MiB after ten (%.2fx)\n",
        bare_insert, first, first / bare_insert, bare_update, unchanged, unchanged / bare_update, after_first,
        after_ten, after_ten / after_first);
    bench::print_bench_line("xml_import", "import (first)", {first, first_peak}, "bare loader",
                            {bare_insert, bare_peak});
    bench::print_bench_line("xml_import", "re-import (unchanged)", {unchanged, unchanged_peak}, "bare update",
                            {bare_update, bare_peak});
    const double bare_mib = all([](const Round& r, auto& v) { v.push_back(r.bare_mib); });
    const double written = all([](const Round& r, auto& v) {
        for (int i = 0; i < kUnchangedImports; ++i)
            if (i + 1 != kHeldRun) v.push_back(r.unchanged_written_mib[i]);
    });
    const double feed_mib = fs::file_size(feed) / 1048576.0;
    const Round& held = measured.front();
    std::printf(
        "raw items: database %.1f MiB after the first import, bare loader %.1f MiB (%.2fx); an unchanged "
        "re-import writes %.1f MiB, the feed is %.1f MiB (%.2fx); its log: %ju frames of %ju pages, %ju "
        "written more than once\n",
        after_first, bare_mib, after_first / bare_mib, written, feed_mib, written / feed_mib,
        static_cast<std::uintmax_t>(held.held_frames), static_cast<std::uintmax_t>(held.held_pages),
        static_cast<std::uintmax_t>(held.held_rewritten));
    std::printf(
        "{\"bench\":\"xml_import_raw_items\",\"figure\":\"database after the first import\",\"mib\":%.1f,"
        "\"anchor\":\"bare loader's database\",\"anchor_mib\":%.1f,\"ratio\":%.3f}\n",
        after_first, bare_mib, after_first / bare_mib);
    std::printf(
        "{\"bench\":\"xml_import_raw_items\",\"figure\":\"bytes written by an unchanged re-import\","
        "\"mib\":%.1f,\"anchor\":\"the feed's bytes\",\"anchor_mib\":%.1f,\"ratio\":%.3f,\"log_frames\":%ju,"
        "\"log_pages\":%ju,\"pages_written_twice\":%ju}\n",
        written, feed_mib, written / feed_mib, static_cast<std::uintmax_t>(held.held_frames),
        static_cast<std::uintmax_t>(held.held_pages), static_cast<std::uintmax_t>(held.held_rewritten));

    std::printf("ten alternating imports\n");
    const fs::path alternating_work = dir / "import-work-alternating";
    fs::remove_all(alternating_work);
    fs::create_directories(alternating_work);
    bench::SharedSlot<Alternating> alternating;
    {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            alternating_round(alternating_work / "app", feed, changed, products, *alternating);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    std::printf(
        "{\"bench\":\"xml_import_change_storage\",\"figure\":\"database after ten alternating imports\","
        "\"mib\":%.1f,\"anchor\":\"database after the sixth\",\"anchor_mib\":%.1f,\"ratio\":%.3f,"
        "\"change_rows\":%lld}\n",
        alternating->mib_after_ten, alternating->mib_after_six,
        alternating->mib_after_ten / alternating->mib_after_six,
        static_cast<long long>(alternating->changes_after_ten));
    std::printf(
        "{\"bench\":\"xml_import_storage\",\"figure\":\"database after ten imports\",\"mib\":%.1f,"
        "\"anchor\":\"database after the first import\",\"anchor_mib\":%.1f,\"ratio\":%.3f}\n",
        after_ten, after_first, after_ten / after_first);
    return 0;
}
