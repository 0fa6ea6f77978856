// The category attribute read of the Trendyol product service: a leaf category's
// attributes, and the values of each attribute its answer lists without values.

#include <fmt/format.h>

#include <set>

#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/trendyol_adapter.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::string_view kAttributesPath = "/integration/product/categories/{categoryId}/attributes";
// Used when the account's settings name no values path of their own. A configured path needs the
// same two placeholders, as the ids are put in by plain text replacement.
constexpr std::string_view kValuesPath =
    "/integration/product/categories/{categoryId}/attributes/{attributeId}/values";
// The values service takes pages of up to 1000 and page numbers up to 1000.
constexpr std::int64_t kValuePageSize = 1000;
// Pages run from 0 to 999, which caps the loop at 1000 requests per attribute even if no answer
// ever signals an end.
constexpr std::int64_t kValuePageLimit = 1000;

// A missing flag counts as false.
bool flag(const Json& object, Keys keys) { return json_first_boolean(object, keys).value_or(false); }

// Both id and name are required, and nothing in this code catches the error, so one unreadable
// value fails the whole category read. The id is trimmed because it later serves as the key for
// spotting repeats; the name is kept as given.
MarketplaceAttributeValue read_value(const Json& element, Keys id_keys, Keys name_keys) {
    const auto id = json_first_text(element, id_keys);
    const auto name = json_first_text(element, name_keys);
    if (!id || !name)
        throw Error(fmt::format("Trendyol özellik değeri okunamadı: {} ve {} gerekli.",
                                alias_list_text(id_keys), alias_list_text(name_keys)));
    return {std::string(text::trim(*id)), *name};
}

// Id and name come from the nested "attribute" object when there is one, else from the element
// itself. The flags and the values are read from the outer element in both cases.
MarketplaceCategoryAttribute read_attribute(const Json& element) {
    const Json* attribute = json_member(element, "attribute");
    const Json& names = attribute && attribute->is_object() ? *attribute : element;
    const auto id = json_first_text(names, {"id", "attributeId"});
    const auto name = json_first_text(names, {"name", "attributeName"});
    if (!id || !name)
        throw Error("Trendyol kategori özelliği okunamadı: attribute.id ve attribute.name gerekli.");
    MarketplaceCategoryAttribute out{
        .marketplace_attribute_id = std::string(text::trim(*id)),
        .name = *name,
        .is_required = flag(element, {"required"}),
        .is_variant_attribute = flag(element, {"varianter"}),
        .is_slicer = flag(element, {"slicer"}),
        .allows_custom_value = flag(element, {"allowCustom", "customValue"}),
        .allows_multiple_values = flag(element, {"allowMultipleAttributeValues", "multipleValues"}),
        .values = {}};
    // Values left empty here are what makes the caller ask the values service for this attribute.
    if (const Json* values = json_member(element, "attributeValues"); values && values->is_array()) {
        for (const Json& value : *values) out.values.push_back(read_value(value, {"id"}, {"name"}));
    }
    return out;
}

// The id is encoded before it goes in, so a slash inside it cannot add a path segment. A path
// without the placeholder comes back unchanged.
std::string fill(std::string path, std::string_view placeholder, std::string_view id) {
    text::replace_all(path, placeholder, http::encode_path_segment(id));
    return path;
}

}  // namespace

// Returns nullopt when the live gate does not open, which callers must tell apart from an empty
// list: that one means the service answered with no attributes. Errors while reading either
// service are passed on, so a partly filled list is never returned.
std::optional<MarketplaceCategoryAttributes> TrendyolAdapter::fetch_category_attributes(
    const Account& account, const std::string& marketplace_category_id) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    auto gate = open_live_gate(account, &MarketplaceHttpSettings::catalog_mode,
                               &MarketplaceHttpSettings::category_attribute_path, kAttributesPath);
    if (!gate) return std::nullopt;
    const MarketplaceHttpSettings& s = gate->settings;
    const auto get = [&](const std::string& path) {
        return marketplace_request_json(client, s.auth_type, s.supplier_id, gate->base_url, path,
                                        gate->credentials);
    };
    // The category is filled in once for all attributes; {attributeId} stays in the text until the
    // loop below replaces it.
    const std::string values_path = fill(s.category_attribute_values_path.value_or(std::string(kValuesPath)),
                                         "{categoryId}", marketplace_category_id);

    const Json answer = get(fill(gate->path, "{categoryId}", marketplace_category_id));
    MarketplaceCategoryAttributes attributes;
    for (const Json& element : json_array_at_single_path(answer, "categoryAttributes"))
        attributes.push_back(read_attribute(element));

    // Values the answer does not carry come from the attribute's own values list, page by page.
    for (MarketplaceCategoryAttribute& attribute : attributes) {
        // Attributes that already came with values cost no further request. One that allows custom
        // values but lists none is still asked for.
        if (!attribute.values.empty()) continue;
        const std::string path = fill(values_path, "{attributeId}", attribute.marketplace_attribute_id);
        // Starts afresh for each attribute, so the same value id may appear under two attributes
        // but only once within one.
        std::set<std::string> seen;
        for (std::int64_t page = 0; page < kValuePageLimit; ++page) {
            const Json values =
                get(append_query_pairs(path, {{"page", static_cast<std::uint64_t>(page)},
                                              {"size", static_cast<std::uint64_t>(kValuePageSize)}}));
            const Json& content = json_array_at_path(values, {"content", "attributeValues"});
            std::size_t added = 0;
            for (const Json& element : content) {
                MarketplaceAttributeValue value = read_value(
                    element, {"attributeValueId", "id"}, {"attributeValue", "attributeValueName", "name"});
                // A repeated id keeps its first entry and does not count as added, which lets a
                // page served twice end the loop.
                if (!seen.insert(value.marketplace_value_id).second) continue;
                attribute.values.push_back(std::move(value));
                ++added;
            }
            // A page that brings nothing new (empty, or the page before once more) ends the list.
            if (content.empty() || added == 0) break;
            // The answer's own paging decides; without a page count, a page shorter than the
            // answer's size (or the size asked) is the last.
            const auto total_pages = json_first_integer(values, {"totalPages"});
            // Pages count from 0, hence the + 1: with totalPages 3, the loop stops after page 2. A
            // count of 0 stops it after the first page.
            if (total_pages) {
                if (page + 1 >= *total_pages) break;
            } else {
                const auto size = json_first_integer(values, {"size"});
                // The service may page at less than the size asked. If it states size 50, a page
                // of 50 elements is full and the next is fetched, while one of 30 is the last;
                // measured against 1000, the first would have ended the list early. The raw
                // element count is compared, so repeats do not make a page look short.
                const std::int64_t full = size && *size > 0 ? *size : kValuePageSize;
                if (static_cast<std::int64_t>(content.size()) < full) break;
            }
        }
    }
    return attributes;
}

}  // namespace velmora::marketplace
