// Throughput and peak memory of the product-node reader over generated feeds, next to
// libxml2's xmlTextReader over the same files. Each measurement runs in its own child
// process so its peak resident size is its own.
//
//   bench_xml_reader [data-dir] [products...]   (default: bench/data, 50000 200000)

#include <libxml/xmlreader.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/import/byte_source.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/xml_reader.hpp"

namespace fs = std::filesystem;
using velmora::import::open_buffered_file;
using velmora::import::open_product_node_reader;

namespace {

enum class Layout { Nested, GroupedRows };

// A small deterministic generator (no global state, same feed every run).
struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

const char* const kColours[] = {"Kırmızı", "Mavi", "Yeşil", "Siyah", "Beyaz", "Gri"};
const char* const kSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
const char* const kBrands[] = {"Özgür Tekstil", "Çağdaş Moda", "Işık Giyim", "Ünal Spor"};

void write_variant_fields(std::string& out, Lcg& rng, int product, int variant) {
    out += "<VaryantKodu>V" + std::to_string(product) + "-" + std::to_string(variant) + "</VaryantKodu>";
    out += "<Barkod>869" + std::to_string(1000000000 + product * 3 + variant) + "</Barkod>";
    out += std::string("<Renk>") + kColours[rng.next() % 6] + "</Renk>";
    out += std::string("<Beden>") + kSizes[variant % 6] + "</Beden>";
    out += "<Stok>" + std::to_string(rng.next() % 500) + "</Stok>";
    out += "<Fiyat>" + std::to_string(100 + rng.next() % 900) + ",90</Fiyat>";
}

void write_product_fields(std::string& out, Lcg& rng, int product) {
    out += "<UrunAdi>Ürün &amp; Model " + std::to_string(product) + "</UrunAdi>";
    out += std::string("<Marka>") + kBrands[rng.next() % 4] + "</Marka>";
    out += "<Kategori>Giyim &gt; Kadın &gt; Elbise</Kategori>";
    out += "<Aciklama><![CDATA[<p>Pamuklu, <b>rahat</b> kesim. Makinede yıkanabilir.</p>]]></Aciklama>";
    out += "<Resimler>";
    for (int i = 0; i < 3; ++i) {
        out += "<Resim>https://cdn.example.com/img/" + std::to_string(product) + "_" + std::to_string(i) +
               ".jpg</Resim>";
    }
    out += "</Resimler>";
}

// Writes `products` products with three variants each.
fs::path generate(const fs::path& dir, Layout layout, int products) {
    const fs::path path =
        dir / ((layout == Layout::Nested ? "nested-" : "grouped-") + std::to_string(products) + ".xml");
    if (fs::exists(path)) return path;
    std::ofstream file(path, std::ios::binary);
    Lcg rng{static_cast<std::uint64_t>(products)};
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Urunler>\n";
    std::string out;
    for (int p = 0; p < products; ++p) {
        out.clear();
        if (layout == Layout::Nested) {
            out += "<Urun id=\"" + std::to_string(p) + "\"><UrunKodu>P" + std::to_string(p) + "</UrunKodu>";
            write_product_fields(out, rng, p);
            out += "<Varyantlar>";
            for (int v = 0; v < 3; ++v) {
                out += "<Varyant>";
                write_variant_fields(out, rng, p, v);
                out += "</Varyant>";
            }
            out += "</Varyantlar></Urun>\n";
        } else {
            for (int v = 0; v < 3; ++v) {
                out += "<Urun><GrupKodu>P" + std::to_string(p) + "</GrupKodu>";
                write_product_fields(out, rng, p);
                write_variant_fields(out, rng, p, v);
                out += "</Urun>\n";
            }
        }
        file << out;
    }
    file << "</Urunler>\n";
    return path;
}

struct Figures {
    double seconds = 0;
    long peak_kib = 0;
    long long items = 0;
};

// Runs `work` in a child process and reports its time, peak memory and item count.
Figures measure(const std::function<long long()>& work) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        const auto start = std::chrono::steady_clock::now();
        Figures figures;
        figures.items = work();
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        figures.peak_kib = usage.ru_maxrss;
        if (write(pipe_fds[1], &figures, sizeof figures) != sizeof figures) _exit(1);
        _exit(0);
    }
    close(pipe_fds[1]);
    Figures figures;
    if (read(pipe_fds[0], &figures, sizeof figures) != sizeof figures) figures = {};
    close(pipe_fds[0]);
    waitpid(child, nullptr, 0);
    return figures;
}

long long read_nodes(const fs::path& path, Layout layout) {
    auto reader = open_product_node_reader(
        open_buffered_file(path.string()), "/Urunler/Urun",
        layout == Layout::Nested ? std::optional<std::string_view>("/Urunler/Urun/Varyantlar/Varyant")
                                 : std::nullopt);
    long long count = 0;
    while (auto node = next_product_node(reader)) count += 1 + static_cast<long long>(node->variants.size());
    return count;
}

long long read_events(const fs::path& path) {
    velmora::import::XmlReader reader(open_buffered_file(path.string()));
    velmora::import::XmlEvent event;
    long long count = 0;
    while (reader.next(event)) ++count;
    return count;
}

long long read_libxml2(const fs::path& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    long long texts = 0;
    std::size_t bytes = 0;
    int status;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
            const xmlChar* value = xmlTextReaderConstValue(reader);
            if (value) bytes += xmlStrlen(value);
            ++texts;
        }
    }
    xmlFreeTextReader(reader);
    return texts + static_cast<long long>(bytes % 2);
}

void report(const char* what, const fs::path& path, const Figures& figures, const char* unit) {
    const double mb = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
    std::printf("%-28s %-22s %8.1f MiB  %8.3f s  %8.1f MiB/s  peak %7.1f MiB  %lld %s\n", what,
                path.filename().c_str(), mb, figures.seconds, mb / figures.seconds, figures.peak_kib / 1024.0,
                figures.items, unit);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
    if (sizes.empty()) sizes = {50000, 200000};
    fs::create_directories(dir);
    for (const Layout layout : {Layout::Nested, Layout::GroupedRows}) {
        for (const int products : sizes) {
            const fs::path path = generate(dir, layout, products);
            for (int round = 0; round < 2; ++round) {  // the first round warms the page cache
                const Figures ours = measure([&] { return read_nodes(path, layout); });
                const Figures events = measure([&] { return read_events(path); });
                const Figures theirs = measure([&] { return read_libxml2(path); });
                if (round == 0) continue;
                report("next_product_node", path, ours, "nodes");
                report("XmlReader events only", path, events, "events");
                report("libxml2 xmlTextReader", path, theirs, "texts");
            }
        }
    }
    return 0;
}
