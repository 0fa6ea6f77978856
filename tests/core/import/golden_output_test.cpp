// Pins the reader's output on every fixture feed and on the fuzz corpus: the JSON of every
// product node, the structure analysis and the extraction of a few feeds, compared with
// the texts committed under golden/. Run with VELMORA_UPDATE_GOLDEN=1 to rewrite them.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/import/byte_source.hpp"
#include "core/import/feed_encoding.hpp"
#include "core/import/product_fields.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/variant_extraction.hpp"
#include "core/import/variant_preview.hpp"
#include "core/import/xml_analysis.hpp"
#include "platform/json_text.hpp"

namespace velmora::import {
namespace {

namespace fs = std::filesystem;

// This points into the source tree, so an update run rewrites the committed texts themselves. The
// same folder also holds feeds, which feed_files() picks up along with the other two folders.
const fs::path kGolden = fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/golden";

// Takes the .xml files lying directly in the three folders, since directory_iterator does not
// descend into subfolders. The extension filter also keeps the golden .txt files out of the feeds,
// and it is case-sensitive, so "feed.XML" would be passed over. A missing folder throws and fails
// the test instead of quietly pinning fewer feeds.
std::vector<fs::path> feed_files() {
    std::vector<fs::path> files;
    for (const fs::path& dir : {fs::path(VELMORA_FIXTURES_DIR) / "xml",
                                fs::path(VELMORA_SOURCE_DIR) / "tests/fuzz/corpus/xml", kGolden}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".xml") files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order. Without the sort the same feeds could come out
    // in another order on another machine, and nodes.txt would differ.
    std::sort(files.begin(), files.end());
    return files;
}

// The path is written relative to the source root and with forward slashes, so the golden text
// depends neither on where the tree is checked out nor on the platform's separator.
std::string label(const fs::path& file) {
    return fs::relative(file, fs::path(VELMORA_SOURCE_DIR)).generic_string();
}

// Drains the reader, which it owns by value: one JSON line for each node, then one closing line
// that tells how the reading ended. A feed that yields no node still leaves that closing line, so
// its outcome is pinned too.
void append_nodes(std::string& out, ProductNodeReader reader) {
    while (auto node = next_product_node(reader)) {
        write_node_values_json(*node, out);
        out += '\n';
    }
    // The loop ends the same way for a failure and for the end of the input, so the reader is
    // asked afterwards. The error is looked at first; its offset is pinned as well, which makes a
    // shift in the reported position show up as a change.
    out += reader.error()
               ? "error " + reader.error()->describe() + " @" + std::to_string(reader.error()->offset)
               : std::string(reader.finished() ? "finished" : "stopped");
    out += '\n';
}

std::string analysis_text(const XmlStructureAnalysis& analysis) {
    std::string out = "analysis sample_bytes=" + std::to_string(analysis.sample_bytes);
    // An absent path prints as "-", while a path that is present but empty prints as nothing, so
    // the two stay apart in the golden text.
    out += " product=" + analysis.suggested_product_node_path.value_or("-");
    out += " mode=" + analysis.suggested_variant_mode;
    out += " variant=" + analysis.suggested_variant_node_path.value_or("-");
    out += " confidence=" + std::to_string(analysis.confidence) + "/" +
           std::to_string(analysis.variant_confidence);
    out += '\n';
    for (const XmlNodeCandidate& c : analysis.node_candidates) {
        out += "  candidate " + c.path + " count=" + std::to_string(c.count) +
               " depth=" + std::to_string(c.depth) + " score=" + std::to_string(c.score);
        for (const std::string& field : c.matched_fields) out += " [" + field + "]";
        out += '\n';
    }
    for (const XmlFieldCandidate& f : analysis.field_candidates)
        out += "  field " + f.path + " " + f.name + " x" + std::to_string(f.repeat_count) + '\n';
    for (const XmlSampleField& s : analysis.sample_fields) {
        out += "  sample " + s.path + " " + s.name + " x" + std::to_string(s.repeat_count) + " ";
        // Sample values come straight from the feed and may hold line breaks or quotes. Written as
        // JSON strings they stay on one line, which the line-by-line comparison relies on.
        json_text::append_string(out, s.value);
        for (const std::string& v : s.values) {
            out += ' ';
            json_text::append_string(out, v);
        }
        out += '\n';
    }
    if (analysis.warning) out += "  warning " + *analysis.warning + '\n';
    return out;
}

// Every node of the feed, streamed from the file and read from its decoded text, at the
// suggested product path and at the paths the fixtures use.
std::string feed_text(const fs::path& file) {
    // The raw bytes are decoded once for the analysis and for the in-memory reader, while the
    // streamed reader opens the file again by itself. Both results go into the golden text one
    // after the other, so a difference between the two ways of reading can be seen there.
    const std::string raw = read_whole_file(file.string());
    const std::string text = decode_feed_bytes(raw);
    const XmlStructureAnalysis analysis = analyze_xml_structure(text);
    std::string out = "### " + label(file) + '\n' + analysis_text(analysis);
    std::vector<std::pair<std::string, std::optional<std::string>>> paths;
    if (analysis.suggested_product_node_path)
        paths.emplace_back(*analysis.suggested_product_node_path, analysis.suggested_variant_node_path);
    // These paths are tried on each feed, including feeds that have no such element, which pins
    // what the reader does when nothing matches. A path that was also suggested appears twice:
    // "/a/p" may come once with the suggested variant path and once with "/a/p/v".
    for (const char* path : {"/catalog/product", "/a/p", "/rss/channel/item"})
        paths.emplace_back(path, std::string(path) + "/v");
    for (const auto& [path, variant] : paths) {
        out += "stream " + path + " " + variant.value_or("-") + '\n';
        append_nodes(out, open_product_node_reader(open_buffered_file(file.string()), path, variant));
        out += "text " + path + '\n';
        // This reader is given a view of the text, not a copy. That holds because text lives until
        // the function returns and append_nodes uses up the reader before it comes back.
        append_nodes(out, ProductNodeReader(std::string_view(text), path, variant));
    }
    return out;
}

// Builds a rule from a source path and a target alone; the third member is left at its empty
// value.
FieldMappingRule rule(std::string path, std::string target) {
    return FieldMappingRule{std::move(path), std::move(target), {}};
}

// The pairs come in the row's own iteration order. The size test works as the "not the first pair"
// check because the opening brace is one character: any longer text already holds a pair.
std::string row_text(const MappedRow& row) {
    std::string out = "{";
    for (const auto& [key, value] : row) {
        if (out.size() > 1) out += ',';
        json_text::append_string(out, key);
        out += ':';
        json_text::append_string(out, value);
    }
    return out + "}";
}

// A record as "name=value" pairs, members in declared order.
template <class T>
std::string record_text(const T& record);

// Picks the format from the type at compile time, and the order of the branches matters.
// std::string has begin() too, so it must be caught before the range branch or it would print as a
// list of character codes. Types that fit no branch are taken for records and go back to
// record_text. An optional holding the strings a and b in a vector prints as ["a" "b" ], with a
// space after each item.
template <class T>
void append_member(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        json_text::append_string(out, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        out += std::to_string(value);
    } else if constexpr (requires { value.has_value(); }) {
        if (value) {
            append_member(out, *value);
        } else {
            // The dash carries no quotes, so an empty optional differs from one that holds the
            // text "-", which prints as "\"-\"".
            out += "-";
        }
    } else if constexpr (requires { value.begin(); }) {
        out += '[';
        for (const auto& item : value) {
            append_member(out, item);
            out += ' ';
        }
        out += ']';
    } else {
        out += record_text(value);
    }
}

// Walks the members through Boost.Describe, so T must be a described type or this does not
// compile. A public member added to the description appears in the golden text without a change
// here, and the golden file then has to be rewritten. Together with append_member it recurses into
// nested records, which is why it is declared ahead of that function.
template <class T>
std::string record_text(const T& record) {
    std::string out = "{";
    // mp_for_each passes a descriptor object for each member; its name and member pointer are
    // static, so the lambda needs nothing but the record itself.
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
        [&](auto member) {
            out += member.name;
            out += '=';
            append_member(out, record.*member.pointer);
            out += ' ';
        });
    return out + "}";
}

// The product rows, variant rows and previews of the extraction feed and the fixtures.
std::string extraction_text() {
    struct Case {
        std::string file;
        std::string product_path;
        std::vector<FieldMappingRule> mappings;
    };
    // The first case maps paths below a nested Varyant element, the other two map direct children
    // of the product. The inference of the variant path is thus run on both kinds of mapping.
    const std::vector<Case> cases = {
        {(kGolden / "extraction_feed.xml").string(),
         "/Urunler/Urun",
         {rule("/Urunler/Urun/Ad", "name"), rule("/Urunler/Urun/Marka", "brand"),
          rule("/Urunler/Urun/Kategori", "category_path"), rule("/Urunler/Urun/Aciklama", "description"),
          rule("/Urunler/Urun/Resimler/Resim", "image_url"), rule("/Urunler/Urun/Resim", "image_url"),
          rule("/Urunler/Urun/Varyantlar/Varyant/@Barkod", "barcode"),
          rule("/Urunler/Urun/Varyantlar/Varyant/Fiyat", "sale_price"),
          rule("/Urunler/Urun/Varyantlar/Varyant/Stok", "stock_quantity")}},
        {std::string(VELMORA_FIXTURES_DIR) + "/xml/google_prefixes.xml",
         "/rss/channel/item",
         {rule("/rss/channel/item/g:id", "sku"), rule("/rss/channel/item/g:price", "sale_price")}},
        {std::string(VELMORA_FIXTURES_DIR) + "/xml/cdata_with_markup.xml",
         "/catalog/product",
         {rule("/catalog/product/name", "name"), rule("/catalog/product/description", "description")}},
    };
    std::string out;
    for (const Case& c : cases) {
        out += "### " + label(c.file) + '\n';
        // Here the variant path is worked out from the mappings and not from the structure
        // analysis as in feed_text. It has to be known before the reader is opened, because the
        // reader takes it as an argument.
        const std::optional<std::string> variant_path = infer_variant_node_path(c.mappings, c.product_path);
        out += "variant path " + variant_path.value_or("-") + '\n';
        auto reader = open_product_node_reader(open_buffered_file(c.file), c.product_path, variant_path);
        while (auto node = next_product_node(reader)) {
            // The order of the steps counts. The mappings fill the row first, extract_xml_product
            // then completes the product codes that are blank or absent, and the variants are
            // built from that completed row. Swapping the last two would hand the variants a row
            // without the codes taken from fixed tags.
            MappedRow row = apply_field_mappings(*node, c.mappings);
            extract_xml_product(row, *node, c.product_path);
            out += "product " + row_text(row) + '\n';
            for (const MappedRow& variant : extract_xml_variants(row, *node, c.mappings))
                out += "  variant " + row_text(variant) + '\n';
            // The preview gets the node and the mappings, not the row, so it is pinned separately
            // from the rows above it.
            out += "  preview " + record_text(build_xml_preview_product(*node, c.mappings, c.product_path)) +
                   '\n';
        }
    }
    return out;
}

// The ASSERT macros leave this function only, not the calling test. Both tests call it as their
// last step, so nothing runs on after a failed comparison.
void compare_with_golden(const std::string& name, const std::string& actual) {
    const fs::path path = kGolden / name;
    // The variable counts as set whatever its value, "0" included. In that mode the file is
    // replaced and nothing is compared.
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        // Binary mode here and in the read below keeps line ends as "\n" on each platform, so the
        // committed text has the same bytes wherever it is written.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    // Line by line, so a failure names the first line that changed.
    std::istringstream want(expected.str()), got(actual);
    std::string want_line, got_line;
    for (std::size_t line = 1;; ++line) {
        const bool more_want = static_cast<bool>(std::getline(want, want_line));
        const bool more_got = static_cast<bool>(std::getline(got, got_line));
        if (!more_want && !more_got) break;
        ASSERT_EQ(more_want ? want_line : "<end>", more_got ? got_line : "<end>") << name << ":" << line;
    }
}

// The outputs of all feeds are joined into one golden file, so adding, renaming or removing an
// .xml file in one of the three folders changes nodes.txt and calls for an update run.
TEST(GoldenOutput, NodesOfEveryFixtureAndCorpusFeed) {
    std::string out;
    for (const fs::path& file : feed_files()) out += feed_text(file);
    compare_with_golden("nodes.txt", out);
}

TEST(GoldenOutput, ExtractionOfFixtureFeeds) { compare_with_golden("extraction.txt", extraction_text()); }

}  // namespace
}  // namespace velmora::import
