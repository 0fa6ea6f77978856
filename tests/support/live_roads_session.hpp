#pragma once
// One live Trendyol account (every mode live, on the loopback fake) and one product that is
// ready, mapped and priced, with every command road that calls the marketplace for it: the
// account test, the catalogue sync, the order import, the published counts, the price/stock
// and publish jobs, both batch checks and the invoice-link send.

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/orders_invoices/invoice_session.hpp"
#include "platform/credential_store.hpp"

namespace velmora::testing {

//! A road and the call that takes it once; the call answers the command's answer text.
struct LiveRoad {
    const char* name;
    std::function<std::string()> call;
};

class LiveRoadsSession : public InvoiceSession {
protected:
    //! Saves the account (id 1) with `credentials` and seeds the product; the fake must be
    //! scripted and started before.
    void seed_live_account(const nlohmann::json& credentials) {
        const nlohmann::json settings = {{"base_url", fake_.base()},   {"supplier_id", "42"},
                                         {"auth_type", "basic"},       {"catalog_mode", "live"},
                                         {"order_mode", "live"},       {"submit_mode", "live"},
                                         {"price_stock_mode", "live"}, {"invoice_submission_mode", "live"}};
        ok("save_marketplace_account", {{"request",
                                         {{"marketplace_id", 1},
                                          {"name", "Trendyol"},
                                          {"credentials", credentials.dump()},
                                          {"settings", settings.dump()},
                                          {"is_active", true}}}});
        product_ = seed().product(seed().source(), "Kupa");
        active_.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
            created_at, updated_at) VALUES (?, 'S1', 'B1', 100, 5, 'active', ?, ?)
        )sql",
                        product_, kSeedTime, kSeedTime);
        active_.execute(R"sql(
            INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, checked_at)
            VALUES (1, ?, 'ready', ?)
        )sql",
                        product_, kSeedTime);
        // What a publish payload needs: a mapped brand and category.
        active_.execute(
            R"sql(UPDATE products SET brand = 'Mavi', category_path = 'Ev > Kupa' WHERE id = ?)sql",
            product_);
        active_.execute(R"sql(
            INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
            is_active, created_at, updated_at) VALUES (1, 'Ev > Kupa', '411', 1, 't', 't')
        )sql");
        active_.execute(R"sql(
            INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
            created_at, updated_at) VALUES (1, 'Mavi', '9', 1, 't', 't')
        )sql");
    }

    //! A batch of `operation` left open on the product's sync row, and its final check queued.
    void queue_open_batch_check(const std::string& operation, const std::string& batch) {
        const bool publish = operation == "publish_product";
        active_.execute(fmt::format(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, {0}_batch_id,
            {0}_batch_status, created_at, updated_at) VALUES (?, 1, 'trendyol', ?, 'IN_PROGRESS', 't', 't')
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET {0}_batch_id = excluded.{0}_batch_id,
            {0}_batch_status = 'IN_PROGRESS'
        )sql",
                                    publish ? "last_publish" : "last_price_stock"),
                        product_, batch);
        queue("check_marketplace_batch", 75,
              fmt::format(R"({{"product_id":{},"marketplace_id":1,"operation":"{}","batch_request_id":"{}",)"
                          R"("check_count":1}})",
                          product_, operation, batch));
    }

    //! A due job that runs once: its failure is final and recorded.
    void queue(const std::string& type, int priority, const std::string& payload) {
        active_.execute(R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, next_run_at, max_attempts, created_at, updated_at)
            VALUES (?, 'pending', ?, ?, ?, 1, ?, ?)
        )sql",
                        type, priority, payload, kInvoiceClock, kInvoiceClock, kInvoiceClock);
    }

    //! Every road that calls the marketplace for the account, in an order each can follow.
    std::vector<LiveRoad> live_roads() {
        const auto run_jobs = [this] { return run("run_due_jobs", {{"limit", 10}}).text; };
        return {
            {"account test",
             [this] {
                 return run("test_marketplace_account", {{"request", {{"account_id", 1}}}}).text;
             }},
            {"catalogue sync",
             [this] {
                 return run("sync_marketplace_catalog", {{"marketplaceId", 1}}).text;
             }},
            {"orders", [this] { return run("import_marketplace_orders").text; }},
            {"counts",
             [this] {
                 return run("get_trendyol_published_product_counts", {{"request", {{"account_id", 1}}}}).text;
             }},
            {"price/stock job",
             [this, run_jobs] {
                 // Only a listing the marketplace took gets live price/stock.
                 active_.execute(R"sql(
                     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                     last_publish_status, created_at, updated_at) VALUES (?, 1, 'trendyol', 'success', 't', 't')
                     ON CONFLICT (product_id, marketplace_id) DO UPDATE SET last_publish_status = 'success'
                 )sql",
                                 product_);
                 queue("sync_price_stock", 70,
                       R"({"product_id":)" + std::to_string(product_) + R"(,"marketplace_id":1})");
                 return run_jobs();
             }},
            {"publish job",
             [this, run_jobs] {
                 queue("publish_product", 60,
                       R"({"product_id":)" + std::to_string(product_) + R"(,"marketplace_id":1})");
                 return run_jobs();
             }},
            {"publish batch check",
             [this, run_jobs] {
                 queue_open_batch_check("publish_product", "b-1");
                 return run_jobs();
             }},
            {"price/stock batch check",
             [this, run_jobs] {
                 queue_open_batch_check("sync_price_stock", "p-1");
                 return run_jobs();
             }},
            {"link send",
             [this] {
                 const std::int64_t invoice = orders().issued_invoice(
                     orders().ready_order({.marketplace_id = 1, .marketplace_code = "trendyol"}));
                 return run("submit_invoice_to_marketplace", {{"invoiceId", invoice}}).text;
             }},
        };
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
    std::int64_t product_ = 0;
};

}  // namespace velmora::testing
