// The Trendyol product updates: a product not yet approved through the unapproved-product
// update, an approved one through the content and variant updates, never a second create.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/local_answers.hpp"
#include "core/marketplaces/trendyol/approval.hpp"
#include "core/marketplaces/trendyol/items.hpp"
#include "core/marketplaces/trendyol_adapter.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::string_view kUnapprovedPath =
    "/integration/product/sellers/{supplierId}/products/unapproved-bulk-update";
constexpr std::string_view kContentPath =
    "/integration/product/sellers/{supplierId}/products/content-bulk-update";
constexpr std::string_view kVariantPath =
    "/integration/product/sellers/{supplierId}/products/variant-bulk-update";

// The create's path setting names the create only: an update goes to its own service.
Account for_update(const Account& account) {
    // Works on a copy, so the caller's account keeps its create path. Settings that are missing,
    // do not parse, are not an object or hold no "submit_path" come back unchanged: the
    // non-throwing parse yields a discarded value, which fails the is_object test.
    if (!account.settings) return account;
    Json settings = Json::parse(*account.settings, nullptr, false);
    if (!settings.is_object() || !settings.contains("submit_path")) return account;
    settings.erase("submit_path");
    Account out = account;
    out.settings = settings.dump();
    return out;
}

// An empty optional means nothing was sent live. Here that is an error, because callers past this
// point report the update as taken.
MarketplaceSubmitResult sent_or_fail(std::optional<MarketplaceSubmitResult> sent) {
    if (!sent) throw Error("Trendyol ürün güncellemesi canlı modda gönderilemedi.");
    return std::move(*sent);
}

// One of an approved product's two updates: taken (its answer), or refused as a request
// (the marketplace's 4xx word); any other failure ends the send.
struct UpdatePart {
    // Exactly one of the two is set in what send_update_part returns; update_product relies on
    // this when it dereferences the other part after ruling one out.
    std::optional<MarketplaceSubmitResult> sent;
    std::optional<std::string> refusal;
};

// Sends one body to one service and sorts the outcome, so that a refusal of one part need not stop
// the other.
UpdatePart send_update_part(const MarketplaceHttpClient& client, const Account& target,
                            const std::string& body, std::string_view path) {
    try {
        return {.sent = sent_or_fail(submit_product_live(client, target, body, path))};
    } catch (const MarketplaceStatusError& error) {
        const long status = error.status();
        // Only an answer about this request's content counts as a refusal, such as 400 or 422.
        // Credentials (401, 403), rate limiting (429) and anything outside 4xx would concern the
        // other part as well, so they are rethrown, and after a rethrow from the content part the
        // variants are not sent.
        if (status < 400 || status >= 500 || status == 401 || status == 403 || status == 429) throw;
        return {.refusal = std::string(error.what())};
    }
}

// Gives strings and numbers one form for comparison: the number 12 and the string "12" both become
// 12. Calling dump on a string would keep its quotes and make equal ids look different.
std::string id_text(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    return id.dump();
}

// The fields an approved listing keeps whatever is sent: where the local product now
// differs, the seller is told, and the update leaves them as Trendyol has them.
std::vector<std::string> fixed_field_changes(const TrendyolProductItem& item,
                                             const ListingApproval& listing) {
    std::vector<std::string> changed;
    const auto differs = [&](const char* name, const std::optional<std::string>& theirs,
                             const std::string& ours) {
        // A field the listing did not give is skipped, since an unknown value cannot be called
        // changed. Both sides are trimmed first, so " 12" against "12" is no difference.
        if (theirs && text::trim(*theirs) != text::trim(ours))
            changed.push_back(fmt::format("{} (Trendyol: {}, yerel: {})", name, text::trim(*theirs), ours));
    };
    differs("productMainId", listing.product_main_id, item.product_main_id);
    differs("brandId", listing.brand_id, id_text(item.brand_id));
    differs("categoryId", listing.category_id, id_text(item.category_id));
    for (const TrendyolItemAttribute& attribute : item.attributes) {
        // Only locked attributes with at least one value id are compared, and only by their first
        // id, because the listing side holds a single value per attribute. An attribute the
        // listing does not name is passed over.
        if (!attribute.locked || attribute.attribute_value_ids.empty()) continue;
        const auto found = listing.attribute_values.find(id_text(attribute.attribute_id));
        if (found == listing.attribute_values.end()) continue;
        const std::string ours = id_text(attribute.attribute_value_ids.front());
        if (found->second != ours)
            changed.push_back(fmt::format("özellik {} değeri (Trendyol: {}, yerel: {})",
                                          id_text(attribute.attribute_id), found->second, ours));
    }
    return changed;
}

}  // namespace

// The listing id argument is unnamed and unused: the product is found by the barcode of its first
// item, and the content id comes from that lookup.
MarketplaceSubmitResult TrendyolAdapter::update_product(const Account& account, const std::string&,
                                                        MarketplaceProductPayload payload) const {
    const std::vector<TrendyolProductItem> items = build_trendyol_product_items(payload);
    // Must come before any items.front() below, which is undefined on an empty vector.
    if (items.empty()) throw Error("Güncellenecek varyant bulunamadı.");
    // Without live sending the answer is only a preview with the item count. It returns before the
    // approval lookup, so this path makes no request here and carries no batch id to follow.
    if (!sends_products_live(account))
        return {.marketplace_code = "trendyol",
                .message = fmt::format("Trendyol güncelleme payload'u hazırlandı: trendyol_item_count={}; {}",
                                       items.size(), describe_product_payload(payload)),
                .external_product_id = std::nullopt,
                .batch_request_id = std::nullopt};

    // Only the sends use this copy; the approval lookup takes the original account, as it does not
    // read the submit path.
    const Account target = for_update(account);
    const MarketplaceHttpClient client = build_marketplace_http_client();
    // The first item's barcode decides for the whole product: all items go down the same route,
    // even if their own approval differs.
    const ListingApproval listing = read_trendyol_approval(account, items.front().barcode);
    if (!listing.approved) {
        // There is just one request on this route, so it bypasses send_update_part and a 4xx
        // refusal reaches the caller as an exception.
        MarketplaceSubmitResult sent = sent_or_fail(
            submit_product_live(client, target, write_trendyol_unapproved_body(items), kUnapprovedPath));
        sent.message = "Onay bekleyen ürün güncellendi (unapproved-bulk-update). " + sent.message;
        return sent;
    }
    // The content body is addressed by this id, so its absence stops the update before either
    // request, rather than leaving only the variants changed.
    if (!listing.content_id)
        throw Error("Trendyol onaylı ürünün contentId bilgisi okunamadı; güncelleme gönderilmedi.");

    // Content and variants are two services: each is sent whatever the other answered, and
    // the batch of each that was taken is followed, "{content},{variant}" (a part refused
    // at its send leaves its side blank).
    const Json content_id = id_text_to_json(*listing.content_id);
    // Content is shared by the variants, so the first item supplies it; the variant body below
    // takes all items.
    const UpdatePart content = send_update_part(
        client, target, write_trendyol_content_body(content_id, items.front()), kContentPath);
    const UpdatePart variants =
        send_update_part(client, target, write_trendyol_variant_body(items), kVariantPath);
    // Both refused means nothing was changed, which is a failure. Past this check at least one
    // part was sent.
    if (content.refusal && variants.refusal)
        throw Error(fmt::format("Trendyol onaylı ürün güncellemesini reddetti. İçerik: {} Varyant: {}",
                                *content.refusal, *variants.refusal));

    // The variant answer is the base when there is one. Otherwise the variants were refused, and
    // the check above guarantees that content.sent holds a value.
    MarketplaceSubmitResult out = variants.sent ? *variants.sent : *content.sent;
    out.external_product_id = *listing.content_id;
    // One unconfirmed part is enough to make the whole update unconfirmed.
    out.unconfirmed =
        (content.sent && content.sent->unconfirmed) || (variants.sent && variants.sent->unconfirmed);
    // Blank both for a refused part and for a part taken without a batch id.
    const auto batch = [](const UpdatePart& part) {
        return part.sent && part.sent->batch_request_id ? *part.sent->batch_request_id : std::string();
    };
    // Clears the id copied from the base answer, which names one side only. The comma stays even
    // when a side is blank, because position tells the sides apart: content "A" with refused
    // variants gives "A,", and refused content with variants "B" gives ",B". With both blank the
    // id stays empty instead of becoming a lone comma.
    out.batch_request_id = std::nullopt;
    if (!batch(content).empty() || !batch(variants).empty())
        out.batch_request_id = batch(content) + "," + batch(variants);
    // out.message still holds the base answer's text, so each branch puts its own summary in front
    // of it. When both parts were taken, that text is the variant answer's.
    if (content.refusal)
        out.message = fmt::format(
            "Onaylı ürünün içerik güncellemesi reddedildi: {} Varyant güncellemesi alındı "
            "(variant-bulk-update). {}",
            *content.refusal, out.message);
    else if (variants.refusal)
        out.message = fmt::format(
            "Onaylı ürünün içerik güncellemesi alındı (content-bulk-update); varyant güncellemesi "
            "reddedildi: {} {}",
            *variants.refusal, out.message);
    else
        out.message = fmt::format("Onaylı ürün güncellendi (content-bulk-update, variant-bulk-update). {}",
                                  out.message);
    // Compared after the sends and only added to the message: a fixed field that differs does not
    // hold the update back.
    const std::vector<std::string> fixed = fixed_field_changes(items.front(), listing);
    if (!fixed.empty())
        out.message += fmt::format(" Trendyol onaylı üründe değiştirilemeyen alanlar gönderilmedi: {}.",
                                   fmt::join(fixed, "; "));
    return out;
}

}  // namespace velmora::marketplace
