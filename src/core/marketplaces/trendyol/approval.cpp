/*
 * Asks the seller's product filters about a single barcode and condenses each answer into a small
 * result record. The approved and unapproved reads both trim the barcode, share one request helper
 * and look for the listing array under the same paths. Both try a content's variants before the
 * content itself, and the first content that matches decides the result. When none matches, the
 * record keeps its defaults: not approved, or not listed. Nothing is kept between calls, so the
 * two reads can run in either order.
 */
#include "core/marketplaces/trendyol/approval.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// An id given flat ("brandId") or as the id of a named object ("brand":{"id":…}).
std::optional<std::string> id_of(const Json& content, const char* flat, const char* object) {
    // The flat key wins; the named object is consulted only when the flat key gives no text. With
    // "brandId":"7" and "brand":{"id":"9"} the result is 7.
    if (auto id = json_first_text(content, {flat})) return std::string(text::trim(*id));
    const Json* named = json_member(content, object);
    if (named && named->is_object())
        if (auto id = json_first_text(*named, {"id"})) return std::string(text::trim(*id));
    return std::nullopt;
}

// Existing keys are overwritten, so the order of calls on one map decides which object's value
// stays. An attribute without a value id, such as one holding only free text, leaves no entry; one
// listed twice keeps its last value.
void collect_attribute_values(const Json& object, std::map<std::string, std::string>& into) {
    const Json* attributes = json_member(object, "attributes");
    if (!attributes || !attributes->is_array()) return;
    for (const Json& attribute : *attributes) {
        const auto id = json_first_text(attribute, {"attributeId", "id"});
        const auto value = json_first_text(attribute, {"attributeValueId", "valueId"});
        if (id && value) into[std::string(text::trim(*id))] = std::string(text::trim(*value));
    }
}

// Only the listed text is trimmed here. `barcode` must already be trimmed, because one with outer
// spaces can never compare equal.
bool holds_barcode(const Json& item, std::string_view barcode) {
    const auto text = json_first_text(item, {"barcode"});
    return text && text::trim(*text) == barcode;
}

// The filter's request for one barcode of the seller's products, as JSON.
Json read_product_filter(const Account& account, std::string_view filter, const std::string& barcode,
                         std::string_view size) {
    const auto settings = parse_marketplace_http_settings(account.settings);
    if (!settings) throw Error("Trendyol HTTP ayarları bulunamadı.");
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = required_setting_text(settings->supplier_id, "supplier_id");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    // The doubled braces make fmt leave a literal {supplierId} in the path; the id itself is
    // handed to the request separately. Only page 0 is asked for, so `size` bounds how many
    // listings a caller gets to see.
    const std::string path =
        fmt::format("/integration/product/sellers/{{supplierId}}/products/{}?barcode={}&page=0&size={}",
                    filter, http::encode_path_segment(barcode), size);
    return marketplace_request_json(build_marketplace_http_client(), settings->auth_type, supplier_id,
                                    base_url, path, credentials);
}

// A reason given as text, or as an object whose reason members carry it.
void collect_reasons(const Json& item, std::vector<std::string>& into) {
    // Blank and repeated reasons are dropped here. Since `into` carries over between calls, a
    // reason given by both a variant and its content appears once, at its first position.
    const auto add = [&into](std::string_view text) {
        const std::string reason(text::trim(text));
        if (!reason.empty() && std::find(into.begin(), into.end(), reason) == into.end())
            into.push_back(reason);
    };
    // All four keys are read, not just the first one present, because an answer may spread its
    // reasons over several. A value that is neither a string nor an array adds nothing.
    for (const char* key : {"rejectReasonDetails", "rejectReasons", "rejectionReasons", "rejectReason"}) {
        const Json* reasons = json_member(item, key);
        if (!reasons) continue;
        if (reasons->is_string()) add(reasons->get<std::string>());
        if (!reasons->is_array()) continue;
        for (const Json& reason : *reasons) {
            if (reason.is_string()) {
                add(reason.get<std::string>());
                continue;
            }
            if (!reason.is_object()) continue;
            // One reason object becomes one line, its distinct parts joined in the order of the
            // key list rather than of the object. A reason "Image", detail "Too small" and message
            // "Image" give "Image: Too small".
            std::vector<std::string> parts;
            for (const char* part :
                 {"rejectReason", "reason", "rejectReasonDetail", "detail", "description", "message"}) {
                const auto text = json_first_text(reason, {part});
                if (text && !text::trim(*text).empty() &&
                    std::find(parts.begin(), parts.end(), std::string(text::trim(*text))) == parts.end())
                    parts.emplace_back(text::trim(*text));
            }
            if (!parts.empty()) add(fmt::format("{}", fmt::join(parts, ": ")));
        }
    }
}

}  // namespace

ListingApproval read_trendyol_approval(const Account& account, const std::string& barcode) {
    const std::string wanted(text::trim(barcode));
    const Json answer = read_product_filter(account, "approved", wanted, "1");
    const Json& listed = json_array_at_path(answer, {"content", "products", "data.content"});
    ListingApproval out;
    for (const Json& content : listed) {
        const Json* variants = json_member(content, "variants");
        const Json* found = nullptr;
        // `found` points into `listed` instead of copying. The loop does not stop at a match, so
        // the last matching variant is the one used.
        if (variants && variants->is_array()) {
            for (const Json& variant : *variants)
                if (holds_barcode(variant, wanted)) found = &variant;
        }
        if (!found && holds_barcode(content, wanted)) found = &content;
        if (!found) continue;
        out.approved = true;
        // The ids come from the content, while the sale flag comes from whichever level carried
        // the barcode. A missing flag there reads as not on sale.
        out.content_id = json_first_text(content, {"contentId", "id"});
        out.on_sale = json_first_boolean(*found, {"onSale"}).value_or(false);
        out.product_main_id = json_first_text(content, {"productMainId"});
        out.brand_id = id_of(content, "brandId", "brand");
        out.category_id = id_of(content, "categoryId", "category");
        collect_attribute_values(content, out.attribute_values);
        // The variant goes second so that its value replaces the content's for the same attribute:
        // value 1 on the content and 2 on the variant leave 2. The check avoids reading the
        // content twice when it matched itself.
        if (found != &content) collect_attribute_values(*found, out.attribute_values);
        break;
    }
    return out;
}

}  // namespace velmora::marketplace

namespace velmora::marketplace {

// Expects a trimmed barcode, since nothing here trims it. Listings after the first matching
// content are not looked at.
PendingApproval read_pending_approval(const Json& listed, std::string_view barcode) {
    PendingApproval out;
    for (const Json& content : listed) {
        const Json* found = nullptr;
        if (const Json* variants = json_member(content, "variants"); variants && variants->is_array()) {
            for (const Json& variant : *variants)
                if (holds_barcode(variant, barcode)) found = &variant;
        }
        if (!found && holds_barcode(content, barcode)) found = &content;
        if (!found) continue;
        // The variant's word first, then its content's.
        std::vector<const Json*> levels{found};
        if (found != &content) levels.push_back(&content);
        bool rejected = false;
        bool waiting = false;
        // Reasons and rejection flags add up over both levels, but the status comes from the first
        // level that has one. Putting the content first would let its status hide the variant's.
        for (const Json* level : levels) {
            collect_reasons(*level, out.reasons);
            if (json_first_boolean(*level, {"rejected"}).value_or(false)) rejected = true;
            if (!out.status)
                if (auto status =
                        json_first_text(*level, {"status", "approvalStatus", "productStatus", "state"}))
                    out.status = std::string(text::trim(*status));
        }
        // The status is read by the words every marketplace's answers are read by.
        const VerdictWord word = out.status ? verdict_of_words(*out.status) : VerdictWord::none;
        if (word == VerdictWord::refused) rejected = true;
        if (word == VerdictWord::pending) waiting = true;
        // Rejection is tested first and outranks waiting: a pending status together with one
        // collected reason still ends as rejected, even without a rejection flag.
        if (rejected || !out.reasons.empty()) {
            out.state = PendingApprovalState::rejected;
        } else if (waiting || !out.status || text::trim(*out.status).empty()) {
            // Without any status, a product the unapproved filter lists is in its approval process.
            out.state = PendingApprovalState::waiting;
        } else {
            // Reached only with a non-blank status that reads as neither refused nor pending and
            // with no sign of rejection. The text stays in `status` for the caller.
            out.state = PendingApprovalState::unknown;
        }
        return out;
    }
    return out;
}

PendingApproval read_trendyol_unapproved(const Account& account, const std::string& barcode) {
    const std::string wanted(text::trim(barcode));
    // Up to ten listings are asked for, against one in the approved read; the first that carries
    // the barcode is used.
    const Json answer = read_product_filter(account, "unapproved", wanted, "10");
    return read_pending_approval(json_array_at_path(answer, {"content", "products", "data.content"}), wanted);
}

}  // namespace velmora::marketplace
