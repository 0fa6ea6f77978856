#pragma once
// Field rules shared by the product and variant commands: status and currency
// normalisation, the checks of a manual product's variant list, and the naming of an
// uploaded image file. Pure functions; each failure throws velmora::Error with the
// user's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/requests/product_requests.hpp"

namespace velmora {

//! `active` for an absent or blank status, the trimmed text when it is exactly `active`
//! or `passive`; throws otherwise.
std::string normalize_variant_status(const std::optional<std::string>& status);

//! `TRY` for an absent or blank currency or a name of the Turkish lira (TL, ₺, YTL, Türk
//! Lirası), the trimmed text when it is exactly `TRY`, `USD` or `EUR`; throws otherwise.
std::string normalize_currency(const std::optional<std::string>& currency);

//! Refuses a negative warranty period or shipping time; an absent one passes.
void check_marketplace_periods(const std::optional<std::int64_t>& warranty_period_months,
                               const std::optional<std::int64_t>& shipping_time_days);

//! Checks every item of `request.variants` in list order; throws the first failure.
void validate_manual_variants(const CreateManualProductRequest& request);

//! Adds `value` to `seen`; throws when `seen` already holds it. An absent value passes.
void check_duplicate_in_variant_list(std::vector<std::string>& seen, const std::optional<std::string>& value,
                                     std::string_view label);

//! True when all six identity fields of a variant are absent once trimmed.
bool variant_identity_missing(const std::optional<std::string>& external_variant_code,
                              const std::optional<std::string>& sku,
                              const std::optional<std::string>& barcode,
                              const std::optional<std::string>& option_1_value,
                              const std::optional<std::string>& option_2_value,
                              const std::optional<std::string>& option_3_value);

//! The stored image's extension: the file name's own when it is jpg, jpeg, png or webp
//! (any letter case), else by the content type; `jpg` by default.
std::string image_file_extension(std::string_view file_name, const std::optional<std::string>& content_type);

//! The stored image's stem: ASCII letters and digits of the name before its last ".",
//! in small letters, every other run of characters one "-"; `image` when nothing is left.
std::string image_file_stem(std::string_view file_name);

}  // namespace velmora
