#pragma once
// Option names and values of mapped rows, and the preview form of one variant row.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/feed_values.hpp"
#include "records/record.hpp"

namespace velmora::import {

//! One variant as the preview shows it: parsed prices and stock, default names for
//! options 1 ("Renk") and 2 ("Beden").
struct XmlPreviewVariant {
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<std::int64_t> stock_quantity;
    std::optional<double> sale_price;
    std::optional<double> purchase_price;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::optional<double> desi;
    std::optional<std::string> image_url;
    //! The price of the sale price's rival field, when the preview was asked for one.
    std::optional<double> rival_sale_price;
};
VELMORA_RECORD(XmlPreviewVariant, external_variant_code, sku, barcode, option_1_name, option_1_value,
               option_2_name, option_2_value, option_3_name, option_3_value, stock_quantity, sale_price,
               purchase_price, currency, tax_rate, desi, image_url, rival_sale_price)

//! The row key under which a preview reads the rival of the sale price.
inline constexpr std::string_view kRivalSalePriceKey = "rival_sale_price";

//! Row keys of option k (index 0 for option 1).
inline constexpr std::string_view kOptionNameKeys[] = {"option_1_name", "option_2_name", "option_3_name"};
inline constexpr std::string_view kOptionValueKeys[] = {"option_1_value", "option_2_value", "option_3_value"};

//! Default option names of `row_option_names`, by option number.
inline constexpr std::string_view kDefaultOptionNames[] = {"Renk", "Beden", "Seçenek"};

//! Removes the six option fields from the row.
void clear_option_fields(MappedRow& row);

//! "name:value" of option `k` (1..3; the name empty when the row has none), or absent when
//! the row has no value for it.
std::optional<std::string> option_pair_text(const MappedRow& row, int k);

//! True when the row's non-blank name of option `k` folds to `folded`.
bool option_name_equals(const MappedRow& row, std::string_view folded, int k);

//! The names of the options that have a value (default names for a missing name).
std::vector<std::string> row_option_names(const MappedRow& row);

//! The preview form of one variant row.
XmlPreviewVariant assign_variant_fields(const MappedRow& row);

//! Replaces the product row's options by the names (only) of the first variant's options
//! that have both a name and a value.
void copy_first_variant_option_names(MappedRow& product_row, const MappedRow& first_variant);

//! True when the product row or a variant row names an option whose normalised name is in
//! `rejected`.
bool item_has_rejected_option(const MappedRow& product_row, std::span<const MappedRow> variant_rows,
                              const std::set<std::string, std::less<>>& rejected);

}  // namespace velmora::import
