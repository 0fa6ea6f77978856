/*
 * Asks the approved-products filter for one barcode and turns the answer into a ListingApproval.
 * The answer's contents are searched for the barcode, first among their variants and then on the
 * content itself, and the first content that matches fills the result. The helpers read ids and
 * attribute values from the different shapes an answer may have. With no match the result keeps
 * its defaults, so "not approved" is an ordinary answer, while missing settings throw.
 */
#include "core/marketplaces/trendyol_approval.hpp"

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// An id given flat ("brandId") or as the id of a named object ("brand":{"id":…}).
std::optional<std::string> id_of(const Json& content, const char* flat, const char* object) {
    // The flat field wins; the named object is consulted only when the flat one yields no text.
    if (auto id = json_first_text(content, {flat})) return std::string(text::trim(*id));
    const Json* named = json_member(content, object);
    if (named && named->is_object())
        if (auto id = json_first_text(*named, {"id"})) return std::string(text::trim(*id));
    return std::nullopt;
}

// Entries lacking either id are skipped, and a later entry for the same attribute overwrites an
// earlier one, which the order of the two calls below depends on.
void collect_attribute_values(const Json& object, std::map<std::string, std::string>& into) {
    const Json* attributes = json_member(object, "attributes");
    if (!attributes || !attributes->is_array()) return;
    for (const Json& attribute : *attributes) {
        const auto id = json_first_text(attribute, {"attributeId", "id"});
        const auto value = json_first_text(attribute, {"attributeValueId", "valueId"});
        if (id && value) into[std::string(text::trim(*id))] = std::string(text::trim(*value));
    }
}

// Only the item's barcode is trimmed here, so the caller must pass one already trimmed.
bool holds_barcode(const Json& item, std::string_view barcode) {
    const auto text = json_first_text(item, {"barcode"});
    return text && text::trim(*text) == barcode;
}

}  // namespace

ListingApproval read_trendyol_approval(const Account& account, const std::string& barcode) {
    const auto settings = parse_marketplace_http_settings(account.settings);
    if (!settings) throw Error("Trendyol HTTP ayarları bulunamadı.");
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = required_setting_text(settings->supplier_id, "supplier_id");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    const std::string wanted(text::trim(barcode));
    // The barcode is encoded because a character such as & or a space would otherwise break the
    // query.
    const std::string path = "/integration/product/sellers/{supplierId}/products/approved?barcode=" +
                             http::encode_path_segment(wanted) + "&page=0&size=1";
    const Json answer = marketplace_request_json(build_marketplace_http_client(), settings->auth_type,
                                                 supplier_id, base_url, path, credentials);
    const Json& listed = json_array_at_path(answer, {"content", "products", "data.content"});
    ListingApproval out;
    // The barcode is checked again in the answer, so a listed product that does not carry it is
    // not taken for an approval.
    for (const Json& content : listed) {
        const Json* variants = json_member(content, "variants");
        const Json* found = nullptr;
        if (variants && variants->is_array()) {
            for (const Json& variant : *variants)
                if (holds_barcode(variant, wanted)) found = &variant;
        }
        // Reached only when no variant matched. The pointer refers into answer, which outlives the
        // loop.
        if (!found && holds_barcode(content, wanted)) found = &content;
        if (!found) continue;
        out.approved = true;
        out.content_id = json_first_text(content, {"contentId", "id"});
        // Read from the matched variant, not from the content around it; a missing flag counts as
        // not on sale.
        out.on_sale = json_first_boolean(*found, {"onSale"}).value_or(false);
        out.product_main_id = json_first_text(content, {"productMainId"});
        out.brand_id = id_of(content, "brandId", "brand");
        out.category_id = id_of(content, "categoryId", "category");
        collect_attribute_values(content, out.attribute_values);
        // The variant's values come second so that they override the content's for the same
        // attribute. When the match is the content itself, its attributes are already in.
        if (found != &content) collect_attribute_values(*found, out.attribute_values);
        break;
    }
    return out;
}

}  // namespace velmora::marketplace
