#pragma once
// The product and variant fields a marketplace attribute can take its value from: one
// table, read by the attribute mapping's offer, the readiness rules and the payload
// builder alike, so a field offered is a field whose value is read.
//
//   const auto values = catalog::load_source_values(connection, product_id);
//   std::optional<std::string> origin = values.product_value("origin_country");

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::catalog {

//! Where a source field's value lives: once on the product, or on each variant.
enum class SourceLevel { product, variant };

//! One source field: its stored key, its label in the mapping form, where it lives and the
//! SQL expression that reads it over `products p` and, for a variant field,
//! `product_variants v`. `number` fields are written as attribute numbers ("18", "1.5").
struct SourceField {
    std::string_view key;
    std::string_view label;
    SourceLevel level;
    std::string_view expression;
    bool number = false;
};

//! Every source field, in the order the mapping form offers them.
std::span<const SourceField> source_fields();
//! The field stored under `key`; none for a key the table does not hold.
const SourceField* find_source_field(std::string_view key);
//! True for a field each variant holds its own value of: an attribute mapped to it takes
//! each variant's value, whether or not the marketplace varies products by it.
bool is_variant_attribute_field(std::string_view key);

//! A product's values of every source field: trimmed, blank ones left out.
struct SourceValues {
    using Values = std::map<std::string, std::string, std::less<>>;
    Values product;
    //! By variant id, for every variant of the product.
    std::map<std::int64_t, Values> variants;

    //! The product's value of a product field; none for a variant field.
    std::optional<std::string> product_value(std::string_view key) const;
    //! The variant's value of a variant field; none for a product field.
    std::optional<std::string> variant_value(std::string_view key, std::int64_t variant_id) const;
};

//! The values of the product and of each of its variants (nothing for a missing product).
SourceValues load_source_values(db::Connection& connection, std::int64_t product_id);

}  // namespace velmora::catalog
