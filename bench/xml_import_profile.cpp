// The first import of a generated feed and a re-import with 30 % of its prices changed, for a
// profiler: under `valgrind --tool=callgrind --instr-atstart=no` only the import named by
// the second argument is collected, so two builds compare by instruction counts.
//
//   bench_xml_import_profile data-dir first|changed [products]   (default 3000)

#include <valgrind/callgrind.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app_state.hpp"
#include "core/database/database.hpp"
#include "core/profiles/registry.hpp"
#include "core/xml_import/import_run.hpp"
#include "platform/runtime.hpp"
#include "xml_feed.hpp"

namespace fs = std::filesystem;
using namespace velmora;

// Runs the import once on an empty profile, and for `changed` a second time on the altered feed;
// instrumentation is switched on around just one of the two runs, so set-up and seeding stay out
// of the counts.
int main(int argc, char** argv) {
    velmora::settle_heap_thresholds();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s data-dir first|changed [products]\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    // Any word other than `changed` profiles the first import.
    const bool profile_changed = std::string(argv[2]) == "changed";
    const int products = argc > 3 ? std::stoi(argv[3]) : 3000;
    fs::create_directories(dir);
    const fs::path feed = dir / ("import-" + std::to_string(products) + ".xml");
    const fs::path changed = dir / ("import-" + std::to_string(products) + "-changed.xml");
    // Feeds are reused by file name, so they must be deleted by hand after a change to the
    // generator; if either is missing, both are written anew.
    if (!fs::exists(feed) || !fs::exists(changed)) {
        bench::generate(feed, products, false);
        bench::generate(changed, products, true);
    }
    const fs::path work = dir / "profile-work";
    // Rows left from an earlier run would turn the first import into a re-import.
    fs::remove_all(work);
    fs::create_directories(work);
    AppState state(init_registry(work));
    {
        // The block ends the connection's lifetime before the import starts.
        db::Connection connection = state.active_pool().acquire();
        bench::seed_source(connection, feed);
    }
    if (!profile_changed) CALLGRIND_START_INSTRUMENTATION;
    auto result = xml_import::run_xml_import(state, 1);
    if (!profile_changed) CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("first: %ju items, %ju variants written\n", static_cast<std::uintmax_t>(result.total_items),
                static_cast<std::uintmax_t>(result.written_variants));
    if (profile_changed) {
        // The same source 1 now reads the other file, so the second run meets the rows the first
        // one wrote. The update comes before the start of instrumentation and is not counted.
        state.active_pool().execute(R"sql(UPDATE xml_sources SET file_path = ?)sql", changed.string());
        CALLGRIND_START_INSTRUMENTATION;
        result = xml_import::run_xml_import(state, 1);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("changed: %ju items, %ju variants changed\n",
                    static_cast<std::uintmax_t>(result.total_items),
                    static_cast<std::uintmax_t>(result.price_stock_summary.changed_variants));
    }
    return 0;
}
