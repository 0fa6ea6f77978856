/*
 * Derives the cell values that depend on several fields of a row: a product code with fallbacks
 * and a published flag. The code choice trims each candidate and takes the first that still holds
 * text.
 */
#include "core/exports/export_cells.hpp"

#include "platform/text.hpp"

namespace velmora::exports {

std::optional<std::string> first_code(std::initializer_list<const std::optional<std::string>*> candidates) {
    for (const std::optional<std::string>* candidate : candidates) {
        if (!*candidate) continue;
        const std::string_view code = text::trim(**candidate);
        if (!code.empty()) return std::string(code);
    }
    return std::nullopt;
}

// With a blank sku and the variant code " A-1 " the answer is "A-1". The product id as last resort
// keeps the code from being empty, but variants without codes of their own then share one code.
std::string export_code(const std::optional<std::string>& sku, const std::optional<std::string>& variant_code,
                        const std::optional<std::string>& product_code,
                        const std::optional<std::string>& group_code, std::int64_t product_id) {
    if (auto code = first_code({&sku, &variant_code, &product_code, &group_code})) return *code;
    return std::to_string(product_id);
}

// An absent variant status, as for a product without variants, leaves the decision to the product
// status.
std::string_view published_flag(std::string_view product_status,
                                const std::optional<std::string>& variant_status) {
    return product_status == "active" && (!variant_status || *variant_status == "active") ? "1" : "0";
}

}  // namespace velmora::exports
