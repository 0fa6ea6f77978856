/*
 * Fetches pages of approved listings from the marketplace and flattens their JSON into one record
 * per variant. A fetch checks the account's settings, builds the path, sends a size-bounded
 * request and hands the answer to the page reader, which refuses oversized pages before it parses
 * a single record. Parsing looks for a value under several spellings and, for many fields, on the
 * variant before the product, since the answer's shape varies. The counting function takes the
 * same settings and credentials but asks for totals alone. Nothing is kept between calls.
 */
#include "core/marketplaces/published_product_reader.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/import/feed_values.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/products/currency.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// The text at `keys` of the item, else of the product.
std::optional<std::string> item_then_product(const Json& item, const Json& product, Keys keys) {
    // All the keys are tried on the item before the product is looked at, so a less preferred key
    // on the variant beats a preferred one on the product.
    if (auto found = json_first_text(item, keys)) return found;
    return json_first_text(product, keys);
}

std::optional<double> decimal_item_then_product(const Json& item, const Json& product, Keys keys) {
    if (auto found = json_first_decimal(item, keys)) return found;
    return json_first_decimal(product, keys);
}

// The text at `keys`, else the member `nested`'s text at `nested_keys`.
std::optional<std::string> text_or_nested(const Json& product, Keys keys, std::string_view nested,
                                          Keys nested_keys) {
    // The same name may serve both forms: a brand can be a plain text under "brand" or an object
    // there whose "name" is read.
    if (auto found = json_first_text(product, keys)) return found;
    if (const Json* member = json_member(product, nested)) return json_first_text(*member, nested_keys);
    return std::nullopt;
}

// A missing or non-boolean member answers false whichever value is wanted, so a text such as
// "true" does not count.
bool boolean_member_is(const Json& item, std::string_view key, bool wanted) {
    const Json* member = json_member(item, key);
    return member && member->is_boolean() && member->get<bool>() == wanted;
}

// The order is the precedence: a listing both archived and on sale is reported as "archived",
// which the import's inactivity check recognises. The flags are read from the item alone, and they
// win over any status text.
std::optional<std::string> listing_status(const Json& item, const Json& product) {
    if (boolean_member_is(item, "archived", true)) return "archived";
    if (boolean_member_is(item, "blacklisted", true)) return "blacklisted";
    if (boolean_member_is(item, "locked", true)) return "locked";
    // Either boolean value settles the status here; the status texts are read only when "onSale"
    // is absent or not a boolean.
    if (const Json* on_sale = json_member(item, "onSale"); on_sale && on_sale->is_boolean())
        return on_sale->get<bool>() ? "onSale" : "notOnSale";
    return json_first_text(product, {"status", "saleStatus", "productStatus"});
}

// Single-image members are read before the arrays, so a main image comes ahead of the gallery. The
// same picture often appears in both; add_image_url keeps its first place and drops the repeat.
void collect_images(const Json& product, std::vector<std::string>& images) {
    for (const std::string_view key :
         {"image", "imageUrl", "image_url", "mainImage", "main_image", "image1", "image2", "image3", "image4",
          "image5", "image6", "image7", "image8"}) {
        if (const Json* member = json_member(product, key)) {
            if (auto text = json_text_value(*member); text && !text::trim(*text).empty())
                add_image_url(images, *text);
        }
    }
    for (const std::string_view key : {"images", "imageUrls", "image_urls", "pictures", "photos"}) {
        const Json* member = json_member(product, key);
        if (!member || !member->is_array()) continue;
        for (const Json& element : *member) {
            // Gallery entries may be plain addresses or objects holding one; elements of any other
            // kind are passed over.
            if (element.is_string()) {
                add_image_url(images, element.get_ref<const std::string&>());
            } else if (element.is_object()) {
                if (auto url = json_first_text(element, {"url", "imageUrl", "image_url", "link"}))
                    add_image_url(images, *url);
            }
        }
    }
}

// Where an answer keeps its listings.
const std::vector<std::string> kProductArrayPaths = {
    "content", "products", "items", "data.content", "data.products", "result.content", "result.products"};

}  // namespace

// The product's own fields are repeated in the record of each of its variants. Two products, one
// with three variants and one with an empty "variants" array, give four records. The test for a
// usable array must stay the same as in read_published_products_page, whose record limit counts by
// it.
std::vector<PublishedMarketplaceProduct> published_products_array(const Json& page) {
    const Json& products = json_array_at_path(page, kProductArrayPaths);
    std::vector<PublishedMarketplaceProduct> out;
    for (const Json& product : products) {
        const Json* variants = json_member(product, "variants");
        if (variants && variants->is_array() && !variants->empty()) {
            for (const Json& variant : *variants) out.push_back(parse_published_product(product, &variant));
        } else {
            out.push_back(parse_published_product(product, nullptr));
        }
    }
    return out;
}

// Builds one record from a product and, when given, one of its variants. Ids that group variants,
// texts and images come from the product; barcode, stock code, stock, price and currency prefer
// the variant. Absent optional values stay empty, while title, stock and currency receive
// defaults.
PublishedMarketplaceProduct parse_published_product(const Json& product, const Json* variant) {
    // Without a variant the product stands in as the item, so the item-first lookups below work
    // unchanged and their fallback merely reads the same object again.
    const Json& item = variant ? *variant : product;
    PublishedMarketplaceProduct out;
    out.title = json_first_text(product, {"title", "name", "productName", "product_name", "productTitle",
                                          "product_title"})
                    .value_or("Yayındaki Trendyol ürünü");
    // For a product without variants this reads the product's own id, since item is then the
    // product.
    out.variant_id = json_first_text(item, {"variantId", "variant_id", "id", "productId", "product_id",
                                            "productContentId", "product_content_id"});
    out.content_id =
        json_first_text(product, {"contentId", "content_id", "productContentId", "product_content_id"});
    // Read from the product alone, so all variants of one product carry the same main id and fall
    // into one group.
    out.product_main_id = json_first_text(product, {"productMainId", "product_main_id", "productMainCode",
                                                    "product_main_code", "mainProductId"});
    out.description =
        json_first_text(product, {"description", "productDescription", "product_description", "detail"});
    out.brand = text_or_nested(product, {"brand", "brandName", "brand_name"}, "brand", {"name", "brandName"});
    out.category_name = text_or_nested(product, {"categoryName", "category_name", "category"}, "category",
                                       {"name", "categoryName"});
    out.category_id =
        text_or_nested(product, {"categoryId", "category_id"}, "category", {"id", "categoryId"});
    out.barcode = item_then_product(item, product, {"barcode", "barCode"});
    out.stock_code = item_then_product(
        item, product,
        {"stockCode", "stock_code", "sku", "sellerSku", "seller_sku", "productCode", "product_code"});

    // Stock is looked for as an object's "quantity", then as a flat figure on the item, then on
    // the product. The first figure found stands, even a negative one: -3 on the variant ends as 0
    // and does not fall through to the product's stock.
    std::optional<std::int64_t> stock;
    if (const Json* member = json_member(item, "stock")) stock = json_first_integer(*member, {"quantity"});
    static const Keys kStockKeys = {"quantity", "stockQuantity", "stock_quantity", "stock",
                                    "availableQuantity"};
    if (!stock) stock = json_first_integer(item, kStockKeys);
    if (!stock) stock = json_first_integer(product, kStockKeys);
    // A marketplace's figure is held to what one variant may hold here.
    out.stock_quantity = stock && *stock > 0 ? std::min(*stock, import::kMaxVariantStock) : 0;

    // A nested "salePrice" on the item comes first; the flat keys are tried when it is missing or
    // does not read as a decimal.
    if (const Json* price = json_member(item, "price")) {
        if (const Json* sale = json_member(*price, "salePrice")) out.sale_price = json_decimal_value(*sale);
    }
    if (!out.sale_price) {
        // Sale price keys stand before list and market prices, so those serve only when the same
        // object offers nothing better. A variant's list price still wins over the product's sale
        // price, because the item is searched through first.
        out.sale_price = decimal_item_then_product(
            item, product, {"salePrice", "sale_price", "price", "listPrice", "list_price", "marketPrice"});
    }
    // A listing that names no currency is taken to be priced in TRY, and both named and default
    // codes pass through the same normalisation.
    out.currency = products::canonical_currency(
        item_then_product(item, product, {"currencyType", "currency_type", "currency", "currencyCode"})
            .value_or("TRY"));
    out.vat_rate = decimal_item_then_product(item, product, {"vatRate", "vat_rate", "taxRate", "tax_rate"});
    out.status = listing_status(item, product);
    // Unlike the status lookup, these flags fall back to the product when the item has no boolean.
    // An explicit false on the variant stands against a true on the product; with no boolean on
    // either, the flag is false.
    const auto flag = [&](std::string_view key) {
        const Json* member = json_member(item, key);
        if (!member || !member->is_boolean()) member = json_member(product, key);
        return member && member->is_boolean() && member->get<bool>();
    };
    out.on_sale = flag("onSale");
    out.locked = flag("locked");
    out.archived = flag("archived");
    collect_images(product, out.image_urls);

    // The order of collection matters because only the first three distinct pairs survive below:
    // product attributes, variant attributes, color and size, then the numbered options.
    collect_product_attributes(product, out.option_pairs);
    if (variant) collect_product_attributes(*variant, out.option_pairs);
    // An absent value adds nothing; blank ones and repeats are dropped by push_option_pair.
    const auto push_read = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value) push_option_pair(out.option_pairs, name, *value);
    };
    push_read("Renk", json_first_text(product, {"color"}));
    push_read("Beden", json_first_text(product, {"size"}));
    for (const auto& [name_key, value_key] :
         {std::pair{"option1Name", "option1Value"}, std::pair{"option2Name", "option2Value"},
          std::pair{"option3Name", "option3Value"}}) {
        // A numbered option needs both halves; a name without a value, or the reverse, is left
        // out.
        const auto name = json_first_text(product, {name_key});
        const auto value = json_first_text(product, {value_key});
        if (name && value) push_option_pair(out.option_pairs, *name, *value);
    }
    // Two product attributes and two different variant attributes make four pairs, of which the
    // variant's second is cut.
    if (out.option_pairs.size() > 3) out.option_pairs.resize(3);
    return out;
}

// Appends to the pairs already collected, so calls for the product and then the variant build one
// list without repeats.
void collect_product_attributes(const Json& object, std::vector<OptionPair>& pairs) {
    const Json* list = nullptr;
    for (const std::string_view key : {"attributes", "productAttributes"}) {
        // The first key present is taken even when its member is not an array, in which case
        // nothing is collected and the second key is not tried. When neither exists, the last
        // lookup leaves the pointer null.
        if ((list = json_member(object, key))) break;
    }
    if (!list || !list->is_array()) return;
    for (const Json& element : *list) {
        const auto name =
            json_first_text(element, {"attributeName", "attribute_name", "name", "attribute", "key"});
        const auto value = json_first_text(element, {"attributeValue", "attribute_value", "value",
                                                     "attributeValueName", "attribute_value_name"});
        if (name && value) push_option_pair(pairs, *name, *value);
    }
}

// Only an exact repeat of name and value, after trimming, is dropped. "Renk" with "Mavi" and
// "Renk" with "Siyah" both stay, and names that differ in letter case count as different.
void push_option_pair(std::vector<OptionPair>& pairs, std::string_view name, std::string_view value) {
    const std::string_view trimmed_name = text::trim(name);
    const std::string_view trimmed_value = text::trim(value);
    if (trimmed_name.empty() || trimmed_value.empty()) return;
    for (const OptionPair& pair : pairs) {
        if (pair.first == trimmed_name && pair.second == trimmed_value) return;
    }
    pairs.emplace_back(std::string(trimmed_name), std::string(trimmed_value));
}

// Accepts full addresses, "https" included through the "http" prefix, and completes paths that
// start with "/" from the image host. Other text, such as a bare file name, is ignored because no
// address can be built from it.
void add_image_url(std::vector<std::string>& images, std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return;
    std::string url;
    if (trimmed.starts_with("http")) {
        url = trimmed;
    } else if (trimmed.starts_with('/')) {
        url = std::string(kMarketplaceImageCdnBase) + std::string(trimmed);
    } else {
        return;
    }
    // The comparison runs on the completed address, so a path and its full form count as one
    // image. The linear search keeps the images in the order they were found.
    for (const std::string& present : images) {
        if (present == url) return;
    }
    images.push_back(std::move(url));
}

// Settings and credentials are read before anything is sent, so an incomplete account fails
// without a request. The page number is used in the query only when no token is given, but it
// labels the result either way.
PublishedProductsPage fetch_published_products_page(const MarketplaceAccountCredentialsRow& account,
                                                    const MarketplaceHttpClient& client, std::uint64_t page,
                                                    std::uint64_t size,
                                                    const std::optional<std::string>& status_filter,
                                                    const std::optional<std::string>& token) {
    const auto settings = parse_marketplace_http_settings(account.settings);
    if (!settings) throw Error("Trendyol HTTP ayarları bulunamadı.");
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = required_setting_text(settings->supplier_id, "supplier_id");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    // Held to 1 to 100: a size of 0 asks for 1 and 250 asks for 100.
    const std::uint64_t page_size = size == 0 ? 1 : std::min<std::uint64_t>(size, 100);

    std::string path = "/integration/product/sellers/{supplierId}/products/approved";
    const std::string_view trimmed_token = token ? text::trim(*token) : std::string_view();
    // A token takes the place of the page number in the query. One that is blank after trimming
    // counts as absent, so the request falls back to numbered paging.
    if (!trimmed_token.empty()) {
        // Every byte but the unreserved ones is encoded, "/" included.
        path += fmt::format("?size={}&nextPageToken={}", page_size, http::encode_path_segment(trimmed_token));
    } else {
        path += fmt::format("?page={}&size={}", page, page_size);
    }
    if (status_filter) path += "&status=" + http::encode_path_segment(*status_filter);

    // A page is asked for 100 listings: one that holds far more is the marketplace
    // ignoring the size, and is refused before it fills the memory.
    MarketplaceHttpClient bounded = client;
    // The smaller limit wins, so a caller's tighter bound is kept. The change is made on the copy
    // and leaves the caller's client as it was.
    bounded.max_body_bytes = std::min(client.max_body_bytes, kPublishedPageMaxBytes);
    const Json answer =
        marketplace_request_json(bounded, settings->auth_type, supplier_id, base_url, path, credentials);
    return read_published_products_page(answer, page, page_size);
}

// Works on an answer already received and makes no request itself. Both limits are checked before
// the records are built, and exceeding either throws, so a page is read whole or not at all.
PublishedProductsPage read_published_products_page(const Json& answer, std::uint64_t page,
                                                   std::uint64_t page_size) {
    const Json& listed = json_array_at_path(answer, kProductArrayPaths);
    if (listed.size() > kPublishedPageMaxListings) {
        throw Error(fmt::format(
            "Trendyol ürün sayfası {} ürün döndürdü; bir sayfada en çok {} ürün kabul edilir (istenen {}). "
            "Sayfa okunmadı.",
            listed.size(), kPublishedPageMaxListings, page_size));
    }
    // Records are counted apart from listings because a few listings can hold many variants: 3
    // listings with 40 variants each pass as 3 above but count as 120 here. A listing without
    // variants counts as one.
    std::size_t records = 0;
    for (const Json& product : listed) {
        const Json* variants = json_member(product, "variants");
        records += variants && variants->is_array() && !variants->empty() ? variants->size() : 1;
    }
    if (records > kPublishedPageMaxRecords) {
        throw Error(fmt::format(
            "Trendyol ürün sayfası {} varyant döndürdü; bir sayfada en çok {} varyant kabul edilir. Sayfa "
            "okunmadı.",
            records, kPublishedPageMaxRecords));
    }
    PublishedProductsPage out{.page = page};
    // A missing or negative total is not stored; the sign check must come before the cast, which
    // would turn -1 into a huge unsigned number.
    if (const auto total = json_first_integer(answer, {"totalElements", "total_elements", "total"});
        total && *total >= 0)
        out.total = static_cast<std::uint64_t>(*total);
    out.next_page_token =
        json_first_text(answer, {"nextPageToken", "next_page_token", "nextToken", "next_token"});
    // The answer's own paging: the page size it used (which may be below the size asked
    // for) and how many pages the listing has.
    if (const auto total_pages = json_first_integer(answer, {"totalPages", "total_pages"});
        total_pages && *total_pages >= 0)
        out.total_pages = static_cast<std::uint64_t>(*total_pages);
    // Zero is refused here, unlike in the totals above: an empty catalogue has zero pages, but a
    // page size of zero would say nothing about paging.
    if (const auto answered_size = json_first_integer(answer, {"size"}); answered_size && *answered_size > 0)
        out.page_size = static_cast<std::uint64_t>(*answered_size);
    out.products = published_products_array(answer);
    // Kept beside the records because the two differ: 2 listings with 3 variants each give 6
    // products and 2 listings. The answer's page size is to be compared with listings.
    out.listings = listed.size();
    out.paging = paging_part(answer);
    return out;
}

// Copies the answer without its arrays, which takes out the listings and leaves totals, tokens and
// similar members in their original nesting. An answer that is not an object gives a null value.
Json paging_part(const Json& answer) {
    // The lambda receives itself as an argument, since it cannot call itself by its own name.
    const auto part = [](const auto& self, const Json& value, int depth) -> Json {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_array()) continue;
            if (!it->is_object()) {
                // Plain values are kept at whatever level is reached, nulls included.
                out[it.key()] = *it;
            } else if (depth < 3) {
                // The answer is level 0, so objects nested up to three levels down are kept. In
                // a.b.c.d, the members a, b and c are entered at levels 1, 2 and 3, and d is left
                // out if it is an object. The bound limits both the copy and the recursion.
                out[it.key()] = self(self, *it, depth + 1);
            }
        }
        return out;
    };
    return answer.is_object() ? part(part, answer, 0) : Json();
}

// Incomplete settings throw before the first request, as in a page fetch.
PublishedProductCounts count_published_products(const MarketplaceAccountCredentialsRow& account,
                                                const MarketplaceHttpClient& client) {
    const auto settings = parse_marketplace_http_settings(account.settings);
    if (!settings) throw Error("Trendyol HTTP ayarları bulunamadı.");
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = required_setting_text(settings->supplier_id, "supplier_id");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    PublishedProductCounts counts;
    // Total and on-sale figures come from two separate requests, so listings may change in
    // between. With 120 approved and 90 on sale the rest is 30; if the second answer is 121, the
    // rest is held at 0 instead of going below it.
    counts.total = count_approved_products(client, base_url, supplier_id, credentials, settings->auth_type,
                                           std::nullopt);
    counts.on_sale =
        count_approved_products(client, base_url, supplier_id, credentials, settings->auth_type, "onSale");
    // The filter documents no "not on sale" value: what is approved and not on sale is the rest.
    counts.not_on_sale = counts.total > counts.on_sale ? counts.total - counts.on_sale : 0;
    return counts;
}

}  // namespace velmora::marketplace
