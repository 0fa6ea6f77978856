#pragma once
// Streams the product elements of a feed, one flattened `XmlProductNode` at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/import/byte_source.hpp"
#include "core/import/product_node.hpp"
#include "core/import/xml_reader.hpp"

namespace velmora::import {

//! One forward pass over one feed. Holds only the open element path, the product and
//! variant under construction and the reader's buffer, so memory is bounded by the largest
//! product, not by the feed.
class ProductNodeReader {
public:
    ProductNodeReader(std::unique_ptr<ByteSource> source, std::string product_node_path,
                      std::optional<std::string> variant_node_path);
    //! Over a whole text in memory (not copied; it must outlive the reader).
    ProductNodeReader(std::string_view text, std::string product_node_path,
                      std::optional<std::string> variant_node_path);

    //! The next complete product, or absent at the end of the document or at the first
    //! reader error. Call `error()` to tell the two apart.
    std::optional<XmlProductNode> next();

    //! The error that ended the pass early; a product being read then was lost.
    const std::optional<XmlReadError>& error() const { return reader_.error(); }
    //! True once the whole document was read without error.
    bool finished() const { return reader_.finished(); }

private:
    //! Values gathered for one node, keyed by interned path, turned into maps at its end.
    struct NodeBuilder {
        struct Entry {
            std::uint32_t path = 0;
            std::vector<std::string> values;
        };
        std::vector<Entry> entries;
        std::vector<std::uint32_t> slot;   // per path id: index into `entries`
        std::vector<std::uint32_t> stamp;  // per path id: `generation` when `slot` is valid
        std::uint32_t generation = 0;
        std::vector<XmlProductNode> variants;
        bool open = false;
    };

    std::uint32_t intern(std::string_view path);
    void begin(NodeBuilder& builder);
    void add_value(NodeBuilder& builder, std::uint32_t path, std::string_view value, bool continuation);
    XmlProductNode build(NodeBuilder& builder);
    void sort_entries(NodeBuilder& builder);
    void record_attributes(std::string_view path, std::string_view raw);
    void record_text(std::string_view path, std::string_view piece);
    bool is_inside_product(std::string_view path) const;

    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    XmlReader reader_;
    std::string product_node_path_;
    std::optional<std::string> variant_node_path_;
    NodeBuilder product_;
    NodeBuilder variant_;
    std::unordered_map<std::string, std::uint32_t, PathHash, std::equal_to<>> path_ids_;
    std::vector<std::string> paths_;
    std::vector<std::uint32_t> rank_;  // byte-order rank of each of the first `ranked_` paths
    std::size_t ranked_ = 0;
    std::uint32_t element_path_id_ = 0;  // id of the reader's current path when valid
    bool element_path_known_ = false;
    std::uint32_t last_text_path_ = 0;
    bool has_last_text_path_ = false;
    std::string scratch_;
    std::string attribute_path_;
};

//! Takes ownership of the stream and copies both paths; reads nothing and cannot fail.
ProductNodeReader open_product_node_reader(std::unique_ptr<ByteSource> source,
                                           std::string_view product_node_path,
                                           std::optional<std::string_view> variant_node_path);

//! The next complete product node, or absent at the end (or at a reader error).
inline std::optional<XmlProductNode> next_product_node(ProductNodeReader& reader) { return reader.next(); }

//! The text a reference stands for: a valid character reference gives its character, the
//! five predefined names their character, anything else "&name;" unchanged; absent for a
//! name that is not valid UTF-8.
std::optional<std::string> resolve_reference(std::string_view name);

//! True when the text is empty or only White_Space.
bool is_blank_text(std::string_view text);

//! Appends the bytes as UTF-8, invalid sequences replaced by U+FFFD.
void append_lossy_utf8(std::string& out, std::string_view bytes);

}  // namespace velmora::import
