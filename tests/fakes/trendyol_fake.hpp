#pragma once
// Scripts a FakeMarketplace with the Trendyol seller API's paged answers: brands in
// pages of `size`, and a seller's order packages in pages under "content" with
// "totalPages" and "last".

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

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

//! POST /integration/order/sellers/invoice-links: accepts every invoice link.
inline void script_trendyol_invoice_links(FakeMarketplace& fake) {
    fake.on("POST", "/integration/order/sellers/invoice-links",
            FakeAnswer(R"({"message":"Fatura linki kaydedildi"})"));
}

}  // namespace velmora::testing
