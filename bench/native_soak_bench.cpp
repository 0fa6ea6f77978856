// The native process's private memory over a working session: rounds of repeated work on
// one profile through the command router, as the window sends it — an XML import queued
// and run as a job (two feeds of 2,000 products that differ in their prices, in turn), then
// the views' loads (the product list, the pool's totals, the job list, the sources, the
// health report, the publication matrix, the failed publications, the export files). Its
// anonymous resident size (RssAnon) after the first round is the anchor; the figure is the
// same after the last round that starts within the minutes given; beside them, the figure
// after the first minute, once every connection of the pool has filled its page cache, so
// growth with time shows apart from that warming. A line a minute goes to standard error.
//
//   bench_native_soak [data-dir [minutes [products]]]   (default: bench/data, 60, 2000)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_line.hpp"
#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "fakes/trendyol_fake.hpp"
#include "lib/command_answer.hpp"
#include "lib/command_router.hpp"
#include "lib/startup.hpp"
#include "nlohmann/json.hpp"
#include "platform/runtime.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

constexpr const char* kSupplier = "895613";
constexpr int kListed = 200;

// Listing `i` of the fake seller API: three variants in sizes S, M and L, on sale.
nlohmann::json listing(int i) {
    static const char* kSizes[] = {"S", "M", "L"};
    nlohmann::json variants = nlohmann::json::array();
    for (int v = 0; v < 3; ++v) {
        const std::string key = std::to_string(i) + "-" + std::to_string(v);
        variants.push_back({{"id", i * 10 + v},
                            {"barcode", "TY-" + key},
                            {"stockCode", "TY-SKU-" + key},
                            {"salePrice", 100 + i % 900},
                            {"quantity", (i + v) % 50},
                            {"onSale", true},
                            {"attributes", {{{"attributeName", "Beden"}, {"attributeValue", kSizes[v]}}}}});
    }
    return {{"productMainId", "TY-" + std::to_string(i)},
            {"contentId", 7000 + i},
            {"title", "Listelenen " + std::to_string(i)},
            {"brand", bench::brand_name(i % 20)},
            {"categoryName", "Giyim > Kadın > Tür " + std::to_string(i % 30)},
            {"images", {{{"url", "https://cdn.example.com/ty" + std::to_string(i) + ".jpg"}}}},
            {"variants", variants}};
}

// The seller API in a child process, so its memory is not the figure's; its pid and base.
std::pair<pid_t, std::string> serve_marketplace() {
    int address_pipe[2];
    if (::pipe(address_pipe) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        testing::FakeMarketplace fake;
        auto listed = std::make_shared<testing::TrendyolListing>();
        for (int i = 0; i < kListed; ++i) listed->products.push_back(listing(i));
        testing::script_trendyol_listing(fake, kSupplier, listed);
        fake.start();
        const std::string base = fake.base() + "\n";
        if (::write(address_pipe[1], base.data(), base.size()) < 0) ::_exit(1);
        for (;;) ::pause();
    }
    std::string base;
    for (char c; ::read(address_pipe[0], &c, 1) == 1 && c != '\n';) base += c;
    return {child, base};
}

// What one round calls after its import, as the views load.
const std::vector<std::pair<std::string, std::string>> kViewCalls = {
    {"list_products", R"({"request":{"count_totals":true}})"},
    {"count_product_pool", "{}"},
    {"list_jobs", "{}"},
    {"list_xml_sources", "{}"},
    {"get_xml_source_health_report", R"({"request":{"xml_source_id":1}})"},
    {"list_marketplace_publication_matrix", "{}"},
    {"count_failed_publications", "{}"},
    {"list_export_files", "{}"},
};

class Session {
public:
    explicit Session(const fs::path& work)
        : state_(start_up(work)), router_({*state_, events_, workers_, [] {}}) {}

    AppState& state() { return *state_; }

    // The call's answer envelope; a refusal is printed, the round goes on.
    std::string call(const std::string& command, const std::string& body) {
        std::promise<CommandAnswer> answered;
        router_.dispatch(command, CommandPayload::json(body),
                         [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
        std::string envelope = answer_envelope(answered.get_future().get());
        if (envelope.rfind(R"({"ok":true)", 0) != 0)
            std::fprintf(stderr, "    %s: %.200s\n", command.c_str(), envelope.c_str());
        return envelope;
    }

private:
    std::unique_ptr<AppState> state_;
    NullEventSink events_;
    TaskPool workers_{4};
    CommandRouter router_;
};

void point_source_at(AppState& state, const fs::path& feed) {
    db::Connection connection = state.active_pool().acquire();
    connection.execute(R"sql(UPDATE xml_sources SET file_path = ? WHERE id = 1)sql", feed.string());
}

void round(Session& session, const fs::path& feed) {
    point_source_at(session.state(), feed);
    session.call("enqueue_import_xml_source", R"({"sourceId":1})");
    session.call("run_due_jobs", "{}");
    session.call("import_trendyol_published_products",
                 R"({"request":{"account_id":1,"create_missing":true}})");
    for (const auto& [command, body] : kViewCalls) session.call(command, body);
}

}  // namespace

int main(int argc, char** argv) {
    settle_heap_thresholds();
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench/data");
    const double minutes = argc > 2 ? std::stod(argv[2]) : 60.0;
    const int products = argc > 3 ? std::stoi(argv[3]) : 2000;
    const fs::path work = dir / "native-soak";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path feeds[] = {work / "feed.xml", work / "feed-changed.xml"};
    bench::generate(feeds[0], products, false);
    bench::generate(feeds[1], products, true);

    const auto [marketplace, base] = serve_marketplace();
    Session session(work / "app");
    {
        db::Connection connection = session.state().active_pool().acquire();
        bench::seed_source(connection, feeds[0]);
        const std::string settings =
            nlohmann::json{{"base_url", base}, {"supplier_id", kSupplier}, {"auth_type", "basic"}}.dump();
        connection.execute(
            R"sql(
                INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
                created_at, updated_at) VALUES (1, 'Mağaza', '{"api_key":"K","api_secret":"S"}', ?, 1, 't', 't')
            )sql",
            settings);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    round(session, feeds[0]);
    const double first = bench::private_rss_mib();
    std::fprintf(stderr, "%8s %8s %12s\n", "minute", "rounds", "RssAnon_MiB");
    std::fprintf(stderr, "%8.1f %8d %12.1f\n", elapsed() / 60, 1, first);
    int rounds = 1;
    double next_line = 60;
    double warm = 0;
    while (elapsed() < minutes * 60) {
        round(session, feeds[rounds % 2]);
        ++rounds;
        if (elapsed() >= next_line) {
            const double now = bench::private_rss_mib();
            if (warm == 0) warm = now;
            std::fprintf(stderr, "%8.1f %8d %12.1f\n", elapsed() / 60, rounds, now);
            next_line += 60;
        }
    }
    const double last = bench::private_rss_mib();
    std::printf(
        "{\"bench\":\"native_soak\",\"figure\":\"RssAnon after the last round (MiB)\",\"minutes\":%.1f,"
        "\"rounds\":%d,\"products\":%d,\"private_mib\":%.1f,\"anchor\":\"RssAnon after the first round "
        "(MiB)\","
        "\"anchor_private_mib\":%.1f,\"ratio\":%.3f,\"after_first_minute_private_mib\":%.1f,"
        "\"ratio_to_first_minute\":%.3f,\"peak_mib\":%.1f}\n",
        elapsed() / 60, rounds, products, last, first, first > 0 ? last / first : 0, warm,
        warm > 0 ? last / warm : 0, bench::peak_rss_mib());
    std::fflush(stdout);
    ::kill(marketplace, SIGTERM);
    ::waitpid(marketplace, nullptr, 0);
    return 0;
}
