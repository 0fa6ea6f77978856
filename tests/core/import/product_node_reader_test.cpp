// Product nodes from inline documents and from the broken-feed fixtures.

#include "core/import/product_node_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/import/byte_source.hpp"
#include "platform/text.hpp"
#include "support/wide_text.hpp"

namespace velmora::import {
namespace {

// The trailing slash lets callers append a bare file name. VELMORA_FIXTURES_DIR must come from the
// build as something a std::string can be made from.
const std::string kFixtures = std::string(VELMORA_FIXTURES_DIR) + "/xml/";

// Hands out a few bytes per read, so every construct straddles buffer refills.
class TrickleSource : public ByteSource {
public:
    TrickleSource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    // Each call gives the smallest of what the caller can hold, the step and what is left, so ten
    // bytes at step 4 arrive as 4, 4, 2 and then 0. Zero is the end of the data, which is why the
    // step must be at least 1. pos_ never passes the size, so the subtraction cannot wrap.
    std::size_t read(char* out, std::size_t max) override {
        const std::size_t take = std::min({max, step_, bytes_.size() - pos_});
        std::memcpy(out, bytes_.data() + pos_, take);
        pos_ += take;
        return take;
    }

private:
    std::string bytes_;
    std::size_t step_;
    std::size_t pos_ = 0;
};

struct Pass {
    std::vector<XmlProductNode> nodes;
    std::optional<XmlReadError> error;
};

// Drains the reader and keeps every node completed before the end or the error. The reader is
// taken by value and is gone when this returns, so the tests that inspect the Pass also rely on
// nodes outliving the reader that made them.
Pass read_all(ProductNodeReader reader) {
    Pass pass;
    while (auto node = next_product_node(reader)) pass.nodes.push_back(std::move(*node));
    // The error is read only after the loop, because a missing node means either the end of the
    // document or a failure. The check below ties the two together for every test that goes
    // through here: a pass is finished exactly when it has no error.
    pass.error = reader.error();
    EXPECT_EQ(reader.finished(), !pass.error.has_value());
    return pass;
}

// The text is passed on as a view, so it has to live until read_all returns; the nodes are used
// after that.
Pass read_text(std::string_view text, const std::string& path, std::optional<std::string> variant = {}) {
    return read_all(ProductNodeReader(text, path, variant));
}

// The default step of 1 puts a read boundary between any two bytes, inside tags, references and
// multi-byte letters alike. Tests that want ordinary large reads pass a bigger step.
Pass read_stream(const std::string& bytes, const std::string& path, std::optional<std::string> variant = {},
                 std::size_t step = 1) {
    return read_all(open_product_node_reader(std::make_unique<TrickleSource>(bytes, step), path, variant));
}

Pass read_fixture(const std::string& name, const std::string& path) {
    return read_all(open_product_node_reader(open_buffered_file(kFixtures + name), path, std::nullopt));
}

using Values = std::map<std::string, std::string, std::less<>>;
using Strings = std::vector<std::string>;

// Copies the values into an ordered map of owned strings, so a comparison covers the whole set of
// paths and a surplus value fails it as surely as a missing one. Repeated values and variants are
// not part of the result and need their own checks.
Values values_of(XmlNode node) {
    Values values;
    for (const auto& [path, value] : node.values()) values.emplace(path, value);
    return values;
}

TEST(ProductNodeReader, FindsProductsOnlyAtTheExactPath) {
    // Of the four p elements only two become nodes: the self-closing one begins none, and the one
    // inside x sits at /a/x/p.
    const std::string doc = R"(<a><p id="1"><n>x</n></p><p/><x><p><n>no</n></p></x><p><n>y</n></p></a>)";
    const Pass pass = read_text(doc, "/a/p");
    ASSERT_EQ(pass.nodes.size(), 2u);
    EXPECT_EQ(values_of(pass.nodes[0]), (Values{{"/a/p/@id", "1"}, {"/a/p/n", "x"}}));
    EXPECT_EQ(values_of(pass.nodes[1]), (Values{{"/a/p/n", "y"}}));
    // Paths are compared as exact text: a different case, a trailing slash or a missing leading
    // slash matches nothing. Such a path is not an error; the document is still read to its end
    // and simply gives no nodes.
    for (const char* path : {"/a/P", "/a/p/", "a/p"}) {
        const Pass none = read_text(doc, path);
        EXPECT_TRUE(none.nodes.empty()) << path;
        EXPECT_FALSE(none.error) << path;
    }
}

TEST(ProductNodeReader, KeepsTextUntrimmedJoinsPiecesAndSplitsAtChildren) {
    // One product holds a case per tag. Text directly in p gives no value, a comment does not
    // split c, but the child e splits d into A and B. In s the lone space between two references
    // disappears, while the spaces in r stay because they share a piece with letters. Attribute
    // values are trimmed and keep their references as written, unlike element text.
    const std::string doc =
        "<a><p>direct<name>  Ad\n</name><c>A<!-- x -->B</c><d>A<e/>B</d><img>1</img><img>2</img>"
        "<r>A &amp; B &lt;C&gt;</r><s>&amp; &amp;</s><t k='  v  ' u='x &amp; y'/></p></a>";
    const Pass pass = read_text(doc, "/a/p");
    ASSERT_EQ(pass.nodes.size(), 1u);
    const XmlProductNode& node = pass.nodes[0];
    EXPECT_EQ(values_of(node), (Values{{"/a/p/name", "  Ad\n"},
                                       {"/a/p/c", "AB"},
                                       {"/a/p/d", "B"},
                                       {"/a/p/img", "2"},
                                       {"/a/p/r", "A & B <C>"},
                                       {"/a/p/s", "&&"},
                                       {"/a/p/t/@k", "v"},
                                       {"/a/p/t/@u", "x &amp; y"}}));
    // values() holds only the last of several values at one path, so the earlier ones can be had
    // from repeated() alone, in document order. The two halves of d count as two values just as
    // the two img elements do.
    EXPECT_EQ(node.repeated().at("/a/p/d").to_strings(), (Strings{"A", "B"}));
    EXPECT_EQ(node.repeated().at("/a/p/img").to_strings(), (Strings{"1", "2"}));
}

TEST(ProductNodeReader, FlattensVariantsIntoTheirOwnNodesAndTheProduct) {
    const std::string doc = "<a><p><vs><v code='1'><size>S</size></v><v><size>M</size></v></vs></p></a>";
    const Pass pass = read_text(doc, "/a/p", "/a/p/vs/v");
    ASSERT_EQ(pass.nodes.size(), 1u);
    const XmlProductNode& node = pass.nodes[0];
    ASSERT_EQ(node.variants().size(), 2u);
    // Paths inside a variant stay absolute, counted from the document root and not from the
    // variant element. The second variant has no code attribute and must not show the first one's.
    EXPECT_EQ(values_of(node.variants()[0]), (Values{{"/a/p/vs/v/@code", "1"}, {"/a/p/vs/v/size", "S"}}));
    EXPECT_EQ(values_of(node.variants()[1]), (Values{{"/a/p/vs/v/size", "M"}}));
    // The product sees the values of all its variants as if they were its own: both sizes are in
    // repeated(), and the last one, M, is what values() answers.
    EXPECT_EQ(node.repeated().at("/a/p/vs/v/size").to_strings(), (Strings{"S", "M"}));
    EXPECT_EQ(node.values().at("/a/p/vs/v/size"), "M");

    // /a/vs/v does not lie below /a/p, so no variant is ever found, yet the product itself is
    // still read.
    EXPECT_TRUE(read_text(doc, "/a/p", "/a/vs/v").nodes.at(0).variants().empty());
}

// A variant written as one tag carries its values in its attributes; a self-closing element
// elsewhere (a product, a child) begins no node.
TEST(ProductNodeReader, ASelfClosingVariantIsAVariantOfItsAttributes) {
    // The first product has four variants: two written as one tag, one with a child, and an empty
    // one that still counts although it holds nothing. The bare p between the products begins no
    // node, so the third p is nodes[1].
    const std::string doc =
        "<a><p><vs><v barcode='869' color='K\u0131rm\u0131z\u0131' size='M' stock='3'/>"
        "<v barcode='870' color='Mavi' size='L' stock='0'/><v><size>S</size></v><v/></vs><x a='1'/></p>"
        "<p/><p><vs><v barcode='871'/></vs></p></a>";
    // Step 1 breaks every tag across reads, while 4096 exceeds the length of the document and lets
    // it arrive in large pieces. Both must give the same nodes.
    for (const std::size_t step : {std::size_t{1}, std::size_t{4096}}) {
        SCOPED_TRACE(step);
        const Pass pass = read_stream(doc, "/a/p", "/a/p/vs/v", step);
        ASSERT_EQ(pass.nodes.size(), 2u);
        const XmlProductNode& node = pass.nodes[0];
        ASSERT_EQ(node.variants().size(), 4u);
        EXPECT_EQ(values_of(node.variants()[0]), (Values{{"/a/p/vs/v/@barcode", "869"},
                                                         {"/a/p/vs/v/@color", "K\u0131rm\u0131z\u0131"},
                                                         {"/a/p/vs/v/@size", "M"},
                                                         {"/a/p/vs/v/@stock", "3"}}));
        EXPECT_EQ(values_of(node.variants()[1]).at("/a/p/vs/v/@color"), "Mavi");
        EXPECT_EQ(values_of(node.variants()[2]), (Values{{"/a/p/vs/v/size", "S"}}));
        EXPECT_TRUE(values_of(node.variants()[3]).empty());
        // Only two of the four variants carry a barcode, and the list has no placeholder for the
        // others. A position in repeated() therefore does not tell which variant a value came
        // from.
        EXPECT_EQ(node.repeated().at("/a/p/vs/v/@barcode").to_strings(), (Strings{"869", "870"}));
        EXPECT_EQ(node.values().at("/a/p/x/@a"), "1");
        // The second product has just its own variant, so nothing collected for the first one may
        // carry over.
        ASSERT_EQ(pass.nodes[1].variants().size(), 1u);
        EXPECT_EQ(values_of(pass.nodes[1].variants()[0]), (Values{{"/a/p/vs/v/@barcode", "871"}}));
    }
}

// A failure in the third product does not take back the two already handed out. The message is in
// Turkish, and the test looks only for the word that says an element was not closed.
TEST(ProductNodeReader, BrokenFeedKeepsCompletedProductsAndReportsWhere) {
    const Pass pass = read_fixture("truncated_third_product.xml", "/catalog/product");
    ASSERT_EQ(pass.nodes.size(), 2u);
    EXPECT_EQ(pass.nodes[1].values().at("/catalog/product/sku"), "P2");
    ASSERT_TRUE(pass.error);
    EXPECT_EQ(pass.error->line, 5u);
    EXPECT_NE(pass.error->describe().find("kapanmadı"), std::string::npos);

    // Columns count from 1 and point at the start of the offending tag: the 25 characters before
    // the closing m tag put it at column 26. The first product was complete by then and is kept.
    const Pass mismatch = read_text("<a><p><n>1</n></p><p><n>2</m></p></a>", "/a/p");
    EXPECT_EQ(mismatch.nodes.size(), 1u);
    ASSERT_TRUE(mismatch.error);
    EXPECT_EQ(mismatch.error->column, 26u);
    // A closing tag after the root has been closed is an error too, even though no product was
    // ever open.
    EXPECT_TRUE(read_text("<a></a></a>", "/a/p").error);
}

TEST(ProductNodeReader, ResolvesOnlyPredefinedAndCharacterReferences) {
    const Pass pass = read_fixture("nbsp_and_numeric_references.xml", "/catalog/product");
    ASSERT_EQ(pass.nodes.size(), 1u);
    // XML itself predefines only five names, so nbsp and euro stay in the text as written. The
    // same goes for a malformed number and, in the note below, for references to code point 0 and
    // to a surrogate, neither of which is a valid XML character.
    EXPECT_EQ(pass.nodes[0].values().at("/catalog/product/name"), "A&nbsp;B AB&#xZZ;&euro;&<C>");
    EXPECT_EQ(pass.nodes[0].values().at("/catalog/product/note"), "&#0;&#xD800;");
    EXPECT_EQ(pass.nodes[0].values().at("/catalog/product/note/@title"), "x &amp; y");
    // Whitespace-only pieces between references are dropped; a stray '&' is plain text.
    EXPECT_EQ(read_text("<a><p><n>H&M & Co</n></p></a>", "/a/p").nodes.at(0).values().at("/a/p/n"),
              "H&M & Co");
}

TEST(ProductNodeReader, FixturesOfOtherShapes) {
    const Pass cdata = read_fixture("cdata_with_markup.xml", "/catalog/product");
    // Tags inside a CDATA section are characters of the value, not child elements, so they neither
    // split the text nor add paths of their own.
    EXPECT_EQ(cdata.nodes.at(0).values().at("/catalog/product/description"),
              "Önce <b>kalın</b> & <i>eğik</i> sonra");

    const Pass google = read_fixture("google_prefixes.xml", "/rss/channel/item");
    ASSERT_EQ(google.nodes.size(), 2u);
    // A prefix is kept in the path exactly as the feed writes it and is not resolved to a
    // namespace. An element's text and its attribute are separate entries, as g:price and its
    // currency show.
    EXPECT_EQ(values_of(google.nodes[0]), (Values{{"/rss/channel/item/@xml:lang", "tr"},
                                                  {"/rss/channel/item/g:id", "A1"},
                                                  {"/rss/channel/item/g:price", "199.90"},
                                                  {"/rss/channel/item/g:price/@currency", "TRY"}}));

    const Pass duplicate = read_fixture("duplicate_attribute.xml", "/catalog/product");
    EXPECT_EQ(values_of(duplicate.nodes.at(0)), (Values{{"/catalog/product/@color", "red"},
                                                        {"/catalog/product/@id", "1"},
                                                        {"/catalog/product/@size", "M"},
                                                        {"/catalog/product/sku", "D1"}}));

    const Pass empty = read_fixture("empty_product_element.xml", "/catalog/product");
    // A product without any values still yields a node, so the number of nodes can exceed the
    // number of products that have something to import.
    ASSERT_EQ(empty.nodes.size(), 3u);
    EXPECT_TRUE(empty.nodes[0].values().empty() && empty.nodes[0].repeated().empty());
    EXPECT_TRUE(empty.nodes[1].values().empty());
    EXPECT_EQ(values_of(empty.nodes[2]), (Values{{"/catalog/product/sku", "E1"}}));
}

TEST(ProductNodeReader, ConvertsDeclaredEncodingsAndDropsTheBom) {
    const std::string turkish = "Şık Çanta ığüöçİ";
    const Pass iso = read_fixture("iso8859_9_declared.xml", "/catalog/product");
    ASSERT_EQ(iso.nodes.size(), 1u);
    EXPECT_EQ(iso.nodes[0].values().at("/catalog/product/name"), turkish);
    EXPECT_EQ(iso.nodes[0].values().at("/catalog/product/brand/@marka"), "Öz");
    EXPECT_EQ(iso.nodes[0].values().at("/catalog/product/brand"), "Ğ");

    const Pass windows = read_fixture("windows1254_declared.xml", "/catalog/product");
    // The euro sign is appended for this file alone: windows-1254 has a byte for it and ISO-8859-9
    // does not.
    EXPECT_EQ(windows.nodes.at(0).values().at("/catalog/product/name"), turkish + " €");

    const Pass bom = read_fixture("utf8_bom.xml", "/catalog/product");
    EXPECT_EQ(bom.nodes.at(0).values().at("/catalog/product/name"), "Bom");

    const Pass invalid = read_fixture("invalid_utf8_undeclared.xml", "/catalog/product");
    // A byte that is not valid UTF-8 becomes U+FFFD, the three bytes EF BF BD, and the letters
    // around it survive. The literal is split in two because the letter B is a hexadecimal digit
    // and would otherwise be taken into the last escape.
    EXPECT_EQ(invalid.nodes.at(0).values().at("/catalog/product/name"),
              "A\xEF\xBF\xBD"
              "B");
}

TEST(ProductNodeReader, ReadsMisdeclaredAndUnmarkedEncodings) {
    // The path names the value to look up, which may be an attribute; the products themselves are
    // always read at /catalog/product.
    struct Case {
        const char* file;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        // Declared single-byte, written in UTF-8.
        {"utf8_declared_iso8859_9.xml", "/catalog/product/name", "Yağmurluk ğüş"},
        {"utf8_declared_iso8859_9.xml", "/catalog/product/brand/@marka", "Çağdaş"},
        {"utf8_declared_windows1254.xml", "/catalog/product/name", "Şık Çanta ığüöçİ €"},
        // Declared ISO-8859-9, written in windows-1254: quotes, dashes, € and ™ survive.
        {"windows1254_bytes_declared_iso8859_9.xml", "/catalog/product/name", "Kadın’ın “Elbise” – € 99 ™"},
        // UTF-16 without a byte-order mark.
        {"utf16le_without_bom.xml", "/catalog/product/name", "Şık"},
        {"utf16be_without_bom.xml", "/catalog/product/name", "Şık"},
    };
    for (const Case& c : cases) {
        const Pass pass = read_fixture(c.file, "/catalog/product");
        ASSERT_EQ(pass.nodes.size(), 1u) << c.file;
        EXPECT_EQ(pass.nodes[0].values().at(c.path), c.expected) << c.file;
    }
}

TEST(ProductNodeReader, ALoneSurrogateSpoilsOneCharacterOfOneName) {
    // Feeds cut from JavaScript strings: the second product's name holds half a pair.
    const std::u32string feed =
        U"<?xml version=\"1.0\" encoding=\"UTF-16\"?><catalog>"
        U"<product><sku>1</sku><name>Şık</name></product>"
        U"<product><sku>2</sku><name>Ka\xD800lem</name></product>"
        U"<product><sku>3</sku><name>Defter</name></product></catalog>";
    // This is an index in code points. It can be turned into a byte offset because every character
    // before it fits one 16-bit unit: at index n the half pair starts at byte 2n, or at 2(n + 1)
    // when a byte-order mark precedes the text.
    const std::uint64_t surrogate = feed.find(U'\xD800');
    for (const bool big_endian : {false, true}) {
        for (const bool marked : {false, true}) {
            const std::string bytes = wide(marked ? U"\uFEFF" + feed : feed, 2, big_endian);
            // The reader is kept in a local instead of going through read_all, because
            // decode_issues() is asked for after the last node and read_all would have destroyed
            // the reader by then.
            ProductNodeReader reader(std::make_unique<TrickleSource>(bytes, 4096), "/catalog/product",
                                     std::nullopt);
            Strings names;
            while (auto node = next_product_node(reader))
                names.emplace_back(node->values().at("/catalog/product/name"));
            EXPECT_TRUE(reader.finished()) << big_endian << marked;
            EXPECT_EQ(names, (Strings{"Şık", "Ka\uFFFDlem", "Defter"})) << big_endian << marked;
            ASSERT_NE(reader.decode_issues(), nullptr);
            // Exactly one offset is expected, counted in bytes of the undecoded input with the
            // mark included. Both neighbouring products are intact, so the damage stays within one
            // character.
            EXPECT_EQ(reader.decode_issues()->offsets,
                      std::vector<std::uint64_t>{2 * (surrogate + (marked ? 1 : 0))});
        }
    }
}

// Bytes made as they are read: parts, each repeated, so a test feed of any size takes no
// memory of its own.
class GeneratedFeed : public ByteSource {
public:
    explicit GeneratedFeed(std::vector<std::pair<std::string, std::size_t>> parts)
        : parts_(std::move(parts)) {}
    // Fills the whole buffer where it can, crossing from one repeat or part into the next, and
    // returns less than max only at the end. The parts "ab" twice and "c" once, read three bytes
    // at a time, come out as "aba", "bc" and then 0 bytes.
    std::size_t read(char* out, std::size_t max) override {
        std::size_t written = 0;
        while (written < max && part_ < parts_.size()) {
            const auto& [text, repeat] = parts_[part_];
            const std::size_t take = std::min(max - written, text.size() - at_);
            std::memcpy(out + written, text.data() + at_, take);
            written += take;
            at_ += take;
            if (at_ == text.size()) {
                at_ = 0;
                if (++round_ >= repeat) {
                    round_ = 0;
                    ++part_;
                }
            }
        }
        return written;
    }

private:
    // The three counters together are the position: the current part, how many times it has been
    // written in full, and the offset within the present copy. Each falls back to 0 when the one
    // before it moves on.
    std::vector<std::pair<std::string, std::size_t>> parts_;
    std::size_t part_ = 0;
    std::size_t round_ = 0;
    std::size_t at_ = 0;
};

// A figure of this process's /proc status in KiB ("VmHWM", "VmRSS").
std::uint64_t status_kib(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow the key directly, so a key that merely begins a longer name does
        // not match. The number parser skips the blanks after the colon and stops at the unit.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
            return std::stoull(line.substr(key.size() + 1));
    }
    return 0;
}

TEST(ProductNodeReader, TextNoProductNeedsTakesNoMemory) {
    // 50 MB of text between two products and 50 MB of white space inside the second,
    // outside its fields. Peak memory is measured from here on.
    const std::string block = "Katalog notu: bu metin hiçbir ürüne ait değil. ";
    const std::string spaces = "        \n";
    // The repeat counts come from integer division, so each filler is a whole number of copies and
    // ends just at or below 50 MB. A copy cut short could split a letter of the Turkish text.
    auto source = std::make_unique<GeneratedFeed>(
        std::vector<std::pair<std::string, std::size_t>>{{"<catalog><product><name>A</name></product>", 1},
                                                         {block, 50'000'000 / block.size()},
                                                         {"<product>", 1},
                                                         {spaces, 50'000'000 / spaces.size()},
                                                         {"<name>B</name></product></catalog>", 1}});
    // Writing 5 here makes Linux reset the process's peak resident size to its current size,
    // without which an earlier test's peak would be measured. The temporary stream closes at the
    // end of the condition, so the digit is flushed before the next line takes its reading.
    if (!(std::ofstream("/proc/self/clear_refs") << "5")) GTEST_SKIP() << "peak memory cannot be reset here";
    const std::uint64_t before = status_kib("VmRSS");
    const Pass pass = read_all(open_product_node_reader(std::move(source), "/catalog/product", std::nullopt));
    // The figures are unsigned, so the smaller of the two is subtracted: a peak below the starting
    // size counts as no growth instead of wrapping to a huge number.
    const std::uint64_t growth = status_kib("VmHWM") - std::min(before, status_kib("VmHWM"));
    ASSERT_EQ(pass.nodes.size(), 2u);
    EXPECT_EQ(pass.nodes[1].values().at("/catalog/product/name"), "B");
    // About 100 MB passes through the reader, so holding on to either filler would break this
    // limit several times over.
    EXPECT_LT(growth, 16u * 1024) << "peak memory grew by " << growth << " KiB";
}

TEST(ProductNodeReader, AHugeValueIsCutWhileItIsRead) {
    // An 8 MiB name of two-byte letters and an 8 MiB CDATA description: each is kept up to
    // the value bound, cut between whole letters, and the reader never holds either whole.
    const std::size_t repeat = 8 * 1024 * 1024 / 2;
    // Both fillers are two bytes long, which makes each value 8 MiB. The last "x]" runs into the
    // closing mark, so the section ends in three brackets, the first of which still belongs to the
    // text.
    auto source = std::make_unique<GeneratedFeed>(
        std::vector<std::pair<std::string, std::size_t>>{{"<catalog><product><name>", 1},
                                                         {"ğ", repeat},
                                                         {"</name><info><![CDATA[", 1},
                                                         {"x]", repeat},
                                                         {"]]></info><sku>S1</sku></product>", 1},
                                                         {"<product><name>B</name></product></catalog>", 1}});
    if (!(std::ofstream("/proc/self/clear_refs") << "5")) GTEST_SKIP() << "peak memory cannot be reset here";
    const std::uint64_t before = status_kib("VmRSS");
    const Pass pass = read_all(open_product_node_reader(std::move(source), "/catalog/product", std::nullopt));
    const std::uint64_t growth = status_kib("VmHWM") - std::min(before, status_kib("VmHWM"));
    ASSERT_EQ(pass.nodes.size(), 2u);
    const XmlProductNode& big = pass.nodes[0];
    const std::string_view name = *big.value_at("/catalog/product/name");
    // The exact size holds for two-byte letters only while the bound is even; with an odd one the
    // cut would have to fall one byte short.
    EXPECT_EQ(name.size(), kMaxFeedValueBytes);
    EXPECT_TRUE(text::is_valid_utf8(name));
    EXPECT_EQ(big.value_at("/catalog/product/info")->size(), kMaxFeedValueBytes);
    // Cutting a value ends neither the element nor the product: the sku that follows is read as
    // usual. cut_paths() names what was shortened, and the next product starts with none.
    EXPECT_EQ(big.value_at("/catalog/product/sku"), "S1");
    EXPECT_EQ(big.cut_paths().size(), 2u);
    EXPECT_TRUE(pass.nodes[1].cut_paths().empty());
    EXPECT_EQ(pass.nodes[1].value_at("/catalog/product/name"), "B");
    EXPECT_LT(growth, 4u * 1024) << "peak memory grew by " << growth << " KiB";
}

TEST(ProductNodeReader, DropsAndCountsNulBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal; without it the string would stop at the
    // first NUL. The four NULs sit in an attribute, in text, between a reference and a CDATA
    // section, and inside that section, and all of them count towards the product's total.
    const std::string doc = "<r><p k=\"a\0b\"><n>x\0y&amp;\0<![CDATA[\0z]]></n></p></r>"s;
    for (const std::size_t step : {std::size_t{1}, std::size_t{4096}}) {
        const Pass pass = read_stream(doc, "/r/p", std::nullopt, step);
        ASSERT_EQ(pass.nodes.size(), 1u) << step;
        EXPECT_EQ(values_of(pass.nodes[0]), (Values{{"/r/p/@k", "ab"}, {"/r/p/n", "xy&z"}})) << step;
        EXPECT_EQ(pass.nodes[0].dropped_nul_bytes(), 4u) << step;
    }
}

TEST(ProductNodeReader, KeepsWhiteSpaceThatAReferenceProducesInsideAValue) {
    const Pass pass = read_fixture("reference_white_space.xml", "/catalog/product");
    ASSERT_EQ(pass.nodes.size(), 1u);
    // The code value keeps its inner space, its tab and even its trailing space, and the name
    // keeps a no-break space, which must not turn into an ordinary one.
    EXPECT_EQ(values_of(pass.nodes[0]), (Values{{"/catalog/product/amp", "&&"},
                                                {"/catalog/product/code", "A B\tC "},
                                                {"/catalog/product/lead", "Baş"},
                                                {"/catalog/product/name", "Kırmızı\u00A0Elbise"}}));
}

TEST(ProductNodeReader, StreamingInTinyPiecesGivesTheSameNodes) {
    for (const char* name :
         {"cdata_with_markup.xml", "google_prefixes.xml", "nbsp_and_numeric_references.xml",
          "duplicate_attribute.xml", "empty_product_element.xml", "truncated_third_product.xml",
          "reference_white_space.xml"}) {
        const std::string bytes = read_whole_file(kFixtures + name);
        const std::string path =
            std::string(name) == "google_prefixes.xml" ? "/rss/channel/item" : "/catalog/product";
        // The reading from one piece of memory is the yardstick, and each trickled pass is held
        // against it through the JSON form, which covers repeated values as well. Of the errors
        // only their presence is compared, not their position.
        const Pass whole = read_text(bytes, path);
        for (const std::size_t step : {1u, 3u, 7u}) {
            const Pass trickled = read_stream(bytes, path, std::nullopt, step);
            ASSERT_EQ(trickled.nodes.size(), whole.nodes.size()) << name;
            for (std::size_t i = 0; i < whole.nodes.size(); ++i) {
                EXPECT_EQ(node_values_json(trickled.nodes[i]), node_values_json(whole.nodes[i])) << name;
            }
            EXPECT_EQ(trickled.error.has_value(), whole.error.has_value()) << name;
        }
    }
    // A value far larger than the reader's buffer, kept up to the value bound.
    std::string big = "<a><p><n>";
    big += std::string(1 << 20, 'x');
    big += "</n></p></a>";
    const Pass pass = read_stream(big, "/a/p", std::nullopt, 1 << 16);
    EXPECT_EQ(pass.nodes.at(0).values().at("/a/p/n").size(), kMaxFeedValueBytes);

    // One text cut into many pieces by references, past the value bound on the way.
    std::string escaped = "<a><p><d>";
    std::string expected;
    // Each round adds ten bytes of input and four of value, so 400,000 bytes become 160,000. The
    // expected text is then cut to the bound, which works only while the bound is no larger than
    // that; resize would otherwise pad it with NULs.
    for (int i = 0; i < 40000; ++i) {
        escaped += "&lt;b&gt;x";
        expected += "<b>x";
    }
    escaped += "</d></p></a>";
    expected.resize(kMaxFeedValueBytes);
    const Pass pieces = read_stream(escaped, "/a/p", std::nullopt, 4096);
    EXPECT_TRUE(pieces.nodes.at(0).values().at("/a/p/d") == expected);
    EXPECT_TRUE(read_text(escaped, "/a/p").nodes.at(0).values().at("/a/p/d") == expected);
}

TEST(ProductNode, LookupsAndJson) {
    const Pass pass = read_text(
        "<a><p><Renk>Kırmızı</Renk><variants><variant><barcode>V1</barcode></variant></variants>"
        "<barcode>P1</barcode><urunrenk>no</urunrenk><renk>Mavi</renk></p>"
        "<p><variants><variant><barcode>V2</barcode></variant></variants></p></a>",
        "/a/p");
    ASSERT_EQ(pass.nodes.size(), 2u);
    const XmlProductNode& node = pass.nodes[0];
    // The lookup ignores case and compares the whole last segment, which is why the leading slash
    // matters: urunrenk ends in the same letters and is not returned. Both spellings of the tag
    // answer, in document order.
    EXPECT_EQ(node_values_by_name(node, "/RENK"), (std::vector<std::string_view>{"Kırmızı", "Mavi"}));
    // The variant's barcode comes first in the document, but it lies inside a container and is
    // passed over. The second product has a barcode only there, so it finds nothing until the list
    // of containers is empty.
    EXPECT_EQ(find_value_outside_containers(node, "/barcode", kProductFieldContainers), "P1");
    // The answers remembered per path are shared by the nodes of one pass.
    EXPECT_FALSE(find_value_outside_containers(pass.nodes[1], "/barcode", kProductFieldContainers));
    EXPECT_EQ(find_value_outside_containers(pass.nodes[1], "/barcode", {}), "V2");
    EXPECT_EQ(node.value_at("/a/p/renk"), "Mavi");
    EXPECT_FALSE(node.value_at("/a/p/ren"));
    EXPECT_EQ(node.values().find("/a/p/x"), node.values().end());

    // Here the variant element holds the text itself, so the variant's value has the variant path
    // as its key. The value consists of x, a newline, a backslash and a control character, each of
    // the last three needing its own JSON escape. A single value is listed under repeated as well.
    const Pass small = read_text("<a><p><v>x\n\\&#1;</v></p></a>", "/a/p", "/a/p/v");
    EXPECT_EQ(node_values_json(small.nodes.at(0)),
              R"({"values":{"/a/p/v":"x\n\\\u0001"},"repeated":{"/a/p/v":["x\n\\\u0001"]},"variants":[)"
              R"({"values":{"/a/p/v":"x\n\\\u0001"},"repeated":{"/a/p/v":["x\n\\\u0001"]},"variants":[]}]})");
}

TEST(ProductNodeReader, RefillsOneNodeAndKeepsEarlierNodesValid) {
    const std::string doc = "<a><p id='1'><n>x</n><vs><v><s>S</s></v></vs></p><p><n>y</n></p></a>";
    ProductNodeReader reader(doc, "/a/p", std::string("/a/p/vs/v"));
    XmlProductNode node;
    ASSERT_TRUE(next_product_node(reader, node));
    EXPECT_EQ(values_of(node), (Values{{"/a/p/@id", "1"}, {"/a/p/n", "x"}, {"/a/p/vs/v/s", "S"}}));
    EXPECT_EQ(node.variants().size(), 1u);
    // The copy is taken before the same object is filled again. It must keep its values and
    // variants after the reader has moved on, which the last check of this test confirms.
    const XmlProductNode first = node;
    ASSERT_TRUE(next_product_node(reader, node));
    // A refill replaces everything: the id, the size and the variant of the first product are
    // gone, although the second has nothing to put in their place.
    EXPECT_EQ(values_of(node), (Values{{"/a/p/n", "y"}}));
    EXPECT_TRUE(node.variants().empty());
    EXPECT_FALSE(next_product_node(reader, node));
    EXPECT_TRUE(reader.finished());
    EXPECT_EQ(values_of(first.variants()[0]), (Values{{"/a/p/vs/v/s", "S"}}));
}

}  // namespace
}  // namespace velmora::import
