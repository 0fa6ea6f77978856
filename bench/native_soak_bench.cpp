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

#include <chrono>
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
#include "lib/command_answer.hpp"
#include "lib/command_router.hpp"
#include "lib/startup.hpp"
#include "platform/runtime.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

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

    Session session(work / "app");
    {
        db::Connection connection = session.state().active_pool().acquire();
        bench::seed_source(connection, feeds[0]);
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
    return 0;
}
