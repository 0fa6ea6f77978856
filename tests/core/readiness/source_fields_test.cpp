// The source fields an attribute can be fed from: each one the mapping form offers gives
// its value to readiness, and the interface offers the native table as it stands.

#include "core/catalog/source_fields.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/readiness_session.hpp"

namespace velmora {
namespace {

using testing::kTrendyol;
using SourceFieldTest = testing::ReadinessSession;
using Texts = std::vector<std::string>;

// Fills each source field of one ready product and its variant, makes each row of the native table
// the source of a required attribute, and expects readiness to raise no issue. Then it blanks some
// of the values and expects one message for each attribute left without one.
TEST_F(SourceFieldTest, EveryOfferedFieldGivesARequiredAttributeItsValue) {
    trendyol_setup();
    const std::int64_t id = ready_trendyol_product();
    const std::int64_t variant = active_.query_int64("SELECT MAX(id) FROM product_variants");
    // The country is stored with spaces around it and expected below as "TR", so this row also
    // shows that values are trimmed.
    active_.execute(R"sql(
        UPDATE products SET description = 'Keten gömlek', origin_country = ' TR ', gtin = '8690000000017',
        option_1_name = 'Renk' WHERE id = ?
    )sql",
                    id);
    active_.execute(R"sql(
        UPDATE product_variants SET option_1_value = 'Mavi', option_2_name = 'Beden', option_2_value = 'M',
        option_3_name = 'Kol', option_3_value = 'Uzun', weight = 0.5, desi = 1.5, tax_rate = 10 WHERE id = ?
    )sql",
                    variant);
    seed().image(id, "https://img/v1", 1, variant);
    // The variant's own option name goes before the product's; a variant without one takes the product's.
    const std::map<std::string, std::string> expected = {
        {"barcode", "8690001"},
        {"sku", "SKU-1"},
        {"name", "Keten Gömlek"},
        {"brand", "Nova"},
        {"category_path", "Giyim > Gömlek"},
        {"description", "Keten gömlek"},
        {"image_url", "https://img/1"},
        {"variant_image_url", "https://img/v1"},
        {"tax_rate", "10"},
        {"desi", "1.5"},
        {"weight", "0.5"},
        {"origin_country", "TR"},
        {"gtin", "8690000000017"},
        {"option_1_name", "Renk"},
        {"option_1_value", "Mavi"},
        {"option_2_name", "Beden"},
        {"option_2_value", "M"},
        {"option_3_name", "Kol"},
        {"option_3_value", "Uzun"},
    };
    // The connection lives only inside the lambda, so it is given up before the loop and the
    // readiness check go to the database.
    const catalog::SourceValues values = [&] {
        db::Connection connection = active_.acquire();
        return catalog::load_source_values(connection, id);
    }();
    std::size_t listed = 0;
    int attribute = 0;
    for (const catalog::SourceField& field : catalog::source_fields()) {
        SCOPED_TRACE(field.key);
        const bool on_variant = field.level == catalog::SourceLevel::variant;
        // This has to stop the test before expected.at() below, which throws for a key the map
        // does not hold.
        ASSERT_TRUE(expected.contains(std::string(field.key)));
        ++listed;
        EXPECT_EQ(on_variant ? values.variant_value(field.key, variant) : values.product_value(field.key),
                  expected.at(std::string(field.key)));
        EXPECT_EQ(catalog::is_variant_attribute_field(field.key), on_variant);
        // The field's label becomes the attribute's name, which is why the messages at the end
        // read "Ağırlık" or "GTIN / EAN" and not weight or gtin.
        required_attribute(std::to_string(++attribute), std::string(field.label), on_variant ? 1 : 0,
                           std::string(field.key), 1);
    }
    // The loop only proves that the table holds no unexpected key. The count proves the other
    // direction: a row dropped from the table would leave 18 against the 19 expected.
    EXPECT_EQ(listed, expected.size());
    EXPECT_EQ(issues(id, kTrendyol), Texts{});

    // A blank value is no value; a key the table does not hold reads none.
    active_.execute("UPDATE products SET origin_country = '  ', gtin = NULL WHERE id = ?", id);
    active_.execute("UPDATE product_variants SET weight = NULL");
    required_attribute("99", "Eski", 0, "color", 1);
    // The messages come in the order of the attribute names, not of their ids: "Eski", added last
    // as 99, stands second.
    EXPECT_EQ(issues(id, kTrendyol), (Texts{"Zorunlu attribute kaynak değeri eksik: Ağırlık.",
                                            "Zorunlu attribute kaynak değeri eksik: Eski.",
                                            "Zorunlu attribute kaynak değeri eksik: GTIN / EAN.",
                                            "Zorunlu attribute kaynak değeri eksik: Menşei ülke."}));
}

TEST(SourceFieldOffer, TheMappingFormOffersTheNativeTableAsItStands) {
    std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/web/src/views/catalog-mapping/catalogMapping.ts");
    ASSERT_TRUE(file) << "catalogMapping.ts";
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const std::size_t start = source.find("SOURCE_FIELDS");
    ASSERT_NE(start, std::string::npos);
    // The text is cut at the first "];" after the name, so entries of later lists in the same file
    // are not taken in.
    const std::string list = source.substr(start, source.find("];", start) - start);
    // Only entries written with value before label, both in single quotes, are matched. One
    // written otherwise is left out and shows up as a difference below.
    const std::regex entry(R"re(\{\s*value:\s*'([^']*)',\s*label:\s*'([^']*)'\s*\})re");
    std::vector<std::pair<std::string, std::string>> offered;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        offered.emplace_back((*it)[1], (*it)[2]);
    std::vector<std::pair<std::string, std::string>> native;
    for (const catalog::SourceField& field : catalog::source_fields())
        native.emplace_back(field.key, field.label);
    // The vectors are compared pair by pair, so the form must keep the table's order and labels as
    // well as its keys.
    EXPECT_EQ(offered, native);
}

}  // namespace
}  // namespace velmora
