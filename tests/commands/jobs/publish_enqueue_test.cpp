// Queueing publish jobs on real profile databases: the product is checked as it is now,
// the gate decides, a pending or running job of the pair is reused, batches keep their order and
// refusals, and a profile that reads a main catalogue keys everything to the catalogue.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/marketplaces/product_payload_builder.hpp"
#include "support/error_of.hpp"
#include "support/readiness_session.hpp"

namespace velmora {
namespace {

using testing::kTrendyol;

// Fixture for both queueing commands, with the marketplace fixed to Trendyol: a test passes
// product ids and gets back the queued job, the batch result or the refusal text. What the
// commands leave behind is then counted in the job and readiness tables.
class PublishEnqueueTest : public testing::ReadinessSession {
protected:
    nlohmann::json publish(std::int64_t product_id) {
        return ok("enqueue_publish_product", {{"productId", product_id}, {"marketplaceId", kTrendyol}});
    }
    // Sends the same arguments as `publish`, but through `error`, so the refusal text can be
    // compared word for word.
    std::string refused(std::int64_t product_id) {
        return error("enqueue_publish_product", {{"productId", product_id}, {"marketplaceId", kTrendyol}});
    }
    // The batch command takes snake_case keys inside `request`, while the single command takes
    // camelCase keys at the top level.
    nlohmann::json batch(const std::vector<std::int64_t>& ids) {
        return ok("enqueue_publish_products_batch",
                  {{"request", {{"product_ids", ids}, {"marketplace_id", kTrendyol}}}});
    }
    // Counts publish jobs in every status, finished ones included. The pool is a parameter because
    // the catalogue test counts in two databases.
    std::int64_t jobs(const db::Pool& pool) const {
        return pool.query_int64(R"sql(SELECT COUNT(*) FROM jobs WHERE job_type = 'publish_product')sql");
    }
};

TEST_F(PublishEnqueueTest, QueuesAReadyProductOnceWhileItsJobIsPendingOrRunning) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    const auto job = publish(id);  // no check ran before: the command checks the product itself
    EXPECT_EQ(job.at("job_type"), "publish_product");
    EXPECT_EQ(job.at("status"), "pending");
    EXPECT_EQ(job.at("priority"), 60);
    // The payload is compared as text, so key order and spacing count. The doubled braces are fmt
    // escapes: id 5 gives {"product_id":5,"marketplace_id":1}.
    EXPECT_EQ(job.at("payload"), fmt::format(R"({{"product_id":{},"marketplace_id":1}})", id));
    EXPECT_EQ(job.at("related_entity_type"), "product");
    EXPECT_EQ(job.at("related_entity_id"), id);
    EXPECT_EQ(job.at("attempt_count"), 0);
    EXPECT_EQ(job.at("max_attempts"), 3);
    // A new job is due at once, with no initial delay.
    EXPECT_EQ(job.at("next_run_at"), job.at("created_at"));
    EXPECT_EQ(job.at("product_name"), "Keten Gömlek");

    EXPECT_EQ(publish(id).at("id"), job.at("id"));
    EXPECT_EQ(batch({id}).at("job_ids"), nlohmann::json::array({job.at("id")}));
    EXPECT_EQ(jobs(active_), 1);
    // Two single calls and one batch have run, and each left its own ready row: `rows` counts
    // checks here, not products.
    EXPECT_EQ(rows("status = 'ready'"), 3);  // each call judged the product afresh

    // A publish under way is the product's publish too: a second would be a second create.
    active_.execute(R"sql(UPDATE jobs SET status = 'running')sql");
    EXPECT_EQ(publish(id).at("id"), job.at("id"));
    EXPECT_EQ(batch({id}).at("job_ids"), nlohmann::json::array({job.at("id")}));
    EXPECT_EQ(jobs(active_), 1);

    // A finished job, whether it succeeded or failed, no longer stands for the pair, so the next
    // publish makes a new one. That one is deleted again, so each round starts from the first job
    // alone.
    for (const std::string finished : {"success", "failed"}) {
        active_.execute(R"sql(UPDATE jobs SET status = ?)sql", finished);
        const auto next = publish(id);
        EXPECT_NE(next.at("id"), job.at("id")) << finished;
        active_.execute(R"sql(DELETE FROM jobs WHERE id = ?)sql", next.at("id").get<std::int64_t>());
    }
}

TEST_F(PublishEnqueueTest, ABatchPassesOverAProductWhoseLastSendHasAnUnknownOutcome) {
    trendyol_setup();
    const std::int64_t unknown = ready_trendyol_product();
    const std::int64_t other = ready_trendyol_product();
    // Only `unknown` gets a sync row with this status. `other` has none, so the batch can queue it
    // and shows that one refusal does not stop the rest.
    active_.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
        last_publish_message, created_at, updated_at) VALUES (?, 1, 'trendyol', 'unknown', 'bilinmiyor', 't', 't')
    )sql",
                    unknown);
    const auto result = batch({unknown, other});
    EXPECT_EQ(result.at("queued_count"), 1);
    EXPECT_EQ(
        result.at("failures"),
        nlohmann::json::parse(fmt::format(
            R"([{{"product_id":{},"error":"Ürünün son gönderiminin sonucu bilinmiyor; toplu gönderime )"
            R"(alınmadı. Pazaryerinde kontrol edin, gerekiyorsa ürünü tek başına yeniden gönderin."}}])",
            unknown)));
    // Asked for on its own, it is queued: the user has seen it and sends it again.
    EXPECT_EQ(publish(unknown).at("status"), "pending");
    // One job comes from the batch (`other`) and one from the single call (`unknown`).
    EXPECT_EQ(jobs(active_), 2);
}

TEST_F(PublishEnqueueTest, AProductChangedAfterTheListIsJudgedAsItIsNow) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    EXPECT_EQ(list({{"marketplace_id", kTrendyol}}).at("ready_count"), 1);
    // The list has just counted the product as ready. With the brand mapping gone that result is
    // stale, and the command must not rely on it.
    active_.execute(R"sql(DELETE FROM brand_mappings)sql");
    EXPECT_EQ(refused(id), R"(Ürün gönderime hazır değil: ["Pazaryeri marka eşleşmesi eksik."])");
    // A refusal is recorded too: the check behind it leaves a blocked row even though no job is
    // made.
    EXPECT_EQ(rows("status = 'blocked'"), 1);

    EXPECT_EQ(refused(999), "Ürün bulunamadı: #999");
    // The brand mapping is still missing, yet the refusal below names only the source: for a
    // product imported from a marketplace that reason stands alone.
    active_.execute(R"sql(UPDATE xml_sources SET source_type = 'marketplace')sql");
    EXPECT_EQ(
        refused(id),
        "Ürün gönderime hazır değil: [\"Pazaryerinden izleme amacıyla içeri alınan kayıt, ürün havuzunda "
        "yönetilen ürün değildir.\"]");
    EXPECT_EQ(jobs(active_), 0);
    // A missing argument is refused by name, before any product is looked at.
    EXPECT_EQ(error("enqueue_publish_product", {{"productId", id}}),
              "`enqueue_publish_product` komutunun bilgileri geçersiz: `marketplaceId` bilgisi eksik.");
}

TEST_F(PublishEnqueueTest, BatchHandlesDistinctIdsInOrderAndListsEachRefusal) {
    trendyol_setup();
    const std::int64_t first = ready_trendyol_product();
    // The variant and the image leave the missing brand as the only reason to refuse this product.
    const std::int64_t blocked = product({.brand = std::nullopt});
    variant(blocked);
    seed().image(blocked, "https://img/2");
    const std::int64_t last = ready_trendyol_product();

    // Six entries hold four distinct ids. They are handled by ascending id, not in request order:
    // `first` gets the lower job id although `last` was asked for earlier, and `blocked` is listed
    // before 999.
    const auto result = batch({999, last, first, blocked, last, first});
    EXPECT_EQ(result.at("requested_count"), 4);
    EXPECT_EQ(result.at("queued_count"), 2);
    EXPECT_EQ(result.at("failed_count"), 2);
    const auto ids = active_.query_int64(R"sql(SELECT MIN(id) FROM jobs)sql");
    EXPECT_EQ(result.at("job_ids"), nlohmann::json::array({ids, ids + 1}));
    EXPECT_EQ(active_.query_int64(R"sql(SELECT related_entity_id FROM jobs WHERE id = ?)sql", ids), first);
    EXPECT_EQ(result.at("failures"),
              nlohmann::json::parse(fmt::format(
                  R"([{{"product_id":{},"error":"Ürün gönderime hazır değil: [\"Kaynak marka eksik.\"]"}},)"
                  R"({{"product_id":999,"error":"{}"}}])",
                  blocked, "Ürün bulunamadı: #999")));

    const auto refusal = [&](const std::vector<std::int64_t>& ids) {
        return error("enqueue_publish_products_batch",
                     {{"request", {{"product_ids", ids}, {"marketplace_id", kTrendyol}}}});
    };
    EXPECT_EQ(refusal({}), "Kuyruğa alınacak ürün seçilmedi.");
    std::vector<std::int64_t> many;
    // Ids 1001 to 1501 make 501 distinct entries, one over the limit. None of these products
    // exists.
    for (std::int64_t i = 1; i <= 501; ++i) many.push_back(1000 + i);
    EXPECT_EQ(refusal(many), "Tek seferde en fazla 500 ürün kuyruğa alınabilir.");
    // The limit applies after duplicates are dropped: 1501 becomes a second 1001, so 500 remain
    // and the batch is accepted, then refuses each product singly.
    many.back() = 1001;  // 501 entries, 500 distinct
    const auto all_refused = batch(many);
    EXPECT_EQ(all_refused.at("requested_count"), 500);
    EXPECT_EQ(all_refused.at("queued_count"), 0);
    EXPECT_EQ(all_refused.at("job_ids"), nlohmann::json::array());
    // Still the two jobs of the first batch; neither the refused calls nor the batch of missing
    // products added one.
    EXPECT_EQ(jobs(active_), 2);
}

TEST_F(PublishEnqueueTest, ABatchJudgesEachProductByItsOwnCategoryAndBrand) {
    // One call looks each mapping up once; products that share or differ in their keys
    // must still each get their own outcome.
    trendyol_setup();
    // Maps a second category, so `other_category` passes on a mapping of its own while "Giyim >
    // Ceket" stays unmapped.
    map_category(kTrendyol, "Giyim > Pantolon", "412");
    const std::int64_t ready = ready_trendyol_product();
    const std::int64_t other_brand = ready_trendyol_product({.brand = "Lumo"});
    const std::int64_t other_category = ready_trendyol_product({.category_path = "Giyim > Pantolon"});
    const std::int64_t unmapped_category = ready_trendyol_product({.category_path = "Giyim > Ceket"});
    const std::int64_t same_keys = ready_trendyol_product({.name = "Keten Gömlek 2"});

    const auto result = batch({ready, other_brand, other_category, unmapped_category, same_keys});
    EXPECT_EQ(result.at("queued_count"), 3);
    const auto first = active_.query_int64(R"sql(SELECT MIN(id) FROM jobs)sql");
    EXPECT_EQ(result.at("job_ids"), nlohmann::json::array({first, first + 1, first + 2}));
    // A refused product uses up no job id: the second job belongs to the third product in the
    // request.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT related_entity_id FROM jobs WHERE id = ?)sql", first + 1),
              other_category);
    EXPECT_EQ(
        result.at("failures"),
        nlohmann::json::parse(fmt::format(
            R"([{{"product_id":{},"error":"Ürün gönderime hazır değil: [\"Pazaryeri marka eşleşmesi eksik.\"]"}},)"
            R"({{"product_id":{},"error":"Ürün gönderime hazır değil: [\"Pazaryeri kategori eşleşmesi eksik.\"]"}}])",
            other_brand, unmapped_category)));
    EXPECT_EQ(rows("status = 'ready'"), 3);
    EXPECT_EQ(rows("status = 'blocked'"), 2);
}

TEST_F(PublishEnqueueTest, AMainCatalogProfileKeysChecksAndJobsToTheCataloguesProducts) {
    // The owner profile holds the catalogue and its mappings.
    map_category(kTrendyol, "Giyim > Gömlek");
    map_brand(kTrendyol, "Nova");
    const std::int64_t id = ready_trendyol_product();
    // Taken while the owner is still active; the last step builds with it after the switch.
    const ActiveCatalogLink owner = state_->active_catalog_link();

    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    const db::Pool reader = state_->active_pool();
    // `active_` still points at the owner's database after the switch. If both were the same pool,
    // the counts below would prove nothing, so the test stops here.
    ASSERT_FALSE(reader.same_pool(active_));
    // The reader's own account; a local product that happens to share the id is not the one judged.
    reader.execute(
        R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
            VALUES (1, 'Bayi', '{"default_cargo_company_id":"17"}', 1, 't', 't')
        )sql");
    reader.execute(
        R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'S', 't', 't'))sql");
    reader.execute(
        R"sql(
            INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 1, 'X', 'url', 't', 't')
        )sql");
    // Same id as the catalogue's product, but passive and with another name. Judging this row
    // instead would not give the ready status expected below.
    reader.execute(
        R"sql(
            INSERT INTO products (id, supplier_id, xml_source_id, name, status, created_at, updated_at)
            VALUES (?, 1, 1, 'Başka', 'passive', 't', 't')
        )sql",
        id);

    EXPECT_EQ(check(id, kTrendyol).at("status"), "ready");
    // The check is stored in the reader's database under the catalogue's product id.
    EXPECT_EQ(reader.query_int64(
                  R"sql(SELECT COUNT(*) FROM product_marketplace_readiness WHERE product_id = ?)sql", id),
              1);
    EXPECT_EQ(rows(), 0);  // the owner's database is read, never written
    // Deleting the reader's coincident product leaves the check of the catalogue's product.
    reader.execute(R"sql(DELETE FROM products WHERE id = ?)sql", id);
    // No local product has this id any more, so the job can only refer to the catalogue's product.
    const auto job = publish(id);
    EXPECT_EQ(job.at("related_entity_id"), id);
    EXPECT_EQ(jobs(reader), 1);
    EXPECT_EQ(jobs(active_), 0);

    // A link taken before the switch keeps building in its own profile.
    reader.execute(R"sql(DELETE FROM marketplace_accounts)sql");
    // The reader has no account left, so a build that looked in the active profile instead of
    // `owner` would find none there.
    EXPECT_EQ(
        testing::error_of([&] { marketplace::build_marketplace_product_payload(*state_, owner, id, 1); }),
        testing::kNoError);
}

}  // namespace
}  // namespace velmora
