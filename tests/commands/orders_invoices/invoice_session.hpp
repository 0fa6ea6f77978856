#pragma once
// A real application with seeded orders and a loopback marketplace for the invoice
// commands; the clock stands at 2026-03-02T09:00:00.

#include <nlohmann/json.hpp>

#include "fakes/fake_marketplace.hpp"
#include "platform/clock.hpp"
#include "support/order_seed.hpp"
#include "support/product_session.hpp"

namespace velmora::testing {

inline constexpr const char* kInvoiceClock = "2026-03-02T09:00:00+00:00";

class InvoiceSession : public ProductSession {
protected:
    InvoiceSession() { clock::parse_rfc3339(kInvoiceClock, now_); }

    OrderSeed orders() const { return OrderSeed{active_}; }

    //! The settings of an account whose invoice-link send goes live to the fake.
    std::string live_settings(const std::string& extra = "") const {
        return R"({"base_url":")" + fake_.base() + R"(","invoice_submission_mode":"live")" + extra + "}";
    }

    clock::TimePoint now_{};
    clock::ScopedSource frozen_{[this] { return now_; }};
    FakeMarketplace fake_;
};

}  // namespace velmora::testing
