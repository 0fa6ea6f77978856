#pragma once
// Scripts a FakeMarketplace with the Trendyol seller API's paged answers: brands in
// pages of `size`, a seller's order packages in pages under "content" (dated in epoch
// milliseconds, optionally repeated across pages) with "totalPages" and "last", and the seller's approved
// products by page number or by next-page token.

#include <algorithm>
#include <cstdint>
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

//! The seller's order packages as GET /integration/order/sellers/{supplier}/orders?page=N&size=S
//! answers them: pages under "content", each package dated in epoch milliseconds
//! ("orderDate", a minute apart, newest first) with one line whose barcode is "TYB-{n}".
struct TrendyolOrderPages {
    int total = 0;
    //! Answers carry "totalPages" and "last".
    bool report_pages = false;
    //! Every page after the first starts with the last package of the page before, as the
    //! list does when a package changes while it is read page by page.
    bool repeat_across_pages = false;
    std::int64_t newest_order_ms = 1'797'398'656'766;
};

inline nlohmann::json trendyol_order_package(const TrendyolOrderPages& pages, int index) {
    return {{"shipmentPackageId", 1000 + index},
            {"orderNumber", "TY" + std::to_string(index)},
            {"orderDate", pages.newest_order_ms - std::int64_t{60'000} * index},
            {"customerFirstName", "Alıcı " + std::to_string(index)},
            {"shipmentAddress", {{"fullAddress", "Kadıköy, İstanbul"}}},
            {"lines",
             {{{"productName", "Ürün"},
               {"quantity", 1},
               {"price", 10.5},
               {"barcode", "TYB-" + std::to_string(index)}}}}};
}

inline void script_trendyol_order_pages(FakeMarketplace& fake, const std::string& supplier,
                                        TrendyolOrderPages pages) {
    fake.on("GET", "/integration/order/sellers/" + supplier + "/orders",
            [pages](const RecordedRequest& request) {
                const int page = query_int(request, "page", 0);
                const int size = std::max(1, query_int(request, "size", 50));
                // With repeats a page holds one package already shown, so it moves on by size - 1.
                const int step = pages.repeat_across_pages && size > 1 ? size - 1 : size;
                const int first = page * step;
                nlohmann::json content = nlohmann::json::array();
                for (int i = first; i < std::min(pages.total, first + size); ++i)
                    content.push_back(trendyol_order_package(pages, i));
                nlohmann::json answer{{"page", page}, {"size", size}, {"content", content}};
                if (pages.report_pages) {
                    const int count = pages.total <= size ? 1 : 1 + (pages.total - size + step - 1) / step;
                    answer["totalPages"] = count;
                    answer["last"] = page + 1 >= count;
                }
                return FakeAnswer(answer.dump());
            });
}

//! GET /integration/order/sellers/{supplier}/orders?page=N&size=S over `total` packages.
//! With `report_pages` the answer carries "totalPages" and "last".
inline void script_trendyol_orders(FakeMarketplace& fake, const std::string& supplier, int total,
                                   bool report_pages = false) {
    script_trendyol_order_pages(fake, supplier, {.total = total, .report_pages = report_pages});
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

    std::mutex mutex;
    std::set<int> failed;
};

inline bool trendyol_listing_on_sale(const nlohmann::json& product) {
    const nlohmann::json& first = product.contains("variants") ? product["variants"][0] : product;
    return first.value("onSale", true);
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
                for (int i = shown * size; i < std::min(total, (shown + 1) * size); ++i)
                    content.push_back(*products[i]);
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
