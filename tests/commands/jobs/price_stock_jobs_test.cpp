// Price/stock jobs end to end on a real profile database: the three enqueue commands with
// their gates and duplicate test, and the runner sending to loopback marketplaces (Trendyol,
// Pazarama, generic) with the sync row, history and queued changes it leaves behind.

#include "core/xml_import/price_stock_jobs.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/jobs/job_runner.hpp"
#include "core/jobs/price_stock_handler.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
#include "fakes/trendyol_fake.hpp"
#include "platform/clock.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;
using testing::kSeedTime;

// Queues price/stock jobs for one seeded product, runs them one at a time and reads the result
// from three places: the request the loopback marketplace received, the product's sync row and the
// state of its changes. A test first gives a marketplace an account, then scripts its answer, then
// enqueues and runs. The answer decides how far the job may go: a plain acceptance completes the
// changes, a batch id leaves them waiting for a second job, and an answer that proves nothing
// leaves them queued without another send.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kPazarama = 2;
// Used with the generic fake, whose API takes a currency beside the price.
constexpr std::int64_t kOpencart = 3;
// The 5 in the path is the supplier_id that account() writes into the settings; the two must
// change together.
constexpr const char* kTrendyolPath = "/integration/inventory/sellers/5/products/price-and-inventory";
// Shared by the enqueue commands and the runner, which refuse an unmanaged listing with the same
// sentence.
constexpr const char* kUnmanaged =
    "Bu pazaryeri yayını yönetim dışı. Fiyat/stok güncellemesi için önce tekrar yönetime alın.";

// Starts each test with one product, three variants and a passed readiness check on three
// marketplaces, but without an account. Tests that need a live send call account(), which also
// marks the product as listed.
class PriceStockJobs : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        // The product comes first, because variant() and ready() write its id into their rows.
        product_ = seed().product(seed().source(), "Kupa");
        // The figures let results be told apart. The two active variants give a lowest price of 80
        // and a stock of 5; the inactive one, at 60 with 7 in stock, would change both if it
        // slipped into a normal send.
        v1_ = variant("S1", "B1", 100.0, 5);
        v2_ = variant("S2", "B2", 80.0, 0);
        v3_ = variant("S3", "B3", 60.0, 7, "inactive");
        ready(kTrendyol);
        ready(kPazarama);
        ready(kOpencart);
        // The fakes are started here because account() stores their base address in the settings.
        trendyol_.start();
        pazarama_.start();
    }

    // A barcode or price of nullopt is stored as NULL.
    std::int64_t variant(const std::string& sku, std::optional<std::string> barcode,
                         std::optional<double> price, std::int64_t stock,
                         const std::string& status = "active") {
        active_.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status, created_at,
            updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)
        )sql",
                        product_, sku, barcode, price, stock, status, kSeedTime, kSeedTime);
        // The highest id is the new row's, since nothing else inserts variants here. It does not
        // depend on which pooled connection did the insert.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM product_variants)sql");
    }

    // Adds a row instead of updating one, so a later call becomes the latest check. That is how a
    // test turns a product from ready to not_ready and back.
    void ready(std::int64_t marketplace_id, const std::string& status = "ready",
               std::optional<std::string> missing = std::nullopt) {
        active_.execute(R"sql(
            INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields,
            checked_at) VALUES (?, ?, ?, ?, ?)
        )sql",
                        marketplace_id, product_, status, missing, kSeedTime);
    }

    //! An active account of the marketplace; live for price/stock unless `mode` says otherwise.
    void account(std::int64_t marketplace_id, const FakeMarketplace& fake, const std::string& mode = "live") {
        // The bearer type together with the token "t" stored below produces the header "Bearer t"
        // that a test looks for. Any mode other than live is passed through as given.
        const json settings = {{"base_url", fake.base()},
                               {"supplier_id", "5"},
                               {"auth_type", "bearer"},
                               {"price_stock_mode", mode}};
        active_.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, created_at,
            updated_at) VALUES (?, 'Hesap', '{"token":"t"}', ?, ?, ?)
        )sql",
                        marketplace_id, settings.dump(), kSeedTime, kSeedTime);
        // Without a publish status a live send would be refused, so an account made here comes
        // with a listed product. A test that needs another status calls listed() again afterwards.
        listed(marketplace_id);
    }

    //! The product as the marketplace took it: only a listed product's price and stock go out live.
    void listed(std::int64_t marketplace_id, const std::string& publish_status = "success") {
        // The marketplace code is copied from its own table, so an unknown id inserts nothing. On
        // an existing row only the publish status changes, and price, stock and batch columns
        // survive. The WHERE also lets SQLite tell the upsert clause from a join condition.
        active_.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
            created_at, updated_at) SELECT ?, id, code, ?, ?, ? FROM marketplaces WHERE id = ?
            ON CONFLICT (product_id, marketplace_id) DO UPDATE SET last_publish_status = excluded.last_publish_status
        )sql",
                        product_, publish_status, kSeedTime, kSeedTime, marketplace_id);
    }

    //! A queued price change of a variant whose price before the change was `old_price`.
    std::int64_t change(std::int64_t variant_id, std::optional<double> old_price,
                        const std::string& detected_at, const std::string& type = "price") {
        // Without an old price the change holds only a stock figure, which is the case of a change
        // that has no price to hold back.
        const std::string old_value =
            old_price ? json{{"sale_price", *old_price}}.dump() : std::string(R"({"stock_quantity":1})");
        active_.execute(R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, old_value, detected_at, status)
            VALUES (?, ?, ?, ?, ?, 'queued')
        )sql",
                        product_, variant_id, type, old_value, detected_at);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM product_changes)sql");
    }

    // The commands take camelCase arguments, and the answer is the job row, either new or the one
    // already waiting.
    json enqueue(const std::string& command, std::int64_t marketplace_id) {
        return ok(command, {{"productId", product_}, {"marketplaceId", marketplace_id}});
    }

    // Takes one due job. Of jobs with the same priority and age the lower id goes first, so tests
    // can rely on the order of enqueueing.
    json run() { return ok("run_next_job"); }

    // Returns the first column of the first row, with markers that keep a missing row apart from a
    // NULL.
    std::string text(std::string_view sql) {
        db::Connection c = active_.acquire();
        db::Statement s = c.prepare(sql);
        if (!s.step()) return "<no row>";
        return s.is_null(0) ? "<null>" : s.column_text(0);
    }

    // The statuses in the order the changes were made, so a test can read them by position, as in
    // "completed,failed".
    std::string changes() {
        return text(
            R"sql(SELECT group_concat(status, ',') FROM (SELECT status FROM product_changes ORDER BY id))sql");
    }

    // Six fields in a fixed order: status, batch id, batch status, price, stock and listing
    // status, with '-' for a NULL. "success|-|-|80.0|5|on_sale" is a send accepted without a
    // batch, while "pending|ty-b-1|submitted|-|-|-" has no marketplace figures yet.
    std::string price_stock_row(std::int64_t marketplace_id) {
        db::Connection c = active_.acquire();
        db::Statement s = c.prepare(R"sql(
            SELECT last_price_stock_status || '|' || coalesce(last_price_stock_batch_id, '-') || '|' ||
            coalesce(last_price_stock_batch_status, '-') || '|' || coalesce(marketplace_sale_price, '-') || '|' ||
            coalesce(marketplace_stock_quantity, '-') || '|' || coalesce(marketplace_listing_status, '-')
            FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        )sql");
        s.bind_all(product_, marketplace_id);
        return s.step() ? s.column_text(0) : "<no row>";
    }

    //! The Trendyol items of the last request: barcode:quantity:salePrice each.
    std::string trendyol_items() {
        // Looks at the last request alone, so it must be read before another send replaces it. The
        // at() below throws if the body has no items list.
        const json body = json::parse(trendyol_.last().body);
        std::string out;
        for (const json& item : body.at("items")) {
            if (!out.empty()) out += ',';
            // Whole prices print without a fraction, so 100.0 in stock 5 reads "B1:5:100".
            out += fmt::format("{}:{}:{}", item["barcode"].get<std::string>(), item["quantity"].get<int>(),
                               item["salePrice"].get<double>());
        }
        return out;
    }

    FakeMarketplace trendyol_;
    FakeMarketplace pazarama_;
    // The ids stay zero until SetUp fills them from the inserted rows.
    std::int64_t product_ = 0;
    std::int64_t v1_ = 0;
    std::int64_t v2_ = 0;
    std::int64_t v3_ = 0;
};

TEST_F(PriceStockJobs, EnqueueGates) {
    // Readiness: only the latest check counts, and closing a sale skips the gate.
    active_.execute(R"sql(DELETE FROM product_marketplace_readiness)sql");
    EXPECT_EQ(error("enqueue_sync_price_stock", {{"productId", product_}, {"marketplaceId", kTrendyol}}),
              "Önce ürün hazırlık kontrolü çalıştırılmalı.");
    // The check failed without listing what is missing, so the refusal falls back to a general
    // reason.
    ready(kTrendyol, "not_ready");
    EXPECT_EQ(error("enqueue_open_marketplace_product_sale",
                    {{"productId", product_}, {"marketplaceId", kTrendyol}}),
              "Ürün gönderime hazır değil: Hazırlık kontrolü geçmedi.");
    // The reasons as sentences, never as a JSON list.
    active_.execute(
        R"sql(UPDATE product_marketplace_readiness SET missing_fields = '["Marka eksik", "Zorunlu attribute eşleşmesi eksik: Materyal."]')sql");
    // The stored list becomes running text: "Marka eksik" gains a full stop, while the second
    // reason already ends in one and gets no other.
    EXPECT_EQ(error("enqueue_sync_price_stock", {{"productId", product_}, {"marketplaceId", kTrendyol}}),
              "Ürün gönderime hazır değil: Marka eksik. Zorunlu attribute eşleşmesi eksik: Materyal.");
    // A refused request must leave nothing in the queue.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs)sql"), 0);
    // Closing skips the readiness gate but still checks that the product exists.
    EXPECT_EQ(error("enqueue_close_marketplace_product_sale", {{"productId", 999}, {"marketplaceId", 1}}),
              "Ürün bulunamadı: #999");
    // The latest check is still not_ready at this point, so the accepted job shows that closing
    // does not ask for it.
    const json closed =
        ok("enqueue_close_marketplace_product_sale", {{"productId", product_}, {"marketplaceId", 1}});
    // The payload is compared as text, so the order of its keys is fixed too. Closing asks for
    // stock only, with the stock forced to zero.
    EXPECT_EQ(
        closed["payload"],
        R"({"product_id":)" + std::to_string(product_) +
            R"(,"marketplace_id":1,"force_stock_zero":true,"scope":"stock_only","trigger":"close_sale"})");
    EXPECT_EQ(closed["status"], "pending");
    EXPECT_EQ(closed["priority"], 70);
    EXPECT_EQ(closed["attempt_count"], 0);
    EXPECT_EQ(closed["max_attempts"], 3);
    EXPECT_EQ(closed["related_entity_type"], "product");
    EXPECT_EQ(closed["related_entity_id"], product_);
    EXPECT_EQ(closed["next_run_at"], closed["created_at"]);

    // Management: a product without a sync record counts as managed; 0 refuses all three.
    ready(kTrendyol);
    // The record is added first and then set to unmanaged, because a product without one would
    // count as managed and pass.
    seed().sync(product_, kTrendyol);
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET is_managed = 0)sql");
    for (const char* command : {"enqueue_sync_price_stock", "enqueue_open_marketplace_product_sale",
                                "enqueue_close_marketplace_product_sale"})
        EXPECT_EQ(error(command, {{"productId", product_}, {"marketplaceId", kTrendyol}}), kUnmanaged)
            << command;
    // The one job is the closing queued earlier; the three refusals added nothing.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs)sql"), 1);
}

TEST_F(PriceStockJobs, QueueingTheSameWorkTwiceWhileItWaitsAddsNone) {
    const json first = enqueue("enqueue_sync_price_stock", kTrendyol);
    EXPECT_EQ(
        first["payload"],
        R"({"product_id":1,"marketplace_id":1,"force_stock_zero":false,"scope":"price_stock","trigger":"manual"})");
    // The same work is already waiting, so the command answers with that job instead of adding
    // another.
    EXPECT_EQ(enqueue("enqueue_sync_price_stock", kTrendyol)["id"], first["id"]);
    // Opening a sale sends the current price and stock, just as a manual sync does. Only the
    // trigger differs, and that does not make it different work.
    EXPECT_EQ(enqueue("enqueue_open_marketplace_product_sale", kTrendyol)["id"], first["id"]);
    // Closing differs in scope and forces the stock to zero, so it cannot share the waiting job.
    const json closing = enqueue("enqueue_close_marketplace_product_sale", kTrendyol);
    EXPECT_NE(closing["id"], first["id"]);
    EXPECT_NE(enqueue("enqueue_sync_price_stock", kPazarama)["id"], first["id"]);
    // A job the import queued (its keys in another order) is the same work.
    const auto imported = xml_import::queue_sync_price_stock_job(active_, product_, kOpencart, std::nullopt,
                                                                 false, clock::now_rfc3339());
    ASSERT_TRUE(imported);
    EXPECT_EQ(enqueue("enqueue_sync_price_stock", kOpencart)["id"], *imported);
    // Four different pieces of work: sync and closing for Trendyol, one sync for Pazarama and one
    // for the generic marketplace.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs)sql"), 4);
    // Once the job has run, the same request queues anew.
    active_.execute(R"sql(UPDATE jobs SET status = 'success' WHERE id = ?)sql",
                    first["id"].get<std::int64_t>());
    // Only open jobs are joined. Once the first has succeeded, the same request gets a new id.
    EXPECT_NE(enqueue("enqueue_sync_price_stock", kTrendyol)["id"], first["id"]);
}

TEST_F(PriceStockJobs, APriceChangedWhileItsJobRunsIsSentByANewJob) {
    account(kTrendyol, trendyol_);
    const json first = enqueue("enqueue_sync_price_stock", kTrendyol);
    // While the first send is at the marketplace, the user changes the price and asks again.
    json again;
    // The callback runs while the first job is still being processed. The null test limits the
    // price change and the second request to the first send; otherwise the second send would queue
    // a third job.
    trendyol_.on("POST", kTrendyolPath, [&](const testing::RecordedRequest&) {
        if (again.is_null()) {
            active_.execute(R"sql(UPDATE product_variants SET sale_price = 120 WHERE id = ?)sql", v1_);
            again = enqueue("enqueue_sync_price_stock", kTrendyol);
        }
        return FakeAnswer(R"({"message":"ok"})");
    });
    EXPECT_EQ(run()["job"]["id"], first["id"]);
    // The first request had already been built with the old price when the change was made.
    EXPECT_EQ(trendyol_items(), "B1:5:100,B2:0:80");
    ASSERT_FALSE(again.is_null());
    // A running job may have read its figures, so joining it would lose the new price; the request
    // has to become a job of its own.
    EXPECT_NE(again["id"], first["id"]);
    EXPECT_EQ(again["status"], "pending");
    EXPECT_EQ(run()["job"]["id"], again["id"]);
    EXPECT_EQ(trendyol_items(), "B1:5:120,B2:0:80");

    // A user's request joining a job the import queued makes it the user's: a closed
    // sale would hold an automatic send back.
    const auto imported = xml_import::queue_sync_price_stock_job(active_, product_, kTrendyol, std::nullopt,
                                                                 false, clock::now_rfc3339());
    ASSERT_TRUE(imported);
    const json joined = enqueue("enqueue_open_marketplace_product_sale", kTrendyol);
    EXPECT_EQ(joined["id"], *imported);
    // The waiting job keeps its id but takes over the user's trigger, so its payload changes in
    // place.
    EXPECT_EQ(json::parse(joined["payload"].get<std::string>())["trigger"], "open_sale");
    // A further manual request leaves the payload as it is, since the job already belongs to the
    // user.
    EXPECT_EQ(enqueue("enqueue_sync_price_stock", kTrendyol)["payload"], joined["payload"]);
}

TEST_F(PriceStockJobs, TrendyolAcceptedAtOnceCompletesTheChanges) {
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    const json result = run();
    EXPECT_EQ(result["job"]["status"], "success");
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(result["message"].get<std::string>().rfind(
                  "Ürün #1 trendyol fiyat/stok sync kuyruğunda işlendi. ", 0),
              0u);
    EXPECT_EQ(trendyol_.last().header("Authorization"), "Bearer t");
    EXPECT_EQ(trendyol_items(), "B1:5:100,B2:0:80");  // active variants only, current prices
    // 80.0 is the lower of the two active prices and 5 is the sum of 5 and 0. The inactive
    // variant, with 60 and 7, enters neither.
    EXPECT_EQ(price_stock_row(kTrendyol), "success|-|-|80.0|5|on_sale");
    EXPECT_EQ(changes(), "completed");
    EXPECT_EQ(text(R"sql(SELECT queued_job_message FROM product_changes)sql"),
              "Fiyat/stok değişimi pazaryerine gönderildi.");
    EXPECT_EQ(text(R"sql(SELECT event_type || '|' || status || '|' || marketplace_id FROM
                          product_change_price_stock_history)sql"),
              "submitted|success|1");
    // The answer carried no batch id, so there is nothing to ask about later.
    EXPECT_EQ(
        active_.query_int64(R"sql(SELECT COUNT(*) FROM jobs WHERE job_type = 'check_marketplace_batch')sql"),
        0);
}

TEST_F(PriceStockJobs, AnUpdateTakenWithAnUnreadableAnswerIsUnconfirmedAndNotSentAgain) {
    account(kTrendyol, trendyol_);
    // A status of 200 with a body that is not JSON: the update may have been taken, but the answer
    // does not prove it.
    trendyol_.on("POST", kTrendyolPath, FakeAnswer("<html><body>OK</body></html>", 200, "text/html"));
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    const json result = run();
    // The job counts as done although the result is open. A failure would schedule a retry and
    // send the same update again.
    EXPECT_EQ(result["job"]["status"], "success");
    // The advice names why: the answer was not read, not a missing batch id.
    EXPECT_NE(result["message"].get<std::string>().find(
                  "Gönderildi, sonucu doğrulanamadı: pazaryeri cevabı okunamadığı için"),
              std::string::npos)
        << result["message"];
    // The figures sent are not the marketplace's until it says it took them.
    EXPECT_EQ(price_stock_row(kTrendyol), "unconfirmed|-|-|-|-|-");
    EXPECT_EQ(changes(), "queued");  // not done until the marketplace says so
    EXPECT_EQ(text(R"sql(SELECT queued_job_message FROM product_changes)sql"),
              "Fiyat/stok değişimi pazaryerine gönderildi; sonucu doğrulanamadı.");
    EXPECT_EQ(text(R"sql(SELECT status FROM product_change_price_stock_history)sql"), "unconfirmed");
    // Neither a retry nor a batch check is left waiting, and the single request counted next
    // confirms that nothing was sent twice.
    EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM jobs WHERE status <> 'success')sql"), "0");
    EXPECT_EQ(trendyol_.count(), 1u);
}

TEST_F(PriceStockJobs, ABatchAnswerWaitsForItsCheckWhereBatchesCanBeAskedFor) {
    // All three marketplaces answer with a batch id, so the differences in the table below come
    // from whether that batch can be queried.
    testing::script_pazarama_sends(pazarama_);
    FakeMarketplace generic;
    testing::script_generic_sends(generic);
    generic.start();
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"batchRequestId":"ty-b-1"})"));
    account(kTrendyol, trendyol_);
    account(kPazarama, pazarama_);
    account(kOpencart, generic);
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    struct Case {
        std::int64_t marketplace_id;
        std::string row;
    };
    // Pazarama and the generic API answer no batch queries: their answer is judged at once.
    // A batch's figures wait for its verdict.
    for (const Case& c : {Case{kTrendyol, "pending|ty-b-1|submitted|-|-|-"},
                          Case{kPazarama, "success|pz-b-1|unsupported|80.0|5|on_sale"},
                          Case{kOpencart, "success|123|unsupported|80.0|5|on_sale"}}) {
        // The batch check that the Trendyol run queues is not due for 30 seconds, so the next run
        // takes the job enqueued here and not the check.
        enqueue("enqueue_sync_price_stock", c.marketplace_id);
        EXPECT_EQ(run()["job"]["status"], "success") << c.marketplace_id;
        EXPECT_EQ(price_stock_row(c.marketplace_id), c.row);
    }
    const json check = json::parse(text(R"sql(SELECT payload FROM jobs WHERE job_type =
        'check_marketplace_batch')sql"));
    // The check job carries all it needs to find the batch again, and its counter starts at 1.
    EXPECT_EQ(check, (json{{"product_id", product_},
                           {"marketplace_id", kTrendyol},
                           {"operation", "sync_price_stock"},
                           {"batch_request_id", "ty-b-1"},
                           {"check_count", 1}}));
    // Two marketplaces have accepted, but the Trendyol batch is still open, so the change may not
    // be closed yet.
    EXPECT_EQ(changes(), "queued");
    EXPECT_EQ(pazarama_.last().target, "/product/updateStockPrice");
    EXPECT_EQ(generic.last().target, "/products/price-stock");
    clock::TimePoint created;
    clock::TimePoint due;
    // Both stamps are parsed before they are subtracted, and a failed parse ends the test instead
    // of comparing default values.
    ASSERT_TRUE(clock::parse_rfc3339(
        text(R"sql(SELECT created_at FROM jobs WHERE job_type = 'check_marketplace_batch' LIMIT 1)sql"),
        created));
    ASSERT_TRUE(clock::parse_rfc3339(
        text(R"sql(SELECT next_run_at FROM jobs WHERE job_type = 'check_marketplace_batch' LIMIT 1)sql"),
        due));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(due - created).count(), 30);
}

TEST_F(PriceStockJobs, AChangeIsDoneOnlyWhenEveryMarketplaceAcceptedIt) {
    account(kTrendyol, trendyol_);
    account(kPazarama, pazarama_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));

    // Both accept: the first success leaves the change queued for the other marketplace.
    pazarama_.on("POST", "/product/updateStockPrice", FakeAnswer(R"({"success":true})"));
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    // Both jobs are queued before the first run, so the first success finds another job still open
    // for the same change.
    enqueue("enqueue_sync_price_stock", kTrendyol);
    enqueue("enqueue_sync_price_stock", kPazarama);
    run();
    EXPECT_EQ(changes(), "queued");
    run();
    EXPECT_EQ(changes(), "completed");

    // One fails for good: the change fails, naming that marketplace, whatever the other did.
    pazarama_.on("POST", "/product/updateStockPrice", FakeAnswer(R"({"error":"kapalı"})", 500));
    // A second change on the other variant, so the first one, already completed, can show that a
    // later failure does not touch it.
    const std::int64_t second = change(v2_, 70.0, "2026-03-01T09:30:00+00:00");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    enqueue("enqueue_sync_price_stock", kPazarama);
    // The setting reaches the jobs already queued. With one attempt the answer 500 is final; with
    // three, the change would still be waiting for a retry.
    active_.execute(R"sql(UPDATE jobs SET max_attempts = 1)sql");
    EXPECT_EQ(run()["job"]["status"], "success");
    const json failed = run();
    EXPECT_EQ(failed["job"]["status"], "failed");
    EXPECT_EQ(changes(), "completed,failed");
    const std::string error = failed["message"];
    // The message begins with the marketplace's name, because one change can go to several and the
    // user must see which one refused.
    EXPECT_EQ(text(R"sql(SELECT queued_job_message FROM product_changes WHERE id = 2)sql"),
              "Pazarama: " + error);
    EXPECT_EQ(
        text(R"sql(SELECT json_extract(new_value, '$.marketplace_result.marketplace') FROM product_changes
                          WHERE id = 2)sql"),
        "pazarama");
    EXPECT_EQ(price_stock_row(kPazarama).substr(0, 7), "failed|");
    // The history keeps both outcomes in order: the accepted send to Trendyol and the failure at
    // Pazarama, though the change itself shows only the failure.
    EXPECT_EQ(
        text(fmt::format(R"sql(SELECT group_concat(marketplace_id || ':' || event_type || ':' || status, ',')
                                     FROM (SELECT * FROM product_change_price_stock_history WHERE change_id = {} ORDER BY id))sql",
                         second)),
        "1:submitted:success,2:failed:failed");
}

TEST_F(PriceStockJobs, AnAccountNotLiveNothingCountsAsSent) {
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    // The account exists and is active, but its mode is not live, so the send is prepared and then
    // kept back.
    account(kPazarama, pazarama_, "stub");
    enqueue("enqueue_sync_price_stock", kPazarama);
    const json result = run();
    EXPECT_EQ(result["job"]["status"], "success");
    const std::string message = result["message"];
    EXPECT_NE(message.find("yerel modda hazırlandı; pazaryerine gönderilmedi."), std::string::npos)
        << message;
    // "local" keeps this outcome apart from a success, and no figures are stored for the
    // marketplace, since it received none.
    EXPECT_EQ(price_stock_row(kPazarama), "local|-|-|-|-|-");
    EXPECT_EQ(
        text(
            R"sql(SELECT last_price_stock_message FROM product_marketplace_syncs WHERE marketplace_id = 2)sql")
            .rfind("Yerel mod: fiyat/stok pazaryerine gönderilmedi. ", 0),
        0u);
    // The change must stay open, or the new price would count as delivered and not go out once the
    // account is live.
    EXPECT_EQ(changes(), "queued");
    EXPECT_EQ(
        text(R"sql(SELECT COUNT(*) FROM product_changes WHERE queued_job_message LIKE '%gönderildi%')sql"),
        "0");
    EXPECT_EQ(
        text(
            R"sql(SELECT group_concat(event_type || ':' || status, ',') FROM product_change_price_stock_history)sql"),
        "local:local");
    // The fake saw no request at all, which proves the point better than the message does.
    EXPECT_EQ(pazarama_.count(), 0u);
}

// A job whose account cannot send (none, switched off, its key refused) waits, saying
// why, and is never finished as a local preview; it sends once the account is back.
TEST_F(PriceStockJobs, AJobWhoseAccountCannotSendWaitsAndNamesIt) {
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    // One waiting run: the job stays pending with its reason, uses up no attempt and leaves the
    // change, the history and the marketplace untouched. It ends by clearing next_run_at, which
    // makes the job due again for the next step.
    const auto waits = [&](const std::string& reason) {
        const json result = run();
        EXPECT_EQ(result["job"]["status"], "pending");
        EXPECT_EQ(result["job"]["attempt_count"], 0);
        EXPECT_EQ(result["job"]["error_message"], reason);
        EXPECT_EQ(result["message"], reason);
        EXPECT_EQ(changes(), "queued");
        EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM product_change_price_stock_history)sql"), "0");
        EXPECT_EQ(trendyol_.count(), 0u);
        // Due again later: the next run finds nothing due yet.
        active_.execute(R"sql(UPDATE jobs SET next_run_at = NULL)sql");
    };
    // Queued once; the same job goes through all three obstacles below and is finally sent.
    enqueue("enqueue_sync_price_stock", kTrendyol);
    waits(
        "Trendyol için kayıtlı pazaryeri hesabı yok; fiyat/stok gönderimi bekliyor. Pazaryeri Hesapları'nda "
        "hesabı ekleyip API bilgilerini doğrulayın; iş ardından kendiliğinden çalışır.");

    // The account now exists but is switched off, so the reason moves on from a missing account to
    // an inactive one.
    account(kTrendyol, trendyol_);
    active_.execute(R"sql(UPDATE marketplace_accounts SET is_active = 0)sql");
    waits(
        "Trendyol hesabı \"Hesap\" pasif; fiyat/stok gönderimi bekliyor. Hesabı Pazaryeri Hesapları'nda "
        "doğrulayıp etkinleştirin; iş ardından kendiliğinden çalışır.");

    active_.execute(
        R"sql(UPDATE marketplace_accounts SET is_active = 1, key_refused_at = '2026-03-01T10:00:00+00:00',
                          key_refused_road = 'Katalog eşitleme')sql");
    waits(
        "Trendyol hesabı \"Hesap\" için API anahtarı pazaryerince reddedildi (Katalog eşitleme, "
        "2026-03-01T10:00:00+00:00); fiyat/stok gönderimi bekliyor. API bilgilerini Pazaryeri Hesapları'nda "
        "yenileyip doğrulayın; iş ardından kendiliğinden çalışır.");

    active_.execute(
        R"sql(UPDATE marketplace_accounts SET key_refused_at = NULL, key_refused_road = NULL)sql");
    // With the refusal cleared, the waiting job needs no new request. The count of one below shows
    // that the earlier runs sent nothing.
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"batchRequestId":"b-1"})"));
    const json sent = run();
    EXPECT_EQ(sent["job"]["status"], "success") << sent.dump();
    EXPECT_EQ(trendyol_.count(), 1u);
}

TEST_F(PriceStockJobs, AListingTakenOutOfManagementRefusesItsQueuedJob) {
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    // Listing the product in account() created the only sync row, so the query needs no condition.
    const std::int64_t sync = active_.query_int64(R"sql(SELECT id FROM product_marketplace_syncs)sql");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    // Switched after the job was queued, so the enqueue gate has already passed and the runner has
    // to test the flag again.
    ok("update_product_marketplace_management", {{"request", {{"sync_id", sync}, {"is_managed", false}}}});
    const json result = run();
    EXPECT_EQ(result["message"], kUnmanaged);
    EXPECT_EQ(result["job"]["status"], "pending");  // retried later, still refused while unmanaged
    EXPECT_EQ(trendyol_.count(), 0u);
}

TEST_F(PriceStockJobs, AClosedSaleHoldsItsPricesAgainstAutomaticSends) {
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    // v1: the newest queued change holds 90 (an older one 70); v2: the newest has no old
    // price, so its own price goes out although an older change holds 50.
    change(v1_, 70.0, "2026-03-01T08:00:00+00:00");
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    change(v2_, 50.0, "2026-03-01T08:00:00+00:00");
    change(v2_, std::nullopt, "2026-03-01T09:00:00+00:00", "price_stock");
    // The table is emptied so that a closing that did ask for readiness would be refused here.
    active_.execute(R"sql(DELETE FROM product_marketplace_readiness)sql");  // closing needs no readiness

    enqueue("enqueue_close_marketplace_product_sale", kTrendyol);
    EXPECT_EQ(run()["job"]["status"], "success");
    // The held price of 90 goes out in place of the current 100, because closing a sale must not
    // reveal the new price. The second variant has no held price in its newest change and sends
    // its own 80.
    EXPECT_EQ(trendyol_items(), "B1:0:90,B2:0:80,B3:0:60");  // inactive variants too, all stock 0
    // The lowest price sent, over 90, 80 and 60, is 60, and the stock is 0, which makes the
    // listing not on sale.
    EXPECT_EQ(price_stock_row(kTrendyol), "success|-|-|60.0|0|not_on_sale");
    EXPECT_EQ(changes(), "queued,queued,queued,queued");  // the held prices were not sent
    EXPECT_NE(text(R"sql(SELECT sale_closed_at FROM product_marketplace_syncs)sql"), "<null>");

    // The import's automatic send leaves the closed listing alone.
    ready(kTrendyol);
    ASSERT_TRUE(xml_import::queue_sync_price_stock_job(
        active_, product_, kTrendyol, std::string("price_stock"), false, clock::now_rfc3339()));
    // The job ends as a success and not as a failure: there is nothing to retry while the sale
    // stays closed by the user.
    const json automatic = run();
    EXPECT_EQ(automatic["job"]["status"], "success");
    EXPECT_NE(automatic["message"].get<std::string>().find("satışı kapalı"), std::string::npos);
    EXPECT_EQ(trendyol_.count(), 1u);
    EXPECT_EQ(changes(), "queued,queued,queued,queued");

    // An automatic stock-zero send (the product left its feed) is no closing by the user.
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET sale_closed_at = NULL)sql");
    // The fifth argument forces the stock to zero. The mark of a closed sale was cleared just
    // above, so this automatic send is not held back.
    ASSERT_TRUE(xml_import::queue_sync_price_stock_job(active_, product_, kTrendyol, std::nullopt, true,
                                                       clock::now_rfc3339()));
    run();
    EXPECT_EQ(trendyol_.count(), 2u);
    // Stock zero alone does not mark the sale as closed. With the mark set, later automatic sends
    // would be held back as if the user had closed the sale.
    EXPECT_EQ(text(R"sql(SELECT sale_closed_at FROM product_marketplace_syncs)sql"), "<null>");

    // Opening the sale sends the current prices and stock and closes the changes.
    enqueue("enqueue_open_marketplace_product_sale", kTrendyol);
    // This send carries the current prices, so all four changes are settled together, including
    // those that were older than the newest of their variant.
    run();
    EXPECT_EQ(trendyol_items(), "B1:5:100,B2:0:80");
    EXPECT_EQ(changes(), "completed,completed,completed,completed");
    EXPECT_EQ(text(R"sql(SELECT sale_closed_at FROM product_marketplace_syncs)sql"), "<null>");
}

TEST_F(PriceStockJobs, AVariantWithoutWhatASendNeedsHoldsItAndSaysWhy) {
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    struct Case {
        std::string setup;
        std::string message;  // after "Ürün #1 trendyol: Fiyat/stok gönderimi bekletildi. "
    };
    // A variant is named by its SKU, or by its barcode when it has none, as the second case shows.
    // That case also has two faults at once, and the message lists both.
    for (const Case& c :
         {Case{"UPDATE product_variants SET barcode = '  ' WHERE id = 2", "S2 varyantının barkodu yok."},
          Case{
              "UPDATE product_variants SET sku = NULL, sale_price = NULL WHERE id = 1",
              "B1 varyantının stok kodu (SKU) yok. B1 varyantının geçerli bir satış fiyatı yok (boş, 0 ya da "
              "negatif)."},
          Case{"UPDATE product_variants SET sale_price = -5 WHERE id = 1",
               "S1 varyantının geçerli bir satış fiyatı yok (boş, 0 ya da negatif)."}}) {
        // Each case from the whole variants.
        active_.execute(R"sql(UPDATE product_variants SET sku = 'S' || id, barcode = 'B' || id,
                              sale_price = 100 - 20 * (id - 1))sql");
        // The statement before this one resets prices to 100, 80 and 60 by id, so the fault of one
        // case does not carry over to the next.
        active_.execute(c.setup);
        // The earlier job is removed so that the command creates a fresh one for this case.
        active_.execute(R"sql(DELETE FROM jobs)sql");
        enqueue("enqueue_sync_price_stock", kTrendyol);
        const json result = run();
        EXPECT_EQ(result["message"], "Ürün #1 trendyol: Fiyat/stok gönderimi bekletildi. " + c.message);
        // Failed after a single run, although these jobs allow three attempts: trying again cannot
        // supply a missing barcode or price.
        EXPECT_EQ(result["job"]["status"], "failed");
        // The card reads the reason off the listing's record.
        EXPECT_EQ(text(R"sql(SELECT last_price_stock_status || ' ' || last_price_stock_message
                             FROM product_marketplace_syncs)sql"),
                  "failed Ürün #1 trendyol: Fiyat/stok gönderimi bekletildi. " + c.message);
    }
    EXPECT_EQ(trendyol_.count(), 0u);

    // A variant sold out without a price of its own goes at the price the listing last had.
    active_.execute(R"sql(UPDATE product_variants SET sale_price = 100 - 20 * (id - 1))sql");
    active_.execute(R"sql(UPDATE product_variants SET sale_price = 0, stock_quantity = 0 WHERE id = 1)sql");
    // The price the listing last had. Variant 1 now has neither a price nor stock, so 95 fills the
    // gap, and its quantity of 0 still reaches the marketplace.
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET marketplace_sale_price = 95)sql");
    active_.execute(R"sql(DELETE FROM jobs)sql");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    EXPECT_EQ(run()["job"]["status"], "success");
    EXPECT_EQ(trendyol_items(), "B1:0:95,B2:0:80");

    // With no active variant left there is nothing to send, and the job says so instead of sending
    // an empty list.
    active_.execute(R"sql(UPDATE product_variants SET status = 'inactive')sql");
    active_.execute(R"sql(DELETE FROM jobs)sql");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    EXPECT_EQ(run()["message"], "Fiyat/stok sync için aktif varyant bulunamadı.");
}

TEST_F(PriceStockJobs, AListedProductsDropToZeroGoesOutWhateverReadinessSays) {
    // On sale with stock; a mapping change since made its readiness fail.
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    // The listing is known to have stock at the marketplace, so holding back the drop to zero
    // would let it go on selling.
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET marketplace_stock_quantity = 47)sql");
    ready(kTrendyol, "not_ready", R"(["Zorunlu attribute eşleşmesi eksik: Materyal."])");
    // Sets the stock of all variants to zero. Variant 1 had 5, so the sum falls from 5 to 0.
    active_.execute(R"sql(UPDATE product_variants SET stock_quantity = 0)sql");
    ASSERT_TRUE(xml_import::queue_sync_price_stock_job(
        active_, product_, kTrendyol, std::string("price_stock"), false, clock::now_rfc3339()));
    EXPECT_EQ(run()["job"]["status"], "success");
    // Ends the test if nothing was sent, because the item list below reads the last request.
    ASSERT_EQ(trendyol_.count(), 1u);
    EXPECT_EQ(trendyol_items(), "B1:0:100,B2:0:80");
    EXPECT_EQ(price_stock_row(kTrendyol), "success|-|-|80.0|0|not_on_sale");

    // Nor does a listing the listed import matched, never judged, wait for a check.
    active_.execute(R"sql(DELETE FROM product_marketplace_readiness)sql");
    // A listing found by matching and not by publishing. The readiness rows are gone too, so the
    // status alone has to let the send through.
    listed(kTrendyol, "matched");
    active_.execute(R"sql(UPDATE product_marketplace_syncs SET last_price_stock_status = NULL)sql");
    active_.execute(R"sql(UPDATE product_variants SET stock_quantity = 3 WHERE id = ?)sql", v1_);
    enqueue("enqueue_sync_price_stock", kTrendyol);
    EXPECT_EQ(run()["job"]["status"], "success");
    EXPECT_EQ(trendyol_items(), "B1:3:100,B2:0:80");
}

TEST_F(PriceStockJobs, AJobWorksInTheProfileItWasTakenFrom) {
    account(kTrendyol, trendyol_);
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    enqueue("enqueue_sync_price_stock", kTrendyol);
    // The link keeps the first profile's pool, even after another profile becomes active.
    const ActiveCatalogLink taken = state_->active_catalog_link();
    const json created = ok("create_profile", {{"request", {{"name", "İkinci"}}}});
    std::int64_t second = 0;
    // The answer lists the profiles; the new one is the one whose code is not "default".
    for (const json& profile : created["profiles"])
        if (profile["code"] != "default") second = profile["id"];
    ok("activate_profile", {{"request", {{"profile_id", second}}}});
    // If the switch had not taken place, the rest of the test would pass without proving anything.
    ASSERT_FALSE(state_->active_pool().same_pool(active_));

    const auto run = jobs::run_one_job(*state_, taken);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->job.status, "success");
    // Read through active_, which still points at the first profile, and the next check shows the
    // second one untouched.
    EXPECT_EQ(price_stock_row(kTrendyol), "success|-|-|80.0|5|on_sale");
    EXPECT_EQ(state_->active_pool().query_int64(R"sql(SELECT COUNT(*) FROM product_marketplace_syncs)sql"),
              0);
}

TEST_F(PriceStockJobs, ABatchIsJudgedVariantByVariant) {
    account(kTrendyol, trendyol_);
    // The script returns its state, so the test can decide which barcodes the marketplace knows
    // before the send.
    const auto inventory = testing::script_trendyol_inventory(trendyol_, "5");
    inventory->known = {"B1"};  // B2 has no listing: refused
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    change(v2_, 70.0, "2026-03-01T09:00:00+00:00");
    enqueue("enqueue_sync_price_stock", kTrendyol);
    // The first run only hands over the batch; the verdict comes from the check job it queues.
    run();
    EXPECT_EQ(price_stock_row(kTrendyol), "pending|pi-1|submitted|-|-|-");
    // The check would be due 30 seconds later. Clearing the time makes it due now, so the test
    // need not wait.
    active_.execute(R"sql(UPDATE jobs SET next_run_at = NULL WHERE status = 'pending')sql");
    run();
    // Partly refused: the figures sent are not the marketplace's.
    EXPECT_EQ(price_stock_row(kTrendyol), "partial|pi-1|COMPLETED|-|-|-");
    // The accepted variant's change takes the listing's own message, while the refused one gets
    // its item's reason with the marketplace's name in front.
    EXPECT_EQ(text(R"sql(SELECT group_concat(status || ':' || queued_job_message, ', ') FROM
                          (SELECT * FROM product_changes ORDER BY id))sql"),
              "completed:" + text(R"sql(SELECT last_price_stock_message FROM product_marketplace_syncs)sql") +
                  ", failed:Trendyol: Ürün bulunamadı.");
}

TEST_F(PriceStockJobs, ARefusedItemOfASendWithoutBatchQueriesFailsItsVariantOnly) {
    account(kPazarama, pazarama_);
    const auto sends = testing::script_pazarama_results(pazarama_);
    // Refuses one of the two items and gives the reason, while the request as a whole is still
    // answered.
    sends->rejected = {{"B2", "Stok kodu eşleşmedi"}};
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    change(v2_, 70.0, "2026-03-01T09:00:00+00:00");
    enqueue("enqueue_sync_price_stock", kPazarama);
    // The job did its work, so it succeeds; the refusal is recorded on the change of that variant
    // instead.
    EXPECT_EQ(run()["job"]["status"], "success");
    // The batch id the answer's envelope carries is kept, never asked about.
    EXPECT_EQ(price_stock_row(kPazarama), "partial|pz-b-1|unsupported|-|-|-");
    EXPECT_EQ(changes(), "completed,failed");
    EXPECT_EQ(text(R"sql(SELECT queued_job_message FROM product_changes WHERE id = 2)sql"),
              "Pazarama: Stok kodu eşleşmedi");
    EXPECT_EQ(text(R"sql(SELECT COUNT(*) FROM jobs WHERE job_type = 'check_marketplace_batch')sql"), "0");
}

TEST_F(PriceStockJobs, AnAnswerThatSaysNothingIsNoSuccessAndLeavesNoEarlierBatchBehind) {
    account(kTrendyol, trendyol_);
    // Traces of an earlier batch. A new send must clear them, or the row would pair the new status
    // with the old batch id.
    active_.execute(R"sql(
        UPDATE product_marketplace_syncs SET last_price_stock_status = 'success', last_price_stock_batch_id = 'old',
        last_price_stock_batch_status = 'COMPLETED'
    )sql");
    // Both bodies are valid JSON but contain neither a batch id nor a word of acceptance.
    for (const char* body : {"{}", "[]"}) {
        trendyol_.on("POST", kTrendyolPath, FakeAnswer(body));
        // Each pass adds another change, so two are queued after the loop.
        change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
        enqueue("enqueue_sync_price_stock", kTrendyol);
        run();
        EXPECT_EQ(price_stock_row(kTrendyol), "unconfirmed|-|-|-|-|-") << body;
        EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT status) FROM product_changes)sql"), "queued")
            << body;
    }
    // An empty 2xx has nothing to say against its status: the update is taken.
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(""));
    enqueue("enqueue_sync_price_stock", kTrendyol);
    run();
    EXPECT_EQ(price_stock_row(kTrendyol), "success|-|-|80.0|5|on_sale");
    // DISTINCT folds the two changes into one word, so a single "completed" means that neither was
    // left behind.
    EXPECT_EQ(text(R"sql(SELECT group_concat(DISTINCT status) FROM product_changes)sql"), "completed");
}

TEST_F(PriceStockJobs, AProductTheMarketplaceNeverTookGetsNoLiveSend) {
    account(kTrendyol, trendyol_);
    // Replaces the "success" that account() wrote, so the marketplace has not taken the product.
    listed(kTrendyol, "local_only");
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    change(v1_, 90.0, "2026-03-01T09:00:00+00:00");
    for (const char* command : {"enqueue_sync_price_stock", "enqueue_open_marketplace_product_sale",
                                "enqueue_close_marketplace_product_sale"}) {
        active_.execute(R"sql(DELETE FROM jobs)sql");
        // The enqueue commands accept the request; the refusal comes when the job runs and looks
        // at the listing.
        enqueue(command, kTrendyol);
        const std::string message = run()["message"];
        EXPECT_TRUE(message.starts_with("Ürün bu pazaryerinde yayında değil")) << command << ": " << message;
    }
    // The import's own send passes it over without a failed job; the changes it cannot carry
    // end with the reason instead of staying "Kuyrukta" beside a finished job.
    active_.execute(R"sql(DELETE FROM jobs)sql");
    ASSERT_TRUE(xml_import::queue_sync_price_stock_job(active_, product_, kTrendyol, std::nullopt, false,
                                                       clock::now_rfc3339()));
    const json automatic = run();
    // A user's request gets the refusal as its message, while the import's send ends quietly,
    // because nobody asked for this listing.
    EXPECT_EQ(automatic["job"]["status"], "success");
    EXPECT_EQ(trendyol_.count(), 0u);
    // Nothing will carry this change any more, so it may not stay queued.
    EXPECT_EQ(changes(), "failed");
    EXPECT_NE(text(R"sql(SELECT queued_job_message FROM product_changes)sql").find("yayında değil"),
              std::string::npos);
}

TEST(VariantStockSummary, LowestPriceStockSumFirstCurrency) {
    using Item = marketplace::MarketplacePriceStockItem;
    struct Case {
        std::vector<Item> items;
        double price;
        std::int64_t stock;
        std::string status;
    };
    // In the first case the lowest price, 3, is in USD, yet the currency is TRY: it is taken from
    // the first item and not from the cheapest. In the second case the stocks 0 and 2 add up to 2,
    // so one variant in stock is enough for the listing to be on sale.
    for (const Case& c :
         {Case{{{1, "a", "a", 5, "TRY", 0}, {2, "b", "b", 3, "USD", 0}, {3, "c", "c", 4, "EUR", 0}},
               3,
               0,
               "not_on_sale"},
          Case{{{1, "a", "a", 5, "TRY", 0}, {2, "b", "b", 7, "USD", 2}}, 5, 2, "on_sale"}}) {
        const jobs::MarketplaceLiveSnapshot snapshot = jobs::variant_stock_summary(c.items);
        EXPECT_EQ(snapshot.sale_price, c.price);
        EXPECT_EQ(snapshot.stock_quantity, c.stock);
        EXPECT_EQ(snapshot.currency, "TRY");
        EXPECT_EQ(snapshot.listing_status, c.status);
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Uses the fixture from above, which is reachable because an unnamed namespace reopened in the
// same translation unit is the same namespace.
TEST_F(PriceStockJobs, ANegativeStockGoesOutAsZeroAndAForeignPriceNeverToTrendyol) {
    FakeMarketplace generic;
    testing::script_generic_sends(generic);
    generic.start();
    trendyol_.on("POST", kTrendyolPath, FakeAnswer(R"({"message":"ok"})"));
    account(kTrendyol, trendyol_);
    account(kOpencart, generic);
    // A stock of -3, as overselling can leave behind. The row itself keeps this value, and only
    // the outgoing figure is raised to zero.
    active_.execute(R"sql(UPDATE product_variants SET stock_quantity = -3 WHERE id = ?)sql", v1_);
    for (const std::int64_t marketplace : {kTrendyol, kOpencart}) {
        enqueue("enqueue_sync_price_stock", marketplace);
        const json result = run();
        EXPECT_EQ(result["job"]["status"], "success") << marketplace;
        // The message names the variant and its true figure, so the user learns that the zero was
        // not the stored stock.
        EXPECT_NE(result["message"].get<std::string>().find(
                      "Stoğu negatif olan varyantlar için 0 gönderildi: S1 (-3)."),
                  std::string::npos)
            << result["message"];
    }
    EXPECT_EQ(trendyol_items(), "B1:0:100,B2:0:80");
    const json sent = json::parse(generic.last().body);
    // The whole body is searched, so the negative number may not appear under any key.
    EXPECT_EQ(sent.dump().find("-3"), std::string::npos) << sent.dump();

    // A price in dollars is held for Trendyol, which reads every price as lira, and still
    // goes to the generic API beside its currency.
    active_.execute(R"sql(UPDATE product_variants SET stock_quantity = 4, currency = 'USD' WHERE id = ?)sql",
                    v1_);
    // Remembered so that the check below can show that the held job added no request.
    const std::size_t trendyol_sends = trendyol_.count();
    enqueue("enqueue_sync_price_stock", kTrendyol);
    const json held = run();
    // Held as a final failure, since sending 100 dollars would be read as 100 lira. The generic
    // job that follows uses the same variant and succeeds.
    EXPECT_EQ(held["job"]["status"], "failed");
    EXPECT_EQ(held["message"],
              "Ürün #1 trendyol: Fiyat/stok gönderimi bekletildi. S1 varyantının fiyatı USD cinsinden; bu "
              "pazaryeri yalnızca TRY fiyat alır.");
    EXPECT_EQ(trendyol_.count(), trendyol_sends);
    enqueue("enqueue_sync_price_stock", kOpencart);
    EXPECT_EQ(run()["job"]["status"], "success");
    EXPECT_NE(generic.last().body.find("USD"), std::string::npos) << generic.last().body;
}

}  // namespace
}  // namespace velmora
