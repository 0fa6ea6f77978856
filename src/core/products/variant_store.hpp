#pragma once
// The variant operations that variant creation, the variant update and the manual
// product share: a product's option names, the identity checks within one product, a
// variant's image row, reading one variant back and inserting a manual variant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/rows/product_rows.hpp"

namespace velmora {

//! The option names a product's variants carry, as stored.
struct ProductOptionNames {
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
};
VELMORA_RECORD(ProductOptionNames, option_1_name, option_2_name, option_3_name)

//! The product's option names; the driver's not-found text when there is no product.
ProductOptionNames load_product_option_names(db::Connection& connection, std::int64_t product_id);

//! Throws "{label} bu ürün altında zaten kullanılıyor." when another variant of the
//! product holds `value` in `column` (`external_variant_code`, `sku` or `barcode`;
//! any other column: "Desteklenmeyen varyant kimlik alanı."). An absent value passes
//! without a query; `excluded_variant_id` is left out of the count.
void check_variant_identity(db::Connection& connection, std::string_view column, std::string_view label,
                            std::int64_t product_id, const std::optional<std::string>& value,
                            std::optional<std::int64_t> excluded_variant_id = std::nullopt);

//! A result column of a query over `variant` (an alias of `product_variants`): "{marketplace}:
//! {barcode}" of each listing that knows the variant by another barcode than its own,
//! joined by ", ", or NULL.
std::string listing_barcodes_column(std::string_view variant);

//! Sets, replaces or removes the variant's first image row (by sort order, then id).
void save_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                        const std::optional<std::string>& image_url, const std::string& now);

//! The variant with its first own image; the driver's not-found text when none.
ProductVariantRow load_product_variant(db::Connection& connection, std::int64_t variant_id);

//! Variants a product lists at most.
inline constexpr int kVariantListLimit = 500;

//! The product's variants (every status) with their first own images, ascending by id,
//! at most `kVariantListLimit`.
std::vector<ProductVariantRow> load_product_variants(db::Connection& connection, std::int64_t product_id);

//! The values of one variant to insert, already trimmed and normalised.
struct ManualVariantInput {
    std::int64_t product_id = 0;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    double sale_price = 0.0;
    std::string currency = "TRY";
    double tax_rate = 20.0;
    std::int64_t stock_quantity = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::string status = "active";
    std::optional<std::string> image_url;
};

//! Inserts the variant (its `calculated_price` is its sale price, the three time
//! columns `now`) and its image row; answers the new variant id.
std::int64_t insert_manual_product_variant(db::Connection& connection, const ManualVariantInput& input,
                                           const std::string& now);

}  // namespace velmora

namespace velmora {

//! The id of the local brand whose key is the key of `name` (active or not, left as it
//! is), or of a new one made from `name`.
std::int64_t find_or_create_local_brand(db::Connection& connection, const std::string& name,
                                        const std::string& now);

//! The id of the local category whose key is the key of `path`, or of a new top-level
//! one whose name and full path are the whole `path`.
std::int64_t find_or_create_local_category(db::Connection& connection, const std::string& path,
                                           const std::string& now);

}  // namespace velmora
