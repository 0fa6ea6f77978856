// Target field vocabulary and the mapping check of template previews.

#include "core/import/mapping_vocabulary.hpp"

#include <gtest/gtest.h>

#include "platform/error.hpp"

namespace velmora::import {
namespace {

// The shape of the interface's mapping item.
struct Item {
    // The cases below fill the members by position, so changing their order would give those cases
    // another meaning. The validated function accepts this local type because it is generic over
    // the item.
    std::string source_field_path;
    std::string target_field;
    std::optional<std::string> transform_type;
    std::optional<std::string> default_value;
    // The default lets most cases below stop after the fourth value.
    bool is_required = false;
};

// Turns the thrown Error into its message so that the cases can compare texts. An empty result
// means the items were accepted; an exception of another type is not caught and fails the test.
std::string failure_of(const std::vector<Item>& items) {
    try {
        validate_template_mappings(items);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// Each call adds 0 or 1, so 35 supported names out of the 35 listed means that none was refused.
// The count of 16 does not tell which names belong to variants; the single checks at the end
// settle that for a few of them. A field added to the vocabulary but not to this list would go
// unnoticed here.
TEST(TargetVocabulary, ExactNamesOnly) {
    int supported = 0, variant = 0;
    for (const char* name : {"name",
                             "description",
                             "brand",
                             "category_path",
                             "group_code",
                             "external_product_code",
                             "external_variant_code",
                             "sku",
                             "barcode",
                             "gtin",
                             "sale_price",
                             "purchase_price",
                             "currency",
                             "tax_rate",
                             "stock_quantity",
                             "desi",
                             "weight",
                             "image_url",
                             "image_url_2",
                             "image_url_3",
                             "image_url_4",
                             "image_url_5",
                             "variant_image_url",
                             "option_1_name",
                             "option_1_value",
                             "option_2_name",
                             "option_2_value",
                             "option_3_name",
                             "option_3_value",
                             "origin_country",
                             "product_condition",
                             "warranty_period_months",
                             "shipping_time_days",
                             "cargo_company",
                             "cargo_payment_type"}) {
        supported += is_supported_target_field(name);
        variant += is_variant_target_field(name);
    }
    EXPECT_EQ(supported, 35);
    EXPECT_EQ(variant, 16);
    // The lookup neither trims nor folds case. The numbered names end at image_url_5 and option_3,
    // so "image_url_6" cannot be chosen as a target, even though a mapped row may hold that key
    // when a feed has many images.
    for (const char* name : {"Name", " name", "name ", "", "image_url_6", "option_4_name", "SKU"}) {
        EXPECT_FALSE(is_supported_target_field(name)) << name;
        EXPECT_FALSE(is_variant_target_field(name)) << name;
    }
    EXPECT_FALSE(is_variant_target_field("currency"));
    EXPECT_FALSE(is_variant_target_field("image_url"));
    EXPECT_FALSE(is_variant_target_field("tax_rate"));
    EXPECT_TRUE(is_variant_target_field("option_1_name"));
    EXPECT_TRUE(is_variant_target_field("variant_image_url"));
}

// Four items give three rules, because the last one has a blank target and is skipped without an
// error. Paths, targets and defaults are trimmed, and a default of spaces alone becomes no
// default. The second item has no path but is kept, since its default " 0 " still supplies a
// value.
TEST(ValidateTemplateMappings, BuildsRulesInOrder) {
    const std::vector<Item> items{
        {" /a/p/name ", "  name ", std::string("upper"), std::nullopt, true},
        {"", "stock_quantity", std::nullopt, std::string(" 0 ")},
        {"/a/p/price", "sale_price", std::nullopt, std::string("   ")},
        {"/a/p/x", "   ", std::nullopt, std::nullopt},
    };
    const auto rules = validate_template_mappings(items);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].source_field_path, "/a/p/name");
    EXPECT_EQ(rules[0].target_field, "name");
    EXPECT_EQ(rules[0].default_value, std::nullopt);
    EXPECT_EQ(rules[1].source_field_path, "");
    EXPECT_EQ(rules[1].target_field, "stock_quantity");
    EXPECT_EQ(rules[1].default_value, "0");
    EXPECT_EQ(rules[2].default_value, std::nullopt);
}

// The first sku item has neither a path nor a default, so it makes no rule, yet it still claims
// the target and the second sku item is ignored. Of the two name items the first is kept. Four
// items therefore leave one rule.
TEST(ValidateTemplateMappings, FirstItemOfATargetWinsEvenWhenDropped) {
    const std::vector<Item> items{
        {"", "sku", std::nullopt, std::nullopt},
        {"/a/p/sku", "sku", std::nullopt, std::nullopt},
        {"/a/p/name", "name", std::nullopt, std::nullopt},
        {"/a/p/title", "name", std::nullopt, std::nullopt},
    };
    const auto rules = validate_template_mappings(items);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].source_field_path, "/a/p/name");
}

TEST(ValidateTemplateMappings, Failures) {
    EXPECT_EQ(failure_of({{"/a/p/n", "Name", std::nullopt, std::nullopt}}),
              "Desteklenmeyen hedef alan: Name");
    // One unsupported target rejects the whole list, even after valid items. The message shows the
    // target as trimmed, "colour" and not " colour ".
    EXPECT_EQ(failure_of({{"/a/p/n", "name", std::nullopt, std::nullopt},
                          {"/a/p/s", "sku", std::nullopt, std::nullopt},
                          {"/a/p/x", " colour ", std::nullopt, std::nullopt}}),
              "Desteklenmeyen hedef alan: colour");
    // Blank targets are not an error in themselves. They are skipped, and the failure comes from
    // having no rule left, which is why the empty list below gives the same message.
    EXPECT_EQ(
        failure_of({{"/a/p/n", " ", std::nullopt, std::nullopt}, {"/a/p/m", "", std::nullopt, std::nullopt}}),
        "Simülasyon için en az bir alan eşleştirmesi gerekir.");
    EXPECT_EQ(failure_of({}), "Simülasyon için en az bir alan eşleştirmesi gerekir.");
    // A supported target does not help when path and default are both only spaces: after trimming
    // the item has no source for a value and is dropped.
    EXPECT_EQ(failure_of({{" ", "name", std::nullopt, std::string(" ")}}),
              "Simülasyon için en az bir alan eşleştirmesi gerekir.");
}

}  // namespace
}  // namespace velmora::import
