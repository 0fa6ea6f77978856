#pragma once
// Scripts a FakeMarketplace with Pazarama's answers: the category tree and brands under
// "data" with "success", orders under "data", and the product/price/invoice sends, with
// per-item results where Pazarama refuses some of a create's variants.

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

//! POST /product/create and /product/updateStockPrice as Pazarama answers a send:
//! {"success":true,"message":"Ürün kuyruğa alındı","data":{"batchRequestId":"pz-b-N",
//! "items":[{"barcode":…,"status":"SUCCESS"|"FAILED","failureReasons":[…]}]}}, one item per
//! variant sent but those in `unmentioned`; a barcode in `rejected` fails with its reason.
struct PazaramaSends {
    std::map<std::string, std::string> rejected;
    std::vector<std::string> unmentioned;
    //! Answers every send as it stands when set (an empty or an HTML 2xx, a refusal).
    std::optional<FakeAnswer> answer;

    std::mutex mutex;
    std::vector<nlohmann::json> bodies;
};

inline std::shared_ptr<PazaramaSends> script_pazarama_results(
    FakeMarketplace& fake, std::shared_ptr<PazaramaSends> sends = std::make_shared<PazaramaSends>()) {
    for (const char* path : {"/product/create", "/product/updateStockPrice"}) {
        fake.on("POST", path, [sends](const RecordedRequest& request) {
            std::lock_guard lock(sends->mutex);
            const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            sends->bodies.push_back(body);
            if (sends->answer) return *sends->answer;
            nlohmann::json items = nlohmann::json::array();
            for (const nlohmann::json& variant : body.value("variants", nlohmann::json::array())) {
                const std::string barcode = variant.value("barcode", "");
                if (std::find(sends->unmentioned.begin(), sends->unmentioned.end(), barcode) !=
                    sends->unmentioned.end())
                    continue;
                const auto refused = sends->rejected.find(barcode);
                nlohmann::json item = {{"barcode", barcode}, {"status", "SUCCESS"}};
                if (refused != sends->rejected.end()) {
                    item["status"] = "FAILED";
                    item["failureReasons"] = {refused->second};
                }
                items.push_back(item);
            }
            return FakeAnswer(nlohmann::json{
                {"success", true},
                {"message", "Ürün kuyruğa alındı"},
                {"data",
                 {{"batchRequestId", "pz-b-" + std::to_string(sends->bodies.size())}, {"items", items}}}}
                                  .dump());
        });
    }
    return sends;
}

}  // namespace velmora::testing
