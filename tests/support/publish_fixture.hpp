/*
 * Prepares a product that can be published, so a test only adds an account, queues a job and calls
 * run(). The job reads the mappings, readiness and account from the database and talks to the
 * fake, whose answers the test scripts. Results are compared as short strings made from the sync
 * row and the pending check jobs. The batch id b-1 ties together the scripted path, the queued
 * check and the open sync row. Job times follow the clock inherited from ImportFixture.
 */
#pragma once
// Publish and batch-check jobs on a real profile database: one product with one variant,
// mapped and ready on Trendyol (1), Pazarama (2) and OpenCart (3), the runner, and a
// loopback fake for the marketplaces' seller APIs.

#include <fmt/format.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "core/jobs/job_runner.hpp"
#include "core/jobs/job_table.hpp"
#include "fakes/fake_marketplace.hpp"
#include "support/import_fixture.hpp"

namespace velmora::testing {

using namespace std::chrono_literals;

constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kPazarama = 2;
constexpr std::int64_t kOpencart = 3;

// Holds the seller id 77 that add_account fills in by default and the batch id b-1 used by
// enqueue_check and open_batch. Change them together, or a check asks for a path that script_batch
// did not script.
constexpr const char* kBatchPath = "/integration/product/sellers/77/products/batch-requests/b-1";

class PublishJobs : public ImportFixture {
protected:
    PublishJobs() {
        // Started before any account is added, because add_account stores the fake's base address
        // in the settings.
        fake.start();
        product = add_product(add_source(add_supplier()), "Elbise");
        pool.execute(
            R"sql(UPDATE products SET brand = 'Mavi', category_path = 'Giyim > Elbise' WHERE id = ?)sql",
            product);
        // Written directly because add_variant sets neither a barcode nor a status.
        pool.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
            updated_at) VALUES (?, 'SKU-1', '8690001', 149.9, 3, 'active', 't', 't')
        )sql",
                     product);
        // The mapping texts must equal the brand and category_path set on the product above. All
        // three marketplaces share the mapped ids 411 and 9, so an expected payload uses the same
        // ids for each.
        for (const std::int64_t marketplace : {kTrendyol, kPazarama, kOpencart}) {
            pool.execute(R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (?, 'Giyim > Elbise', '411', 1, 't', 't')
            )sql",
                         marketplace);
            pool.execute(R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                created_at, updated_at) VALUES (?, 'Mavi', '9', 1, 't', 't')
            )sql",
                         marketplace);
            mark_ready(marketplace);
        }
    }

    void mark_ready(std::int64_t marketplace, const std::string& status = "ready") {
        // A plain insert with no conflict clause, and the constructor has already run it once for
        // each of the three marketplaces.
        pool.execute(R"sql(
            INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields,
            checked_at) VALUES (?, ?, ?, NULL, ?)
        )sql",
                     marketplace, product, status, clock::format_rfc3339(now));
    }

    //! The marketplace's active account, live on the fake unless `settings` says otherwise.
    void add_account(std::int64_t marketplace, nlohmann::json settings = {{"submit_mode", "live"}}) {
        // Only these three keys are filled in when absent. Passing `settings` replaces the whole
        // default, so an object without submit_mode is stored without it and not as live.
        if (!settings.contains("base_url")) settings["base_url"] = fake.base();
        if (!settings.contains("supplier_id")) settings["supplier_id"] = "77";
        if (!settings.contains("auth_type")) settings["auth_type"] = "basic";
        // The credentials text has a space on each side of the JSON, so its reader has to accept
        // surrounding blanks.
        pool.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
            created_at, updated_at) VALUES (?, 'Hesap', ' {"api_key":"k","api_secret":"s"} ', ?, 1, 't', 't')
        )sql",
                     marketplace, settings.dump());
    }

    std::int64_t enqueue(const std::string& type, const nlohmann::json& payload, std::int64_t priority = 60) {
        // Held until the function returns. Test executables refuse a second lease taken while one
        // is held, so nothing here may call a helper that uses the pool.
        db::Connection connection = pool.acquire();
        return jobs::insert_job(connection,
                                jobs::NewJob{type, priority, payload.dump(), "product", product, {}},
                                clock::format_rfc3339(now));
    }
    std::int64_t enqueue_publish(std::int64_t marketplace) {
        return enqueue("publish_product", {{"product_id", product}, {"marketplace_id", marketplace}});
    }
    // check_count goes into the payload as given, so a test can start at a later check without
    // running the earlier ones.
    std::int64_t enqueue_check(std::int64_t marketplace, std::int64_t check_count,
                               const std::string& operation = "publish_product") {
        return enqueue("check_marketplace_batch",
                       {{"product_id", product},
                        {"marketplace_id", marketplace},
                        {"operation", operation},
                        {"batch_request_id", "b-1"},
                        {"check_count", check_count}},
                       75);
    }

    //! One runner call on the profile active now; the run's message, "<none>" when nothing was due.
    std::string run() {
        // Runs on the state's active profile, whereas `pool` stays on the one active at
        // construction. When nothing is due last_job is left alone and still holds the job of an
        // earlier run.
        const auto result = jobs::run_one_job(state, state.active_catalog_link());
        if (!result) return "<none>";
        last_job = result->job;
        return result->message;
    }

    //! The publish side of the sync row: status|message|external id|batch id|batch status|checked.
    std::string publish_side(const db::Pool& where) {
        // Reads the first sync row without a filter, so the table should hold just one. Status and
        // message must be set, because joining a NULL with || makes the whole text NULL; the other
        // parts show '-' instead. After open_batch() the answer is
        // "pending|Gönderim|-|b-1|submitted|-".
        db::Connection connection = where.acquire();
        db::Statement stmt = connection.prepare(R"sql(
            SELECT last_publish_status || '|' || last_publish_message || '|' || coalesce(external_product_id, '-')
            || '|' || coalesce(last_publish_batch_id, '-') || '|' || coalesce(last_publish_batch_status, '-')
            || '|' || coalesce(last_publish_batch_checked_at, '-') FROM product_marketplace_syncs
        )sql");
        return stmt.step() ? stmt.column_text(0) : "<no row>";
    }
    std::string publish_side() { return publish_side(pool); }

    //! The payloads and due times of the pending check jobs, oldest first.
    std::string pending_checks() {
        // Each job reads as payload@due time, separated by spaces. With no pending check
        // group_concat gives NULL, which becomes '-'; an aggregate still returns one row, so "<no
        // row>" cannot appear.
        return text(R"sql(
            SELECT coalesce(group_concat(payload || '@' || next_run_at, ' '), '-') FROM (SELECT * FROM jobs
            WHERE job_type = 'check_marketplace_batch' AND status = 'pending' ORDER BY id)
        )sql");
    }

    // Gives the text for a moment relative to the test clock without moving it, for comparing with
    // stored times.
    std::string stamp(std::chrono::seconds offset = {}) const { return clock::format_rfc3339(now + offset); }

    //! The publish side as a live send with batch b-1 left it.
    void open_batch(std::int64_t marketplace = kTrendyol) {
        // Clears the sync rows of every marketplace first, so publish_side() finds only the row
        // written here.
        pool.execute(R"sql(DELETE FROM product_marketplace_syncs)sql");
        pool.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
            last_publish_message, last_publish_batch_id, last_publish_batch_status, created_at, updated_at)
            VALUES (?, ?, 'trendyol', 'pending', 'Gönderim', 'b-1', 'submitted', 't', 't')
        )sql",
                     product, marketplace);
    }

    void script_batch(const std::string& answer) { fake.on("GET", kBatchPath, FakeAnswer(answer)); }

    // Belongs to the derived class, so it is destroyed before the inherited state and pool.
    FakeMarketplace fake;
    std::int64_t product = 0;
    JobRow last_job;
};

}  // namespace velmora::testing
