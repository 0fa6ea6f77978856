#pragma once
// Scripts a FakeMarketplace with Pazarama's answers: the category tree and brands under
// "data" with "success", orders under "data", and the product/price/invoice sends in the
// forms its seller API answers in, refusing chosen items or invoice links in a 200.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_marketplace.hpp"
#include "support/corpus_rewrites.hpp"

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

//! The forms Pazarama's seller API answers in, each in its envelope of "data", "success",
//! "messageCode", "message" and "userMessage" (the text meant for the seller); all are HTTP 200.
enum class PazaramaForm {
    //! A send naming its items: data.items, "SUCCESS" or "FAILED", reasons in "failureReasons".
    send_items,
    //! A batch's result: data.batchResult, Turkish words "Başarılı" or "Başarısız", reasons in
    //! "failureReasons", data.status 2 (done) and success true at the top whatever the items say.
    batch_result,
    //! Items with their own flag: data.results, "isSuccess" true or false, the reason in
    //! "userMessage" beside a technical "message".
    item_flags,
    //! No items: a refusal of any item refuses the whole answer, success false, the reason in
    //! "userMessage" beside a "messageCode".
    envelope,
    //! As its gateway answers on a bad day: a refusal as plain text ("HATA: {reason}") in a
    //! 200, a success as the envelope.
    plain_text,
    //! The envelope written as XML (<Response><Success>false</Success>…).
    xml_envelope,
};

//! POST /product/create and /product/updateStockPrice as Pazarama answers a send, in `form`:
//! one item per variant sent but those in `unmentioned`; a barcode in `rejected` fails with
//! its reason.
struct PazaramaSends {
    PazaramaForm form = PazaramaForm::send_items;
    std::map<std::string, std::string> rejected;
    std::vector<std::string> unmentioned;
    //! Answers every send as it stands when set (an empty or an HTML 2xx, a refusal).
    std::optional<FakeAnswer> answer;
    //! Invoice links refused in a 200, by the marketplace order number they were sent for.
    std::map<std::string, std::string> refused_links;

    std::mutex mutex;
    std::vector<nlohmann::json> bodies;
};

//! The envelope of a refusal of the whole request, in a 200.
inline nlohmann::json pazarama_refusal(const std::string& code, const std::string& reason) {
    return {{"data", nullptr},
            {"success", false},
            {"messageCode", code},
            {"message", "Validation failed"},
            {"userMessage", reason}};
}

//! The answer to a send of `variants` in `sends.form`.
inline nlohmann::json pazarama_send_answer(const PazaramaSends& sends, const nlohmann::json& variants) {
    nlohmann::json items = nlohmann::json::array();
    std::optional<std::string> first_refusal;
    for (const nlohmann::json& variant : variants) {
        const std::string barcode = variant.value("barcode", "");
        if (std::find(sends.unmentioned.begin(), sends.unmentioned.end(), barcode) != sends.unmentioned.end())
            continue;
        const auto refused = sends.rejected.find(barcode);
        const bool ok = refused == sends.rejected.end();
        if (!ok && !first_refusal) first_refusal = refused->second;
        nlohmann::json item = {{"barcode", barcode}};
        if (sends.form == PazaramaForm::item_flags) {
            item["isSuccess"] = ok;
            item["message"] = ok ? "OK" : "PRICE_STOCK_REJECTED";
            item["userMessage"] = ok ? nlohmann::json(nullptr) : nlohmann::json(refused->second);
        } else {
            const bool words = sends.form == PazaramaForm::batch_result;
            item["status"] = ok ? (words ? "Başarılı" : "SUCCESS") : (words ? "Başarısız" : "FAILED");
            if (!ok) item["failureReasons"] = {refused->second};
        }
        items.push_back(item);
    }
    const std::string batch = "pz-b-" + std::to_string(sends.bodies.size());
    switch (sends.form) {
        case PazaramaForm::send_items:
            return {{"success", true},
                    {"message", "Ürün kuyruğa alındı"},
                    {"data", {{"batchRequestId", batch}, {"items", items}}}};
        case PazaramaForm::batch_result:
            return {{"data",
                     {{"batchRequestId", batch},
                      {"status", 2},
                      {"creationDate", "2026-03-01T10:00:00"},
                      {"batchResult", items}}},
                    {"success", true},
                    {"messageCode", "PRD-0000"},
                    {"message", nullptr},
                    {"userMessage", nullptr}};
        case PazaramaForm::item_flags:
            return {{"data", {{"results", items}}},
                    {"success", true},
                    {"messageCode", nullptr},
                    {"message", nullptr},
                    {"userMessage", nullptr}};
        case PazaramaForm::plain_text:
        case PazaramaForm::xml_envelope:
        case PazaramaForm::envelope:
            if (first_refusal) return pazarama_refusal("PRD-4001", *first_refusal);
            return {{"data", nullptr},
                    {"success", true},
                    {"messageCode", nullptr},
                    {"message", "İşlem başarılı"},
                    {"userMessage", nullptr}};
    }
    return nlohmann::json::object();
}

inline std::shared_ptr<PazaramaSends> script_pazarama_results(
    FakeMarketplace& fake, std::shared_ptr<PazaramaSends> sends = std::make_shared<PazaramaSends>()) {
    for (const char* path : {"/product/create", "/product/updateStockPrice"}) {
        fake.on("POST", path, [sends](const RecordedRequest& request) {
            std::lock_guard lock(sends->mutex);
            const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            sends->bodies.push_back(body);
            if (sends->answer) return *sends->answer;
            const nlohmann::json answer =
                pazarama_send_answer(*sends, body.value("variants", nlohmann::json::array()));
            if (sends->form == PazaramaForm::plain_text && answer.value("success", true) == false)
                return FakeAnswer("HATA: " + answer.value("userMessage", ""), 200,
                                  "text/plain; charset=utf-8");
            if (sends->form == PazaramaForm::xml_envelope)
                return FakeAnswer(as_xml(restyle_keys(answer, KeyStyle::pascal)), 200, "application/xml");
            return FakeAnswer(answer.dump());
        });
    }
    return sends;
}

//! POST /order/sendInvoiceLink as Pazarama answers it: taken, or refused in a 200 in the
//! envelope form for an order number in `sends.refused_links`.
inline void script_pazarama_invoice_links(FakeMarketplace& fake, std::shared_ptr<PazaramaSends> sends) {
    fake.on("POST", "/order/sendInvoiceLink", [sends](const RecordedRequest& request) {
        std::lock_guard lock(sends->mutex);
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        sends->bodies.push_back(body);
        const std::string order = body.is_object() ? body.value("marketplace_order_id", "") : "";
        if (const auto refused = sends->refused_links.find(order); refused != sends->refused_links.end())
            return FakeAnswer(pazarama_refusal("ORD-4004", refused->second).dump());
        return FakeAnswer(
            R"({"data":null,"success":true,"messageCode":null,"message":"İşlem başarılı","userMessage":null})");
    });
}

}  // namespace velmora::testing
