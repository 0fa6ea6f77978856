// Throughput and peak memory of the product-node reader over feeds, next to libxml2's
// xmlTextReader and to the bare event tokenizer over the same files. Each measurement runs
// in its own child process, so its peak resident size is its own; the best of five runs
// counts.
//
//   bench_xml_reader [data-dir] [products...]     generated feeds (default bench/data, 50000 200000)
//   bench_xml_reader --feed FILE [--json] [--product PATH] [--variant PATH] [--runs N]
//   bench_xml_reader --feed FILE --checksum       a hash of every node's JSON (output checks)
//   bench_xml_reader --feed FILE --only READER    one pass of one reader in-process (profiling)
//
// One JSON line per reader and feed:
//   {"reader":"next_product_node"|"libxml2"|"events","file":..,"bytes":..,"products":..,
//    "variants":..,"seconds":..,"mib_per_s":..,"peak_rss_kib":..}
// and, on standard error, the speed of next_product_node relative to libxml2.

#include <libxml/xmlreader.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "core/import/byte_source.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/xml_reader.hpp"
#include "platform/json_text.hpp"

namespace fs = std::filesystem;
using velmora::import::open_buffered_file;
using velmora::import::open_product_node_reader;

namespace {

enum class Layout { Nested, GroupedRows };

// A small deterministic generator (no global state, same feed every run).
struct Lcg {
    // Seeded with the product count in generate, so each feed size has its own fixed sequence.
    std::uint64_t state;
    // Steps the 64-bit state, which wraps modulo 2^64, and returns its top 31 bits. The low bits
    // of such a generator repeat after short periods, and callers take small remainders, so the
    // shift matters.
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// The pickers below use literal moduli: 6 for colours and sizes, 4 for brands. Change the modulus
// together with the array, since a larger modulus would index past its end.
const char* const kColours[] = {"Kırmızı", "Mavi", "Yeşil", "Siyah", "Beyaz", "Gri"};
const char* const kSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
const char* const kBrands[] = {"Özgür Tekstil", "Çağdaş Moda", "Işık Giyim", "Ünal Spor"};

// Appends the fields of one variant, shared by both layouts. `indent` carries the line break as
// well as the spaces, so it goes before each element. Each call draws three numbers (colour,
// stock, price); adding or reordering draws changes every value after them in the feed.
void write_variant_fields(std::string& out, Lcg& rng, int product, int variant, const char* indent) {
    out += indent;
    out += "<VaryantKodu>V" + std::to_string(product) + "-" + std::to_string(variant) + "</VaryantKodu>";
    out += indent;
    // Unique while `variant` stays below 3: product 2, variant 1 gives 1000000000 + 6 + 1, written
    // as 8691000000007.
    out += "<Barkod>869" + std::to_string(1000000000 + product * 3 + variant) + "</Barkod>";
    out += indent;
    out += std::string("<Renk>") + kColours[rng.next() % 6] + "</Renk>";
    out += indent;
    out += std::string("<Beden>") + kSizes[variant % 6] + "</Beden>";
    out += indent;
    out += "<Stok>" + std::to_string(rng.next() % 500) + "</Stok>";
    out += indent;
    // Prices run from 100,90 to 999,90, with a decimal comma.
    out += "<Fiyat>" + std::to_string(100 + rng.next() % 900) + ",90</Fiyat>";
}

// Appends the fields that describe the product rather than a variant, and draws one number, for
// the brand. The nested layout calls it once per product, the grouped one once per row.
void write_product_fields(std::string& out, Lcg& rng, int product) {
    // The entity here and those in the category make the readers decode text instead of only
    // copying it.
    out += "\n    <UrunAdi>Ürün &amp; Model " + std::to_string(product) + "</UrunAdi>";
    out += std::string("\n    <Marka>") + kBrands[rng.next() % 4] + "</Marka>";
    out += "\n    <Kategori>Giyim &gt; Kadın &gt; Elbise</Kategori>";
    // Inside CDATA the p and b tags are plain text, so they must not be reported as elements.
    out += "\n    <Aciklama><![CDATA[<p>Pamuklu, <b>rahat</b> kesim. Makinede yıkanabilir.</p>]]></Aciklama>";
    out += "\n    <Resimler>";
    for (int i = 0; i < 3; ++i) {
        out += "\n      <Resim>https://cdn.example.com/img/" + std::to_string(product) + "_" +
               std::to_string(i) + ".jpg</Resim>";
    }
    out += "\n    </Resimler>";
}

// Writes `products` products with three variants each, indented as feeds usually are.
fs::path generate(const fs::path& dir, Layout layout, int products) {
    // For example nested-50000.xml or grouped-200000.xml.
    const fs::path path =
        dir / ((layout == Layout::Nested ? "nested-" : "grouped-") + std::to_string(products) + ".xml");
    // An existing feed is reused by name alone. After a change to the generated content, delete
    // the old files, or the old content is measured.
    if (fs::exists(path)) return path;
    // Written under another name and renamed at the end, so an interrupted run leaves only a .part
    // file, which the check above does not take for a finished feed.
    const fs::path partial = path.string() + ".part";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before the
        // rename.
        std::ofstream file(partial, std::ios::binary);
        Lcg rng{static_cast<std::uint64_t>(products)};
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Urunler>\n";
        std::string out;
        for (int p = 0; p < products; ++p) {
            // One buffer serves all products and is written out after each, so memory does not
            // grow with the feed.
            out.clear();
            if (layout == Layout::Nested) {
                out += "  <Urun id=\"" + std::to_string(p) + "\">\n    <UrunKodu>P" + std::to_string(p) +
                       "</UrunKodu>";
                write_product_fields(out, rng, p);
                out += "\n    <Varyantlar>";
                for (int v = 0; v < 3; ++v) {
                    out += "\n      <Varyant>";
                    write_variant_fields(out, rng, p, v, "\n        ");
                    out += "\n      </Varyant>";
                }
                out += "\n    </Varyantlar>\n  </Urun>\n";
            } else {
                // Here each variant is a full Urun row repeating the product's fields, tied to its
                // siblings by GrupKodu. 50000 products therefore become 150000 Urun elements, and
                // no Varyant element appears.
                for (int v = 0; v < 3; ++v) {
                    out += "  <Urun>\n    <GrupKodu>P" + std::to_string(p) + "</GrupKodu>";
                    write_product_fields(out, rng, p);
                    write_variant_fields(out, rng, p, v, "\n    ");
                    out += "\n  </Urun>\n";
                }
            }
            file << out;
        }
        file << "</Urunler>\n";
    }
    fs::rename(partial, path);
    return path;
}

struct Counts {
    long long products = 0;
    long long variants = 0;
};

// Crosses the pipe in measure as raw bytes, so it must stay trivially copyable: no strings,
// containers or pointers. `ok` stays false unless a child finished its work.
struct Figures {
    double seconds = 0;
    long peak_kib = 0;
    Counts counts;
    bool ok = false;
};

// Runs `work` in a child process and reports its time, peak memory and counts.
Figures measure(const std::function<Counts()>& work) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        // The clock starts inside the child, which keeps the cost of the fork out of the time.
        const auto start = std::chrono::steady_clock::now();
        Figures figures;
        figures.counts = work();
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The peak is a high-water mark, so it is read after the work. Linux gives `ru_maxrss` in
        // KiB.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        figures.peak_kib = usage.ru_maxrss;
        figures.ok = true;
        // The struct is far smaller than a pipe's buffer, so this write completes without waiting
        // for the parent.
        if (write(pipe_fds[1], &figures, sizeof figures) != sizeof figures) _exit(1);
        // Leaves without running exit handlers or flushing stdio, since output buffered by the
        // parent before the fork would otherwise be printed twice.
        _exit(0);
    }
    // The parent must drop its own write end, or the read below would never see end of file when a
    // child dies without writing.
    close(pipe_fds[1]);
    Figures figures;
    // A short read means the child gave no full result, so anything partly filled in is thrown
    // away.
    if (read(pipe_fds[0], &figures, sizeof figures) != sizeof figures) figures = {};
    close(pipe_fds[0]);
    // Reaps the child, so that finished children do not pile up over the runs.
    waitpid(child, nullptr, 0);
    return figures;
}

// The default paths fit the nested feeds. In the grouped feeds the variant path matches no
// element. Without a variant path no variants are looked for.
struct Target {
    fs::path file;
    std::string product_path = "/Urunler/Urun";
    std::optional<std::string> variant_path = "/Urunler/Urun/Varyantlar/Varyant";
};

// Goes through the whole feed with one node object, which the reader fills anew on each call, so
// no node is constructed per product.
Counts read_nodes(const Target& target) {
    auto reader = open_product_node_reader(open_buffered_file(target.file.string()), target.product_path,
                                           target.variant_path);
    Counts counts;
    velmora::import::XmlProductNode node;
    while (next_product_node(reader, node)) {
        ++counts.products;
        counts.variants += static_cast<long long>(node.variants().size());
    }
    return counts;
}

// The depth and last name of an element path ("/a/b" -> 2, "b").
std::pair<std::size_t, std::string> depth_and_name(std::string_view path) {
    std::size_t depth = 0;
    // The comparison adds 1 for each slash: "/Urunler/Urun/Varyantlar/Varyant" gives 4 and
    // "Varyant", while an empty path gives 0 and an empty name, which no element matches.
    for (const char c : path) depth += c == '/';
    const std::size_t slash = path.rfind('/');
    return {depth, std::string(slash == std::string_view::npos ? path : path.substr(slash + 1))};
}

// The baseline for tokenizing alone: it builds no nodes and compares only depth and last name, not
// the ancestors. On a grouped feed it counts every row as a product and finds no variants.
Counts read_events(const Target& target) {
    velmora::import::XmlReader reader(open_buffered_file(target.file.string()));
    velmora::import::XmlEvent event;
    const auto product = depth_and_name(target.product_path);
    const auto variant = depth_and_name(target.variant_path.value_or(""));
    Counts counts;
    while (reader.next(event)) {
        if (event.kind != velmora::import::XmlEventKind::StartTag) continue;
        // A path's slash count includes the element itself, so Urun under the root has to be at
        // depth 2 here.
        if (reader.depth() == product.first && event.name == product.second) ++counts.products;
        if (reader.depth() == variant.first && event.name == variant.second) ++counts.variants;
    }
    return counts;
}

// libxml2's streaming reader visiting every node and taking every text value.
Counts read_libxml2(const Target& target) {
    // NONET forbids network access while parsing, and HUGE lifts the parser's built-in size
    // limits, so big feeds are not refused.
    xmlTextReaderPtr reader =
        xmlReaderForFile(target.file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    const auto product = depth_and_name(target.product_path);
    const auto variant = depth_and_name(target.variant_path.value_or(""));
    Counts counts;
    std::size_t bytes = 0;
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        // Indentation between elements arrives as significant whitespace, and is read like any
        // other text.
        if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
            type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            // The string belongs to the reader and holds only until the next read, so it is
            // measured at once and not kept.
            const xmlChar* value = xmlTextReaderConstValue(reader);
            if (value) bytes += static_cast<std::size_t>(xmlStrlen(value));
        } else if (type == XML_READER_TYPE_ELEMENT) {
            // libxml2 counts the root as depth 0. Adding 1 matches depth_and_name: Urunler is 1,
            // Urun is 2.
            const auto depth = static_cast<std::size_t>(xmlTextReaderDepth(reader)) + 1;
            const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
            if (depth == product.first && product.second == name) ++counts.products;
            if (depth == variant.first && variant.second == name) ++counts.variants;
        }
    }
    xmlFreeTextReader(reader);
    if (bytes == 0) counts.products = -counts.products;  // keeps the values from being optimised away
    return counts;
}

// Keeps the fastest run's figures and the highest peak of all runs.
void keep_best(Figures& best, const Figures& figures) {
    // A failed run carries zero seconds and would otherwise win as the fastest.
    if (!figures.ok) return;
    if (!best.ok || figures.seconds < best.seconds) {
        // Taken before the assignment overwrites it. After 2.0 s at 90 KiB and then 1.5 s at 80
        // KiB, the result is 1.5 s at 90 KiB.
        const long peak = std::max(best.peak_kib, figures.peak_kib);
        best = figures;
        best.peak_kib = peak;
    } else {
        best.peak_kib = std::max(best.peak_kib, figures.peak_kib);
    }
}

// Has the same signature as print_row, so that run can choose either through one function pointer.
void print_json(const char* reader, const Target& target, const Figures& figures) {
    const auto bytes = static_cast<double>(fs::file_size(target.file));
    std::string line = "{\"reader\":";
    velmora::json_text::append_string(line, reader);
    line += ",\"file\":";
    velmora::json_text::append_string(line, target.file.string());
    // Only numbers go through the fixed buffer; the path, whose length has no bound here, is
    // appended to the string.
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  ",\"bytes\":%.0f,\"products\":%lld,\"variants\":%lld,\"seconds\":%.4f,\"mib_per_s\":%.1f,"
                  "\"peak_rss_kib\":%ld}",
                  bytes, figures.counts.products, figures.counts.variants, figures.seconds,
                  bytes / (1024.0 * 1024.0) / figures.seconds, figures.peak_kib);
    line += numbers;
    std::puts(line.c_str());
}

void print_row(const char* reader, const Target& target, const Figures& figures) {
    // 52428800 bytes are 50 MiB; read in 0.5 s, that prints as 100.0 MiB/s.
    const double mib = static_cast<double>(fs::file_size(target.file)) / (1024.0 * 1024.0);
    std::printf("%-18s %-22s %8.1f MiB %8.3f s %8.1f MiB/s  peak %7.1f MiB  %lld products %lld variants\n",
                reader, target.file.filename().c_str(), mib, figures.seconds, mib / figures.seconds,
                figures.peak_kib / 1024.0, figures.counts.products, figures.counts.variants);
}

// The product-node reader's and libxml2's best figures over one feed.
struct Pair {
    Figures ours;
    Figures theirs;
};

Pair run(const Target& target, bool json, int runs, const std::string& only) {
    const auto print = json ? print_json : print_row;
    if (!only.empty()) {  // one reader in this process and nothing else, for profilers
        // Any name other than "libxml2" and "events" selects the product-node reader. The empty
        // Pair returned afterwards holds no timings.
        const Counts counts = only == "libxml2"  ? read_libxml2(target)
                              : only == "events" ? read_events(target)
                                                 : read_nodes(target);
        std::printf("%s: %lld products %lld variants\n", only.c_str(), counts.products, counts.variants);
        return {};
    }
    read_nodes(target);  // warms the page cache
    // The readers take turns, run after run, so a change in the machine's load between
    // them does not skew their ratio.
    Figures ours, theirs, events;
    for (int i = 0; i < runs; ++i) {
        keep_best(ours, measure([&] { return read_nodes(target); }));
        keep_best(theirs, measure([&] { return read_libxml2(target); }));
        keep_best(events, measure([&] { return read_events(target); }));
    }
    print("next_product_node", target, ours);
    print("libxml2", target, theirs);
    print("events", target, events);
    // Puts the result lines out before the ratio on standard error, and leaves nothing buffered
    // when the next feed's children are forked.
    std::fflush(stdout);
    // Above 1 means the product-node reader is faster: 3.0 s against 1.5 s prints 2.00x.
    std::fprintf(stderr, "%s: next_product_node %.2fx libxml2\n", target.file.filename().c_str(),
                 theirs.seconds / ours.seconds);
    return {ours, theirs};
}

// FNV-1a over the JSON of every node, to compare the output of two builds on a big feed.
int checksum(const Target& target) {
    auto reader = open_product_node_reader(open_buffered_file(target.file.string()), target.product_path,
                                           target.variant_path);
    std::uint64_t hash = 1469598103934665603ULL;
    long long nodes = 0;
    std::string json;
    while (auto node = next_product_node(reader)) {
        json.clear();
        velmora::import::write_node_values_json(*node, json);
        // The cast keeps bytes from 0x80 up, common in Turkish text, from being sign-extended and
        // flipping the hash's upper bits where char is signed.
        for (const char c : json) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        ++nodes;
    }
    // A reader error is printed after the hash, which then covers only the nodes read before it.
    std::printf("%s %lld nodes %016llx %s\n", target.file.filename().c_str(), nodes,
                static_cast<unsigned long long>(hash),
                reader.error() ? reader.error()->describe().c_str() : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<Target> feed;
    bool json = false;
    bool want_checksum = false;
    int runs = 5;
    std::string only;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Guards every `++i` below, so a flag never reads past the last argument.
        const bool has_value = i + 1 < args.size();
        if (arg == "--feed" && has_value) {
            // Any of the three feed flags may come first, so each creates the target if it is not
            // there yet.
            if (!feed) feed.emplace();
            feed->file = args[++i];
        } else if (arg == "--product" && has_value) {
            if (!feed) feed.emplace();
            feed->product_path = args[++i];
        } else if (arg == "--variant" && has_value) {
            if (!feed) feed.emplace();
            const std::string& path = args[++i];
            // An empty value turns variants off, unlike leaving the flag out, which keeps the
            // default path.
            feed->variant_path = path.empty() ? std::nullopt : std::optional<std::string>(path);
        } else if (arg == "--runs" && has_value) {
            // At least one run, so "--runs 0" still measures once.
            runs = std::max(1, std::stoi(args[++i]));
        } else if (arg == "--only" && has_value) {
            only = args[++i];
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--checksum") {
            want_checksum = true;
        } else {
            positional.push_back(arg);
        }
    }
    if (feed) {
        // Reached when --product or --variant is given without a file.
        if (feed->file.empty()) {
            std::fprintf(stderr, "--feed FILE is required\n");
            return 2;
        }
        // Takes precedence over --only, --runs and --json.
        if (want_checksum) return checksum(*feed);
        run(*feed, json, runs, only);
        return 0;
    }
    // The first positional argument is the directory; the rest are product counts.
    const fs::path dir = !positional.empty() ? fs::path(positional[0]) : fs::path(VELMORA_BENCH_DATA_DIR);
    std::vector<int> sizes;
    for (std::size_t i = 1; i < positional.size(); ++i) sizes.push_back(std::stoi(positional[i]));
    if (sizes.empty()) sizes = {50000, 200000};
    fs::create_directories(dir);
    // Over all generated feeds: the summed best times and the highest peak.
    velmora::bench::Measured ours, theirs;
    for (const Layout layout : {Layout::Nested, Layout::GroupedRows}) {
        for (const int products : sizes) {
            Target target;
            target.file = generate(dir, layout, products);
            if (want_checksum) {
                checksum(target);
            } else {
                // Generated feeds are reported as JSON lines whether or not --json is given.
                const Pair pair = run(target, true, runs, only);
                // By default this sums four feeds, two layouts at two sizes, so the larger feeds
                // weigh more.
                ours.seconds += pair.ours.seconds;
                ours.peak_mib = std::max(ours.peak_mib, pair.ours.peak_kib / 1024.0);
                theirs.seconds += pair.theirs.seconds;
                theirs.peak_mib = std::max(theirs.peak_mib, pair.theirs.peak_kib / 1024.0);
            }
        }
    }
    // With --only the pairs hold zeros, so there is nothing to sum up.
    if (!want_checksum && only.empty()) {
        velmora::bench::print_bench_line("xml_reader", "next_product_node", ours, "libxml2 xmlTextReader",
                                         theirs);
    }
    return 0;
}
