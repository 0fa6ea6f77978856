#pragma once
// Reads one answer page of a marketplace's listing of already-published products into
// one record per listed variant.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "records/results/marketplace_results.hpp"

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
    //! The listing's own flags, as its variant (else the product) states them.
    bool on_sale = false;
    bool locked = false;
    bool archived = false;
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

//! One page of the seller's approved-product listing, one record per listed variant.
struct PublishedProductsPage {
    std::uint64_t page = 0;
    //! The listing's total as the answer states it, when not negative.
    std::optional<std::uint64_t> total;
    std::vector<PublishedMarketplaceProduct> products;
    //! The answer's token of the following page, untrimmed; none when blank.
    std::optional<std::string> next_page_token;
    //! Listings on the page (a listing gives one record per variant); none: one per record.
    std::optional<std::uint64_t> listings;
    //! The answer's "totalPages", when not negative.
    std::optional<std::uint64_t> total_pages;
    //! The answer's own page size ("size"), when above 0: the marketplace may page at
    //! fewer listings than were asked for.
    std::optional<std::uint64_t> page_size;
    //! What the answer says of its pages: the answer without its arrays, for the one page
    //! reader (none for a page made otherwise).
    Json paging;
};

//! The answer without its arrays (to a few levels down): its paging, without the listing.
Json paging_part(const Json& answer);

//! What one page of approved products may hold: its body, its listings and its records.
inline constexpr std::size_t kPublishedPageMaxBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kPublishedPageMaxListings = 1000;
inline constexpr std::size_t kPublishedPageMaxRecords = 10000;

//! Reads one page of the approved products: by `token` when it is not blank (no page
//! number then), else by page number; `size` is held to 1..100. Only the account's
//! settings and its already resolved credentials are read. Throws velmora::Error with
//! the settings, credentials, request or array-path text, and refuses a page beyond the
//! bounds above (its body as it arrives).
PublishedProductsPage fetch_published_products_page(const MarketplaceAccountCredentialsRow& account,
                                                    const MarketplaceHttpClient& client, std::uint64_t page,
                                                    std::uint64_t size,
                                                    const std::optional<std::string>& status_filter,
                                                    const std::optional<std::string>& token);

//! One answer page of the approved products read (the page asked for `page_size`
//! listings): its listings, paging and totals. Throws the array-path text, and refuses a
//! page beyond the bounds above.
PublishedProductsPage read_published_products_page(const Json& answer, std::uint64_t page,
                                                   std::uint64_t page_size);

//! The account's approved products in all, on sale and not on sale: three one-record
//! requests, one after another. Throws the settings, credentials or request text.
PublishedProductCounts count_published_products(const MarketplaceAccountCredentialsRow& account,
                                                const MarketplaceHttpClient& client);

}  // namespace velmora::marketplace
