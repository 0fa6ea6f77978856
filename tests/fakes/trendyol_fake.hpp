#pragma once
// Scripts a FakeMarketplace with the Trendyol seller API's paged answers: brands in
// pages of `size`, a seller's order packages in pages under "content" with
// "totalPages" and "last", and the seller's approved products by page number or by
// next-page token.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_marketplace.hpp"

namespace velmora::testing {

inline int query_int(const RecordedRequest& request, const std::string& name, int fallback) {
    const std::string value = request.param(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

//! GET /integration/product/brands?page=N&size=S over `total` brands.
inline void script_trendyol_brands(FakeMarketplace& fake, int total) {
    fake.on("GET", "/integration/product/brands", [total](const RecordedRequest& request) {
        const int page = query_int(request, "page", 0);
        const int size = query_int(request, "size", 1000);
        nlohmann::json brands = nlohmann::json::array();
        for (int i = page * size; i < std::min(total, (page + 1) * size); ++i)
            brands.push_back({{"id", i + 1}, {"name", "Marka " + std::to_string(i + 1)}});
        return FakeAnswer(nlohmann::json{{"brands", brands}}.dump());
    });
}

//! GET /integration/order/sellers/{supplier}/orders?page=N&size=S over `total` packages.
//! With `report_pages` the answer carries "totalPages" and "last".
inline void script_trendyol_orders(FakeMarketplace& fake, const std::string& supplier, int total,
                                   bool report_pages = false) {
    fake.on(
        "GET", "/integration/order/sellers/" + supplier + "/orders",
        [total, report_pages](const RecordedRequest& request) {
            const int page = query_int(request, "page", 0);
            const int size = query_int(request, "size", 50);
            nlohmann::json content = nlohmann::json::array();
            for (int i = page * size; i < std::min(total, (page + 1) * size); ++i) {
                content.push_back({{"shipmentPackageId", 1000 + i},
                                   {"orderNumber", "TY" + std::to_string(i)},
                                   {"lines", {{{"productName", "Ürün"}, {"quantity", 1}, {"price", 10.5}}}}});
            }
            nlohmann::json answer{{"page", page}, {"size", size}, {"content", content}};
            if (report_pages) {
                const int pages = (total + size - 1) / size;
                answer["totalPages"] = pages;
                answer["last"] = page + 1 >= pages;
            }
            return FakeAnswer(answer.dump());
        });
}

//! The seller's approved products as GET /integration/product/sellers/{supplier}/products/approved
//! answers them: pages of `size` under "content" with "totalElements", "totalPages" and
//! "page"; `status=onSale|notOnSale` filters on the products' first variant's "onSale".
struct TrendyolListing {
    std::vector<nlohmann::json> products;
    //! Page p answers the products of page (pages - 1 - p).
    bool reverse_pages = false;
    //! Answers carry "nextPageToken" ("p" and the next page) while pages follow, and a
    //! token request is answered by the page it names.
    bool tokens = false;
    //! Pages answered 503 the first time they are asked for.
    std::set<int> fail_once;
    //! Pages answered 503 every time.
    std::set<int> fail_always;
    //! Barcodes and stock codes answered with blanks around them, as some sellers' listings carry them.
    bool pad_codes = false;
    //! Every page answers the whole listing, whatever size was asked for.
    bool ignore_size = false;

    std::mutex mutex;
    std::set<int> failed;
};

inline bool trendyol_listing_on_sale(const nlohmann::json& product) {
    const nlohmann::json& first = product.contains("variants") ? product["variants"][0] : product;
    return first.value("onSale", true);
}

//! The product and its variants: where a listing keeps its barcodes and stock codes.
inline std::vector<nlohmann::json*> trendyol_listing_items(nlohmann::json& product) {
    std::vector<nlohmann::json*> items{&product};
    if (product.contains("variants") && product["variants"].is_array())
        for (nlohmann::json& variant : product["variants"]) items.push_back(&variant);
    return items;
}

inline std::shared_ptr<TrendyolListing> script_trendyol_listing(FakeMarketplace& fake,
                                                                const std::string& supplier,
                                                                std::shared_ptr<TrendyolListing> listing) {
    fake.on("GET", "/integration/product/sellers/" + supplier + "/products/approved",
            [listing](const RecordedRequest& request) {
                const std::string status = request.param("status");
                std::vector<const nlohmann::json*> products;
                for (const nlohmann::json& product : listing->products) {
                    if (status.empty() || trendyol_listing_on_sale(product) == (status == "onSale"))
                        products.push_back(&product);
                }
                const int total = static_cast<int>(products.size());
                const int size = std::max(1, query_int(request, "size", 100));
                const int pages = std::max(1, (total + size - 1) / size);
                const std::string token = request.param("nextPageToken");
                const int page = token.empty() ? query_int(request, "page", 0) : std::atoi(token.c_str() + 1);
                {
                    std::lock_guard lock(listing->mutex);
                    if (listing->fail_always.contains(page) ||
                        (listing->fail_once.contains(page) && listing->failed.insert(page).second))
                        return FakeAnswer(R"({"message":"unavailable"})", 503);
                }
                const int shown = listing->reverse_pages && page < pages ? pages - 1 - page : page;
                nlohmann::json content = nlohmann::json::array();
                const int first = listing->ignore_size ? 0 : shown * size;
                const int end = listing->ignore_size ? total : std::min(total, (shown + 1) * size);
                for (int i = first; i < end; ++i) content.push_back(*products[i]);
                if (listing->pad_codes) {
                    for (nlohmann::json& product : content) {
                        for (nlohmann::json* item : trendyol_listing_items(product)) {
                            for (const char* key : {"barcode", "stockCode"}) {
                                if (item->contains(key) && (*item)[key].is_string())
                                    (*item)[key] = "  " + (*item)[key].get<std::string>() + " ";
                            }
                        }
                    }
                }
                nlohmann::json answer{{"totalElements", total},
                                      {"totalPages", pages},
                                      {"page", page},
                                      {"size", size},
                                      {"content", content}};
                if (listing->tokens && page + 1 < pages)
                    answer["nextPageToken"] = "p" + std::to_string(page + 1);
                return FakeAnswer(answer.dump());
            });
    return listing;
}

//! POST /integration/order/sellers/invoice-links: accepts every invoice link.
inline void script_trendyol_invoice_links(FakeMarketplace& fake) {
    fake.on("POST", "/integration/order/sellers/invoice-links",
            FakeAnswer(R"({"message":"Fatura linki kaydedildi"})"));
}

}  // namespace velmora::testing
