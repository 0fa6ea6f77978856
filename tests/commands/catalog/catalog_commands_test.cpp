// The catalogue commands through the router on a real profile database, where the
// products' rows, the clock or concurrency matter: rename and delete cascades, subtree
// moves, mapping order and concurrent saves, the marketplace reads' caps, and the brand
// import against a fake catalogue fetcher.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/catalog.hpp"
#include "platform/clock.hpp"
#include "support/router_fixture.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Runs commands through a router over the profile database, with one supplier and one XML source
// in place. product() writes 1 for both ids, so these two rows must stay the first in their
// tables.
class CatalogCommandsTest : public testing::RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        router_ = std::make_unique<CommandRouter>(services());
        pool().execute(
            R"sql(INSERT INTO suppliers (name, created_at, updated_at) VALUES ('S', 't', 't'))sql");
        pool().execute(
            R"sql(
                INSERT INTO xml_sources (supplier_id, name, source_type, created_at, updated_at)
                VALUES (1, 'X', 'f', 't', 't')
            )sql");
    }

    db::Pool pool() const { return state_->active_pool(); }

    //! The answer's value; a failed call fails the test with its text.
    json ok(std::string_view command, const json& args = json::object()) {
        // A failure is recorded without ending the test, and the caller then receives a null
        // value.
        auto result = call(*router_, command, CommandPayload::json(args.dump()));
        EXPECT_TRUE(result.answer.ok) << command << ": " << result.answer.text;
        return result.answer.ok ? json::parse(result.answer.text) : json();
    }
    // Returns the answer's text even when the call unexpectedly succeeded, so a comparison by the
    // caller then shows the value that came back.
    std::string error(std::string_view command, const json& args) {
        auto result = call(*router_, command, CommandPayload::json(args.dump()));
        EXPECT_FALSE(result.answer.ok) << command;
        return result.answer.text;
    }

    // Inserts the row directly, past the commands, so brand and path texts can be set
    // independently of the ids they would normally go with. The 'old' time stamps show later
    // whether a command has touched the row.
    std::int64_t product(std::optional<std::string> brand, std::optional<std::int64_t> brand_id,
                         std::optional<std::string> path, std::optional<std::int64_t> category_id) {
        pool().execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, name, brand, local_brand_id, category_path,
                local_category_id, created_at, updated_at) VALUES (1, 1, 'P', ?, ?, ?, ?, 'old', 'old')
            )sql",
            brand, brand_id, path, category_id);
        // The newest row is the one just inserted, as long as no other thread adds products
        // meanwhile.
        return pool().query_int64(R"sql(SELECT MAX(id) FROM products)sql");
    }
    // The column name is joined into the SQL because a placeholder can only stand for a value;
    // pass literals only. An SQL NULL comes back as the text "NULL".
    std::string product_text(std::int64_t id, const char* column) {
        db::Connection c = pool().acquire();
        db::Statement stmt =
            c.prepare(std::string(R"sql(SELECT )sql") + column + " FROM products WHERE id = ?");
        stmt.bind_all(id);
        stmt.step();
        return stmt.is_null(0) ? "NULL" : stmt.column_text(0);
    }
    // The save command answers with the whole category list, so the new row is found by its name.
    // When two rows share a name, the first in the list is returned, so give each category a test
    // looks up a distinct name.
    std::int64_t category(const char* name, std::optional<std::int64_t> parent = std::nullopt) {
        json list =
            ok("save_local_category",
               {{"request", {{"parent_id", parent ? json(*parent) : json(nullptr)}, {"name", name}}}});
        for (const auto& row : list)
            if (row["name"] == name) return row["id"];
        ADD_FAILURE() << name;
        return 0;
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& row : ok("list_local_categories")) out.push_back(row["full_path"]);
        return out;
    }

    std::unique_ptr<CommandRouter> router_;
};

TEST_F(CatalogCommandsTest, BrandRenameRewritesLinkedProductsAndDeleteUnlinksThem) {
    json brands = ok("save_local_brand", {{"request", {{"name", "Nike"}}}});
    const std::int64_t id = brands[0]["id"];
    // The linked product is spelled differently from the brand, and the other one has the brand's
    // exact text but no link. This shows that the rename follows local_brand_id and not the text.
    const auto linked = product("nike", id, std::nullopt, std::nullopt);
    const auto other = product("Nike", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(ok("list_local_brands")[0]["product_count"], 1);

    // The surrounding spaces are trimmed before the name reaches the brand's products.
    ok("update_local_brand", {{"request", {{"id", id}, {"name", " Nike Sportswear "}}}});
    EXPECT_EQ(product_text(linked, "brand"), "Nike Sportswear");
    EXPECT_NE(product_text(linked, "updated_at"), "old");
    EXPECT_EQ(product_text(other, "brand"), "Nike");
    EXPECT_EQ(product_text(other, "updated_at"), "old");

    json sources = ok("list_source_brands");
    // The two products now carry different texts, "Nike Sportswear" and "Nike", and each counts as
    // a source brand.
    EXPECT_EQ(sources.size(), 2u);

    EXPECT_EQ(ok("delete_local_brand", {{"request", {{"id", id}}}}), json::array());
    EXPECT_EQ(product_text(linked, "local_brand_id"), "NULL");
    EXPECT_EQ(product_text(linked, "brand"), "Nike Sportswear");
    // revived under its old id; the product stays unlinked
    brands = ok("save_local_brand", {{"request", {{"name", "NIKE SPORTSWEAR"}}}});
    EXPECT_EQ(brands[0]["id"], id);
    EXPECT_EQ(brands[0]["product_count"], 0);
}

TEST_F(CatalogCommandsTest, CategoryMovesCarrySubtreeAndProductsByExactPrefix) {
    const auto giyim = category("Giyim");
    const auto kadin = category("Kadın", giyim);
    const auto elbise = category("Elbise", kadin);
    // Begins with the letters of "Giyim" but lies outside it: a subtree match has to include the "
    // > " separator, or this row would be renamed too.
    category("Giyimler > Şapka");
    // In an SQL LIKE pattern "_" matches any one character, so an unescaped "A_B > %" would also
    // catch "AxB > D" created below.
    const auto ab = category("A_B");
    category("C", ab);
    category("AxB > D");
    const auto p_giyim = product(std::nullopt, std::nullopt, "Giyim", giyim);
    const auto p_elbise = product(std::nullopt, std::nullopt, "Giyim > Kadın > Elbise", elbise);
    // Has the path text of a category but no link to it, so neither the rename nor the move below
    // may change it.
    const auto p_text_only = product(std::nullopt, std::nullopt, "Giyim > Kadın", std::nullopt);

    ok("update_local_category", {{"request", {{"id", giyim}, {"name", "Moda"}}}});
    EXPECT_EQ(paths(), (std::vector<std::string>{"A_B", "A_B > C", "AxB > D", "Giyimler > Şapka", "Moda",
                                                 "Moda > Kadın", "Moda > Kadın > Elbise"}));
    EXPECT_EQ(product_text(p_giyim, "category_path"), "Moda");
    EXPECT_EQ(product_text(p_elbise, "category_path"), "Moda > Kadın > Elbise");
    EXPECT_EQ(product_text(p_text_only, "category_path"), "Giyim > Kadın");

    // The new name holds the other LIKE wildcard, and the child must still follow its parent while
    // "AxB > D" stays as it was.
    ok("update_local_category", {{"request", {{"id", ab}, {"name", "A%B"}}}});
    EXPECT_EQ(paths()[0], "A%B");
    EXPECT_EQ(paths()[1], "A%B > C");
    EXPECT_EQ(paths()[2], "AxB > D");

    // a move under its own child is refused; the child moves to the root with its subtree
    EXPECT_EQ(error("update_local_category",
                    {{"request", {{"id", giyim}, {"parent_id", kadin}, {"name", "Moda"}}}}),
              "Alt kategori üst kategori olarak seçilemez.");
    ok("update_local_category", {{"request", {{"id", kadin}, {"parent_id", nullptr}, {"name", "Kadın"}}}});
    EXPECT_EQ(product_text(p_elbise, "category_path"), "Kadın > Elbise");

    // a descendant's new path already held by another row: the whole rewrite rolls back
    const auto erkek = category("Erkek");
    const auto alt = category("Alt", erkek);
    category("Yeni > Alt");
    const auto p_alt = product(std::nullopt, std::nullopt, "Erkek > Alt", alt);
    const auto before = paths();
    // "Yeni" itself is free, as only "Yeni > Alt" exists, so the clash appears when the child
    // "Erkek > Alt" is rewritten to "Yeni > Alt". The text is therefore the database's own
    // constraint error.
    EXPECT_EQ(error("update_local_category", {{"request", {{"id", erkek}, {"name", "Yeni"}}}}),
              "error returned from database: (code: 19) UNIQUE constraint failed: "
              "local_categories.normalized_path");
    EXPECT_EQ(paths(), before);
    EXPECT_EQ(product_text(p_alt, "category_path"), "Erkek > Alt");
    // Here the category's own new path is taken, which the command reports in its own words.
    EXPECT_EQ(error("update_local_category", {{"request", {{"id", erkek}, {"name", "Kadın"}}}}),
              "Bu kategori yolu zaten kayıtlı.");
    // deleting takes the subtree and unlinks its products, which keep their texts
    ok("delete_local_category", {{"request", {{"id", kadin}}}});
    EXPECT_EQ(product_text(p_elbise, "local_category_id"), "NULL");
    EXPECT_EQ(product_text(p_elbise, "category_path"), "Kadın > Elbise");
    EXPECT_EQ(product_text(p_giyim, "local_category_id"), std::to_string(giyim));
    // The four products still have four different texts: "Moda", "Kadın > Elbise", "Giyim > Kadın"
    // and "Erkek > Alt". Deleting a category does not remove a source path.
    EXPECT_EQ(ok("list_source_categories").size(), 4u);
}

// A catalogue the test hands over as if Trendyol had sent it.
class FakeFetcher : public catalog::TrendyolCatalogFetcher {
public:
    catalog::TrendyolCatalogFetch fetched{{1, "trendyol", "Trendyol", 1}, {}, "2026-03-01T10:00:00+00:00"};
    // A shortcut into fetched, which must be declared first. A copied fetcher would still refer to
    // the original's list.
    std::vector<marketplace::MarketplaceCatalogBrand>& brands = fetched.catalog.brands;
    // Hands out a copy, so repeated syncs see the same catalogue until the test edits brands.
    catalog::TrendyolCatalogFetch fetch_trendyol_catalog(const db::Pool&, std::string_view) const override {
        return fetched;
    }
};

TEST_F(CatalogCommandsTest, BrandImportTakesTheWholeCatalogueOrNothing) {
    ok("save_local_brand", {{"request", {{"name", "NIKE"}}}});
    ok("save_local_brand", {{"request", {{"name", "Koton"}}}});
    ok("delete_local_brand", {{"request", {{"id", 2}}}});
    FakeFetcher fetcher;
    // The nameless brand comes last, after three valid entries, so an import that saved as it went
    // would leave rows behind. The id "10" appears twice on purpose.
    fetcher.brands = {{"10", "Nike"}, {"11", "  Koton "}, {"10", "Nike Sport"}, {"12", ""}};
    try {
        sync_trendyol_brands_to_local(*state_, fetcher);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Marka adı bos olamaz.");
    }
    EXPECT_EQ(pool().query_int64(R"sql(SELECT COUNT(*) FROM marketplace_brands)sql"), 0);
    // Only "NIKE" is listed: the failed import has not revived the deleted "Koton" either.
    EXPECT_EQ(ok("list_local_brands").size(), 1u);

    fetcher.brands.pop_back();
    const TrendyolCatalogSyncResult result = sync_trendyol_brands_to_local(*state_, fetcher);
    // Counts the entries received, including the repeated id, while the table below ends up with
    // two rows.
    EXPECT_EQ(result.brand_count, 3u);
    EXPECT_EQ(result.category_count, 0u);
    json marketplace = ok("list_marketplace_brands", {{"marketplaceId", 1}});
    ASSERT_EQ(marketplace.size(), 2u);
    // The marketplace name is kept exactly as sent, spaces included; only the normalized form is
    // trimmed and lower-cased.
    EXPECT_EQ(marketplace[0]["name"], "  Koton ");
    EXPECT_EQ(marketplace[0]["normalized_name"], "koton");
    // For the repeated id "10" the later entry wins.
    EXPECT_EQ(marketplace[1]["name"], "Nike Sport");
    json local = ok("list_local_brands");
    // Both spellings sent under id "10" become local brands, "Nike" and "Nike Sport", next to the
    // revived "Koton".
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0]["id"], 2);  // revived
    EXPECT_EQ(local[0]["name"], "Koton");
    EXPECT_EQ(local[1]["name"], "Nike");  // the marketplace's spelling
    EXPECT_EQ(local[1]["id"], 1);

    // a hundred thousand brands in one run, each looked up without a scan
    fetcher.brands.clear();
    for (int i = 0; i < 100000; ++i)
        fetcher.brands.push_back({std::to_string(i), "Marka " + std::to_string(i)});
    EXPECT_EQ(sync_trendyol_brands_to_local(*state_, fetcher).brand_count, 100000u);
    // The second run meets every brand already stored and must update them without adding rows.
    EXPECT_EQ(sync_trendyol_brands_to_local(*state_, fetcher).brand_count, 100000u);
    EXPECT_EQ(pool().query_int64(R"sql(SELECT COUNT(*) FROM marketplace_brands)sql"),
              100000);  // "10" and "11" were there
    // The read command returns at most 500 rows, however many are stored.
    EXPECT_EQ(ok("list_marketplace_brands", {{"marketplaceId", 1}}).size(), 500u);
}

TEST_F(CatalogCommandsTest, ConcurrentSavesOfOneNewMappingKeyMakeOneRow) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([this, i] {
            // All eight threads write the same key with different target ids. Any of them may
            // finish last, so only the number of rows is checked afterwards.
            save_brand_mapping(*state_, SaveBrandMappingRequest{1, "Kuzey", std::to_string(i)});
            save_category_mapping(*state_, SaveCategoryMappingRequest{1, "Giyim", std::to_string(i)});
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(pool().query_int64(R"sql(SELECT COUNT(*) FROM brand_mappings)sql"), 1);
    EXPECT_EQ(pool().query_int64(R"sql(SELECT COUNT(*) FROM category_mappings)sql"), 1);

    // a later save of a key moves it to the top and keeps its creation and score
    pool().execute(R"sql(UPDATE brand_mappings SET confidence_score = 0.5, updated_at = '2000-01-01')sql");
    save_brand_mapping(*state_, SaveBrandMappingRequest{1, "Güney", "1"});
    // "Güney" was saved just before, so "Kuzey" comes first only if this save renews its time.
    auto rows = save_brand_mapping(*state_, SaveBrandMappingRequest{1, "Kuzey", "99"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].source_brand, "Kuzey");
    EXPECT_EQ(rows[0].confidence_score, 0.5);
    EXPECT_EQ(rows[0].marketplace_brand_id, "99");
}

TEST(TrendyolCatalogSettings, LiveModeAndBaseUrlRequired) {
    const std::string missing = "Trendyol katalog ayarları bulunamadı.";
    const std::string not_live =
        "Trendyol kategori/marka güncellemesi için canlı katalog modu ve base URL gerekli.";
    // Absent, empty and unparsable settings count as missing, while "[1]" parses but holds no
    // usable settings. The mode is compared with its letter case, the base URL must be a string
    // that is not blank, and spaces around it are accepted. An empty text means that no error is
    // expected.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, missing},
        {"", missing},
        {"{", missing},
        {R"({"catalog_mode":"live","base_url":"   "})", not_live},
        {R"({"catalog_mode":"Live","base_url":"https://a.test"})", not_live},
        {R"({"catalog_mode":"live","base_url":5})", not_live},
        {"[1]", not_live},
        {R"({"catalog_mode":"live","base_url":" https://a.test "})", ""},
    };
    for (const auto& [settings, text] : cases) {
        // Stays empty when nothing is thrown, which is what the last case expects.
        std::string got;
        try {
            catalog::require_trendyol_catalog_settings(settings);
        } catch (const Error& e) {
            got = e.what();
        }
        EXPECT_EQ(got, text) << settings.value_or("(none)");
    }
}

}  // namespace
}  // namespace velmora
