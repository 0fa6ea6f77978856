// Wall time, statements and peak memory of one listed-product import
// (`import_trendyol_published_products`, creating the missing products) of 25,000 listings
// with three variants each (75,000 variants) read from a loopback Trendyol seller API,
// side by side with the first XML import of a generated feed of the same size (25,000
// products, 75,000 variants) in the same run, per product. The seller API runs in a child
// process, and each import in a child of its own, so each peak resident size is its own.
//
//   bench_published_import [data-dir] [listings]   (default: bench/data, 25000)

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_line.hpp"
#include "commands/marketplace_accounts.hpp"
#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "core/marketplaces/published_page_reading.hpp"
#include "core/marketplaces/published_product_reader.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_run.hpp"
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

// Runs `work` in a child process and answers what it measured.
template <typename Work>
Figures in_child(const Work& work) {
    bench::SharedSlot<Figures> measured;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        *measured = work();
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return *measured;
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

// The same pages read from the seller API and parsed, with nothing written: the part of
// the import's time that is the API's (the fake's serving included) and the reading.
Figures pages_only(const std::string& base) {
    const std::string settings =
        nlohmann::json{{"base_url", base}, {"supplier_id", kSupplier}, {"auth_type", "basic"}}.dump();
    const marketplace::MarketplaceAccountCredentialsRow reader{
        .account_id = 1,
        .code = "trendyol",
        .credentials_encrypted = R"({"api_key":"K","api_secret":"S"})",
        .settings = settings,
        .marketplace_id = 1};
    const marketplace::MarketplaceHttpClient client = marketplace::build_marketplace_http_client();
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t total = marketplace::count_published_products(reader, client).total;
    std::uint64_t records = 0;
    marketplace::read_published_product_pages(
        total, std::nullopt,
        [&](std::uint64_t page, const std::optional<std::string>& token) {
            return marketplace::fetch_published_products_page(
                reader, client, page, marketplace::kPublishedPageSize, std::nullopt, token);
        },
        [&](marketplace::PublishedProductsPage&& page) { records += page.products.size(); },
        [](const std::string&, std::uint64_t, std::uint64_t) {});
    return {.seconds = seconds_since(start), .peak_mib = bench::peak_rss_mib(), .variants = records};
}

Figures xml_import_run(const fs::path& data_dir, const fs::path& feed) {
    AppState state(init_registry(data_dir));
    {
        db::Connection connection = state.active_pool().acquire();
        bench::seed_source(connection, feed);
    }
    bench::take_statements();
    const auto start = std::chrono::steady_clock::now();
    const auto result = xml_import::run_xml_import(state, 1);
    return {.seconds = seconds_since(start),
            .peak_mib = bench::peak_rss_mib(),
            .statements = bench::take_statements(),
            .products = result.created_items,
            .variants = result.written_variants};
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
    fs::create_directories(dir);
    const fs::path feed = dir / ("import-" + std::to_string(count) + ".xml");
    if (!fs::exists(feed)) bench::generate(feed, count, false);
    bench::install_statement_counter();

    // The seller API in a child that answers until it is ended; its address comes back
    // through a pipe.
    int address_pipe[2];
    if (::pipe(address_pipe) != 0) return 1;
    const pid_t marketplace = ::fork();
    if (marketplace == 0) {
        testing::FakeMarketplace fake;
        auto listed = std::make_shared<testing::TrendyolListing>();
        // Past 20,000 records the seller API pages by token only.
        listed->tokens = true;
        for (int i = 0; i < count; ++i) listed->products.push_back(listing(i));
        testing::script_trendyol_listing(fake, kSupplier, listed);
        fake.start();
        const std::string base = fake.base() + "\n";
        if (::write(address_pipe[1], base.data(), base.size()) < 0) ::_exit(1);
        for (;;) ::pause();
    }
    std::string base;
    for (char c; ::read(address_pipe[0], &c, 1) == 1 && c != '\n';) base += c;

    std::printf("%d listings / products, 3 variants each; SQLite %s\n", count, sqlite3_libversion());
    const fs::path work = dir / "published-import-work";
    Figures listed, xml;
    // The second round's figures count: the first warms the page cache.
    for (int round = 0; round < 2; ++round) {
        std::printf("round %d\n", round + 1);
        fs::remove_all(work);
        fs::create_directories(work);
        const double fake_before = cpu_seconds(marketplace);
        listed = in_child([&] { return listed_import(work / "listed", base); });
        report("listed-product import", listed, count);
        // The seller API is another process: its serving is not in the import's CPU, only
        // in its waiting.
        std::printf("  of which the fake seller API's own CPU time: %.2f s\n",
                    cpu_seconds(marketplace) - fake_before);
        xml = in_child([&] { return xml_import_run(work / "xml", feed); });
        report("XML import (first)", xml, count);
        report("  of the listed: pages only", in_child([&] { return pages_only(base); }), count);
    }
    ::kill(marketplace, SIGTERM);
    ::waitpid(marketplace, nullptr, 0);
    std::printf("ratios (listed / XML): time %.2fx, statements %.2fx, peak memory %.2fx\n",
                listed.seconds / xml.seconds,
                static_cast<double>(listed.statements) / static_cast<double>(xml.statements),
                listed.peak_mib / xml.peak_mib);
    bench::print_bench_line(
        "published_import", "listed-product import of " + std::to_string(count) + " listings",
        {listed.seconds, listed.peak_mib}, "XML import of as many products", {xml.seconds, xml.peak_mib});
    return 0;
}
