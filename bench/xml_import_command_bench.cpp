// The first XML import of a generated feed (50,000 products, 150,000 variants) through the
// command path the test server serves: `import_xml_source` dispatched on the command router,
// the feed downloaded from a loopback server in another process, the answer written as its
// /ipc/ envelope. Beside it, in the same run: the bare loader of the same rows (the anchor),
// the direct call of the import on the same feed as a file and over loopback, so the
// differences show where the time goes: the download, and the answer. Each measurement runs
// in its own child process (its peak resident size is its own); each figure is the median
// of the samples.
//
//   bench_xml_import_command [data-dir] [products] [samples]   (default: bench/data, 50000, 3)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "core/app_state.hpp"
#include "core/database/database.hpp"
#include "core/event_sink.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_run.hpp"
#include "fakes/loopback_server.hpp"
#include "lib/command_router.hpp"
#include "lib/startup.hpp"
#include "platform/runtime.hpp"
#include "xml_bare_loader.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Sample {
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the process, all its threads
    double peak_mib = 0;
    double answer_mib = 0;
};

// User and system time of this process: on a shared machine it moves less than the wall time.
double cpu_seconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Serves the feed file at /feed.xml in a child process until it is ended; answers its pid
// and the feed's address.
std::pair<pid_t, std::string> serve_feed(const fs::path& feed) {
    int address_pipe[2];
    if (::pipe(address_pipe) != 0) std::exit(1);
    const pid_t server = ::fork();
    if (server == 0) {
        testing::LoopbackServer loopback;
        loopback.server().Get("/feed.xml", [&](const httplib::Request&, httplib::Response& res) {
            auto file = std::make_shared<std::ifstream>(feed, std::ios::binary);
            res.set_content_provider(fs::file_size(feed), "application/xml",
                                     [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         std::vector<char> chunk(std::min<std::size_t>(length, 1 << 16));
                                         file->seekg(static_cast<std::streamoff>(offset));
                                         file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                                         return sink.write(chunk.data(),
                                                           static_cast<std::size_t>(file->gcount()));
                                     });
        });
        loopback.start();
        const std::string url = loopback.url("/feed.xml") + "\n";
        if (::write(address_pipe[1], url.data(), url.size()) < 0) ::_exit(1);
        for (;;) ::pause();
    }
    std::string url;
    for (char c; ::read(address_pipe[0], &c, 1) == 1 && c != '\n';) url += c;
    return {server, url};
}

Sample bare(const fs::path& work, const fs::path& feed) {
    db::Pool pool = db::open_profile_database(work / "bare.sqlite");
    db::Connection connection = pool.acquire();
    bench::seed_bare_source(connection, feed);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds();
    bench::bare_insert_rows(connection, feed);
    return {seconds_since(start), cpu_seconds() - cpu, bench::peak_rss_mib(), 0};
}

// The source as a file, or as an address when `url` is given.
void seed(AppState& state, const fs::path& feed, const std::string& url) {
    db::Connection connection = state.active_pool().acquire();
    bench::seed_source(connection, feed);
    if (!url.empty())
        connection.execute(
            R"sql(UPDATE xml_sources SET source_type = 'url', source_url = ?, file_path = NULL)sql", url);
}

// The import called directly, its answer left unwritten.
Sample direct(const fs::path& work, const fs::path& feed, const std::string& url) {
    AppState state(init_registry(work / "direct"));
    seed(state, feed, url);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds();
    const auto result = xml_import::run_xml_import(state, 1);
    const double seconds = seconds_since(start);
    if (result.imported_items == 0) std::printf("    direct import wrote nothing\n");
    return {seconds, cpu_seconds() - cpu, bench::peak_rss_mib(), 0};
}

// The import dispatched on the router with its answer's envelope written, as the test
// server does; with `over_http` the call and its answer also cross a loopback HTTP
// exchange, as the test server serves them.
Sample command(const fs::path& work, const fs::path& feed, const std::string& url, bool over_http) {
    std::unique_ptr<AppState> state = start_up(work / "command");
    seed(*state, feed, url);
    NullEventSink events;
    TaskPool workers(4);
    CommandRouter router({*state, events, workers, [] {}});
    const auto call = [&](const std::string& body) {
        std::promise<CommandAnswer> answered;
        router.dispatch("import_xml_source", CommandPayload::json(body),
                        [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
        return answer_envelope(answered.get_future().get());
    };
    std::optional<testing::LoopbackServer> ipc;
    if (over_http) {
        ipc.emplace();
        ipc->server().Post("/ipc/import_xml_source",
                           [&](const httplib::Request& req, httplib::Response& res) {
                               res.set_content(call(req.body), "application/json");
                           });
        ipc->start();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds();
    std::string envelope;
    if (over_http) {
        httplib::Client client(ipc->base());
        client.set_read_timeout(std::chrono::hours(1));
        const auto answer = client.Post("/ipc/import_xml_source", R"({"sourceId":1})", "application/json");
        if (answer) envelope = answer->body;
    } else {
        envelope = call(R"({"sourceId":1})");
    }
    const double seconds = seconds_since(start);
    if (envelope.rfind(R"({"ok":true)", 0) != 0)
        std::printf("    command failed: %.200s\n", envelope.c_str());
    return {seconds, cpu_seconds() - cpu, bench::peak_rss_mib(), envelope.size() / 1048576.0};
}

// The sample of median wall time, and the median CPU time of all.
std::pair<Sample, double> median(std::vector<Sample> samples) {
    std::vector<double> cpu;
    for (const Sample& sample : samples) cpu.push_back(sample.cpu_seconds);
    std::sort(cpu.begin(), cpu.end());
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    return {samples[samples.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 50000;
    const int samples = std::max(1, argc > 3 ? std::stoi(argv[3]) : 3);
    fs::create_directories(dir);
    const fs::path feed = dir / ("import-" + std::to_string(products) + ".xml");
    if (!fs::exists(feed)) bench::generate(feed, products, false);

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("%d products, %d variants, feed %.1f MiB; load average %s; %ld cores; %d samples\n", products,
                products * 3, fs::file_size(feed) / 1048576.0, load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN),
                samples);
    const auto [server, url] = serve_feed(feed);

    constexpr int kKinds = 5;
    const char* const kNames[kKinds] = {"bare loader", "direct (file)", "direct (loopback)",
                                        "command path (loopback)", "command path over HTTP"};
    std::vector<Sample> measured[kKinds];
    // A first pass warms the page cache and is not counted.
    for (int round = 0; round <= samples; ++round) {
        const fs::path work = dir / "import-command-work";
        for (int kind = 0; kind < kKinds; ++kind) {
            fs::remove_all(work);
            fs::create_directories(work);
            const Sample sample = bench::in_child([&] {
                switch (kind) {
                    case 0:
                        return bare(work, feed);
                    case 1:
                        return direct(work, feed, "");
                    case 2:
                        return direct(work, feed, url);
                    default:
                        return command(work, feed, url, kind == 4);
                }
            });
            if (round == 0) continue;
            measured[kind].push_back(sample);
            std::printf("  %-26s %8.2f s (cpu %6.2f s)   peak %7.1f MiB", kNames[kind], sample.seconds,
                        sample.cpu_seconds, sample.peak_mib);
            if (kind >= 3) std::printf("   answer %.2f MiB", sample.answer_mib);
            std::printf("\n");
            std::fflush(stdout);
        }
        fs::remove_all(work);
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);

    const auto [anchor, anchor_cpu] = median(measured[0]);
    std::printf("medians:\n");
    for (int kind = 0; kind < kKinds; ++kind) {
        const auto [m, cpu] = median(measured[kind]);
        std::printf("  %-26s %8.2f s %5.2fx the bare loader; cpu %6.2f s %5.2fx; peak %7.1f MiB\n",
                    kNames[kind], m.seconds, m.seconds / anchor.seconds, cpu, cpu / anchor_cpu, m.peak_mib);
    }
    const Sample path = median(measured[3]).first;
    std::printf("  answer of the command path: %.2f MiB\n", path.answer_mib);
    bench::print_bench_line("xml_import_command", "import (command path)", {path.seconds, path.peak_mib},
                            "bare loader", {anchor.seconds, anchor.peak_mib});
    return 0;
}
