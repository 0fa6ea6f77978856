// The length bounds of the texts a user saves: a text one code point over its bound is
// refused with its label and nothing is stored; a text at its bound (in multi-byte
// letters) is saved.

#include <gtest/gtest.h>

#include "platform/credential_store.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// The letter takes two bytes in UTF-8, so letters(1000) is 1000 code points in 2000 bytes. A bound
// that counted bytes would refuse texts the tests below expect to be saved.
std::string letters(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "ş";
    return out;
}

class TextBoundsTest : public testing::ProductSession {
protected:
    // The table name is joined into the SQL because an identifier cannot be bound as a parameter;
    // callers pass fixed names from this test. The count comes straight from the database, so it
    // does not depend on what a command reports.
    std::int64_t rows(const std::string& table) {
        return active_.query_int64("SELECT COUNT(*) FROM " + table);
    }

    // Must stay declared before scoped_, which takes a reference to it. Members are built in this
    // order and destroyed in reverse, so the store outlives the scope that refers to it.
    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
};

TEST_F(TextBoundsTest, OverlongTextsAreRefusedBeforeAnythingIsStored) {
    // One refused call: text is the whole expected message, and an empty table means that no rows
    // are counted for the case.
    struct Case {
        std::string command;
        json request;
        std::string text;
        std::string table;
    };
    // 10 MiB of one-byte letters, far over each bound used here. The cases built with
    // letters(bound + 1) are the ones that pin the exact edge; this one shows that a very large
    // text gets the same plain refusal.
    const std::string huge(10 * 1024 * 1024, 'a');
    // Each request puts one text over its bound and keeps the others short, so the label in the
    // message can only be that field's. The website is 8 characters of scheme plus 2041 letters,
    // 2049 in all and one over 2048. The huge settings text is wrapped in quotes to stay valid
    // JSON, so its refusal is about length and not about syntax.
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
        {"create_supplier", {{"name", huge}}, "Tedarikçi adı en fazla 250 karakter olabilir.", "suppliers"},
        {"create_supplier",
         {{"name", "Nova"}, {"code", letters(1001)}},
         "Tedarikçi kodu en fazla 1000 karakter olabilir.",
         "suppliers"},
        {"create_supplier",
         {{"name", "Nova"}, {"website", "https://" + std::string(2041, 'a')}},
         "Web sitesi en fazla 2048 karakter olabilir.",
         "suppliers"},
        {"create_xml_source",
         {{"supplier_id", 1},
          {"name", letters(251)},
          {"source_type", "url"},
          {"source_url", "https://x"},
          {"variant_mode", "single"}},
         "XML kaynak adı en fazla 250 karakter olabilir.",
         "xml_sources"},
        {"create_xml_source",
         {{"supplier_id", 1},
          {"name", "Akış"},
          {"source_type", "url"},
          {"source_url", "https://" + huge},
          {"variant_mode", "single"}},
         "XML URL en fazla 2048 karakter olabilir.",
         "xml_sources"},
        {"create_xml_source",
         {{"supplier_id", 1},
          {"name", "Akış"},
          {"source_type", "url"},
          {"source_url", "https://x"},
          {"product_node_path", letters(1001)},
          {"variant_mode", "single"}},
         "Ürün düğüm yolu en fazla 1000 karakter olabilir.",
         "xml_sources"},
        {"save_local_brand", {{"name", huge}}, "Marka adı en fazla 250 karakter olabilir.", "local_brands"},
        {"save_local_category",
         {{"name", letters(251)}},
         "Kategori adı en fazla 250 karakter olabilir.",
         "local_categories"},
        {"save_local_option",
         {{"name", letters(251)}},
         "Seçenek adı en fazla 250 karakter olabilir.",
         "local_options"},
        {"save_local_option_value",
         {{"option_id", 1}, {"value", huge}},
         "Seçenek değeri en fazla 250 karakter olabilir.",
         "local_option_values"},
        {"create_profile", {{"name", letters(251)}}, "Profil adı en fazla 250 karakter olabilir.", ""},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, so the table need not start empty, and a row wrongly stored
        // by one case does not make the later cases on the same table fail too.
        const std::int64_t before = c.table.empty() ? 0 : rows(c.table);
        // The whole message is compared, which fixes the label, the number and the wording
        // together. Several cases share a command, so the expected text in the failure output
        // tells them apart.
        EXPECT_EQ(error(c.command, {{"request", c.request}}), c.text) << c.command;
        if (!c.table.empty()) {
            EXPECT_EQ(rows(c.table), before) << c.command;
        }
    }
}

TEST_F(TextBoundsTest, TextsAtTheirBoundAreSaved) {
    // 1000 letters are exactly the bound accepted for a source brand; the refused case above uses
    // 1001.
    ok("save_brand_mapping",
       {{"request",
         {{"marketplace_id", 1}, {"source_brand", letters(1000)}, {"marketplace_brand_id", "1"}}}});
    ok("save_marketplace_account",
       {{"request", {{"marketplace_id", 1}, {"name", letters(250)}, {"is_active", true}}}});
    ok("create_manual_product", {{"request", {{"name", letters(250)}}}});
    // Suppliers are compared with a count taken beforehand, while the three tables checked last
    // are expected to hold exactly one row and so must be empty when the test starts.
    const std::int64_t suppliers = rows("suppliers");
    // Three texts sit at their bounds in one request: 250, 1000 and 2048 characters. The website
    // has no scheme, and it is still expected to be saved.
    ok("create_supplier",
       {{"request", {{"name", letters(250)}, {"code", letters(1000)}, {"website", std::string(2048, 'w')}}}});
    EXPECT_EQ(rows("suppliers"), suppliers + 1);
    EXPECT_EQ(rows("brand_mappings"), 1);
    EXPECT_EQ(rows("marketplace_accounts"), 1);
    EXPECT_EQ(rows("products"), 1);
}

TEST_F(TextBoundsTest, ProductUpdateKeepsTheNameBound) {
    // The answer of the create command is used directly as the new product's id.
    const std::int64_t id = ok("create_manual_product", {{"request", {{"name", "Kupa"}}}});
    // Updating is a separate command from creating, so its bound needs its own check. Only the id
    // and the name are sent.
    EXPECT_EQ(error("update_product", {{"request", {{"id", id}, {"name", letters(251)}}}}),
              "Ürün adı en fazla 250 karakter olabilir.");
}

TEST_F(TextBoundsTest, SearchTextsAreBoundedAndAnswerInTurkish) {
    // This one category gives the last search something to find; without it an empty answer would
    // prove nothing.
    ok("save_local_category", {{"request", {{"name", "Giyim"}}}});
    const json search = {{"query", std::string(50000, 'a')}};
    // The marketplace lists take their arguments at the top level beside the query, while
    // list_products and the exports expect them inside a request object.
    const json listed = {{"marketplaceId", 1}, {"query", std::string(50000, 'a')}};
    EXPECT_EQ(error("search_local_categories", search), "Arama metni en fazla 1000 karakter olabilir.");
    EXPECT_EQ(error("search_local_brands", search), "Arama metni en fazla 1000 karakter olabilir.");
    EXPECT_EQ(error("list_marketplace_brands", listed), "Arama metni en fazla 1000 karakter olabilir.");
    EXPECT_EQ(error("list_marketplace_categories", listed), "Arama metni en fazla 1000 karakter olabilir.");
    EXPECT_EQ(error("list_products", {{"request", {{"query", std::string(60000, 'a')}}}}),
              "Arama metni en fazla 1000 karakter olabilir.");
    // The exports search the same list, with the same bound and text, and write no file.
    const json export_search = {{"request", {{"query", std::string(10 * 1024 * 1024, '%')}}}};
    for (const char* command : {"export_products_csv", "export_products_xlsx"})
        EXPECT_EQ(error(command, export_search), "Arama metni en fazla 1000 karakter olabilir.") << command;
    // The ids are empty and the long text sits in the nested filter, so this covers the bound on
    // the path that picks products by search.
    EXPECT_EQ(error("delete_products",
                    {{"request", {{"ids", json::array()}, {"filter", {{"query", std::string(5000, 'a')}}}}}}),
              "Arama metni en fazla 1000 karakter olabilir.");
    // The exports folder is looked for beside the active database file.
    const auto exports = active_.path().parent_path() / "exports";
    // Either a missing or an empty folder passes. The existence test has to come first, because
    // is_empty throws for a path that does not exist.
    EXPECT_TRUE(!std::filesystem::exists(exports) || std::filesystem::is_empty(exports));
    // At the bound, in letters of two bytes, the search runs.
    EXPECT_EQ(ok("search_local_categories", {{"query", letters(1000)}}), json::array());
    // A lower-case part of the name finds "Giyim", which shows that the search works and that the
    // empty answer above is a real miss.
    EXPECT_EQ(ok("search_local_categories", {{"query", "giy"}}).size(), 1u);
}

TEST_F(TextBoundsTest, ATextWithANulCharacterIsRefusedByEveryCommand) {
    // The doubled backslash makes this the six visible characters of the escape, not a NUL inside
    // the expected text.
    const std::string refusal = "Metinler NUL karakteri (\\u0000) içeremez.";
    struct Case {
        std::string command;
        std::string args;  // JSON text, as the page sends it
        // The top-level argument that holds the text, not the nested field: a NUL in access_key is
        // reported under "request".
        std::string key;
        std::string table;
    };
    // The raw strings keep the escape as JSON text, and json::parse turns it into a real NUL byte.
    // In the settings case the outer parse already decodes it, so the inner JSON text holds the
    // byte itself.
    const Case cases[] = {
        {"save_bunny_settings",
         R"({"request":{"storage_zone":"z","pull_zone_url":"https://cdn","access_key":"nulkey\u0000SECRETTAIL"}})",
         "request", "app_settings"},
        {"save_local_brand", R"({"request":{"name":"Nike\u0000x"}})", "request", "local_brands"},
        {"save_marketplace_account",
         R"({"request":{"marketplace_id":1,"name":"T","settings":"{\"base_url\":\"a\u0000b\"}","is_active":true}})",
         "request", "marketplace_accounts"},
        {"search_local_brands", R"({"query":"\u0000"})", "query", ""},
    };
    for (const Case& c : cases) {
        // Comparing the whole text also proves that the refused value is not echoed: the message
        // has room for the command, the argument and the reason, but not for the access key.
        EXPECT_EQ(run(c.command, json::parse(c.args)).text,
                  "`" + c.command + "` komutunun bilgileri geçersiz: `" + c.key + "` alanı: " + refusal)
            << c.command;
        if (!c.table.empty()) {
            // Compared with zero and not with an earlier count, so these tables have to start
            // empty.
            EXPECT_EQ(rows(c.table), 0) << c.command;
        }
    }
    // The access key could also have been kept outside the database, where the row counts cannot
    // see it, so the credential store is checked as well.
    EXPECT_TRUE(store_.entries(kAppSecretsService).empty());
    // An escaped backslash before "u0000" is text, not a NUL.
    EXPECT_EQ(ok("save_local_brand", json::parse(R"({"request":{"name":"a\\u0000"}})"))[0]["name"],
              "a\\u0000");
}

}  // namespace
}  // namespace velmora
