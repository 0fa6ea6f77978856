// The marketplace catalogue syncs through the router on a real profile database: the
// adapters' demo catalogues, and the live Trendyol catalogue from a loopback fake.

#include <gtest/gtest.h>

#include "commands/marketplace_accounts.hpp"
#include "core/marketplaces/trendyol/catalog_fetch.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_fake.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;

class CatalogSyncTest : public testing::ProductSession {
protected:
    std::int64_t count(const std::string& table, const std::string& where = "1") {
        return active_.query_int64("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    // An active live Trendyol account on the fake, its credentials in the store.
    void live_trendyol_account(const std::string& extra = "") {
        const std::string settings = R"({"catalog_mode":"live","base_url":")" + fake_.base() +
                                     R"(","supplier_id":"1","auth_type":"basic")" + extra + "}";
        ok("save_marketplace_account", {{"request",
                                         {{"marketplace_id", 1},
                                          {"name", "TY"},
                                          {"credentials", R"({"api_key":"K","api_secret":"S"})"},
                                          {"settings", settings},
                                          {"is_active", true}}}});
    }

    void categories_answer(json categories) {
        fake_.on("GET", "/integration/product/product-categories",
                 FakeAnswer(json{{"categories", std::move(categories)}}.dump()));
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
    FakeMarketplace fake_;
};

TEST_F(CatalogSyncTest, DemoCatalogueIsStoredOnceWithDefaultAttributes) {
    EXPECT_EQ(error("sync_marketplace_catalog", {{"marketplaceId", 999}}), "Pazaryeri bulunamadı: #999");
    EXPECT_EQ(error("sync_marketplace_catalog"),
              "`sync_marketplace_catalog` komutunun bilgileri geçersiz: `marketplaceId` bilgisi eksik.");
    json first = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(first["adapter_code"], "trendyol");
    EXPECT_EQ(first["account_id"], nullptr);
    EXPECT_EQ(first["category_count"], 4);
    EXPECT_EQ(first["brand_count"], 4);
    EXPECT_EQ(count("marketplace_categories"), 4);
    EXPECT_EQ(count("marketplace_brands"), 4);
    EXPECT_EQ(count("marketplace_category_attributes"), 9);  // three leaves
    EXPECT_EQ(count("marketplace_attribute_values"), 11);
    EXPECT_EQ(count("marketplace_attribute_values",
                    "marketplace_value_id = 'color-kırmızı' AND normalized_value = 'kırmızı' AND value_name "
                    "= 'Kırmızı'"),
              1);

    active_.execute(R"sql(UPDATE marketplace_brands SET is_active = 0)sql");
    active_.execute(
        R"sql(
            DELETE FROM marketplace_category_attributes WHERE marketplace_category_id = 'ty-200'
            AND marketplace_attribute_id != 'size'
        )sql");
    json second = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(count("marketplace_categories"), 4);
    EXPECT_EQ(count("marketplace_brands", "is_active = 1"), 4);
    EXPECT_EQ(count("marketplace_category_attributes"), 7);  // a leaf with any attribute is left alone
    EXPECT_EQ(count("marketplace_attribute_values"), 11);
    EXPECT_EQ(
        count("marketplace_categories", "last_synced_at = '" + second["synced_at"].get<std::string>() + "'"),
        4);

    json generic = ok("sync_marketplace_catalog", {{"marketplaceId", 3}});
    EXPECT_EQ(generic["adapter_code"], "generic");
    EXPECT_EQ(count("marketplace_categories",
                    "marketplace_id = 3 AND marketplace_category_id = 'generic-100' AND "
                    "name = 'Genel Kategori' AND is_leaf = 1"),
              1);
    EXPECT_EQ(count("marketplace_attribute_values", "marketplace_id = 3"), 11);
}

TEST_F(CatalogSyncTest, ADatabaseErrorRollsTheWholeSyncBack) {
    active_.acquire().execute_batch(
        R"sql(
            CREATE TRIGGER refuse_brand BEFORE INSERT ON marketplace_brands WHEN NEW.name = 'Mavi' BEGIN
            SELECT RAISE(ABORT, 'marka reddedildi'); END;
        )sql");
    EXPECT_EQ(error("sync_marketplace_catalog", {{"marketplaceId", 1}}),
              "error returned from database: (code: 19) marka reddedildi");
    EXPECT_EQ(count("marketplace_categories"), 0);
    EXPECT_EQ(count("marketplace_brands"), 0);
    EXPECT_EQ(count("marketplace_category_attributes"), 0);
}

TEST_F(CatalogSyncTest, LiveCatalogueWithItsBrandsAndAnAdapterFailure) {
    categories_answer({{{"id", 10}, {"name", "Ev"}, {"subCategories", {{{"id", 11}, {"name", "Mutfak"}}}}},
                       {{"id", 10}, {"name", "Ev Yaşam"}, {"subCategories", json::array()}}});
    fake_.on("GET", "/integration/product/brands",
             FakeAnswer(R"({"brands":[{"id":5,"name":" ACME Tekstil "},{"id":5,"name":"ACME"}]})"));
    fake_.start();
    live_trendyol_account();
    json result = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(result["account_id"], 1);
    EXPECT_EQ(result["category_count"], 3);
    EXPECT_EQ(result["brand_count"], 2);
    // A category or brand listed twice is one row holding the later values.
    EXPECT_EQ(count("marketplace_categories",
                    "marketplace_category_id = '10' AND name = 'Ev Yaşam' AND is_leaf = 1"),
              1);
    EXPECT_EQ(count("marketplace_categories"), 2);
    EXPECT_EQ(count("marketplace_brands", "name = 'ACME' AND normalized_name = 'acme'"), 1);
    EXPECT_EQ(fake_.last().header("Authorization"), "Basic SzpT");

    active_.execute(R"sql(UPDATE marketplace_accounts SET settings = '{"catalog_mode":' WHERE id = 1)sql");
    const std::string failed = error("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_TRUE(failed.starts_with("Pazaryeri HTTP ayarlari gecersiz: ")) << failed;
}

TEST_F(CatalogSyncTest, ProgressIsHandedOnSparinglyAndEndsAtTheTotal) {
    json brands = json::array();
    for (int i = 0; i < 5000; ++i) brands.push_back({{"id", i}, {"name", "Marka " + std::to_string(i)}});
    categories_answer(json::array());
    fake_.on("GET", "/integration/product/brands", [&brands](const auto& request) {
        const int page = testing::query_int(request, "page", 0);
        json slice = json::array();
        for (int i = page * 1000; i < std::min(5000, (page + 1) * 1000); ++i) slice.push_back(brands[i]);
        return FakeAnswer(json{{"brands", slice}}.dump());
    });
    fake_.start();
    live_trendyol_account();
    std::vector<std::pair<std::string, std::uint64_t>> reports;
    catalog::CatalogProgress progress([&](std::string_view phase, std::uint64_t done, std::uint64_t) {
        reports.emplace_back(phase, done);
    });
    EXPECT_EQ(sync_marketplace_catalog(*state_, 1, progress).brand_count, 5000u);
    ASSERT_FALSE(reports.empty());
    EXPECT_LT(reports.size(), 100u);
    EXPECT_EQ(reports.back(), std::make_pair(std::string("brands"), std::uint64_t{5000}));
}

TEST_F(CatalogSyncTest, TrendyolCategoryTreeBecomesLocalCategories) {
    EXPECT_EQ(error("sync_trendyol_categories_to_local"), "Aktif Trendyol hesabı bulunamadı.");
    ok("save_marketplace_account", {{"request",
                                     {{"marketplace_id", 1},
                                      {"name", "TY"},
                                      {"settings", R"({"catalog_mode":"demo"})"},
                                      {"is_active", true}}}});
    EXPECT_EQ(error("sync_trendyol_categories_to_local"),
              "Trendyol kategori/marka güncellemesi için canlı katalog modu ve base URL gerekli.");

    categories_answer({{{"id", 1}, {"name", "Ev"}, {"path", "Ev > Mutfak"}},
                       {{"id", 2}, {"name", "mutfak"}, {"path", "ev/mutfak » İÇECEK "}},
                       {{"id", 3}, {"name", "Işık"}, {"path", "Işık>>Şamdan/"}}});
    fake_.on("GET", "/integration/product/brands", FakeAnswer(R"({"brands":[]})"));
    fake_.start();
    live_trendyol_account();
    const std::int64_t old_parent = active_.query_int64(
        R"sql(
            INSERT INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at,
            updated_at) VALUES (NULL, 'Eski', 'Eski', 'eski', 1, 't', 't') RETURNING id
        )sql");
    const std::int64_t deleted_ev = active_.query_int64(
        R"sql(
            INSERT INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at,
            updated_at) VALUES (?, 'EV', 'EV', 'ev', 0, 't', 't') RETURNING id
        )sql",
        old_parent);
    json result = ok("sync_trendyol_categories_to_local");
    EXPECT_EQ(result["category_count"], 3);
    EXPECT_EQ(result["brand_count"], 0);
    EXPECT_EQ(count("marketplace_categories", "marketplace_id = 1"), 3);
    const auto local = [&](const std::string& key) {
        return count("local_categories", "normalized_path = '" + key + "'");
    };
    EXPECT_EQ(count("local_categories"), 6);  // and the old parent
    EXPECT_EQ(local("ev"), 1);
    EXPECT_EQ(local("ev > mutfak"), 1);
    EXPECT_EQ(local("ev > mutfak > i\xCC\x87çecek"), 1);  // "İ" keeps its dot as a combining mark
    EXPECT_EQ(local("işık > şamdan"), 1);
    // The revived first level takes the later spelling and loses its old parent.
    EXPECT_EQ(count("local_categories", "id = " + std::to_string(deleted_ev) +
                                            " AND name = 'ev' AND is_active = 1 AND parent_id IS NULL"),
              1);
    EXPECT_EQ(count("local_categories", "name = 'İÇECEK' AND full_path = 'ev > mutfak > İÇECEK'"), 1);

    // A path without a level undoes the whole run.
    categories_answer(
        {{{"id", 4}, {"name", "Yeni"}, {"path", "Yeni"}}, {{"id", 5}, {"name", "x"}, {"path", " / » "}}});
    EXPECT_EQ(error("sync_trendyol_categories_to_local"), "Kategori yolu boş.");
    EXPECT_EQ(count("marketplace_categories", "marketplace_category_id = '4'"), 0);
    EXPECT_EQ(local("yeni"), 0);

    // The list: by path (name when none), then id; leaf flags as numbers.
    active_.execute(
        R"sql(UPDATE marketplace_categories SET full_path = NULL WHERE marketplace_category_id = '3')sql");
    json list = ok("list_marketplace_categories", {{"marketplaceId", 1}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["full_path"], "Ev > Mutfak");
    EXPECT_EQ(list[1]["full_path"], nullptr);
    EXPECT_EQ(list[1]["name"], "Işık");
    EXPECT_EQ(list[2]["full_path"], "ev/mutfak » İÇECEK ");
    EXPECT_EQ(list[0]["is_leaf"], 1);
    EXPECT_EQ(ok("list_marketplace_categories", {{"marketplaceId", -4}}), json::array());
}

TEST_F(CatalogSyncTest, TrendyolBrandsThroughTheLiveFetcher) {
    testing::script_trendyol_brands(fake_, 2500);
    categories_answer(json::array());
    fake_.start();
    live_trendyol_account();
    json result = ok("sync_trendyol_brands_to_local");
    EXPECT_EQ(result["brand_count"], 2500);
    EXPECT_EQ(count("marketplace_brands"), 2500);
    EXPECT_EQ(count("local_brands", "normalized_name = 'marka 2500'"), 1);
    EXPECT_EQ(fake_.last().header("Authorization"), "Basic SzpT");
}

TEST_F(CatalogSyncTest, AProfileOnAMainCatalogueIsRefusedBeforeAnyRequest) {
    fake_.start();
    live_trendyol_account();
    state_->replace_active_profile(ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(),
                                                        "main_catalog", 1, state_->active_profile_code()});
    const std::string guard =
        "Bu profil ana katalogdan ürün kullanıyor. Ürün, XML, marka, kategori ve seçenek ana verileri sadece "
        "ana "
        "katalog profilinde düzenlenebilir.";
    EXPECT_EQ(error("sync_marketplace_catalog", {{"marketplaceId", 1}}), guard);
    EXPECT_EQ(error("sync_trendyol_categories_to_local"), guard);
    EXPECT_EQ(error("sync_trendyol_brands_to_local"), guard);
    EXPECT_EQ(fake_.count(), 0u);
}

}  // namespace
}  // namespace velmora
