/*
 * Reads typed values out of an answer whose key names and value types vary between marketplaces.
 * The json_*_value functions convert one value or give none; the json_first_* functions try a list
 * of key names with them, and the path functions walk nested objects first. The category, brand
 * and address parsers are built on these. A missing optional field gives an empty result, while a
 * missing required field or list throws Error. Pointers and references returned point into the
 * caller's Json, which must outlive them.
 */
#include "core/marketplaces/answer_readers.hpp"

#include <charconv>
#include <limits>

#include "platform/error.hpp"
#include "platform/integer_text.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::optional<std::int64_t> integer_of_number(const Json& value) {
    // The unsigned test must come first, because is_number_integer is also true for unsigned
    // numbers. A value above 9223372036854775807 gives none instead of wrapping to a negative
    // number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > kInt64Max) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal notation: sign, digits with an optional point, an optional exponent.
std::optional<double> parse_decimal_text(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // At least one digit is required, so "", "-" and "." are refused, and so are "inf" and "nan",
    // which from_chars would accept. ".5" and "5." pass.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    // Anything left over refuses the whole text: "1.234,50" stops at the comma.
    if (i != text.size()) return std::nullopt;
    std::string_view number = text;
    // std::from_chars takes a leading minus but no plus.
    if (number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size()) return std::nullopt;
    // A number outside the range of double, such as "1e999", gives none.
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::string ascii_lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = text::ascii_lower(c);
    return out;
}

// Walks a dotted path through object keys; null when a segment is missing.
const Json* value_at_path(const Json& root, std::string_view path) {
    const Json* current = &root;
    // An empty path gives the root itself, and empty segments are skipped, so "data..items" reads
    // like "data.items". Only objects are entered: a list on the way ends the walk with null.
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string_view segment = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
        if (segment.empty()) continue;
        current = json_member(*current, segment);
        if (!current) return nullptr;
    }
    return current;
}

// Never returns, which is why callers may use the optional right after their test.
[[noreturn]] void fail_required(Keys keys) {
    throw Error("Zorunlu alan bulunamadi: " + alias_list_text(keys));
}

}  // namespace

// Strings come back untrimmed and integers as digits, so an id sent as 42 or "42" reads the same.
// Fractions, booleans, null, lists and objects give none.
std::optional<std::string> json_text_value(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (const auto number = integer_of_number(value)) return std::to_string(*number);
    return std::nullopt;
}

// Text is trimmed first, so " 42 " gives 42. A JSON number written as 42.0 is a float and gives
// none.
std::optional<std::int64_t> json_integer_value(const Json& value) {
    if (value.is_number_integer()) return integer_of_number(value);
    if (value.is_string()) return text::signed_integer_text(text::trim(value.get_ref<const std::string&>()));
    return std::nullopt;
}

std::optional<double> json_decimal_value(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return parse_decimal_text(text::trim(value.get_ref<const std::string&>()));
    return std::nullopt;
}

// Only JSON booleans and six words are understood. The text "1" is true, but the JSON number 1
// gives none.
std::optional<bool> json_boolean_value(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (!value.is_string()) return std::nullopt;
    const std::string word = ascii_lower_copy(text::trim(value.get_ref<const std::string&>()));
    if (word == "1" || word == "yes" || word == "true") return true;
    if (word == "0" || word == "no" || word == "false") return false;
    return std::nullopt;
}

// The key must match exactly, case included. A member whose value is null is still found, so a
// null pointer here means absent, not a JSON null.
const Json* json_member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

const Json& json_array_at_single_path(const Json& root, std::string_view path) {
    const Json* found = value_at_path(root, path);
    if (!found) throw Error("JSON array path bulunamadi: " + std::string(path));
    if (!found->is_array()) throw Error("JSON array path liste degil: " + std::string(path));
    return *found;
}

// The first path that leads to a list wins, even an empty list.
const Json& json_array_at_path(const Json& root, const std::vector<std::string>& paths) {
    if (paths.empty()) throw Error("JSON array path bulunamadi.");
    for (const std::string& path : paths) {
        const Json* found = value_at_path(root, path);
        if (found && found->is_array()) return *found;
    }
    // Reached when no path gave a list, so this call throws, naming the first path and whether it
    // was absent or held something else.
    return json_array_at_single_path(root, paths.front());
}

std::optional<std::string> json_text_at_path(const Json& root, std::string_view path) {
    const Json* found = value_at_path(root, path);
    if (!found) return std::nullopt;
    auto value = json_text_value(*found);
    // Blank text counts as missing, but text with content is returned with its outer blanks kept.
    if (!value || text::trim(*value).empty()) return std::nullopt;
    return value;
}

// A blank or unusable member doesn't end the search: {"id":"","categoryId":7} read with both names
// gives "7".
std::optional<std::string> json_first_text(const Json& value, Keys keys) {
    for (const std::string_view key : keys) {
        const Json* member = json_member(value, key);
        if (!member) continue;
        auto found = json_text_value(*member);
        if (found && !text::trim(*found).empty()) return found;
    }
    return std::nullopt;
}

std::optional<std::int64_t> json_first_integer(const Json& value, Keys keys) {
    for (const std::string_view key : keys) {
        const Json* member = json_member(value, key);
        if (!member) continue;
        if (auto found = json_integer_value(*member)) return found;
    }
    return std::nullopt;
}

std::optional<bool> json_first_boolean(const Json& value, Keys keys) {
    for (const std::string_view key : keys) {
        const Json* member = json_member(value, key);
        if (!member) continue;
        // Tests whether a value was read, not the value itself, so a false is returned rather than
        // passed over. The same holds for a zero in the numeric readers.
        if (auto found = json_boolean_value(*member)) return found;
    }
    return std::nullopt;
}

std::optional<double> json_first_decimal(const Json& value, Keys keys) {
    for (const std::string_view key : keys) {
        const Json* member = json_member(value, key);
        if (!member) continue;
        if (auto found = json_decimal_value(*member)) return found;
    }
    return std::nullopt;
}

std::string alias_list_text(Keys keys) {
    std::string out = "[";
    bool first = true;
    for (const std::string_view key : keys) {
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += key;
        out += '"';
    }
    out += ']';
    return out;
}

// Appends to `out` without clearing it. When a node lacks an id or name the walk throws, and the
// categories added before it remain in `out`.
void parse_category_tree(const Json& node, const std::optional<std::string>& parent_id,
                         const std::optional<std::string>& parent_path,
                         std::vector<MarketplaceCatalogCategory>& out) {
    struct Pending {
        const Json* node;
        std::optional<std::string> parent_id;
        std::optional<std::string> parent_path;
    };
    // An explicit stack in place of recursion: children are pushed in reverse, so nodes
    // come out in pre-order, siblings in answer order.
    std::vector<Pending> stack{{&node, parent_id, parent_path}};
    while (!stack.empty()) {
        // Moved out before the pop, since the children pushed below may reuse or reallocate the
        // stack's memory.
        Pending current = std::move(stack.back());
        stack.pop_back();
        const Json& item = *current.node;

        MarketplaceCatalogCategory category;
        static const Keys kIdKeys = {"id", "categoryId", "category_id"};
        static const Keys kNameKeys = {"name", "categoryName", "category_name"};
        auto id = json_first_text(item, kIdKeys);
        if (!id) fail_required(kIdKeys);
        auto name = json_first_text(item, kNameKeys);
        if (!name) fail_required(kNameKeys);
        category.marketplace_category_id = std::move(*id);
        category.name = std::move(*name);
        category.parent_category_id = json_first_text(item, {"parentId", "parent_id"});
        // The parent named by the node itself wins over its place in the tree.
        if (!category.parent_category_id) category.parent_category_id = current.parent_id;
        // A path sent with the node is taken as it is. Otherwise "Telefon" under "Elektronik"
        // becomes "Elektronik > Telefon", and a node without a parent path uses its bare name.
        if (auto full_path = json_first_text(item, {"fullPath", "full_path", "path"})) {
            category.full_path = std::move(*full_path);
        } else if (current.parent_path) {
            category.full_path = *current.parent_path + " > " + category.name;
        } else {
            category.full_path = category.name;
        }

        const Json* children = nullptr;
        for (const std::string_view key : {"subCategories", "sub_categories", "children"}) {
            if (const Json* member = json_member(item, key)) {
                if (member->is_array()) children = member;
                // The first of these keys that is present decides, even when its value is not a
                // list; later names are not tried.
                break;
            }
        }
        const bool has_children = children && !children->empty();
        category.is_leaf = !has_children;
        // A boolean from the marketplace overrides the guess from the children, while any other
        // type leaves it standing. Children are still walked when the node calls itself a leaf.
        for (const std::string_view key : {"isLeaf", "is_leaf"}) {
            if (const Json* member = json_member(item, key)) {
                if (member->is_boolean()) category.is_leaf = member->get<bool>();
                break;
            }
        }

        // For A with children B and C, C is pushed before B, so the output is A, B, C. This must
        // run before `category` is moved into `out`, because the children copy its id and path.
        if (has_children) {
            for (auto child = children->rbegin(); child != children->rend(); ++child)
                stack.push_back({&*child, category.marketplace_category_id, category.full_path});
        }
        out.push_back(std::move(category));
    }
}

std::vector<MarketplaceCatalogCategory> parse_categories_at_path(const Json& answer, std::string_view path) {
    const Json& array = json_array_at_single_path(answer, path);
    std::vector<MarketplaceCatalogCategory> out;
    // Each element of the list starts a tree of its own, without parent, and all trees share one
    // flat output.
    for (const Json& node : array) parse_category_tree(node, std::nullopt, std::nullopt, out);
    return out;
}

MarketplaceCatalogBrand parse_marketplace_brand(const Json& element) {
    static const Keys kIdKeys = {"id", "brandId", "brand_id"};
    static const Keys kNameKeys = {"name", "brandName", "brand_name"};
    auto id = json_first_text(element, kIdKeys);
    if (!id) fail_required(kIdKeys);
    auto name = json_first_text(element, kNameKeys);
    if (!name) fail_required(kNameKeys);
    return {std::move(*id), std::move(*name)};
}

std::vector<MarketplaceCatalogBrand> parse_marketplace_brands(const Json& array) {
    std::vector<MarketplaceCatalogBrand> out;
    out.reserve(array.size());
    // One brand without an id or name throws and the whole list is lost, not just that entry.
    for (const Json& element : array) out.push_back(parse_marketplace_brand(element));
    return out;
}

std::optional<std::string> parse_marketplace_address(const Json& order, Keys keys) {
    // The first key that yields text wins; blank strings, empty objects and other types pass on to
    // the next key.
    for (const std::string_view key : keys) {
        const Json* member = json_member(order, key);
        if (!member) continue;
        if (member->is_string()) {
            const std::string_view trimmed = text::trim(member->get_ref<const std::string&>());
            if (!trimmed.empty()) return std::string(trimmed);
            continue;
        }
        if (!member->is_object()) continue;
        std::string composed;
        // Missing parts add no separator: an object with only address1 "Cad. 1" and city "İzmir"
        // gives "Cad. 1, İzmir".
        const auto add = [&composed](const std::optional<std::string>& part) {
            if (!part) return;
            if (!composed.empty()) composed += ", ";
            composed += *part;
        };
        add(json_first_text(*member, {"fullName", "full_name", "name"}));
        add(json_first_text(*member, {"address1", "address", "fullAddress", "full_address"}));
        add(json_first_text(*member, {"address2"}));
        add(json_first_text(*member, {"district"}));
        add(json_first_text(*member, {"city"}));
        add(json_first_text(*member, {"postalCode", "postal_code"}));
        const std::string_view trimmed = text::trim(composed);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

}  // namespace velmora::marketplace
