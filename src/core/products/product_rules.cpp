/*
 * Holds the checks and text conversions for product fields, without touching a database or keeping
 * state between calls. The normalisers turn optional input into a stored form or throw, and the
 * list check runs them on each variant only for that throw. It also builds three lists of the
 * codes seen so far, which live for one call. The two image functions work separately and throw no
 * error of their own: they fall back to a default name part.
 */
#include "core/products/product_rules.hpp"

#include <fmt/format.h>

#include "core/import/feed_values.hpp"
#include "core/products/currency.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"

namespace velmora {

// Zero passes both checks. When both values are negative, only the warranty error is reported, as
// it is tested first.
void check_marketplace_periods(const std::optional<std::int64_t>& warranty_period_months,
                               const std::optional<std::int64_t>& shipping_time_days) {
    if (warranty_period_months && *warranty_period_months < 0) {
        throw Error(fmt::format("{} negatif olamaz.", "Garanti süresi"));
    }
    if (shipping_time_days && *shipping_time_days < 0) {
        throw Error(fmt::format("{} negatif olamaz.", "Kargo süresi"));
    }
}

// The comparison is case-sensitive: " passive " gives "passive", but "Passive" throws.
std::string normalize_variant_status(const std::optional<std::string>& status) {
    const auto trimmed = non_empty_trimmed_text(status);
    if (!trimmed) return "active";
    if (*trimmed == "active" || *trimmed == "passive") return *trimmed;
    throw Error("Varyant durumu active veya passive olmalı.");
}

// Aliases are mapped to their code before the known-currency test, so the returned text can differ
// from the trimmed input.
std::string normalize_currency(const std::optional<std::string>& currency) {
    const auto trimmed = non_empty_trimmed_text(currency);
    if (!trimmed) return "TRY";
    std::string code = products::canonical_currency(*trimmed);
    if (products::is_known_currency(code)) return code;
    throw Error("Para birimi TRY, USD veya EUR olmalı.");
}

// One field with text left after trimming is enough, so a variant with only an option value counts
// as identified.
bool variant_identity_missing(const std::optional<std::string>& external_variant_code,
                              const std::optional<std::string>& sku,
                              const std::optional<std::string>& barcode,
                              const std::optional<std::string>& option_1_value,
                              const std::optional<std::string>& option_2_value,
                              const std::optional<std::string>& option_3_value) {
    for (const auto* value :
         {&external_variant_code, &sku, &barcode, &option_1_value, &option_2_value, &option_3_value}) {
        if (non_empty_trimmed_text(*value)) return false;
    }
    return true;
}

// Compares whole texts exactly, so "ab1" and "AB1" are different. Callers trim first, which makes
// " A1 " and "A1" collide.
void check_duplicate_in_variant_list(std::vector<std::string>& seen, const std::optional<std::string>& value,
                                     std::string_view label) {
    if (!value) return;
    for (const auto& known : seen) {
        if (known == *value) throw Error(fmt::format("{} varyant listesinde tekrar ediyor.", label));
    }
    seen.push_back(*value);
}

// An absent or empty list passes. The first failure ends the run, so later variants stay
// unchecked.
void validate_manual_variants(const CreateManualProductRequest& request) {
    if (!request.variants || request.variants->empty()) return;
    std::vector<std::string> codes;
    std::vector<std::string> skus;
    std::vector<std::string> barcodes;
    std::size_t number = 0;
    for (const auto& variant : *request.variants) {
        // Incremented before use, so the first variant is labelled "1. varyant".
        const std::string label = fmt::format("{}. varyant", ++number);
        if (variant.sale_price < 0) throw Error(fmt::format("{} satış fiyatı negatif olamaz.", label));
        if (variant.purchase_price && *variant.purchase_price < 0) {
            throw Error(fmt::format("{} alış fiyatı negatif olamaz.", label));
        }
        if (variant.tax_rate && *variant.tax_rate < 0)
            throw Error(fmt::format("{} KDV oranı negatif olamaz.", label));
        if (variant.stock_quantity < 0) throw Error(fmt::format("{} stoğu negatif olamaz.", label));
        // A stock equal to the constant passes. The message spells the limit out, so the two must
        // change together.
        if (variant.stock_quantity > import::kMaxVariantStock)
            throw Error(fmt::format("{} stoğu en fazla 1000000 olabilir.", label));
        // Negative measures are refused here as for the product's own fields.
        if (variant.weight && *variant.weight < 0)
            throw Error(fmt::format("{} ağırlığı negatif olamaz.", label));
        if (variant.desi && *variant.desi < 0) throw Error(fmt::format("{} desisi negatif olamaz.", label));
        // The results of both normalisers are dropped, and the request is const: whoever stores
        // the variant has to normalise again.
        normalize_currency(variant.currency);
        normalize_variant_status(variant.status);
        if (variant_identity_missing(variant.external_variant_code, variant.sku, variant.barcode,
                                     variant.option_1_value, variant.option_2_value,
                                     variant.option_3_value)) {
            // clang-format off
            throw Error(fmt::format("{} için en az SKU, barkod, varyant kodu veya seçenek değeri girilmeli.", label));
            // clang-format on
        }
        // Each kind of code has its own list, so one variant's SKU may equal another's barcode.
        // Blank codes become absent, so several variants may lack the same one.
        check_duplicate_in_variant_list(codes, non_empty_trimmed_text(variant.external_variant_code),
                                        "Varyant kodu");
        check_duplicate_in_variant_list(skus, non_empty_trimmed_text(variant.sku), "SKU");
        check_duplicate_in_variant_list(barcodes, non_empty_trimmed_text(variant.barcode), "Barkod");
    }
}

// "a.b.PNG" gives "png", and "jpeg" is kept as it is. "photo.gif" with content type "image/png"
// gives "png".
std::string image_file_extension(std::string_view file_name, const std::optional<std::string>& content_type) {
    const std::size_t dot = file_name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string extension(text::trim(file_name.substr(dot + 1)));
        for (char& c : extension) c = text::ascii_lower(c);
        if (extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "webp") {
            return extension;
        }
    }
    if (content_type == "image/png") return "png";
    if (content_type == "image/webp") return "webp";
    return "jpg";
}

// "Kırmızı Elbise (2).jpg" gives "k-rm-z-elbise-2". For ".png" nothing precedes the dot, so the
// result is "image".
std::string image_file_stem(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
    std::string stem;
    bool pending_separator = false;
    for (char c : base) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            // Every other byte (a non-ASCII character's bytes too) separates; runs
            // collapse to one "-" and none stands at either end.
            pending_separator = !stem.empty();
            continue;
        }
        // The "-" is written only once another letter or digit follows, which drops a trailing
        // separator.
        if (pending_separator) stem.push_back('-');
        pending_separator = false;
        stem.push_back(text::ascii_lower(c));
    }
    return stem.empty() ? std::string("image") : stem;
}

}  // namespace velmora
