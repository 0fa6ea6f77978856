#pragma once
// Scripts a FakeMarketplace with Pazarama's answers: the category tree and brands under
// "data" with "success", orders under "data", and the product/price/invoice sends.

#include <nlohmann/json.hpp>
#include <string>

#include "fakes/fake_marketplace.hpp"

namespace velmora::testing {

inline void script_pazarama_catalog(FakeMarketplace& fake,
                                    const std::string& category_path = "/category/getCategoryTree") {
    const nlohmann::json tree = {
        {"success", true},
        {"data",
         {{{"id", "c1"},
           {"name", "Moda"},
           {"subCategories", {{{"id", "c2"}, {"name", "Kadın"}, {"isLeaf", true}}}}}}}};
    fake.on("GET", category_path, FakeAnswer(tree.dump()));
    const nlohmann::json brands = {{"success", true}, {"data", {{{"id", "b1"}, {"name", "Apple"}}}}};
    fake.on("GET", "/brand/getBrands", FakeAnswer(brands.dump()));
}

inline void script_pazarama_sends(FakeMarketplace& fake) {
    for (const char* path : {"/product/create", "/product/updateStockPrice", "/order/sendInvoiceLink"})
        fake.on("POST", path,
                FakeAnswer(R"({"success":true,"message":"İşlem başarılı","batchRequestId":"pz-b-1"})"));
}

}  // namespace velmora::testing
