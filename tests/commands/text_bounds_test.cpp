// The length bounds of the texts a user saves: a text one code point over its bound is
// refused with its label and nothing is stored; a text at its bound (in multi-byte
// letters) is saved.

#include <gtest/gtest.h>

#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

std::string letters(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "ş";
    return out;
}

class TextBoundsTest : public testing::ProductSession {
protected:
    std::int64_t rows(const std::string& table) {
        return active_.query_int64("SELECT COUNT(*) FROM " + table);
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
};

TEST_F(TextBoundsTest, OverlongTextsAreRefusedBeforeAnythingIsStored) {
    struct Case {
        std::string command;
        json request;
        std::string text;
        std::string table;
    };
    const std::string huge(10 * 1024 * 1024, 'a');
    const Case cases[] = {
        {"save_brand_mapping",
         {{"marketplace_id", 1}, {"source_brand", letters(1001)}, {"marketplace_brand_id", "1"}},
         "Kaynak marka en fazla 1000 karakter olabilir.",
         "brand_mappings"},
        {"save_brand_mapping",
         {{"marketplace_id", 1}, {"source_brand", "Kuzey"}, {"marketplace_brand_id", huge}},
         "Pazaryeri marka en fazla 1000 karakter olabilir.",
         "brand_mappings"},
        {"save_category_mapping",
         {{"marketplace_id", 1}, {"source_category_path", huge}, {"marketplace_category_id", "1"}},
         "Kaynak kategori en fazla 1000 karakter olabilir.",
         "category_mappings"},
        {"save_attribute_mapping",
         {{"marketplace_id", 1},
          {"marketplace_category_id", "1"},
          {"source_field", huge},
          {"marketplace_attribute_id", "a"}},
         "Kaynak alan en fazla 1000 karakter olabilir.",
         "attribute_mappings"},
        {"save_attribute_value_mapping",
         {{"marketplace_id", 1},
          {"marketplace_category_id", "1"},
          {"marketplace_attribute_id", "a"},
          {"source_value", "Mavi"},
          {"marketplace_value_name", huge}},
         "Pazaryeri attribute value en fazla 1000 karakter olabilir.",
         "attribute_value_mappings"},
        {"save_marketplace_account",
         {{"marketplace_id", 1}, {"name", letters(251)}, {"is_active", true}},
         "Hesap adı en fazla 250 karakter olabilir.",
         "marketplace_accounts"},
        {"save_marketplace_account",
         {{"marketplace_id", 1}, {"name", "TY"}, {"settings", "\"" + huge + "\""}, {"is_active", true}},
         "Ayar JSON en fazla 20000 karakter olabilir.",
         "marketplace_accounts"},
        {"create_manual_product", {{"name", huge}}, "Ürün adı en fazla 250 karakter olabilir.", "products"},
        {"create_manual_product",
         {{"name", "Kupa"}, {"brand", letters(251)}},
         "Marka en fazla 250 karakter olabilir.",
         "products"},
        {"create_manual_product",
         {{"name", "Kupa"}, {"description", huge}},
         "Açıklama en fazla 30000 karakter olabilir.",
         "products"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error(c.command, {{"request", c.request}}), c.text) << c.command;
        EXPECT_EQ(rows(c.table), 0) << c.command;
    }
}

TEST_F(TextBoundsTest, TextsAtTheirBoundAreSaved) {
    ok("save_brand_mapping",
       {{"request",
         {{"marketplace_id", 1}, {"source_brand", letters(1000)}, {"marketplace_brand_id", "1"}}}});
    ok("save_marketplace_account",
       {{"request", {{"marketplace_id", 1}, {"name", letters(250)}, {"is_active", true}}}});
    ok("create_manual_product", {{"request", {{"name", letters(250)}}}});
    EXPECT_EQ(rows("brand_mappings"), 1);
    EXPECT_EQ(rows("marketplace_accounts"), 1);
    EXPECT_EQ(rows("products"), 1);
}

TEST_F(TextBoundsTest, ProductUpdateKeepsTheNameBound) {
    const std::int64_t id = ok("create_manual_product", {{"request", {{"name", "Kupa"}}}});
    EXPECT_EQ(error("update_product", {{"request", {{"id", id}, {"name", letters(251)}}}}),
              "Ürün adı en fazla 250 karakter olabilir.");
}

}  // namespace
}  // namespace velmora
