#pragma once
// Cell texts that the WooCommerce and OpenCart layouts (and the standard one) share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/exports/csv_writer.hpp"

namespace velmora::exports {

inline NumberText optional_integer(const std::optional<std::int64_t>& value) {
    return value ? integer_text(*value) : NumberText{};
}

inline NumberText optional_real(const std::optional<double>& value) {
    return value ? real_text(*value) : NumberText{};
}

//! The first of the candidates that is present and not blank, trimmed of white space;
//! none when every one is absent or blank.
std::optional<std::string> first_code(std::initializer_list<const std::optional<std::string>*> candidates);

//! The export code of a row: sku, external variant code, external product code, group
//! code (the first present and not blank, trimmed), else the product id.
std::string export_code(const std::optional<std::string>& sku, const std::optional<std::string>& variant_code,
                        const std::optional<std::string>& product_code,
                        const std::optional<std::string>& group_code, std::int64_t product_id);

//! "1" when the product status is exactly "active" and the variant status is absent
//! or exactly "active"; else "0".
std::string_view published_flag(std::string_view product_status,
                                const std::optional<std::string>& variant_status);

//! The calculated price when present, else the sale price; empty when neither is.
inline NumberText price_text(const std::optional<double>& calculated, const std::optional<double>& sale) {
    return optional_real(calculated ? calculated : sale);
}

}  // namespace velmora::exports
