/*
 * Turns product and price/stock payloads into Trendyol items and writes those items as JSON text
 * by hand, which fixes the key order. The builders resolve the defaults, convert ids and merge
 * attributes; the writers then choose which of the finished fields each request carries. Because
 * the create and the update bodies start from the same item, flags such as has_own_description and
 * locked travel with it to tell the writers what to leave out.
 */
#include "core/marketplaces/trendyol/items.hpp"

#include <algorithm>
#include <limits>

#include "platform/integer_text.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {

namespace {

// Writes the quoted name and the colon but no comma: the caller places the separator, and must
// append a value next.
void key(std::string& out, std::string_view name) {
    json_text::append_string(out, name);
    out.push_back(':');
}

// `,"name":value`: a member after the object's first.
template <typename T>
void member(std::string& out, std::string_view name, const T& value) {
    out += ',';
    key(out, name);
    append_json(out, value);
}

// The free text decides the form: when attribute_value is set the value ids are not written, and
// when it is not set the id array is written even if empty. The two keys therefore never appear
// together.
void append_attribute(std::string& out, const TrendyolItemAttribute& attribute) {
    out += '{';
    key(out, "attributeId");
    append_json(out, attribute.attribute_id);
    out += ',';
    if (attribute.attribute_value) {
        key(out, "attributeValue");
        append_json(out, *attribute.attribute_value);
    } else {
        key(out, "attributeValueIds");
        out += '[';
        for (std::size_t i = 0; i < attribute.attribute_value_ids.size(); ++i) {
            if (i > 0) out += ',';
            append_json(out, attribute.attribute_value_ids[i]);
        }
        out += ']';
    }
    out += '}';
}

void append_attributes(std::string& out, const std::vector<TrendyolItemAttribute>& attributes) {
    key(out, "attributes");
    out += '[';
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (i > 0) out += ',';
        append_attribute(out, attributes[i]);
    }
    out += ']';
}

// Wraps the items in the shared envelope and leaves each object to append_item, which must append
// exactly one JSON value and no comma. An empty list gives {"items":[]}.
template <typename T, typename F>
std::string items_body(const std::vector<T>& items, F&& append_item) {
    std::string out = "{\"items\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        append_item(out, items[i]);
    }
    out += "]}";
    return out;
}

// What a product item goes out for: a create carries the sale fields (stock, prices,
// cargo) and always a description; the update of a product not yet approved carries
// the product's own fields only, and its description only where it has one.
enum class ProductItemUse { Create, UnapprovedUpdate };

// The barcode is written unconditionally and first, so each later optional member can bring its
// own leading comma. Putting a conditional field ahead of it would leave a stray comma whenever
// that field is skipped.
void append_product_item(std::string& out, const TrendyolProductItem& item, ProductItemUse use) {
    const bool create = use == ProductItemUse::Create;
    out += '{';
    key(out, "barcode");
    append_json(out, item.barcode);
    member(out, "title", item.title);
    member(out, "productMainId", item.product_main_id);
    member(out, "brandId", item.brand_id);
    member(out, "categoryId", item.category_id);
    if (create) member(out, "quantity", item.quantity);
    member(out, "stockCode", item.stock_code);
    member(out, "dimensionalWeight", item.dimensional_weight);
    // A create without an own description still sends one, since the builder put the title there.
    // An update skips it, so that the title does not overwrite the description Trendyol holds.
    if (create || item.has_own_description) member(out, "description", item.description);
    if (create) {
        member(out, "currencyType", item.currency_type);
        member(out, "listPrice", item.list_price);
        member(out, "salePrice", item.sale_price);
    }
    member(out, "vatRate", item.vat_rate);
    if (create) member(out, "cargoCompanyId", item.cargo_company_id);
    if (item.delivery_duration) {
        out += ",\"deliveryOption\":{";
        key(out, "deliveryDuration");
        append_json(out, *item.delivery_duration);
        out += '}';
    }
    member(out, "images", item.images);
    out += ',';
    // Locked attributes are written here as well; write_trendyol_content_body is the writer that
    // drops them.
    append_attributes(out, item.attributes);
    out += '}';
}

}  // namespace

// Trimming serves only the number test. " 12 " becomes the integer 12, while " A1 " stays a string
// with its spaces.
Json id_text_to_json(std::string_view text) {
    if (const auto number = text::signed_integer_text(text::trim(text))) return Json(*number);
    return Json(std::string(text));
}

std::string id_value_text(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    // The unsigned test has to come before the integer one, because is_number_integer is also true
    // for unsigned values and reading a large one as int64 would change it.
    if (id.is_number_unsigned()) {
        const auto value = id.get<std::uint64_t>();
        // Values up to 9223372036854775807 give their digits; 9223372036854775808 and above give
        // the empty text.
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::to_string(value);
        return {};
    }
    if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
    return {};
}

// A mapped value id wins over any text. Without one, the marketplace's name for the value is used,
// and the attribute's own value only when that name is absent too.
TrendyolItemAttribute to_trendyol_attribute(const MarketplaceAttributePayload& attribute) {
    TrendyolItemAttribute out;
    out.attribute_id = id_text_to_json(attribute.marketplace_attribute_id);
    if (attribute.marketplace_value_id) {
        out.attribute_value_ids.push_back(id_text_to_json(*attribute.marketplace_value_id));
    } else {
        out.attribute_value = attribute.marketplace_value_name.value_or(attribute.value);
    }
    out.locked = attribute.is_variant_attribute || attribute.is_slicer;
    return out;
}

namespace {

// One entry per attribute id (the list is sorted by id): value ids of later entries join
// the first entry with ids; a free text stands only where no value id was mapped.
std::vector<TrendyolItemAttribute> merge_attributes(std::vector<TrendyolItemAttribute> sorted) {
    std::vector<TrendyolItemAttribute> merged;
    for (TrendyolItemAttribute& attribute : sorted) {
        // Comparing with the last entry alone is enough only because equal ids stand side by side;
        // on an unsorted list the same id could come out twice.
        if (!merged.empty() && merged.back().attribute_id == attribute.attribute_id) {
            TrendyolItemAttribute& kept = merged.back();
            // New ids are added in the order met. Entries for one attribute holding [1], [1] and
            // [2] end as a single entry with [1,2].
            for (Json& id : attribute.attribute_value_ids) {
                if (std::find(kept.attribute_value_ids.begin(), kept.attribute_value_ids.end(), id) ==
                    kept.attribute_value_ids.end())
                    kept.attribute_value_ids.push_back(std::move(id));
            }
            // Ids gained from a later entry clear a free text taken earlier; otherwise
            // append_attribute would write the text and lose the ids. Where no entry has ids, the
            // first entry's text stays.
            if (!kept.attribute_value_ids.empty()) kept.attribute_value.reset();
            kept.locked = kept.locked || attribute.locked;
            continue;
        }
        merged.push_back(std::move(attribute));
    }
    return merged;
}

}  // namespace

// The order is that of text, not of numbers: 100 sorts before 47. Changing it changes the order in
// which attributes are sent, and merge_attributes still needs equal ids to end up adjacent.
bool attribute_id_less(const TrendyolItemAttribute& a, const TrendyolItemAttribute& b) {
    // std::string compares bytes as unsigned char through char_traits<char>::compare.
    return id_value_text(a.attribute_id) < id_value_text(b.attribute_id);
}

std::vector<TrendyolProductItem> build_trendyol_product_items(const MarketplaceProductPayload& product) {
    std::vector<TrendyolProductItem> items;
    items.reserve(product.variants.size());
    // A description of blanks alone counts as none. One with content is sent as it is, without
    // trimming.
    const bool has_description = product.description && !text::trim(*product.description).empty();
    for (const MarketplaceVariantPayload& variant : product.variants) {
        TrendyolProductItem item;
        item.barcode = variant.barcode;
        item.title = product.name;
        item.product_main_id = product.product_main_id;
        item.brand_id = id_text_to_json(product.marketplace_brand_id);
        item.category_id = id_text_to_json(product.marketplace_category_id);
        item.quantity = variant.stock_quantity;
        item.stock_code = variant.sku;
        // The variant's own weight comes first, then the product's default, then 1.0. The VAT rate
        // below falls back the same way, ending at 20.0.
        item.dimensional_weight =
            variant.dimensional_weight.value_or(product.default_dimensional_weight.value_or(1.0));
        item.description = has_description ? *product.description : product.name;
        item.has_own_description = has_description;
        item.currency_type = variant.currency;
        // Both prices come from the variant's sale price, so the item shows no reduction: a sale
        // price of 150 is sent as list price 150 and sale price 150.
        item.list_price = variant.sale_price;
        item.sale_price = variant.sale_price;
        item.vat_rate = variant.tax_rate.value_or(product.default_vat_rate.value_or(20.0));
        item.cargo_company_id = id_text_to_json(product.default_cargo_company_id.value_or(""));
        item.delivery_duration = product.delivery_duration;
        item.images = product.images;
        for (const auto& attribute : product.attributes)
            item.attributes.push_back(to_trendyol_attribute(attribute));
        for (const auto& attribute : variant.attributes)
            item.attributes.push_back(to_trendyol_attribute(attribute));
        // The sort must be stable. Product attributes were appended before the variant's, and
        // keeping that order among equal ids makes the product's value ids come first and its free
        // text the one that is kept.
        std::stable_sort(item.attributes.begin(), item.attributes.end(), attribute_id_less);
        item.attributes = merge_attributes(std::move(item.attributes));
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<TrendyolPriceStockItem> build_trendyol_price_stock_items(
    const MarketplacePriceStockPayload& payload) {
    std::vector<TrendyolPriceStockItem> items;
    items.reserve(payload.variants.size());
    // The braces fill TrendyolPriceStockItem by position, as barcode, quantity, sale_price and
    // list_price. Reordering the struct's fields would still compile where the types match.
    for (const MarketplacePriceStockItem& variant : payload.variants)
        items.push_back({variant.barcode, variant.stock_quantity, variant.sale_price, variant.sale_price});
    return items;
}

std::string write_trendyol_items_body(const std::vector<TrendyolProductItem>& items) {
    return items_body(items, [](std::string& out, const TrendyolProductItem& item) {
        append_product_item(out, item, ProductItemUse::Create);
    });
}

std::string write_trendyol_items_body(const std::vector<TrendyolPriceStockItem>& items) {
    return items_body(items, [](std::string& out, const TrendyolPriceStockItem& item) {
        out += '{';
        key(out, "barcode");
        append_json(out, item.barcode);
        member(out, "quantity", item.quantity);
        member(out, "salePrice", item.sale_price);
        member(out, "listPrice", item.list_price);
        out += '}';
    });
}

std::string write_trendyol_unapproved_body(const std::vector<TrendyolProductItem>& items) {
    return items_body(items, [](std::string& out, const TrendyolProductItem& item) {
        append_product_item(out, item, ProductItemUse::UnapprovedUpdate);
    });
}

// Builds an envelope with one item, addressed by content id instead of barcode. The attributes are
// copied first because the filter removes entries and the item is const.
std::string write_trendyol_content_body(const Json& content_id, const TrendyolProductItem& item) {
    // Slicer and varianter values are fixed on an approved product (and a varianter one
    // differs from variant to variant): they are left out.
    std::vector<TrendyolItemAttribute> attributes = item.attributes;
    // A merged entry is locked if any of its sources was, so it is dropped whole, including value
    // ids that came from an unlocked source.
    std::erase_if(attributes, [](const TrendyolItemAttribute& attribute) { return attribute.locked; });
    std::string out = "{\"items\":[{";
    key(out, "contentId");
    append_json(out, content_id);
    member(out, "title", item.title);
    if (item.has_own_description) member(out, "description", item.description);
    member(out, "images", item.images);
    // No attribute is no attribute update: an empty list would ask Trendyol to drop the
    // attributes it holds, which it refuses.
    if (!attributes.empty()) {
        out += ',';
        append_attributes(out, attributes);
    }
    out += "}]}";
    return out;
}

// These fields belong to the single variant, so each item is addressed by barcode; title,
// description and images go through write_trendyol_content_body.
std::string write_trendyol_variant_body(const std::vector<TrendyolProductItem>& items) {
    return items_body(items, [](std::string& out, const TrendyolProductItem& item) {
        out += '{';
        key(out, "barcode");
        append_json(out, item.barcode);
        member(out, "stockCode", item.stock_code);
        member(out, "vatRate", item.vat_rate);
        member(out, "dimensionalWeight", item.dimensional_weight);
        out += '}';
    });
}

// Parses the text of the create writer instead of building the JSON a second time, so the preview
// cannot drift from the fields publish_products sends.
Json build_trendyol_product_body(const MarketplaceProductPayload& product) {
    return Json::parse(write_trendyol_items_body(build_trendyol_product_items(product)));
}

}  // namespace velmora::marketplace
