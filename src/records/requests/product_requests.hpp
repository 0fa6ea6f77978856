/*
 * Input shapes for writing products and variants, from a whole product with nested variants down
 * to a single variant. The variant records repeat their common block member by member instead of
 * deriving from a base, so a field added to one must be added by hand to the others and to their
 * VELMORA_RECORD lists. Optionals keep "not given" apart from zero or empty text, while plain
 * members have to be supplied by the caller.
 */
#pragma once
// Requests that create or rewrite a product or a variant. The three variant records
// share one block of fifteen fields, from `external_variant_code` to `image_url`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! One item of `CreateManualProductRequest::variants`.
struct CreateManualProductVariantRequest {
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    // Sale price and stock quantity are the two plain members of the shared block, so a variant
    // has to state both. The initial zeros only give a record built in code a definite value.
    double sale_price = 0.0;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::int64_t stock_quantity = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<std::string> status;
    std::optional<std::string> image_url;
};
// A member missing from this list still compiles, but the reader and writer do not see it and it
// keeps its initial value. A listed name that is not a member fails to compile. The fifteen names
// also set the count in "with 15 elements".
VELMORA_RECORD(CreateManualProductVariantRequest, external_variant_code, sku, barcode, option_1_value,
               option_2_value, option_3_value, purchase_price, sale_price, currency, tax_rate, stock_quantity,
               weight, desi, status, image_url)

//! `create_manual_product`: the product, one top-level variant and its images.
struct CreateManualProductRequest {
    std::optional<std::string> external_product_code;
    std::optional<std::string> group_code;
    // The one member that is not optional: a product can be requested with a name alone.
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    // Option names are given once here; the items of variants carry only option values, matched to
    // these names by their number, 1 to 3.
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    // Optional here, unlike in the variant records, so a missing price can be told from a price of
    // 0. The same holds for stock_quantity below.
    std::optional<double> sale_price;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::optional<std::int64_t> stock_quantity;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<std::int64_t> warranty_period_months;
    std::optional<std::int64_t> shipping_time_days;
    std::optional<std::string> cargo_company;
    std::optional<std::string> cargo_payment_type;
    std::optional<std::string> product_condition;
    std::optional<std::string> origin_country;
    std::optional<std::string> gtin;
    std::optional<std::string> image_url;
    // An absent list and an empty list are different values; code that reads it has to handle
    // both. The same holds for variants.
    std::optional<std::vector<std::string>> image_urls;
    // A nested record, so the item type must be complete and described before this struct, which
    // fixes the order of the two declarations.
    std::optional<std::vector<CreateManualProductVariantRequest>> variants;
};
VELMORA_RECORD(CreateManualProductRequest, external_product_code, group_code, name, description, brand,
               category_path, option_1_name, option_2_name, option_3_name, sku, barcode, option_1_value,
               option_2_value, option_3_value, purchase_price, sale_price, currency, tax_rate, stock_quantity,
               weight, desi, warranty_period_months, shipping_time_days, cargo_company, cargo_payment_type,
               product_condition, origin_country, gtin, image_url, image_urls, variants)

//! `update_product`: every field is written, so an absent optional clears it.
struct UpdateProductRequest {
    std::int64_t id = 0;
    std::optional<std::string> external_product_code;
    std::optional<std::string> group_code;
    // Not optional, so an update cannot clear the name by leaving it out.
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
    std::optional<std::int64_t> warranty_period_months;
    std::optional<std::int64_t> shipping_time_days;
    std::optional<std::string> cargo_company;
    std::optional<std::string> cargo_payment_type;
    std::optional<std::string> product_condition;
    std::optional<std::string> origin_country;
    std::optional<std::string> gtin;
    // Exists here but not at the top level of CreateManualProductRequest. Prices, stock, codes
    // such as sku, and images are in turn missing from this record, so an update of the product
    // cannot carry them.
    std::optional<std::string> status;
};
VELMORA_RECORD(UpdateProductRequest, id, external_product_code, group_code, name, description, brand,
               category_path, option_1_name, option_2_name, option_3_name, warranty_period_months,
               shipping_time_days, cargo_company, cargo_payment_type, product_condition, origin_country, gtin,
               status)

//! `create_product_variant`.
struct CreateProductVariantRequest {
    // The owning product comes first, which moves the shared block one place along:
    // external_variant_code is the second element of the array form, not the first.
    std::int64_t product_id = 0;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    double sale_price = 0.0;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::int64_t stock_quantity = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<std::string> status;
    std::optional<std::string> image_url;
    // The variant's own option names; absent ones come from the variant as stored, then
    // from the product.
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
};
// The option names come after the shared block, in the struct and here alike, making 1 + 15 + 3 =
// 19 fields.
VELMORA_RECORD(CreateProductVariantRequest, product_id, external_variant_code, sku, barcode, option_1_value,
               option_2_value, option_3_value, purchase_price, sale_price, currency, tax_rate, stock_quantity,
               weight, desi, status, image_url, option_1_name, option_2_name, option_3_name)

//! `update_product_variant`.
struct UpdateProductVariantRequest {
    std::int64_t id = 0;
    // Both identifiers are 64-bit integers side by side, so values given in the wrong order in the
    // array form would still read without a type error.
    std::int64_t product_id = 0;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    double sale_price = 0.0;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::int64_t stock_quantity = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<std::string> status;
    std::optional<std::string> image_url;
    // The same three closing names as in CreateProductVariantRequest. With two identifiers in
    // front, the record has 2 + 15 + 3 = 20 fields.
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
};
VELMORA_RECORD(UpdateProductVariantRequest, id, product_id, external_variant_code, sku, barcode,
               option_1_value, option_2_value, option_3_value, purchase_price, sale_price, currency, tax_rate,
               stock_quantity, weight, desi, status, image_url, option_1_name, option_2_name, option_3_name)

}  // namespace velmora
