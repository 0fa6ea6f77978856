/*
 * Refuses texts longer than their bound by throwing an Error that names the field. One counting
 * function does the work; the others pick the label and the limit, and trim where outer white
 * space should not count.
 */
#include "core/text_bounds.hpp"

#include <fmt/format.h>

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::text_bounds {

void require_at_most(std::string_view text, std::string_view label, std::size_t max) {
    // A code point takes at least one byte: a text of at most `max` bytes is within bounds.
    if (text.size() <= max) return;
    // Invalid UTF-8 is measured on its repaired copy, so it is bounded too. With a limit of 250,
    // 200 letters of two bytes each take 400 bytes, reach this count and pass.
    const std::size_t count = text::is_valid_utf8(text) ? text::code_point_count(text)
                                                        : text::code_point_count(text::lossy_utf8(text));
    if (count > max) throw Error(fmt::format("{} en fazla {} karakter olabilir.", label, max));
}

void require_at_most_when_set(const std::optional<std::string>& text, std::string_view label,
                              std::size_t max) {
    if (text) require_at_most(std::string_view(*text), label, max);
}

void require_search_text(std::string_view query) {
    require_at_most(text::trim(query), "Arama metni", kSearchText);
}

}  // namespace velmora::text_bounds

namespace velmora {

void require_product_text_bounds(std::string_view name, const std::optional<std::string>& brand,
                                 const std::optional<std::string>& category_path,
                                 const std::optional<std::string>& description) {
    using text_bounds::require_at_most;
    // The name is measured as it came, outer spaces included, unlike brand and category. The first
    // text over its limit throws, so later ones are not checked.
    require_at_most(name, "Ürün adı", text_bounds::kName);
    if (brand) require_at_most(text::trim(*brand), "Marka", text_bounds::kName);
    if (category_path) require_at_most(text::trim(*category_path), "Kategori", text_bounds::kMappingText);
    if (description) require_at_most(*description, "Açıklama", text_bounds::kDescription);
}

}  // namespace velmora
