// Category attributes read from a live Trendyol account on a loopback fake of its
// product service: a mapped leaf's attributes and values, read when it is mapped and
// again with every catalogue sync, in place of the built-in set; and a brands page that
// repeats the page before.

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/marketplace_accounts.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_catalogue.hpp"
#include "fakes/trendyol_categories.hpp"
#include "fakes/trendyol_fake.hpp"
#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;

class CategoryAttributesTest : public testing::ProductSession {
protected:
    void SetUp() override {
        testing::ProductSession::SetUp();
        categories_->value_page_size = 2;  // Beden's five values come in three pages
        testing::script_trendyol_category_attributes(fake_, categories_);
        // The account test reads one row of the seller's listing.
        testing::script_trendyol_listing(fake_, "1", std::make_shared<testing::TrendyolListing>());
    }

    std::int64_t count(const std::string& table, const std::string& where = "1") {
        return active_.query_int64("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    void account(const std::string& catalog_mode) {
        const std::string settings = R"({"catalog_mode":")" + catalog_mode + R"(","base_url":")" +
                                     fake_.base() + R"(","supplier_id":"1","auth_type":"basic"})";
        ok("save_marketplace_account", {{"request",
                                         {{"marketplace_id", 1},
                                          {"name", "TY"},
                                          {"credentials", R"({"api_key":"K","api_secret":"S"})"},
                                          {"settings", settings},
                                          {"is_active", true}}}});
    }

    json map(const std::string& source, const std::string& category) {
        return ok("save_category_mapping", {{"request",
                                             {{"marketplace_id", 1},
                                              {"source_category_path", source},
                                              {"marketplace_category_id", category}}}});
    }

    json attributes(const std::string& category) {
        return ok("list_marketplace_category_attributes",
                  {{"marketplaceId", 1}, {"marketplaceCategoryId", category}});
    }

    std::size_t requests_to(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : fake_.requests())
            if (request.path.starts_with(prefix)) ++n;
        return n;
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
    FakeMarketplace fake_;
    std::shared_ptr<testing::TrendyolCategories> categories_ = testing::trendyol_dress_and_shirt();
};

TEST_F(CategoryAttributesTest, AMappedLeafGetsTrendyolsOwnAttributesAndEverySyncRereadsThem) {
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.start();
    account("live");
    const json first = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(count("marketplace_category_attributes"), 0);  // nothing mapped, and no built-in set
    EXPECT_EQ(requests_to("/integration/product/categories/"), 0u);

    map("Giyim > Elbise", "9101");
    const json dress = attributes("9101");
    ASSERT_EQ(dress.size(), 4u);
    std::map<std::string, json> by_name;
    for (const json& row : dress) by_name[row["name"].get<std::string>()] = row;
    EXPECT_EQ(by_name["Beden"]["marketplace_attribute_id"], "338");
    EXPECT_EQ(by_name["Beden"]["is_required"], 1);
    EXPECT_EQ(by_name["Beden"]["is_variant_attribute"], 1);
    EXPECT_EQ(by_name["Renk"]["allows_custom_value"], 1);
    EXPECT_EQ(by_name["Materyal"]["is_required"], 0);
    EXPECT_EQ(by_name["Renk"]["origin"], "marketplace");
    EXPECT_EQ(count("marketplace_category_attributes", "is_slicer = 1 AND marketplace_attribute_id = '47'"),
              1);
    EXPECT_EQ(count("marketplace_category_attributes", "allows_multiple_values = 1"), 1);  // Materyal of 9101

    // Values listed in the answer, and those only on their own path, every page of them.
    const json sizes =
        ok("list_marketplace_attribute_values", {{"marketplaceId", 1}, {"marketplaceAttributeId", "338"}});
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(count("marketplace_attribute_values",
                    "marketplace_attribute_id = '338' AND last_synced_at IS NOT NULL"),
              5);
    EXPECT_EQ(
        count(
            "marketplace_attribute_values",
            "marketplace_attribute_id = '346' AND marketplace_value_id = '4293' AND value_name = 'Yetişkin'"),
        1);
    EXPECT_EQ(requests_to("/integration/product/categories/9101/attributes/338/values"), 3u);
    EXPECT_EQ(requests_to("/integration/product/categories/9101/attributes/346/values"), 0u);

    // The other leaf requires other things, and shares Materyal's values by attribute id.
    map("Giyim > Gömlek", "9102");
    const json shirt = attributes("9102");
    ASSERT_EQ(shirt.size(), 3u);
    EXPECT_EQ(
        count("marketplace_category_attributes", "marketplace_category_id = '9102' AND is_required = 1"), 1);
    EXPECT_EQ(count("marketplace_attribute_values", "marketplace_attribute_id = '14'"), 3);  // Pamuk once

    // A sync reads every mapped leaf again, with its stamp; what Trendyol dropped goes.
    categories_->by_category[9101].second.pop_back();  // Materyal
    const json second = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(attributes("9101").size(), 3u);
    EXPECT_EQ(count("marketplace_category_attributes",
                    "last_synced_at = '" + second["synced_at"].get<std::string>() + "'"),
              6);
    EXPECT_NE(first["synced_at"], second["synced_at"]);
}

// A sync names the mapped categories whose required attributes changed since they were
// read, so the seller knows whose readiness changes; an unchanged one is not named.
TEST_F(CategoryAttributesTest, ASyncNamesTheCategoriesWhoseRequiredAttributesChanged) {
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.start();
    account("live");
    map("Giyim > Elbise", "9101");
    map("Giyim > Gömlek", "9102");
    EXPECT_EQ(ok("sync_marketplace_catalog", {{"marketplaceId", 1}})["changed_required_categories"],
              json::array());

    // Materyal becomes required for dresses: that category is named by its path.
    for (testing::FakeCategoryAttribute& attribute : categories_->by_category[9101].second)
        if (attribute.name == "Materyal") attribute.required = true;
    const json changed = ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    auto connection = active_.acquire();
    auto stmt = connection.prepare(
        "SELECT full_path FROM marketplace_categories WHERE marketplace_id = 1 AND marketplace_category_id = "
        "'9101'");
    ASSERT_TRUE(stmt.step());
    EXPECT_EQ(changed["changed_required_categories"], json::array({stmt.column_text(0)}));
    EXPECT_EQ(ok("sync_marketplace_catalog", {{"marketplaceId", 1}})["changed_required_categories"],
              json::array());
}

// Overnight Trendyol drops a value of a category's attribute: the next sync no longer
// lists it, and the mapping to it is flagged in the mapping view.
TEST_F(CategoryAttributesTest, AMappedValueTheNextSyncNoLongerListsIsFlagged) {
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.start();
    account("live");
    ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    map("Giyim > Elbise", "9101");
    const json ages =
        ok("list_marketplace_attribute_values", {{"marketplaceId", 1}, {"marketplaceAttributeId", "346"}});
    ASSERT_GE(ages.size(), 2u);
    const auto save_value = [&](const std::string& source, const json& value) {
        ok("save_attribute_value_mapping", {{"request",
                                             {{"marketplace_id", 1},
                                              {"marketplace_category_id", "9101"},
                                              {"marketplace_attribute_id", "346"},
                                              {"source_value", source},
                                              {"marketplace_value_id", value["marketplace_value_id"]},
                                              {"marketplace_value_name", value["value_name"]}}}});
    };
    save_value("Bebek", ages[0]);
    save_value("Yetişkin", ages[1]);
    const auto flags = [&] {
        std::map<std::string, int> out;
        for (const json& row :
             ok("list_attribute_value_mappings",
                {{"marketplaceId", 1}, {"marketplaceCategoryId", "9101"}, {"marketplaceAttributeId", "346"}}))
            out[row["source_value"]] = row["no_longer_listed"];
        return out;
    };
    EXPECT_EQ(flags(), (std::map<std::string, int>{{"Bebek", 0}, {"Yetişkin", 0}}));

    auto& attributes = categories_->by_category[9101].second;
    auto& values =
        std::find_if(attributes.begin(), attributes.end(), [](const auto& a) { return a.id == 346; })->values;
    const std::string dropped = ages[0]["marketplace_value_id"];
    std::erase_if(values, [&](const auto& value) { return std::to_string(value.first) == dropped; });
    // The sync of the night before.
    active_.execute(
        "UPDATE marketplace_category_attributes SET last_synced_at = '2000-01-01T03:00:00+00:00'");
    active_.execute("UPDATE marketplace_attribute_values SET last_synced_at = '2000-01-01T03:00:00+00:00'");
    ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(flags(), (std::map<std::string, int>{{"Bebek", 1}, {"Yetişkin", 0}}));
}

TEST_F(CategoryAttributesTest, AnyOfAnAttributesValuesIsFoundAndMappedPastTheFirstPage) {
    // A colour list of 1,111 values in two pages of 1,000; "Siyah" is on the second page and
    // sorts after the first 500 names.
    categories_->value_page_size = 1000;
    testing::FakeCategoryAttribute colours{
        .id = 295, .name = "Web Rengi", .required = true, .values_on_own_path = true};
    for (int i = 0; i < 1110; ++i) colours.values.push_back({70000 + i, "Renk " + std::to_string(1000 + i)});
    colours.values.push_back({99001, "Siyah"});
    categories_->by_category[9101].second.push_back(colours);
    testing::script_trendyol_category_attributes(fake_, categories_);
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.start();
    account("live");
    ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    map("Giyim > Elbise", "9101");
    EXPECT_EQ(count("marketplace_attribute_values", "marketplace_attribute_id = '295'"), 1111);
    EXPECT_EQ(requests_to("/integration/product/categories/9101/attributes/295/values"), 2u);

    const json args = {{"marketplaceId", 1}, {"marketplaceAttributeId", "295"}};
    const json first = ok("list_marketplace_attribute_values", args);
    ASSERT_EQ(first.size(), 500u);
    for (const json& row : first) EXPECT_NE(row["value_name"], "Siyah");
    // Searched, folded as Turkish text: "sİyah", " SIYAH" and "iya" all find it.
    for (const char* query : {"siyah", " SİYAH ", "iya"}) {
        json searched = args;
        searched["query"] = query;
        const json found = ok("list_marketplace_attribute_values", searched);
        ASSERT_EQ(found.size(), 1u) << query;
        EXPECT_EQ(found[0]["marketplace_value_id"], "99001");
    }
    json prefixed = args;
    prefixed["query"] = "renk 10";
    EXPECT_EQ(ok("list_marketplace_attribute_values", prefixed).size(), 100u);

    // The value found is mapped as any other.
    const json saved = ok("save_attribute_value_mapping", {{"request",
                                                            {{"marketplace_id", 1},
                                                             {"marketplace_category_id", "9101"},
                                                             {"marketplace_attribute_id", "295"},
                                                             {"source_value", "Siyah"},
                                                             {"marketplace_value_id", "99001"},
                                                             {"marketplace_value_name", "Siyah"}}}});
    EXPECT_EQ(count("attribute_value_mappings", "marketplace_value_id = '99001'"), 1) << saved;
}

TEST_F(CategoryAttributesTest, AnAccountThatCannotListAttributesKeepsTheBuiltInSet) {
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.start();
    account("demo");
    ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    map("Giyim > Kadın", "ty-101");
    const json rows = attributes("ty-101");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["origin"], "default");
    EXPECT_EQ(fake_.count(), 0u);

    // Once the account reads its catalogue live, the built-in set is gone and never sent.
    account("live");
    ok("sync_marketplace_catalog", {{"marketplaceId", 1}});
    EXPECT_EQ(count("marketplace_category_attributes", "origin = 'default'"), 0);
    EXPECT_EQ(count("marketplace_attribute_values", "origin = 'default'"), 0);
}

TEST_F(CategoryAttributesTest, AFailedReadKeepsTheMappingAndSaysSo) {
    testing::script_trendyol_catalogue(fake_, testing::trendyol_large_brands(20),
                                       testing::trendyol_large_categories(3));
    fake_.on("GET", "/integration/product/categories/10000/attributes",
             FakeAnswer(R"({"errors":[{"message":"Servis geçici olarak kullanılamıyor"}]})", 503));
    fake_.start();
    account("live");
    const std::string stamp = ok("sync_marketplace_catalog", {{"marketplaceId", 1}})["synced_at"];
    const std::int64_t categories = count("marketplace_categories");
    const std::string text = error("save_category_mapping", {{"request",
                                                              {{"marketplace_id", 1},
                                                               {"source_category_path", "Kadın > Ürün"},
                                                               {"marketplace_category_id", "10000"}}}});
    EXPECT_TRUE(text.starts_with("Kategori eşleşmesi kaydedildi, ancak kategori özellikleri okunamadı: "))
        << text;
    EXPECT_EQ(count("category_mappings", "marketplace_category_id = '10000'"), 1);
    // The sync that reads it fails whole and writes nothing.
    EXPECT_FALSE(error("sync_marketplace_catalog", {{"marketplaceId", 1}}).empty());
    EXPECT_EQ(count("marketplace_categories", "last_synced_at = '" + stamp + "'"), categories);
}

TEST_F(CategoryAttributesTest, ARepeatedBrandsPageIsAskedAgainAndNeverCounted) {
    fake_.on("GET", "/integration/product/product-categories", FakeAnswer(R"({"categories":[]})"));
    // Page 1 once repeats page 0: asked again, it comes right.
    testing::script_trendyol_brands(fake_, 2500, {1});
    fake_.start();
    account("live");
    EXPECT_EQ(ok("sync_marketplace_catalog", {{"marketplaceId", 1}})["brand_count"], 2500);
    EXPECT_EQ(count("marketplace_brands"), 2500);
}

TEST_F(CategoryAttributesTest, ABrandsPageRepeatedTwiceStopsTheSyncWithNothingStored) {
    fake_.on("GET", "/integration/product/product-categories", FakeAnswer(R"({"categories":[]})"));
    testing::script_trendyol_brands(fake_, 2500, {1, 1});
    fake_.start();
    account("live");
    EXPECT_EQ(
        error("sync_marketplace_catalog", {{"marketplaceId", 1}}),
        "Trendyol marka listesinin 2. sayfası bir önceki sayfanın aynısı geldi; markalar kaydedilmedi. Biraz "
        "sonra yeniden deneyin.");
    EXPECT_EQ(count("marketplace_brands"), 0);
}

}  // namespace
}  // namespace velmora
