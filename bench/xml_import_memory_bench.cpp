// Private memory (RssAnon, sampled every few milliseconds) of XML imports: the first
// import of the generated feed at two sizes (50,000 and 200,000 products by default) next
// to the bare loader of the same rows, and the import of a feed whose product name is one
// huge text next to the size of that text. The database pages a connection maps are shared
// file pages, so the peak resident size says little; the private size is what the run
// itself holds. Each measurement runs in its own child process.
//
//   bench_xml_import_memory [data-dir] [small products] [large products] [value MiB]
//   (default: bench/data, 50000, 200000, 64)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_line.hpp"
#include "core/app_state.hpp"
#include "core/database/database.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_run.hpp"
#include "platform/runtime.hpp"
#include "xml_bare_loader.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

struct Sample {
    double seconds = 0;
    double base_mib = 0;  // private size before the work began
    double peak_mib = 0;  // highest private size seen while it ran
    std::uint64_t items = 0;
};

// Samples the private size of this process until stopped; keeps the highest.
class PrivatePeak {
public:
    PrivatePeak()
        : thread_([this] {
              while (!stop_.load()) {
                  peak_ = std::max(peak_.load(), bench::private_rss_mib());
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    double stop() {
        stop_ = true;
        thread_.join();
        return std::max(peak_.load(), bench::private_rss_mib());
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

template <typename Work>
Sample measure(const Work& work) {
    Sample sample;
    sample.base_mib = bench::private_rss_mib();
    PrivatePeak peak;
    const auto start = std::chrono::steady_clock::now();
    sample.items = work();
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.peak_mib = peak.stop();
    return sample;
}

Sample bare(const fs::path& work, const fs::path& feed) {
    db::Pool pool = db::open_profile_database(work / "bare.sqlite");
    db::Connection connection = pool.acquire();
    bench::seed_bare_source(connection, feed);
    return measure([&] { return static_cast<std::uint64_t>(bench::bare_insert_rows(connection, feed)); });
}

Sample first_import(const fs::path& work, const fs::path& feed) {
    AppState state(init_registry(work / "app"));
    {
        db::Connection connection = state.active_pool().acquire();
        bench::seed_source(connection, feed);
    }
    return measure([&] { return xml_import::run_xml_import(state, 1).total_items; });
}

// Three products of the generated shape, the second named by one text of `mib` MiB.
void generate_big_value(const fs::path& path, int mib) {
    const fs::path small = path.string() + ".part";
    bench::generate(small, 3, false);
    std::ifstream in(small, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name_open = "<UrunAdi>";
    const std::size_t first = xml.find(name_open);
    const std::size_t second = xml.find(name_open, first + 1) + name_open.size();
    std::ofstream out(path, std::ios::binary);
    out.write(xml.data(), static_cast<std::streamsize>(second));
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < mib; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.write(xml.data() + second, static_cast<std::streamsize>(xml.size() - second));
    fs::remove(small);
}

void print_memory_line(const char* bench, const std::string& figure, double mib, const std::string& anchor,
                       double anchor_mib) {
    std::string line = "{\"bench\":";
    json_text::append_string(line, bench);
    line += ",\"figure\":";
    json_text::append_string(line, figure);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",\"private_peak_mib\":%.1f,\"anchor\":", mib);
    line += numbers;
    json_text::append_string(line, anchor);
    std::snprintf(numbers, sizeof numbers, ",\"anchor_mib\":%.1f,\"ratio\":%.3f}", anchor_mib,
                  anchor_mib > 0 ? mib / anchor_mib : 0);
    line += numbers;
    std::puts(line.c_str());
    std::fflush(stdout);
}

void report(const char* name, const Sample& sample) {
    std::printf("  %-34s %8.2f s   private %7.1f MiB before, peak %7.1f MiB   %ju items\n", name,
                sample.seconds, sample.base_mib, sample.peak_mib, static_cast<std::uintmax_t>(sample.items));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's start-up sets it.
    velmora::settle_heap_thresholds();
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int sizes[2] = {argc > 2 ? std::stoi(argv[2]) : 50000, argc > 3 ? std::stoi(argv[3]) : 200000};
    const int value_mib = argc > 4 ? std::stoi(argv[4]) : 64;
    fs::create_directories(dir);
    const fs::path work = dir / "import-memory-work";

    Sample bare_peak[2];
    Sample import_peak[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path feed = dir / ("import-" + std::to_string(sizes[i]) + ".xml");
        if (!fs::exists(feed)) bench::generate(feed, sizes[i], false);
        std::printf("%d products, feed %.1f MiB\n", sizes[i], fs::file_size(feed) / 1048576.0);
        fs::remove_all(work);
        fs::create_directories(work);
        bare_peak[i] = bench::in_child([&] { return bare(work, feed); });
        report("bare loader", bare_peak[i]);
        fs::remove_all(work);
        fs::create_directories(work);
        import_peak[i] = bench::in_child([&] { return first_import(work, feed); });
        report("import (first)", import_peak[i]);
    }

    const fs::path big = dir / ("import-name-" + std::to_string(value_mib) + "mib.xml");
    if (!fs::exists(big)) generate_big_value(big, value_mib);
    std::printf("3 products, one name of %d MiB, feed %.1f MiB\n", value_mib, fs::file_size(big) / 1048576.0);
    fs::remove_all(work);
    fs::create_directories(work);
    const Sample big_import = bench::in_child([&] { return first_import(work, big); });
    report("import (one huge name)", big_import);
    fs::remove_all(work);

    for (int i = 0; i < 2; ++i) {
        print_memory_line("xml_import_memory", "import of " + std::to_string(sizes[i]) + " products",
                          import_peak[i].peak_mib, "bare loader", bare_peak[i].peak_mib);
    }
    print_memory_line("xml_import_memory_growth", "import of " + std::to_string(sizes[1]) + " products",
                      import_peak[1].peak_mib, "import of " + std::to_string(sizes[0]) + " products",
                      import_peak[0].peak_mib);
    print_memory_line("xml_import_big_value", "import with one " + std::to_string(value_mib) + " MiB name",
                      big_import.peak_mib, "the name's size", value_mib);
    return 0;
}
