/*
 * Turns a listing's optional ids, codes, title and status into the keys and the report row an
 * import works with. Both id functions pick through one helper and differ in their order of
 * preference: one prefers the content id, the other the main id that sibling variants share. The
 * functions keep no state between calls.
 */
#include "core/marketplaces/published_product_keys.hpp"

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Presence alone decides: an optional holding an empty string is still picked. The answer is a
// reference to the caller's own field, so nothing is copied before the choice is made.
const std::optional<std::string>& first_present(
    std::initializer_list<const std::optional<std::string>*> list) {
    // Static, because the function returns a reference that must outlive the call when no value is
    // present.
    static const std::optional<std::string> kNone;
    for (const std::optional<std::string>* value : list) {
        if (*value) return *value;
    }
    return kNone;
}

}  // namespace

// "Mavi Gömlek (XL)" becomes "MAVI-G-MLEK-XL": the "ö" is one separator, and the closing bracket
// leaves no trailing dash.
std::string code_key(std::string_view text) {
    std::string out;
    bool pending_separator = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t code_point = text::next_code_point(text, pos);
        char mapped = 0;
        if (code_point >= 'a' && code_point <= 'z') {
            mapped = static_cast<char>(code_point - 'a' + 'A');
        } else if ((code_point >= 'A' && code_point <= 'Z') || (code_point >= '0' && code_point <= '9')) {
            mapped = static_cast<char>(code_point);
        }
        if (!mapped) {
            pending_separator = true;
            continue;
        }
        // A separator is written late, just before the next kept character, which is what drops
        // leading and trailing ones.
        if (pending_separator && !out.empty()) out += '-';
        pending_separator = false;
        out += mapped;
    }
    return out;
}

std::optional<std::string> variant_code_match_key(const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    std::string key(text::trim(*code));
    for (char& c : key) c = text::ascii_lower(c);
    // " 00AB12 " ends as "ab12"; "000" is erased whole and gives no key, so all-zero codes do not
    // match one another.
    key.erase(0, key.find_first_not_of('0') == std::string::npos ? key.size() : key.find_first_not_of('0'));
    if (key.empty()) return std::nullopt;
    return key;
}

std::optional<std::string> published_marketplace_product_id(const PublishedMarketplaceProduct& product) {
    return first_present({&product.content_id, &product.variant_id, &product.product_main_id,
                          &product.barcode, &product.stock_code});
}

std::string published_product_group_key(const PublishedMarketplaceProduct& product) {
    if (const auto& key = first_present({&product.product_main_id, &product.content_id, &product.variant_id,
                                         &product.barcode, &product.stock_code}))
        return *key;
    return "TY-" + code_key(product.title);
}

// "blacklisted", "locked" and "notOnSale" count as active here.
bool published_product_is_inactive(const PublishedMarketplaceProduct& product) {
    if (!product.status) return false;
    std::string lowered = *product.status;
    for (char& c : lowered) c = text::ascii_lower(c);
    return lowered.find("archiv") != std::string::npos || lowered.find("passive") != std::string::npos ||
           lowered == "deleted";
}

PublishedProductRow build_published_product_row(const PublishedMarketplaceProduct& product,
                                                std::string status, std::optional<std::int64_t> product_id,
                                                std::optional<std::int64_t> variant_id, std::string reason) {
    return {.marketplace_product_id = published_marketplace_product_id(product),
            .product_main_id = product.product_main_id,
            .name = product.title,
            .barcode = product.barcode,
            .sku = product.stock_code,
            .brand = product.brand,
            .category = product.category_name,
            .status = std::move(status),
            .local_product_id = product_id,
            .local_variant_id = variant_id,
            .reason = std::move(reason)};
}

}  // namespace velmora::marketplace
