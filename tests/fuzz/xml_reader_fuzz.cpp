// Feeds arbitrary bytes through the XML reader, the product-node reader (whole text and
// trickled stream, which must agree) and the structure analysis.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/import/byte_source.hpp"
#include "core/import/feed_encoding.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/xml_analysis.hpp"
#include "core/import/xml_reader.hpp"

namespace {

using namespace velmora::import;

class TrickleSource : public ByteSource {
public:
    TrickleSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::size_t read(char* out, std::size_t max) override {
        const std::size_t take = std::min({max, step_, bytes_.size()});
        std::memcpy(out, bytes_.data(), take);
        bytes_.remove_prefix(take);
        return take;
    }

private:
    std::string_view bytes_;
    std::size_t step_;
};

std::vector<XmlProductNode> all_nodes(ProductNodeReader& reader) {
    std::vector<XmlProductNode> nodes;
    while (auto node = reader.next()) nodes.push_back(std::move(*node));
    return nodes;
}

bool same(const std::vector<XmlProductNode>& a, const std::vector<XmlProductNode>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (node_values_json(a[i]) != node_values_json(b[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string text = decode_feed_bytes(raw);

    // Every event and attribute of the whole text.
    XmlReader reader(text);
    XmlEvent event;
    std::size_t events = 0;
    while (reader.next(event) && events < 100000) {
        ++events;
        if (event.kind == XmlEventKind::StartTag || event.kind == XmlEventKind::EmptyTag) {
            XmlAttributeIterator attributes(event.text);
            XmlAttribute attribute;
            while (attributes.next(attribute)) {
            }
        }
    }

    // The raw bytes streamed through the encoding layer.
    {
        ProductNodeReader streamed(std::make_unique<MemorySource>(raw), "/a/p", std::string("/a/p/v"));
        all_nodes(streamed);
    }

    // Whole text and a trickled stream of the same UTF-8 must give the same products.
    if (!feed_encoding_to_convert(text.substr(0, kFeedSniffSize))) {
        for (const char* path : {"/a/p", "/catalog/product"}) {
            ProductNodeReader whole(std::string_view(text), path, std::string(path) + "/v");
            const auto expected = all_nodes(whole);
            const std::size_t step = size > 0 ? (data[0] % 13) + 1 : 1;
            ProductNodeReader trickled(std::make_unique<TrickleSource>(text, step), path,
                                       std::string(path) + "/v");
            const auto got = all_nodes(trickled);
            if (!same(expected, got) || whole.finished() != trickled.finished()) __builtin_trap();
            // One node refilled product after product gives the same nodes.
            ProductNodeReader refilled(std::string_view(text), path, std::string(path) + "/v");
            XmlProductNode node;
            std::size_t count = 0;
            while (next_product_node(refilled, node)) {
                if (count >= expected.size() || node_values_json(node) != node_values_json(expected[count]))
                    __builtin_trap();
                ++count;
            }
            if (count != expected.size()) __builtin_trap();
        }
    }

    // A converted feed streamed in small reads gives the products of its decoded text.
    if (feed_encoding_to_convert(raw.substr(0, kFeedSniffSize))) {
        ProductNodeReader whole(std::string_view(text), "/a/p", std::string("/a/p/v"));
        const auto expected = all_nodes(whole);
        ProductNodeReader trickled(std::make_unique<TrickleSource>(raw, 2), "/a/p", std::string("/a/p/v"));
        if (!same(expected, all_nodes(trickled))) __builtin_trap();
    }

    analyze_xml_structure(text);
    return 0;
}
