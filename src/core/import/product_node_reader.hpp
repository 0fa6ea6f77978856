#pragma once
// Streams the product elements of a feed, one flat `XmlProductNode` at a time.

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

//! One forward pass over one feed. Holds only the open element path (as path ids), the
//! product under construction and the reader's buffer, so memory is bounded by the largest
//! product, not by the feed. A value is kept up to kMaxFeedValueBytes and cut there as it
//! is read (the node names the paths it cut); NUL bytes are dropped (and counted).
//!
//! Element and attribute paths are interned as a tree, (parent id, name) → id; whether an
//! id is the product node, lies inside it or is the variant node is decided once, when the
//! id is made. A table that grows past 65,536 paths starts afresh between products (nodes
//! already handed out keep the table they were made with).
class ProductNodeReader {
public:
    ProductNodeReader(std::unique_ptr<ByteSource> source, std::string product_node_path,
                      std::optional<std::string> variant_node_path);
    //! Over a whole text in memory (not copied; it must outlive the reader).
    ProductNodeReader(std::string_view text, std::string product_node_path,
                      std::optional<std::string> variant_node_path);

    //! Refills `node` with the next complete product; false at the end of the document or
    //! at the first reader error (call `error()` to tell the two apart). The node's buffers
    //! are reused, so a loop over one node allocates nothing per product once warm.
    bool next(XmlProductNode& node);
    //! The next complete product as a new node, or absent at the end (or at an error).
    std::optional<XmlProductNode> next();

    //! The error that ended the pass early; a product being read then was lost.
    const std::optional<XmlReadError>& error() const { return reader_.error(); }
    //! True once the whole document was read without error.
    bool finished() const { return reader_.finished(); }
    //! What converting the feed from its declared encoding replaced so far, if it was
    //! converted.
    const DecodeIssues* decode_issues() const { return reader_.decode_issues(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    enum Flag : std::uint8_t {
        kIsProduct = 1,  // the product node path itself
        kInside = 2,     // strictly below the product node path
        kIsVariant = 4,  // the variant node path
    };
    struct PathEntry {
        std::string_view path;               // in `table_`
        std::string_view name;               // the last segment ("@id" for an attribute)
        std::uint32_t first_child = kNone;   // the child opened first last time
        std::uint32_t next_sibling = kNone;  // the sibling opened after this one last time
        std::uint8_t flags = 0;
    };
    struct ChildKey {
        std::uint32_t parent;
        bool attribute;
        std::string_view name;
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildHash {
        std::size_t operator()(const ChildKey& key) const {
            return std::hash<std::string_view>{}(key.name) ^
                   (std::size_t{key.parent} * 0x9E3779B97F4A7C15ULL) ^ key.attribute;
        }
    };

    void reset_paths();
    std::uint32_t make_path(std::uint32_t parent, std::string_view name, bool attribute);
    std::uint32_t open_element(std::string_view name);
    std::uint32_t attribute_path(std::uint32_t element, std::string_view name);
    void begin_product(XmlProductNode& node);
    void end_variant(XmlProductNode& node);
    void record_attributes(XmlProductNode& node, std::uint32_t element, std::string_view raw);
    void record_piece(XmlProductNode& node, std::uint32_t path, std::string_view bytes, bool reference);
    static void note_cut(XmlProductNode& node, std::uint32_t path);
    void finish(XmlProductNode& node);
    // Text matters only inside an element below the product element.
    void note_text_need() {
        reader_.set_skip_text(!product_open_ || open_.empty() ||
                              (entries_[open_.back()].flags & kInside) == 0);
    }
    void group_values(XmlProductNode& node);
    bool reuse_layout(XmlProductNode& node) const;
    void remember_layout(const XmlProductNode& node);
    void rank_paths(std::size_t group_begin, XmlProductNode& node);

    XmlReader reader_;
    std::string product_node_path_;
    std::optional<std::string> variant_node_path_;
    std::shared_ptr<XmlPathTable> table_;
    std::vector<PathEntry> entries_;
    std::unordered_map<ChildKey, std::uint32_t, ChildHash> children_;
    std::vector<std::uint32_t> open_;         // ids of the open elements, root first
    std::vector<std::uint32_t> occurrence_;   // per open element: its number inside the product
    std::uint32_t occurrences_ = 0;           // elements started inside the current product
    std::vector<std::uint32_t> last_closed_;  // per depth: the element closed last under the open parent
    bool product_open_ = false;
    bool variant_open_ = false;
    std::uint32_t variant_begin_ = 0;
    bool has_last_text_path_ = false;
    std::uint32_t last_text_path_ = 0;
    // Grouping values by path at the end of a product.
    std::vector<std::uint32_t> slot_;
    std::vector<std::uint32_t> stamp_;
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> rank_;  // byte-order rank of each of the first `ranked_` paths
    std::size_t ranked_ = 0;
    std::uint64_t rank_version_ = 0;  // changes whenever `rank_` or the path table does
    // The grouping of the last product whose layout was computed, and the path ids it was
    // computed for.
    struct Layout {
        bool valid = false;
        std::uint64_t rank_version = 0;
        std::vector<std::uint32_t> ids;
        std::vector<XmlProductNode::Slice> slices;
        std::vector<detail::XmlPathGroup> groups;
        std::vector<std::uint32_t> order;
    };
    Layout layout_;
    std::string scratch_;
};

//! Takes ownership of the stream and copies both paths; reads nothing and cannot fail.
ProductNodeReader open_product_node_reader(std::unique_ptr<ByteSource> source,
                                           std::string_view product_node_path,
                                           std::optional<std::string_view> variant_node_path);

//! The next complete product node, or absent at the end (or at a reader error).
inline std::optional<XmlProductNode> next_product_node(ProductNodeReader& reader) { return reader.next(); }

//! Refills `node` with the next complete product node; false at the end (or at a reader
//! error). The node's buffers are reused from product to product.
inline bool next_product_node(ProductNodeReader& reader, XmlProductNode& node) { return reader.next(node); }

//! The text a reference stands for: a valid character reference gives its character, the
//! five predefined names their character, anything else "&name;" unchanged; absent for a
//! name that is not valid UTF-8.
std::optional<std::string> resolve_reference(std::string_view name);

//! Appends what a reference stands for (as `resolve_reference`); false, appending nothing,
//! for a name that is not valid UTF-8.
bool append_reference(std::string& out, std::string_view name);

//! True when the text is empty or only White_Space.
bool is_blank_text(std::string_view text);

//! Appends the bytes as UTF-8, invalid sequences replaced by U+FFFD.
void append_lossy_utf8(std::string& out, std::string_view bytes);

}  // namespace velmora::import
