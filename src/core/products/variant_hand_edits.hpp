#pragma once
// The fields of a variant the seller set by hand in the variant form, kept in
// `product_variant_hand_edits`. An import keeps a hand-set SKU or barcode and records the
// feed's own value beside it; it finds a variant whose codes or option values were set by
// hand by the values the feed knows it by; and it names any other hand-set field it
// overwrites in its report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/products/variant_store.hpp"

namespace velmora::products {

//! A field the variant form and an import both write.
struct HandEditField {
    std::string_view column;
    //! How the seller knows it.
    std::string_view label;
    //! A code or option value an import finds the variant by: set by hand, the feed's value
    //! stays its identity.
    bool identity = false;
    //! Kept by later imports (SKU, barcode); any other field is kept while the feed gives
    //! what it gave when the seller set it, and is the feed's again once the feed changes.
    bool kept = false;
};

inline constexpr HandEditField kHandEditFields[] = {
    {"external_variant_code", "Varyant kodu", true, true},
    {"sku", "SKU", true, true},
    {"barcode", "Barkod", true, true},
    {"option_1_value", "Seçenek 1", true, false},
    {"option_2_value", "Seçenek 2", true, false},
    {"option_3_value", "Seçenek 3", true, false},
    {"purchase_price", "Alış fiyatı"},
    {"sale_price", "Satış fiyatı"},
    {"currency", "Para birimi"},
    {"tax_rate", "KDV oranı"},
    {"stock_quantity", "Stok"},
    {"weight", "Ağırlık"},
    {"desi", "Desi"},
};

//! The field of `column`, or none.
const HandEditField* hand_edit_field(std::string_view column);

//! The text a number is recorded by as the feed's value of a hand-set field, the same
//! for the form that records it and the import that compares it.
std::string feed_value_text(double value);
std::string feed_value_text(std::int64_t value);

//! Records as set by hand every field whose value `input` changes on the stored variant;
//! a code or option value set back to the value the feed knows the variant by is the
//! feed's again. Runs in the caller's transaction, before the variant's update.
void record_variant_hand_edits(db::Connection& connection, std::int64_t variant_id,
                               const ManualVariantInput& input, const std::string& now);

}  // namespace velmora::products
