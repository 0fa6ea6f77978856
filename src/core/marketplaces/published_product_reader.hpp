#pragma once
// Reads one answer page of a marketplace's listing of already-published products into
// one record per listed variant.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

//! The origin that completes relative image paths of listed products.
inline constexpr std::string_view kMarketplaceImageCdnBase = "https://cdn.dsmcdn.com";

using OptionPair = std::pair<std::string, std::string>;

//! One listed variant of a product already on the marketplace.
struct PublishedMarketplaceProduct {
    std::string title;
    std::optional<std::string> variant_id;
    std::optional<std::string> content_id;
    std::optional<std::string> product_main_id;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_name;
    std::optional<std::string> category_id;
    std::optional<std::string> barcode;
    std::optional<std::string> stock_code;
    std::int64_t stock_quantity = 0;
    std::optional<double> sale_price;
    std::string currency;
    std::optional<double> vat_rate;
    std::optional<std::string> status;
    //! No duplicates.
    std::vector<std::string> image_urls;
    //! At most three, no duplicate pair.
    std::vector<OptionPair> option_pairs;
};

//! Every product of the page, one record per variant (or one for a product without).
std::vector<PublishedMarketplaceProduct> published_products_array(const Json& page);
PublishedMarketplaceProduct parse_published_product(const Json& product, const Json* variant);
//! Appends the name/value pairs of the object's attribute list.
void collect_product_attributes(const Json& object, std::vector<OptionPair>& pairs);
//! Appends the trimmed pair unless either is blank or the pair is already there.
void push_option_pair(std::vector<OptionPair>& pairs, std::string_view name, std::string_view value);
//! Appends an http(s) URL, or a "/" path completed with the CDN origin, unless present.
void add_image_url(std::vector<std::string>& images, std::string_view text);

}  // namespace velmora::marketplace
