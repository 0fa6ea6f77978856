#pragma once
// Scripts a FakeMarketplace with a plain JSON marketplace API: orders under "orders",
// and the product, price/stock and invoice-link sends.

#include <nlohmann/json.hpp>

#include "fakes/fake_marketplace.hpp"

namespace velmora::testing {

inline void script_generic_orders(FakeMarketplace& fake, const nlohmann::json& orders) {
    fake.on("GET", "/orders", FakeAnswer(nlohmann::json{{"orders", orders}}.dump()));
}

inline void script_generic_sends(FakeMarketplace& fake, const std::string& method = "POST") {
    for (const char* path : {"/products", "/products/price-stock", "/orders/invoice-link"})
        fake.on(method, path, FakeAnswer(R"({"id":"ext-9","batchRequestId":123,"message":"accepted"})"));
}

}  // namespace velmora::testing
