// Saving and listing field mappings: the checks in order, the whole-set replacement in
// one transaction and the listing order.

#include <nlohmann/json.hpp>

#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Drives the save and list commands for field mappings through the fixture and checks their JSON
// replies, their error texts and the rows left in the table. SetUp creates one source, item()
// builds a single mapping row and save() wraps rows into the arguments that the tests hand to ok()
// or error(). The expected rows contain literal ids, so they depend on a fresh database and on the
// order in which a test saves.
class FieldMappingCommands : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // This is the first source in the database, and the expected rows and the count query
        // below rely on its id being 1.
        source_ = url_source(supplier(), "A", "https://a.example/feed");
    }
    // The required flag comes before the transform here, although the JSON lists them the other
    // way round. Null is the default for both optional values.
    static json item(const std::string& path, const std::string& target, json default_value = nullptr,
                     bool required = false, json transform = nullptr) {
        return {{"source_field_path", path},
                {"target_field", target},
                {"transform_type", transform},
                {"default_value", default_value},
                {"is_required", required}};
    }
    // This builds the arguments without running the command, so the same helper serves saves that
    // succeed and saves that must fail.
    json save(std::int64_t source, json items) {
        return {{"request", {{"xml_source_id", source}, {"mappings", std::move(items)}}}};
    }
    std::int64_t source_ = 0;
};

TEST_F(FieldMappingCommands, ItemsAreCheckedInOrderBeforeAnythingIsWritten) {
    struct Case {
        json items;
        std::string text;
    };
    // The cases fix the rules: blanks are trimmed before the checks, target names are
    // case-sensitive, and " name" repeats "name". In the last case the unsupported target of the
    // first item is reported before the empty target of the second, so an item passes through its
    // checks before the next one is looked at.
    const Case cases[] = {
        {json::array(), "En az bir alan eslestirmesi gerekli."},
        {json::array({item("/a", "  ")}), "Hedef alan bos olamaz."},
        {json::array({item("  ", "currency", "   ")}), "Kaynak alan veya varsayilan deger girilmeli."},
        {json::array({item("/a", "Name")}), "Desteklenmeyen hedef alan: Name"},
        {json::array({item("/a", "name"), item("/b", " name")}),
         "Ayni hedef alan birden fazla kez eslestirilemez: name"},
        {json::array({item("/a", "unknown"), item("/b", "")}), "Desteklenmeyen hedef alan: unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error("save_field_mappings", save(source_, c.items)), c.text) << c.items;
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_field_mappings)sql"), 0);
}

TEST_F(FieldMappingCommands, SaveReplacesTheSetAndListsItByTarget) {
    ok("save_field_mappings", save(source_, json::array({item("/old", "gtin")})));
    // The first save took id 1, and the new rows get 2 to 5 in the order given, so the replaced
    // row's id is not used again. The list is sorted by target, which puts brand with id 5 first.
    // Values are trimmed, and a transform of blanks becomes null. Two targets may share one path.
    const json rows = ok("save_field_mappings",
                         save(source_, json::array({item(" /Urun/Ad ", "name", nullptr, true, "  upper "),
                                                    item("", "currency", " TRY "),
                                                    item("/Urun/Ad", "description", nullptr, false, "   "),
                                                    item("/Urun/Marka", "brand")})));
    EXPECT_EQ(rows, json::parse(R"([
      {"id":5,"xml_source_id":1,"source_field_path":"/Urun/Marka","target_field":"brand","transform_type":null,
       "default_value":null,"is_required":0,"created_at":"2026-03-01T10:00:00+00:00","updated_at":"2026-03-01T10:00:00+00:00"},
      {"id":3,"xml_source_id":1,"source_field_path":"","target_field":"currency","transform_type":null,
       "default_value":"TRY","is_required":0,"created_at":"2026-03-01T10:00:00+00:00","updated_at":"2026-03-01T10:00:00+00:00"},
      {"id":4,"xml_source_id":1,"source_field_path":"/Urun/Ad","target_field":"description","transform_type":null,
       "default_value":null,"is_required":0,"created_at":"2026-03-01T10:00:00+00:00","updated_at":"2026-03-01T10:00:00+00:00"},
      {"id":2,"xml_source_id":1,"source_field_path":"/Urun/Ad","target_field":"name","transform_type":"upper",
       "default_value":null,"is_required":1,"created_at":"2026-03-01T10:00:00+00:00","updated_at":"2026-03-01T10:00:00+00:00"}
    ])"));
    EXPECT_EQ(ok("list_field_mappings", {{"xmlSourceId", source_}}), rows);
    // A source that does not exist gives an empty list when listing, not an error.
    EXPECT_EQ(ok("list_field_mappings", {{"xmlSourceId", 77}}), json::array());
    // A number sent as text is refused rather than converted.
    EXPECT_EQ(
        error("list_field_mappings", {{"xmlSourceId", "1"}}),
        "`list_field_mappings` komutunun bilgileri geçersiz: `xmlSourceId` alanı bir tam sayı olmalı, metin "
        "geldi.");
}

TEST_F(FieldMappingCommands, UnknownSourceFailsOnTheForeignKeyAndKeepsTheOldSet) {
    ok("save_field_mappings", save(source_, json::array({item("/a", "name")})));
    // The item itself is valid, so the save passes the item checks and fails on source 99, which
    // has no row to refer to.
    EXPECT_EQ(error("save_field_mappings", save(99, json::array({item("/a", "name")}))), kForeignKeyText);
    EXPECT_EQ(count(R"sql(SELECT COUNT(*) FROM xml_field_mappings WHERE xml_source_id = 1)sql"), 1);
}

}  // namespace
}  // namespace velmora::testing
