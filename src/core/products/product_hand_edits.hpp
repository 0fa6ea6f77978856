#pragma once
// The fields of an imported product the seller set by hand in the product form, kept in
// `product_hand_edits`: brand, category, name, description and option names. An import keeps each of
// them, whether its feed gives no value or another one, until the seller changes or
// clears it; the feed's own value is noted beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::products {

//! A product field the product form and an import both write.
struct ProductHandEditField {
    std::string_view column;
    //! How the seller knows it.
    std::string_view label;
};

inline constexpr ProductHandEditField kProductHandEditFields[] = {
    {"name", "Ürün adı"},
    {"description", "Açıklama"},
    {"brand", "Marka"},
    {"category_path", "Kategori"},
    {"option_1_name", "Seçenek 1 adı"},
    {"option_2_name", "Seçenek 2 adı"},
    {"option_3_name", "Seçenek 3 adı"},
};

//! The field of `column`, or none.
const ProductHandEditField* product_hand_edit_field(std::string_view column);

//! The product form's values of the fields above, trimmed, absent when blank.
struct ProductFormValues {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
};

//! Records as set by hand every field of an imported product whose value `values`
//! changes; a field the seller clears is the feed's again. Runs in the caller's
//! transaction, before the product's update; a product no import wrote records nothing.
void record_product_hand_edits(db::Connection& connection, std::int64_t product_id,
                               const ProductFormValues& values, const std::string& now);

}  // namespace velmora::products
