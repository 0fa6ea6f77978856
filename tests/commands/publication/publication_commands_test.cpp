// The publication commands through the router on a real profile database: the matrix of
// products against accounts, the sync-record listings with their filters, the management
// switch, and the variant links of an account with their removal.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/marketplaces/variant_links.hpp"
#include "platform/clock.hpp"
#include "support/json_keys.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::kSeedTime;

// These ids must exist in the marketplaces table of the profile database, since the tests never
// insert them. link() reads the marketplace code from that row.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kPazarama = 2;

class PublicationCommands : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        // Products are seeded under this source, so it has to exist before a test body runs.
        source_ = seed().source();
    }

    // The defaults give an account that earns a matrix column. Passing null or blank credentials,
    // or active 0, gives one that must not. The new row's id is read back as the highest one.
    std::int64_t account(std::int64_t marketplace_id, const std::string& name,
                         std::optional<std::string> credentials = std::string(R"({"token":"t"})"),
                         int active = 1) {
        active_.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, is_active, created_at,
            updated_at) VALUES (?, ?, ?, ?, ?, ?)
        )sql",
                        marketplace_id, name, credentials, active, kSeedTime, kSeedTime);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    }

    // The code is selected from the marketplaces row, so it cannot disagree with the id. With an
    // unknown marketplace id the SELECT yields no row, nothing is inserted, and the id returned
    // would be that of an earlier link. A null account_id makes a link shared by the accounts of
    // its marketplace.
    std::int64_t link(std::int64_t marketplace_id, std::optional<std::int64_t> account_id,
                      std::int64_t product, const std::string& external,
                      const std::string& updated_at = kSeedTime,
                      std::optional<std::int64_t> variant = std::nullopt) {
        active_.execute(R"sql(
            INSERT INTO marketplace_variant_links (marketplace_id, marketplace_code, marketplace_account_id,
            product_id, variant_id, external_product_id, created_at, updated_at)
            SELECT id, code, ?, ?, ?, ?, ?, ? FROM marketplaces WHERE id = ?
        )sql",
                        account_id, product, variant, external, kSeedTime, updated_at, marketplace_id);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_variant_links)sql");
    }

    std::int64_t sync(std::int64_t product, std::int64_t marketplace_id, std::optional<std::string> status,
                      const std::string& updated_at = kSeedTime) {
        const std::int64_t id = seed().sync(product, marketplace_id, status);
        // The seeded record gets its stamp afterwards, because the lists under test sort by
        // updated_at.
        active_.execute(R"sql(UPDATE product_marketplace_syncs SET updated_at = ? WHERE id = ?)sql",
                        updated_at, id);
        return id;
    }

    //! Runs `sql` with the foreign keys off, as rows left behind by deleted parents are.
    template <typename... A>
    void unchecked(std::string_view sql, const A&... args) {
        // SQLite keeps the foreign_keys setting per connection, so all three statements must run
        // on this one. Through the pool, the switch and the delete could land on different
        // connections. The last step turns the checks on again before the connection is let go.
        db::Connection c = active_.acquire();
        c.execute(R"sql(PRAGMA foreign_keys = OFF)sql");
        c.execute(sql, args...);
        c.execute(R"sql(PRAGMA foreign_keys = ON)sql");
    }

    // The minute is padded to two digits so that stamps sort as text in time order: stamp(5) gives
    // 10:05 and stays below stamp(10). Keep the minute within 0 to 59.
    static std::string stamp(int minute) { return fmt::format("2026-03-01T10:{:02}:00+00:00", minute); }

    std::int64_t source_ = 0;
};

TEST_F(PublicationCommands, VariantLinksOfAnAccount) {
    // Zero counts as no account chosen, while 77 is a well-formed id that matches no row. Each has
    // its own message.
    EXPECT_EQ(error("list_marketplace_variant_links", {{"request", {{"account_id", 0}}}}),
              "Eşleştirme listesi için pazaryeri hesabı seçilmeli.");
    EXPECT_EQ(error("list_marketplace_variant_links", {{"request", {{"account_id", 77}}}}),
              "Pazaryeri hesabı bulunamadı.");

    const std::int64_t main = account(kTrendyol, "Ana");
    const std::int64_t second = account(kTrendyol, "İkinci");
    const std::int64_t product = seed().product(source_, "Kupa");
    const std::int64_t variant = seed().variant(product, "KUPA-1");
    const std::int64_t own = link(kTrendyol, main, product, "ty-1", stamp(1), variant);
    const std::int64_t shared = link(kTrendyol, std::nullopt, product, "ty-2", stamp(1));
    // This link and the next carry newer stamps than the expected ones, so if the account or
    // marketplace filter let them through they would head the list.
    link(kTrendyol, second, product, "ty-3", stamp(5));
    link(kPazarama, std::nullopt, product, "pz-1", stamp(5));
    const std::int64_t gone = seed().variant(product, "GONE");
    const std::int64_t gone_variant = link(kTrendyol, main, product, "ty-4", stamp(0), gone);
    // The variant goes but its link stays, now pointing at a missing row. Such a link must still
    // be listed, with null in the local variant fields.
    unchecked(R"sql(DELETE FROM product_variants WHERE id = ?)sql", gone);
    const std::int64_t orphan = seed().product(source_, "Silinecek");
    link(kTrendyol, main, orphan, "ty-5", stamp(9));

    // Ties on the stamp by higher id first; a link without an account is seen by every
    // account of its marketplace; a link whose product is gone is left out.
    unchecked(R"sql(DELETE FROM products WHERE id = ?)sql", orphan);
    const json rows = ok("list_marketplace_variant_links", {{"request", {{"account_id", main}}}});
    // The shared link and the account's own are both at minute 1, and the shared one was inserted
    // later, so it leads. The link at minute 0 comes last.
    EXPECT_EQ(ids(rows), (std::vector<std::int64_t>{shared, own, gone_variant}));
    EXPECT_EQ(rows[1]["local_product_name"], "Kupa");
    EXPECT_EQ(rows[1]["local_variant_sku"], "KUPA-1");
    EXPECT_EQ(rows[1]["marketplace_account_id"], main);
    EXPECT_TRUE(rows[2]["local_variant_sku"].is_null());
    // The whole set of keys is compared, so adding, dropping or renaming a field in the answer
    // fails here until the list is changed too.
    EXPECT_EQ(testing::key_names(rows[0]),
              "barcode external_product_id id local_product_name local_variant_barcode local_variant_code "
              "local_variant_sku marketplace_account_id marketplace_code marketplace_id "
              "marketplace_product_name match_source product_id sku status updated_at variant_id");
}

TEST_F(PublicationCommands, VariantLinksKeepTheNewestFiveHundredAndRecreateADroppedTable) {
    const std::int64_t main = account(kTrendyol, "Ana");
    const std::int64_t product = seed().product(source_, "Kupa");
    // Links 0 and 1 get minute 0 and the other 499 get minute 1. Newest first, that is ty-500 down
    // to ty-2, then ty-1 as the five hundredth row, which leaves ty-0 out.
    for (int i = 0; i < 501; ++i)
        link(kTrendyol, main, product, "ty-" + std::to_string(i), i < 2 ? stamp(0) : stamp(1));
    const json rows = ok("list_marketplace_variant_links", {{"request", {{"account_id", main}}}});
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows[0]["external_product_id"], "ty-500");
    EXPECT_EQ(rows[499]["external_product_id"], "ty-1");  // of the two oldest, the higher id stays

    active_.execute(R"sql(DROP TABLE marketplace_variant_links)sql");
    // The command answers with an empty list instead of an error. The two queries after it check
    // that the table is back with its columns and indexes.
    EXPECT_EQ(ok("list_marketplace_variant_links", {{"request", {{"account_id", main}}}}), json::array());
    EXPECT_EQ(
        active_.query_int64(R"sql(SELECT COUNT(*) FROM pragma_table_info('marketplace_variant_links'))sql"),
        16);
    // The name pattern keeps out the indexes SQLite creates by itself for unique constraints,
    // whose names start with sqlite_autoindex.
    EXPECT_EQ(active_.query_int64(R"sql(
                  SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'
                  AND tbl_name = 'marketplace_variant_links' AND name LIKE 'idx_%'
              )sql"),
              4);
}

TEST_F(PublicationCommands, FirstNonEmptyInList) {
    using marketplace::first_non_empty_in_list;
    // Null and blank entries are passed over, and the first one with text is returned trimmed, so
    // " 123 " wins over the later "456".
    EXPECT_EQ(first_non_empty_in_list({std::nullopt, "   ", " 123 ", "456"}), "123");
    EXPECT_EQ(first_non_empty_in_list({std::nullopt, ""}), std::nullopt);
    EXPECT_EQ(first_non_empty_in_list({"\u00a0\t"}), std::nullopt);  // Unicode white space
    EXPECT_EQ(first_non_empty_in_list({}), std::nullopt);
}

TEST_F(PublicationCommands, DeletingAVariantLink) {
    const std::int64_t main = account(kTrendyol, "Ana");
    const std::int64_t product = seed().product(source_, "Kupa");
    const std::int64_t sync_id = sync(product, kTrendyol, "success");
    const std::int64_t keep = link(kTrendyol, main, product, "ty-1", stamp(1));
    const std::int64_t shared = link(kTrendyol, std::nullopt, product, "ty-2", stamp(2));
    const std::int64_t doomed = link(kTrendyol, main, product, "ty-3", stamp(3));

    EXPECT_EQ(error("delete_marketplace_variant_link", {{"request", {{"id", 0}}}}),
              "Silinecek eşleştirme seçilmeli.");
    // The shared link exists but names no account, and 999 does not exist at all. Both are refused
    // with the same message.
    for (std::int64_t id : {shared, std::int64_t{999}})
        EXPECT_EQ(error("delete_marketplace_variant_link", {{"request", {{"id", id}}}}),
                  "Eşleştirme kaydı bulunamadı veya hesap bilgisi eksik.");
    // All three links are still there, so none of the refused calls deleted anything.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_variant_links)sql"), 3);

    // The sync listing is kept as text so that a change to any field, updated_at included, would
    // show after the delete. Removing a link must leave the publication record alone.
    const std::string before = ok("list_product_marketplace_syncs", {{"productId", product}}).dump();
    const json rest = ok("delete_marketplace_variant_link", {{"request", {{"id", doomed}}}});
    // The delete answers with what remains for the account of the deleted link, newest first: the
    // shared one at minute 2, then the kept one at minute 1.
    EXPECT_EQ(ids(rest), (std::vector<std::int64_t>{shared, keep}));
    EXPECT_EQ(ok("list_product_marketplace_syncs", {{"productId", product}}).dump(), before);
    EXPECT_EQ(ok("list_product_marketplace_syncs", {{"productId", product}})[0]["id"], sync_id);
}

TEST_F(PublicationCommands, ManagementSwitch) {
    const std::int64_t product = seed().product(source_, "Kupa");
    const std::int64_t id = sync(product, kTrendyol, "success");
    // A fixed time lets the stamps written by the command be compared exactly.
    clock::set_source([] {
        clock::TimePoint at;
        clock::parse_rfc3339("2026-03-02T08:00:00+00:00", at);
        return at;
    });
    // The note is held as JSON so that a case can tell a missing note (null) from a blank one.
    struct Case {
        bool is_managed;
        json note;
        std::string stored;
    };
    // A missing or blank note is stored as a standard sentence that depends on the direction of
    // the switch. Any other note is stored trimmed, so "  elle alındı " becomes "elle alındı". The
    // cases run on the same record, and the last one leaves it managed.
    for (const Case& c : {Case{false, nullptr, "Kullanıcı tarafından yönetim dışı bırakıldı."},
                          Case{true, "   ", "Yeniden Velmora yönetimine alındı."},
                          Case{true, "  elle alındı ", "elle alındı"},
                          Case{true, nullptr, "Yeniden Velmora yönetimine alındı."}}) {
        json request = {{"sync_id", id}, {"is_managed", c.is_managed}};
        // For a null note the key is left out of the request altogether, not sent as null.
        if (!c.note.is_null()) request["note"] = c.note;
        const json row = ok("update_product_marketplace_management", {{"request", request}});
        EXPECT_EQ(row["is_managed"], c.is_managed ? 1 : 0);
        EXPECT_EQ(row["management_note"], c.stored);
        EXPECT_EQ(row["management_updated_at"], "2026-03-02T08:00:00+00:00");
        // The switch counts as a change to the record, so both stamps move together, while the
        // publish status below stays as it was.
        EXPECT_EQ(row["updated_at"], row["management_updated_at"]);
        EXPECT_EQ(row["marketplace_name"], "Trendyol");
        EXPECT_EQ(row["last_publish_status"], "success");
        EXPECT_EQ(
            testing::key_names(row),
            "external_product_id id is_managed last_price_stock_batch_checked_at "
            "last_price_stock_batch_id last_price_stock_batch_status last_price_stock_message "
            "last_price_stock_status last_price_stock_synced_at last_publish_batch_checked_at "
            "last_publish_batch_id last_publish_batch_status last_publish_message last_publish_status "
            "last_published_at management_note management_updated_at marketplace_code "
            "marketplace_currency marketplace_id marketplace_last_seen_at marketplace_listing_status "
            "marketplace_name marketplace_sale_price marketplace_stock_quantity product_id rejection_reasons "
            "updated_at");
    }
    // The clock source is set outside the fixture, so the fixed time has to be taken off here or
    // it would outlast this test.
    clock::set_source(nullptr);
    EXPECT_EQ(error("update_product_marketplace_management",
                    {{"request", {{"sync_id", 999}, {"is_managed", false}}}}),
              "Pazaryeri yayın kaydı bulunamadı.");
    // The failed request for 999 touched nothing: the only record keeps the 1 written by the last
    // case.
    EXPECT_EQ(active_.query_int64(R"sql(SELECT is_managed FROM product_marketplace_syncs)sql"), 1);
    // There is no default for the switch. Leaving out is_managed is an error whose text names the
    // field.
    EXPECT_NE(
        error("update_product_marketplace_management", {{"request", {{"sync_id", id}}}}).find("is_managed"),
        std::string::npos);
}

TEST_F(PublicationCommands, PublishSyncsFilterLimitAndOrder) {
    const std::int64_t a = seed().product(source_, "A");
    const std::int64_t b = seed().product(source_, "B");
    const std::int64_t c = seed().product(source_, "C");
    const std::int64_t d = seed().product(source_, "D");
    // Stored in capitals on purpose: the filter "failed" below must find it, so case is ignored on
    // the stored side too.
    const std::int64_t failed = sync(a, kTrendyol, "FAILED", stamp(3));
    const std::int64_t success_low = sync(b, kTrendyol, "success", stamp(2));
    const std::int64_t success_high = sync(c, kTrendyol, "success", stamp(2));
    sync(d, kTrendyol, std::nullopt, stamp(9));  // never published: never listed
    // Newer than all the expected records but on another marketplace, so it would come first if
    // the marketplace filter failed.
    sync(a, kPazarama, "success", stamp(9));

    // The request is taken by value and given the marketplace id, which the command insists on, so
    // each call below states only the filter it tests.
    const auto list = [&](json request) {
        request["marketplace_id"] = kTrendyol;
        return ids(ok("list_marketplace_publish_syncs", {{"request", request}}));
    };
    // Minute 3 comes first. The two records at minute 2 are ordered by higher id, which puts the
    // one for C before the one for B.
    const std::vector<std::int64_t> every = {failed, success_high, success_low};
    EXPECT_EQ(list(json::object()), every);
    // "All" in any case, with blanks around it, and the empty text all mean no status filter.
    EXPECT_EQ(list({{"status", "All"}}), every);
    EXPECT_EQ(list({{"status", "  all "}}), every);
    EXPECT_EQ(list({{"status", ""}}), every);
    EXPECT_EQ(list({{"status", "failed"}}), (std::vector<std::int64_t>{failed}));
    EXPECT_EQ(list({{"status", "Success"}}), (std::vector<std::int64_t>{success_high, success_low}));
    // Zero and negative limits are raised to 1. Three records match, so a size of 1 can only come
    // from the limit.
    EXPECT_EQ(list({{"limit", 0}}).size(), 1u);
    EXPECT_EQ(list({{"limit", -4}}).size(), 1u);
    EXPECT_EQ(list({{"limit", 2}}).size(), 2u);
    const json row = ok("list_marketplace_publish_syncs", {{"request", {{"marketplace_id", kTrendyol}}}})[0];
    EXPECT_EQ(row["product_name"], "A");
    EXPECT_EQ(row["marketplace_name"], "Trendyol");
    EXPECT_EQ(testing::key_names(row),
              "brand category_path external_product_id id last_publish_batch_checked_at "
              "last_publish_batch_id last_publish_batch_status last_publish_message last_publish_status "
              "last_published_at marketplace_code marketplace_id marketplace_name product_id product_name "
              "updated_at");

    // A record whose product row is gone is left out.
    unchecked(R"sql(DELETE FROM products WHERE id = ?)sql", a);
    // Product A owned the failed record, so only the two successes remain.
    EXPECT_EQ(list(json::object()), (std::vector<std::int64_t>{success_high, success_low}));
    EXPECT_NE(
        error("list_marketplace_publish_syncs", {{"request", {{"status", "all"}}}}).find("marketplace_id"),
        std::string::npos);
}

TEST_F(PublicationCommands, FailedPublicationsAreCountedWholeAndInPart) {
    EXPECT_EQ(ok("count_failed_publications", json::object()),
              json({{"failed_count", 0}, {"partial_count", 0}, {"rejected_count", 0}}));
    const std::int64_t a = seed().product(source_, "A");
    const std::int64_t b = seed().product(source_, "B");
    sync(a, kTrendyol, "failed", stamp(1));
    sync(a, kPazarama, "partial", stamp(1));
    sync(b, kTrendyol, "failed", stamp(1));
    sync(b, kPazarama, "FAILED", stamp(1));  // stored states are exact words
    sync(seed().product(source_, "C"), kTrendyol, "unknown", stamp(1));
    // The two are the 'failed' records of A and B on Trendyol, and the partial one is A's on
    // Pazarama. "FAILED" in capitals and "unknown" fall into no count, unlike in the publish
    // listing, whose filter ignores case.
    EXPECT_EQ(ok("count_failed_publications", json::object()),
              json({{"failed_count", 2}, {"partial_count", 1}, {"rejected_count", 0}}));
    // A product Trendyol rejected after taking it counts once, whatever its last send.
    active_.execute(R"sql(
        UPDATE product_marketplace_syncs SET marketplace_rejected_at = ? WHERE product_id IN (?, ?)
    )sql",
                    kSeedTime, a, b);
    EXPECT_EQ(ok("count_failed_publications", json::object()),
              json({{"failed_count", 2}, {"partial_count", 1}, {"rejected_count", 1}}));
}

TEST_F(PublicationCommands, PublishSyncLimitsAndProductSyncs) {
    const std::int64_t product = seed().product(source_, "Kupa");
    // More records than any limit: one product per record on one marketplace.
    std::vector<std::int64_t> products;
    // 520 is above the highest limit of 500, so the cap itself decides the size. The product
    // "Kupa" is not among them and has no record yet.
    for (int i = 0; i < 520; ++i) products.push_back(seed().product(source_, "P" + std::to_string(i)));
    {
        // The records go in under one transaction, since 520 separate commits would be slow.
        db::Transaction tx = active_.begin_write();
        for (std::int64_t p : products)
            tx.execute(R"sql(
                INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                last_publish_status, created_at, updated_at) VALUES (?, 1, 'trendyol', 'success', ?, ?)
            )sql",
                       p, kSeedTime, kSeedTime);
        tx.commit();
    }
    const auto count = [&](json request) {
        request["marketplace_id"] = kTrendyol;
        return ok("list_marketplace_publish_syncs", {{"request", request}}).size();
    };
    // Without a limit the command returns 100 records, and a request for 1000 is cut to 500.
    EXPECT_EQ(count(json::object()), 100u);
    EXPECT_EQ(count({{"limit", 1000}}), 500u);

    // A product's own records: 50 at most, the most recently changed; a record whose
    // marketplace row is gone is listed by neither command.
    for (int i = 0; i < 55; ++i) {
        active_.execute(R"sql(INSERT INTO marketplaces (id, code, name) VALUES (?, ?, ?))sql", 100 + i,
                        "m" + std::to_string(i), "M" + std::to_string(i));
        active_.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, created_at,
            updated_at) VALUES (?, ?, ?, ?, ?)
        )sql",
                        product, 100 + i, "m" + std::to_string(i), kSeedTime, stamp(i));
    }
    json rows = ok("list_product_marketplace_syncs", {{"productId", product}});
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0]["marketplace_code"], "m54");
    // Fifty rows counted down from m54 end at m5, so the five oldest, m4 to m0, are cut off.
    EXPECT_EQ(rows[49]["marketplace_code"], "m5");
    // Id 154 is 100 + 54, the marketplace of the newest record, so m53 moves to the top.
    unchecked(R"sql(DELETE FROM marketplaces WHERE id = 154)sql");
    rows = ok("list_product_marketplace_syncs", {{"productId", product}});
    EXPECT_EQ(rows[0]["marketplace_code"], "m53");
    // An unknown product gives an empty list, not an error.
    EXPECT_EQ(ok("list_product_marketplace_syncs", {{"productId", 9999}}), json::array());
}

TEST_F(PublicationCommands, ProductSyncRecordCarriesItsRejection) {
    const std::int64_t product = seed().product(source_, "Kupa");
    const std::int64_t id = sync(product, kTrendyol, "success");
    const auto reasons = [&] {
        return ok("list_product_marketplace_syncs", {{"productId", product}})[0]["rejection_reasons"];
    };
    // Null means the record has not been rejected.
    EXPECT_TRUE(reasons().is_null());
    active_.execute(R"sql(
        UPDATE product_marketplace_syncs SET marketplace_rejected_at = ?, marketplace_rejection_reasons = ? WHERE id = ?
    )sql",
                    kSeedTime, R"(["Görsel kalitesi yetersiz"])", id);
    // The reasons come back as the stored JSON text, not as a parsed array, so a reader of this
    // field has to parse it.
    EXPECT_EQ(reasons(), R"(["Görsel kalitesi yetersiz"])");
    // Rejected without a word: an empty list, never "not rejected".
    active_.execute(
        R"sql(UPDATE product_marketplace_syncs SET marketplace_rejection_reasons = NULL WHERE id = ?)sql",
        id);
    EXPECT_EQ(reasons(), "[]");
}

TEST_F(PublicationCommands, MatrixOfProductsAgainstAccounts) {
    // Columns: active accounts with credentials on active marketplaces, by marketplace
    // name and then account name.
    const std::int64_t ty_b = account(kTrendyol, "B hesabı");
    const std::int64_t ty_a = account(kTrendyol, "A hesabı");
    const std::int64_t pz = account(kPazarama, "Pazar");
    // This account and the three after it each miss one condition for a column: blank credentials,
    // no credentials, an inactive account, and an inactive marketplace.
    account(kTrendyol, "Boş", std::string("   "));
    account(kTrendyol, "Yok", std::nullopt);
    account(kTrendyol, "Kapalı", std::string("{}"), 0);
    account(4, "Woo");  // its marketplace is switched off
    active_.execute(R"sql(UPDATE marketplaces SET is_active = 0 WHERE id = 4)sql");

    const std::int64_t older = seed().product(source_, "Eski", stamp(1));
    const std::int64_t newer = seed().product(source_, "Yeni", stamp(2));
    const std::int64_t deleted = seed().product(source_, "Silinmiş", stamp(3));
    // The deleted product has the newest stamp, so it would be the first row if the matrix did not
    // leave it out.
    active_.execute(R"sql(UPDATE products SET status = 'deleted' WHERE id = ?)sql", deleted);
    // The inactive variant has no SKU, the highest price and a stock of 2, so the totals below
    // show whether it is counted.
    seed().variant(newer, "", 30.0, 2, "inactive");
    seed().variant(newer, "SKU-B", 10.0, 3);
    seed().variant(newer, "SKU-A", std::nullopt, 4);
    const std::int64_t sync_id = sync(newer, kTrendyol, "success");
    // Unmanaged is chosen because a cell without a record reports 1, so a 0 can only have come
    // from this record.
    active_.execute(R"sql(
        UPDATE product_marketplace_syncs SET is_managed = 0, marketplace_sale_price = 9.5 WHERE id = ?
    )sql",
                    sync_id);

    // An argument the command does not know is ignored, and the request may be missing.
    const json matrix = ok("list_marketplace_publication_matrix", {{"ignored", 1}});
    std::vector<std::int64_t> columns;
    for (const json& column : matrix["columns"]) columns.push_back(column["account_id"]);
    // Pazarama sorts before Trendyol, and within Trendyol account A comes before B although B was
    // created first.
    EXPECT_EQ(columns, (std::vector<std::int64_t>{pz, ty_a, ty_b}));
    ASSERT_EQ(matrix["products"].size(), 2u);
    const json& first = matrix["products"][0];
    EXPECT_EQ(first["product_id"], newer);
    EXPECT_EQ(first["variant_count"], 3);
    // 2 + 3 + 4 = 9, so the inactive variant counts towards stock. It also supplies the maximum
    // price of 30, while the variant without a price is skipped for both bounds.
    EXPECT_EQ(first["total_stock"], 9);
    // The empty SKU is passed over and the first in text order is taken, not the first inserted,
    // which was SKU-B.
    EXPECT_EQ(first["sku"], "SKU-A");
    EXPECT_EQ(first["min_sale_price"], 10.0);
    EXPECT_EQ(first["max_sale_price"], 30.0);
    EXPECT_EQ(first["currency"], "TRY");
    ASSERT_EQ(first["marketplaces"].size(), 3u);
    const json& pazarama = first["marketplaces"][0];
    // There is no record for Pazarama, yet the cell is present: its record fields are null and it
    // counts as managed.
    EXPECT_TRUE(pazarama["sync_id"].is_null());
    EXPECT_EQ(pazarama["is_managed"], 1);
    EXPECT_TRUE(pazarama["updated_at"].is_null());
    // Both Trendyol accounts show the one record of the product and marketplace.
    for (int i : {1, 2}) {
        const json& cell = first["marketplaces"][i];
        EXPECT_EQ(cell["sync_id"], sync_id);
        EXPECT_EQ(cell["is_managed"], 0);
        EXPECT_EQ(cell["marketplace_sale_price"], 9.5);
        EXPECT_EQ(cell["marketplace_code"], "trendyol");
        EXPECT_EQ(testing::key_names(cell),
                  "accepted_variant_count account_id account_name approval_not_listed_at approval_read_error "
                  "approval_unanswered_since awaiting_approval content_differs "
                  "external_product_id is_managed "
                  "last_price_stock_message last_price_stock_status last_price_stock_synced_at "
                  "last_publish_message last_publish_status last_published_at marketplace_code "
                  "marketplace_currency marketplace_id marketplace_last_seen_at marketplace_listing_status "
                  "marketplace_name marketplace_sale_price marketplace_stock_quantity price_stock_retry_at "
                  "refused_variant_count "
                  "rejection_reasons sent_variant_count sync_id updated_at");
    }
    const json& second = matrix["products"][1];
    EXPECT_EQ(second["product_id"], older);
    // A product without variants still gets a row. Count and stock are 0, while the SKU and prices
    // are null, since there is nothing to take them from.
    EXPECT_EQ(second["variant_count"], 0);
    EXPECT_EQ(second["total_stock"], 0);
    EXPECT_TRUE(second["sku"].is_null());
    EXPECT_TRUE(second["min_sale_price"].is_null());
}

TEST_F(PublicationCommands, MatrixPagesSearchesAndCountsEveryProduct) {
    {
        db::Transaction tx = active_.begin_write();
        // 205 products are five more than a page of 200. All share one stamp, so their order rests
        // on the id alone, and P0 and P1 end up last.
        for (int i = 0; i < 205; ++i)
            tx.execute(R"sql(
                INSERT INTO products (supplier_id, xml_source_id, name, created_at, updated_at)
                VALUES (1, ?, ?, ?, ?)
            )sql",
                       source_, "P" + std::to_string(i), kSeedTime, kSeedTime);
        tx.commit();
    }
    const auto id_of = [&](int i) {
        return active_.query_int64(R"sql(SELECT id FROM products WHERE name = ?)sql",
                                   "P" + std::to_string(i));
    };
    const auto names = [](const json& matrix) {
        std::vector<std::string> out;
        for (const json& product : matrix["products"]) out.push_back(product["product_name"]);
        return out;
    };
    // Without columns the search still pages over every product.
    json matrix = ok("list_marketplace_publication_matrix");
    EXPECT_EQ(matrix["columns"], json::array());
    // The page holds 200 products when no limit is given, while the two counts below cover all
    // 205.
    ASSERT_EQ(matrix["products"].size(), 200u);
    EXPECT_EQ(matrix["products"][0]["product_name"], "P204");  // equal stamps: higher id first
    EXPECT_EQ(matrix["products"][0]["marketplaces"], json::array());
    EXPECT_EQ(matrix["matching_product_count"], 205);
    EXPECT_EQ(matrix["catalog_product_count"], 205);

    // The two oldest products, past the first page: one refused at its send, one rejected
    // after Trendyol took it.
    account(kTrendyol, "Mağaza");
    sync(id_of(0), kTrendyol, "failed");
    const std::int64_t rejected = sync(id_of(1), kTrendyol, "success");
    active_.execute(R"sql(
        UPDATE product_marketplace_syncs SET marketplace_rejected_at = ?, marketplace_rejection_reasons = '[]'
        WHERE id = ?
    )sql",
                    kSeedTime, rejected);

    matrix = ok("list_marketplace_publication_matrix", {{"request", json::object()}});
    ASSERT_EQ(matrix["products"].size(), 200u);
    // This refers into matrix, so it may be used only until matrix is assigned again below. Later
    // checks read the counts from the new answer.
    const json& counts = matrix["counts"];
    EXPECT_EQ(counts["products"], 205);
    // Failed joins both kinds, P0 refused at its send and P1 rejected later. Those two are also
    // the linked ones, which leaves 205 - 2 = 203 not sent.
    EXPECT_EQ(counts["failed"], 2);
    EXPECT_EQ(counts["linked"], 2);
    EXPECT_EQ(counts["not_sent"], 203);
    EXPECT_EQ(counts["on_sale"], 0);
    EXPECT_EQ(counts["closed"], 1);  // the refused one; a rejected product is not "closed"
    const json dashboard = ok("count_failed_publications");
    // The failure counts of the dashboard and the matrix must agree: 1 failed + 0 partial + 1
    // rejected = 2.
    EXPECT_EQ(dashboard["failed_count"].get<int>() + dashboard["partial_count"].get<int>() +
                  dashboard["rejected_count"].get<int>(),
              counts["failed"].get<int>());

    // The failure filter reaches them, the next page holds the rest, the search finds one.
    matrix = ok("list_marketplace_publication_matrix", {{"request", {{"status", "failed"}}}});
    EXPECT_EQ(names(matrix), (std::vector<std::string>{"P1", "P0"}));
    EXPECT_EQ(matrix["matching_product_count"], 2);
    // The status filter narrows the matching count but not the counts per state, which still cover
    // all 205 products.
    EXPECT_EQ(matrix["counts"]["products"], 205);
    EXPECT_EQ(matrix["products"][1]["marketplaces"][0]["last_publish_status"], "failed");
    matrix = ok("list_marketplace_publication_matrix", {{"request", {{"offset", 200}}}});
    // Offset 200 skips P204 down to P5 and leaves the last five.
    EXPECT_EQ(names(matrix), (std::vector<std::string>{"P4", "P3", "P2", "P1", "P0"}));
    EXPECT_EQ(matrix["offset"], 200);
    matrix = ok("list_marketplace_publication_matrix", {{"request", {{"query", " p203 "}}}});
    // The search text is trimmed and compared without regard to case. Unlike the status filter, it
    // narrows the counts as well, so products drops to 1.
    EXPECT_EQ(names(matrix), (std::vector<std::string>{"P203"}));
    EXPECT_EQ(matrix["counts"]["products"], 1);
    EXPECT_EQ(matrix["counts"]["failed"], 0);
    // The status is accepted in capitals. The limit cuts only the rows returned, so the matching
    // count stays at 203.
    matrix = ok("list_marketplace_publication_matrix",
                {{"request", {{"status", "NOT_SENT"}, {"marketplace_id", kTrendyol}, {"limit", 3}}}});
    EXPECT_EQ(names(matrix), (std::vector<std::string>{"P204", "P203", "P202"}));
    EXPECT_EQ(matrix["matching_product_count"], 203);
    // Another marketplace's cells: none here, so nothing passes.
    EXPECT_EQ(
        ok("list_marketplace_publication_matrix",
           {{"request", {{"status", "failed"}, {"marketplace_id", kPazarama}}}})["matching_product_count"],
        0);
    // An unknown status is refused and not treated as no filter.
    EXPECT_EQ(error("list_marketplace_publication_matrix", {{"request", {{"status", "bozuk"}}}}),
              "Yayın durumu filtresi tanınmadı.");
}

}  // namespace
}  // namespace velmora
