/*
 * Holds the list of fields a mapping may target and checks a preview's mapping items against it.
 * One table answers both whether a name is known and whether it belongs to a variant, so a new
 * field is added in one place. The validation trims the borrowed items, drops the ones that say
 * nothing, and copies the rest into rules that own their text.
 */
#include "core/import/mapping_vocabulary.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

struct TargetField {
    std::string_view name;
    bool variant_level;
};

constexpr TargetField kTargetFields[] = {
    {"name", false},
    {"description", false},
    {"brand", false},
    {"category_path", false},
    {"group_code", false},
    {"external_product_code", false},
    {"external_variant_code", true},
    {"sku", true},
    {"barcode", true},
    {"gtin", true},
    {"sale_price", true},
    {"purchase_price", true},
    {"currency", false},
    {"tax_rate", false},
    {"stock_quantity", true},
    {"desi", true},
    {"weight", true},
    {"image_url", false},
    {"image_url_2", false},
    {"image_url_3", false},
    {"image_url_4", false},
    {"image_url_5", false},
    {"variant_image_url", true},
    {"option_1_name", true},
    {"option_1_value", true},
    {"option_2_name", true},
    {"option_2_value", true},
    {"option_3_name", true},
    {"option_3_value", true},
    {"origin_country", false},
    {"product_condition", false},
    {"warranty_period_months", false},
    {"shipping_time_days", false},
    {"cargo_company", false},
    {"cargo_payment_type", false},
};

const TargetField* find_target(std::string_view name) {
    for (const TargetField& field : kTargetFields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

}  // namespace

bool is_supported_target_field(std::string_view name) { return find_target(name) != nullptr; }

// An unknown name gives false just as a product-level one does; only `is_supported_target_field`
// tells the two apart.
bool is_variant_target_field(std::string_view name) {
    const TargetField* field = find_target(name);
    return field && field->variant_level;
}

std::vector<FieldMappingRule> validate_template_mappings(std::span<const MappingItemView> items) {
    std::vector<FieldMappingRule> rules;
    std::vector<std::string_view> seen;
    for (const MappingItemView& item : items) {
        const std::string_view target = text::trim(item.target_field);
        if (target.empty()) continue;
        // Tested before duplicates and empty sources, so an unknown target throws even in an item
        // that would otherwise be dropped.
        if (!is_supported_target_field(target)) {
            throw Error(fmt::format("Desteklenmeyen hedef alan: {}", target));
        }
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) continue;
        // The target is claimed before its path and default are looked at: a first item with
        // neither adds no rule, yet later items for that target are still skipped.
        seen.push_back(target);

        const std::string_view path = text::trim(item.source_field_path);
        std::optional<std::string_view> default_value;
        if (item.default_value) {
            const std::string_view trimmed = text::trim(*item.default_value);
            if (!trimmed.empty()) default_value = trimmed;
        }
        if (path.empty() && !default_value) continue;

        // A rule may carry both a path and a default; `apply_field_mappings_over` then uses the
        // default when the path gives no text.
        FieldMappingRule rule{std::string(path), std::string(target), std::nullopt};
        if (default_value) rule.default_value = std::string(*default_value);
        rules.push_back(std::move(rule));
    }
    if (rules.empty()) throw Error("Simülasyon için en az bir alan eşleştirmesi gerekir.");
    return rules;
}

}  // namespace velmora::import
