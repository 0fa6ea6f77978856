#pragma once
// One product (or variant) element of a feed as a flat record: one text arena and one list
// of values in document order, looked up by path.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::import {

//! The paths one reading pass has met, shared by the reader and the nodes it produced.
//! Extraction look-ups remember here, per path id, which suffixes and containers a path
//! matches, so each path is tested once per pass.
//!
//! Threads: one thread adds (the reader's); any thread may read the path of an id it was
//! handed after that id was added (with the node, through a lock or a queue), while more
//! are added. Paths live in blocks that are allocated once and never move, in a directory
//! of fixed size, so an addition touches nothing a reader of an earlier id reads. The
//! answers are kept under their own lock.
class XmlPathTable {
public:
    XmlPathTable() = default;
    XmlPathTable(const XmlPathTable&) = delete;
    XmlPathTable& operator=(const XmlPathTable&) = delete;

    //! Adds a path and returns its id (ids count from 0 in the order paths were added).
    //! Called from one thread at a time.
    std::uint32_t add(std::string_view path);
    //! The number of paths added (as the adding thread last published it).
    std::uint32_t size() const { return size_.load(std::memory_order_acquire); }
    //! The text of a path added earlier.
    std::string_view path(std::uint32_t id) const {
        const Place place = place_of(id);
        return blocks_[place.block][place.offset];
    }

    //! The remembered answers of one test over path ids, valid while its lock is held.
    class Answers {
    public:
        //! The test's answer for `id` (up to 63 bits), computed by `test()` when first asked.
        template <class Test>
        std::uint64_t mask(std::uint32_t id, Test&& test) {
            if (id >= answers_->size()) answers_->resize(id + 1, 0);
            std::uint64_t& answer = (*answers_)[id];
            if (answer == 0) answer = (static_cast<std::uint64_t>(test()) & ~kKnown) | kKnown;
            return answer & ~kKnown;
        }
        //! The test's yes or no for `id`.
        template <class Test>
        bool get(std::uint32_t id, Test&& test) {
            return mask(id, [&] { return test() ? 1 : 0; }) != 0;
        }

    private:
        friend class XmlPathTable;
        static constexpr std::uint64_t kKnown = std::uint64_t{1} << 63;
        Answers(std::unique_lock<std::mutex> lock, std::vector<std::uint64_t>* answers)
            : lock_(std::move(lock)), answers_(answers) {}
        std::unique_lock<std::mutex> lock_;
        std::vector<std::uint64_t>* answers_;
    };
    //! The answers of the test named `key` (a text that determines the test entirely).
    Answers answers(std::string_view key) const;
    //! The answers of the test numbered `test` by `test_number`: for a look-up repeated on
    //! every node, which names its test once.
    Answers answers(std::uint32_t test) const;
    //! The number of the test named `key`, the same for the same key in every table.
    static std::uint32_t test_number(std::string_view key);

private:
    // Block b holds kFirstBlock << b paths; together the blocks hold every 32-bit id.
    static constexpr std::uint32_t kFirstBlock = 64;
    static constexpr std::size_t kBlocks = 27;
    struct Place {
        std::size_t block;
        std::uint32_t offset;
    };
    static Place place_of(std::uint32_t id) {
        const std::uint64_t run = std::uint64_t{id} / kFirstBlock + 1;
        const auto block = static_cast<std::size_t>(std::bit_width(run) - 1);
        return {block, static_cast<std::uint32_t>(id - kFirstBlock * ((std::uint64_t{1} << block) - 1))};
    }

    std::array<std::unique_ptr<std::string[]>, kBlocks> blocks_;
    std::atomic<std::uint32_t> size_{0};
    mutable std::mutex mutex_;
    mutable std::vector<std::vector<std::uint64_t>> answers_;  // by test number
};

//! The longest value a node keeps, in bytes: a longer one is cut, at a UTF-8 boundary, as
//! it is read. Room for the longest description a product may hold.
inline constexpr std::size_t kMaxFeedValueBytes = 128 * 1024;

//! One recorded value: `length` bytes of its node's text arena from `offset`, at `path`.
//! `element` tells the element occurrences of one product apart (numbered from its start
//! tag on): an element's attributes and its own text share it, so a name given in an
//! attribute is read with the text of the same element and of no other.
struct XmlNodeValue {
    std::uint32_t path = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t element = 0;
};

class XmlProductNode;
class XmlNode;

//! The values of one path inside a node, in document order.
class XmlValueList {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        iterator() = default;
        iterator(const XmlProductNode* node, const std::uint32_t* at) : node_(node), at_(at) {}
        std::string_view operator*() const;
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++at_;
            return old;
        }
        iterator& operator--() {
            --at_;
            return *this;
        }
        iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        iterator operator+(difference_type n) const { return iterator(node_, at_ + n); }
        iterator operator-(difference_type n) const { return iterator(node_, at_ - n); }
        difference_type operator-(const iterator& other) const { return at_ - other.at_; }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        auto operator<=>(const iterator& other) const { return at_ <=> other.at_; }

    private:
        const XmlProductNode* node_ = nullptr;
        const std::uint32_t* at_ = nullptr;
    };

    XmlValueList() = default;
    XmlValueList(const XmlProductNode* node, const std::uint32_t* first, std::size_t count)
        : node_(node), first_(first), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const { return begin()[static_cast<std::ptrdiff_t>(i)]; }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[count_ - 1]; }
    iterator begin() const { return iterator(node_, first_); }
    iterator end() const { return iterator(node_, first_ + count_); }
    //! The values as owned texts.
    std::vector<std::string> to_strings() const { return {begin(), end()}; }

private:
    const XmlProductNode* node_ = nullptr;
    const std::uint32_t* first_ = nullptr;
    std::size_t count_ = 0;
};

namespace detail {

//! The values of one path inside one node: `count` entries of the node's value order from
//! `first`.
struct XmlPathGroup {
    std::string_view path;
    std::uint32_t id = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

//! Iterates the path groups of a node, producing `Item` from each.
template <class Item, class Make>
class GroupIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using reference = Item;
    using pointer = const Item*;
    GroupIterator() = default;
    GroupIterator(const XmlProductNode* node, const XmlPathGroup* at) : node_(node), at_(at) {}
    Item operator*() const { return Make{}(node_, *at_); }
    //! Points into the iterator itself: valid while the iterator lives and stays put.
    const Item* operator->() const {
        item_ = **this;
        return &item_;
    }
    GroupIterator& operator++() {
        ++at_;
        return *this;
    }
    GroupIterator operator++(int) {
        GroupIterator old = *this;
        ++at_;
        return old;
    }
    bool operator==(const GroupIterator& other) const { return at_ == other.at_; }
    const XmlPathGroup& group() const { return *at_; }

private:
    const XmlProductNode* node_ = nullptr;
    const XmlPathGroup* at_ = nullptr;
    mutable Item item_{};
};

struct MakeLastValue {
    std::pair<std::string_view, std::string_view> operator()(const XmlProductNode* node,
                                                             const XmlPathGroup& group) const;
};
struct MakeValueList {
    std::pair<std::string_view, XmlValueList> operator()(const XmlProductNode* node,
                                                         const XmlPathGroup& group) const;
};

//! A map-like view over the path groups of one node, ordered by path in byte order.
template <class Item, class Make>
class GroupMap {
public:
    using iterator = GroupIterator<Item, Make>;
    using const_iterator = iterator;
    GroupMap(const XmlProductNode* node, std::span<const XmlPathGroup> groups)
        : node_(node), groups_(groups) {}
    iterator begin() const { return iterator(node_, groups_.data()); }
    iterator end() const { return iterator(node_, groups_.data() + groups_.size()); }
    std::size_t size() const { return groups_.size(); }
    bool empty() const { return groups_.empty(); }
    //! The entry of exactly `path`, or `end()`.
    iterator find(std::string_view path) const {
        std::size_t low = 0, high = groups_.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (groups_[mid].path < path) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (low < groups_.size() && groups_[low].path == path) return iterator(node_, groups_.data() + low);
        return end();
    }
    bool contains(std::string_view path) const { return find(path) != end(); }
    //! The entry of exactly `path`; throws `std::out_of_range` when there is none.
    auto at(std::string_view path) const {
        const iterator found = find(path);
        if (found == end()) throw std::out_of_range("no value at " + std::string(path));
        return (*found).second;
    }
    std::size_t count(std::string_view path) const { return contains(path) ? 1 : 0; }

private:
    const XmlProductNode* node_;
    std::span<const XmlPathGroup> groups_;
};

}  // namespace detail

//! Path → the last value recorded there, in byte order of the paths.
using XmlNodeValues = detail::GroupMap<std::pair<std::string_view, std::string_view>, detail::MakeLastValue>;
//! Path → every value recorded there in document order, in byte order of the paths.
using XmlNodeRepeated = detail::GroupMap<std::pair<std::string_view, XmlValueList>, detail::MakeValueList>;

class XmlNodeVariants;

//! A product node or one of its variants, borrowed from an `XmlProductNode` (which must
//! outlive it and stay unchanged). Cheap to copy; pass it by value.
//!
//! Paths are absolute element paths from the document root ("/catalog/product/name");
//! an attribute is its element's path + "/@" + name ("/catalog/product/@id"). Names keep
//! their namespace prefix as written ("g:price"). All texts are valid UTF-8.
//!
//! - `values()`: the last value recorded at each path inside the node. Element text is kept
//!   untrimmed; attribute values are trimmed. A path that never got a non-blank value has
//!   no entry here nor in `repeated()`.
//! - `repeated()`: every value recorded at each path, in document order (one entry per path
//!   that has a value, also when it holds a single value).
//! - `variants()`: one node per variant element inside the product, in document order;
//!   always empty in a variant node. Values inside a variant are recorded both in the
//!   variant's node and in the product node.
//! - `size()` and `value(i)`: the values in document order with their path ids.
//!
//! Both maps iterate by path in byte order and look paths up exactly.
class XmlNode {
public:
    XmlNode(const XmlProductNode& product);  // NOLINT: a product node is a node
    XmlNodeValues values() const;
    XmlNodeRepeated repeated() const;
    XmlNodeVariants variants() const;
    //! The last value at exactly `path`, if any.
    std::optional<std::string_view> value_at(std::string_view path) const;
    //! The number of values, in document order.
    std::size_t size() const;
    //! The i-th value in document order.
    const XmlNodeValue& value(std::size_t i) const;
    //! The text of a value of this node.
    std::string_view text(const XmlNodeValue& value) const;
    //! The path of an id of the node's path table.
    std::string_view path(std::uint32_t id) const;
    //! The path table shared by every node of one pass.
    const XmlPathTable& paths() const;
    //! The path groups in byte order (for look-ups over path ids).
    std::span<const detail::XmlPathGroup> groups() const;
    const XmlProductNode& product() const { return *node_; }
    bool is_variant() const { return slice_ != 0; }

private:
    friend class XmlNodeVariants;
    XmlNode(const XmlProductNode* node, std::uint32_t slice) : node_(node), slice_(slice) {}
    const XmlProductNode* node_;
    std::uint32_t slice_;
};

//! The variants of a product node, in document order.
class XmlNodeVariants {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlNode;
        using difference_type = std::ptrdiff_t;
        using reference = XmlNode;
        using pointer = void;
        iterator(const XmlProductNode* node, std::uint32_t slice) : node_(node), slice_(slice) {}
        XmlNode operator*() const { return XmlNode(node_, slice_); }
        iterator& operator++() {
            ++slice_;
            return *this;
        }
        bool operator==(const iterator& other) const { return slice_ == other.slice_; }

    private:
        const XmlProductNode* node_;
        std::uint32_t slice_;
    };
    XmlNodeVariants(const XmlProductNode* node, std::size_t count) : node_(node), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    XmlNode operator[](std::size_t i) const { return XmlNode(node_, static_cast<std::uint32_t>(i + 1)); }
    iterator begin() const { return iterator(node_, 1); }
    iterator end() const { return iterator(node_, static_cast<std::uint32_t>(count_ + 1)); }

private:
    const XmlProductNode* node_;
    std::size_t count_;
};

//! A product element as it leaves the reader: one text arena, the values in document order
//! (a variant's values form one contiguous range of them) and, per node, its paths in byte
//! order. It owns its texts and keeps its pass's path table alive; a reader refills the same
//! node product after product without allocating once its buffers have grown.
class XmlProductNode {
public:
    XmlNodeValues values() const { return XmlNode(*this).values(); }
    XmlNodeRepeated repeated() const { return XmlNode(*this).repeated(); }
    XmlNodeVariants variants() const { return XmlNode(*this).variants(); }
    std::optional<std::string_view> value_at(std::string_view path) const {
        return XmlNode(*this).value_at(path);
    }

    //! The paths (of the node's path table) whose value was cut at kMaxFeedValueBytes.
    std::span<const std::uint32_t> cut_paths() const { return cut_paths_; }
    //! NUL bytes dropped from the node's values as they were read.
    std::uint64_t dropped_nul_bytes() const { return dropped_nul_bytes_; }

    //! Empties the node, keeping its buffers.
    void clear();
    //! The bytes its buffers hold (their capacity): what keeping the node costs.
    std::size_t held_bytes() const;

private:
    friend class XmlNode;
    friend class XmlValueList;
    friend class ProductNodeReader;
    friend struct detail::MakeLastValue;
    friend struct detail::MakeValueList;

    //! One node (the product, or one variant) of the product element.
    struct Slice {
        std::uint32_t value_begin = 0;  // range of `values_`
        std::uint32_t value_end = 0;
        std::uint32_t group_begin = 0;  // range of `groups_`
        std::uint32_t group_end = 0;
    };
    std::string_view text_of(std::uint32_t index) const {
        const XmlNodeValue& value = values_[index];
        return std::string_view(arena_).substr(value.offset, value.length);
    }

    std::string arena_;
    std::vector<XmlNodeValue> values_;
    std::vector<detail::XmlPathGroup> groups_;
    std::vector<std::uint32_t> order_;  // indices of `values_`, grouped as `groups_` says
    std::vector<Slice> slices_;         // the product first, then each variant
    std::shared_ptr<const XmlPathTable> paths_;
    std::vector<std::uint32_t> cut_paths_;
    std::uint64_t dropped_nul_bytes_ = 0;
};

inline std::string_view XmlValueList::iterator::operator*() const { return node_->text_of(*at_); }

//! All values of every path whose ASCII-lower-cased form ends with the ASCII-lower-cased
//! `suffix` (callers pass "/" + element name). Values of one path stay in document order;
//! paths follow each other in byte order. The views borrow from the node.
std::vector<std::string_view> node_values_by_name(XmlNode node, std::string_view suffix);
//! The same with the test number `name_suffix_test(suffix)`, for a look-up repeated on
//! every node.
std::vector<std::string_view> node_values_by_name(XmlNode node, std::string_view suffix, std::uint32_t test);
std::uint32_t name_suffix_test(std::string_view suffix);

//! One element that carries a naming attribute, with its own text.
struct XmlNamedElement {
    std::string_view name;                 // the attribute's value (trimmed, non-blank)
    std::optional<std::string_view> text;  // the element's first text; absent when it held none
    std::uint64_t forms = 0;               // bit i: its attribute path ends with `name_suffixes[i]`
};

//! The elements of a node whose attribute path ends (ASCII case-insensitively) with one of
//! `name_suffixes` ("/spec/@name", at most 63), in document order, each with the text of
//! that same element: an empty element keeps its name and gets no text. `test` names the
//! suffix list once (`XmlPathTable::test_number`). The views borrow from the node.
std::vector<XmlNamedElement> named_elements(XmlNode node, std::span<const std::string_view> name_suffixes,
                                            std::uint32_t test);

//! The last value of a path ending (ASCII case-insensitively) with `suffix`, skipping paths
//! that contain "/" + container + "/" for any of `containers`. Only the part of a path below
//! `product_node_path` is tested, so a product element that is itself named like a container
//! (/rss/channel/item) does not hide its own fields; paths outside it are tested whole. The
//! first qualifying path in byte order wins; absent when none qualifies. The view borrows
//! from the node.
std::optional<std::string_view> find_value_outside_containers(XmlNode node, std::string_view suffix,
                                                              std::span<const std::string_view> containers,
                                                              std::string_view product_node_path = {});

//! The container names product-level field look-ups skip (variant, option and item lists).
inline constexpr std::string_view kProductFieldContainers[] = {"variants", "variant", "varyantlar", "varyant",
                                                               "options",  "option",  "secenekler", "secenek",
                                                               "items",    "item"};

//! Appends the node as compact JSON: {"values":{..},"repeated":{..},"variants":[..]}.
void write_node_values_json(XmlNode node, std::string& out);

//! The node as compact JSON text (the raw payload stored per imported item).
std::string node_values_json(XmlNode node);

}  // namespace velmora::import
