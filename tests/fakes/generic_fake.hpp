#pragma once
// Scripts a FakeMarketplace with a plain JSON marketplace API: orders under "orders",
// and the product, price/stock and invoice-link sends, with per-item results in the
// shapes such APIs answer (items under "data.items" or "result.list", codes as text or
// as numbers, an overall "status" of PARTIAL when some items failed), in any key casing
// and as XML.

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

inline void script_generic_orders(FakeMarketplace& fake, const nlohmann::json& orders) {
    fake.on("GET", "/orders", FakeAnswer(nlohmann::json{{"orders", orders}}.dump()));
}

//! GET /orders in pages of `per_page` orders ("{prefix}-{page}-{n}", one line each) over
//! `pages` pages. Each answer names its page ("page", from 1) and "totalPages"; with
//! `next_link` it gives a "links.next" address of the next page instead ("/orders?cursor=N"),
//! and none on the last; with `opaque_cursor` an opaque "nextCursor" asked back as
//! "?cursor=", none on the last (or the same cursor again with `repeat_cursor`); with
//! `offsets` "offset", "limit" and "total" under "meta", asked by "?offset=&limit=" (the
//! total growing by one order a page with `growing_total`). The page `failing_page`
//! answers 503 (with `retry_after` as its Retry-After, when set) `failures` times, or
//! always when that is negative.
struct GenericOrderPages {
    int pages = 1;
    int per_page = 2;
    bool next_link = false;
    bool opaque_cursor = false;
    bool repeat_cursor = false;
    bool offsets = false;
    bool growing_total = false;
    std::string prefix = "G";
    int failing_page = 0;
    int failures = -1;
    std::optional<std::string> retry_after;
};

inline nlohmann::json generic_page_order(const std::string& id) {
    return {{"id", id},
            {"buyerName", "Ayşe"},
            {"shippingAddress", "Kadıköy"},
            {"items", {{{"productName", "Kupa"}, {"quantity", 1}, {"price", 10}}}}};
}

inline void script_generic_order_pages(FakeMarketplace& fake, GenericOrderPages pages) {
    const auto failures = std::make_shared<int>(pages.failures);
    fake.on("GET", "/orders", [pages, failures](const RecordedRequest& request) {
        int page = 1;
        if (pages.opaque_cursor) {
            const std::string asked = request.param("cursor");  // "c0ffee-N"
            if (!asked.empty()) page = std::stoi(asked.substr(asked.find('-') + 1));
        } else if (pages.offsets) {
            const std::string asked = request.param("offset");
            if (!asked.empty()) page = std::stoi(asked) / pages.per_page + 1;
        } else {
            const std::string asked = request.param(pages.next_link ? "cursor" : "page");
            if (!asked.empty()) page = std::stoi(asked);
        }
        if (page == pages.failing_page && *failures != 0) {
            if (*failures > 0) --*failures;
            FakeAnswer refused(R"({"message":"Service Unavailable"})", 503);
            if (pages.retry_after) refused.headers.emplace_back("Retry-After", *pages.retry_after);
            return refused;
        }
        nlohmann::json orders = nlohmann::json::array();
        for (int n = 1; page <= pages.pages && n <= pages.per_page; ++n)
            orders.push_back(
                generic_page_order(pages.prefix + "-" + std::to_string(page) + "-" + std::to_string(n)));
        nlohmann::json answer = {{"orders", orders}};
        if (pages.opaque_cursor) {
            if (page < pages.pages)
                answer["nextCursor"] = "c0ffee-" + std::to_string(pages.repeat_cursor ? 2 : page + 1);
        } else if (pages.offsets) {
            const int total = pages.pages * pages.per_page + (pages.growing_total ? page - 1 : 0);
            answer["meta"] = {
                {"offset", (page - 1) * pages.per_page}, {"limit", pages.per_page}, {"total", total}};
        } else if (!pages.next_link) {
            answer["page"] = page;
            answer["totalPages"] = pages.pages;
        } else if (page < pages.pages) {
            answer["links"] = {{"next", "/orders?cursor=" + std::to_string(page + 1)}};
        }
        return FakeAnswer(answer.dump());
    });
}

inline void script_generic_sends(FakeMarketplace& fake, const std::string& method = "POST") {
    for (const char* path : {"/products", "/products/price-stock", "/orders/invoice-link"})
        fake.on(method, path, FakeAnswer(R"({"id":"ext-9","batchRequestId":123,"message":"accepted"})"));
}

//! Where the generic API puts its item results, how it writes their codes and its verdicts.
struct GenericShape {
    std::string container = "data";  // "data" → data.items, "result" → result.list, "array" → a bare array
    bool numeric_codes = false;      // items named by barcode, as a JSON number; else by stock code
    std::string verdict_key = "status";  // or "state", "result"
    std::string accepted = "SUCCESS";    // or "ACCEPTED", "Başarılı", …
    std::string refused = "FAILED";      // or "REJECTED", "başarısız", "Reddedildi", …
    std::string partial = "PARTIAL";     // the overall word when some failed: "partially_failed", …
    KeyStyle keys = KeyStyle::camel;     // every key recased: "Barcode", "ERROR_MESSAGE", …
    bool xml = false;                    // the answer as an XML document (application/xml)
};

//! POST /products and /products/price-stock (and PUT /products/{id}) answered with one
//! result per variant sent (named by stock code, or by barcode as a number; a barcode in
//! `rejected` fails with its reason), an "id" of the listing (text, or a number), and
//! "status" SUCCESS, or PARTIAL when any item failed; or, as a bare array, the items alone.
struct GenericSends {
    GenericShape shape;
    std::map<std::string, std::string> rejected;
    std::optional<FakeAnswer> answer;

    std::mutex mutex;
    std::vector<RecordedRequest> requests;
};

inline nlohmann::json generic_code(const std::string& code, bool numeric) {
    if (numeric && !code.empty() && code.find_first_not_of("0123456789") == std::string::npos)
        return std::stoll(code);
    return code;
}

inline std::shared_ptr<GenericSends> script_generic_results(
    FakeMarketplace& fake, std::shared_ptr<GenericSends> sends = std::make_shared<GenericSends>()) {
    const auto handler = [sends](const RecordedRequest& request) {
        std::lock_guard lock(sends->mutex);
        sends->requests.push_back(request);
        if (sends->answer) return *sends->answer;
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        nlohmann::json items = nlohmann::json::array();
        bool any_failed = false;
        for (const nlohmann::json& variant : body.value("variants", nlohmann::json::array())) {
            const std::string barcode = variant.value("barcode", "");
            const auto refused = sends->rejected.find(barcode);
            const GenericShape& shape = sends->shape;
            nlohmann::json item = {
                {shape.verdict_key, refused == sends->rejected.end() ? shape.accepted : shape.refused}};
            if (sends->shape.numeric_codes)
                item["barcode"] = generic_code(barcode, true);
            else
                item["sku"] = variant.value("sku", "");
            if (refused != sends->rejected.end()) {
                item["errors"] = {refused->second};
                any_failed = true;
            }
            items.push_back(item);
        }
        const GenericShape& shape = sends->shape;
        nlohmann::json answer = items;
        if (shape.container != "array") {
            const std::string list = shape.container == "result" ? "list" : "items";
            answer = {{"status", any_failed ? shape.partial : "SUCCESS"}, {shape.container, {{list, items}}}};
            answer["id"] = shape.numeric_codes ? nlohmann::json(9001) : nlohmann::json("ext-9001");
        }
        answer = restyle_keys(answer, shape.keys);
        if (shape.xml) return FakeAnswer(as_xml(answer), 200, "application/xml");
        return FakeAnswer(answer.dump());
    };
    for (const char* path : {"/products", "/products/price-stock"}) {
        fake.on("POST", path, handler);
        fake.on("PUT", path, handler);
    }
    fake.otherwise([handler](const RecordedRequest& request) {
        if (request.method == "PUT" && request.path.rfind("/products/", 0) == 0) return handler(request);
        return FakeAnswer(R"({"message":"not scripted"})", 404);
    });
    return sends;
}

}  // namespace velmora::testing
