// The Trendyol writes: product create and price/stock update with Trendyol's own items,
// the batch check and the invoice link.

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/local_answers.hpp"
#include "core/marketplaces/trendyol/items.hpp"
#include "core/marketplaces/trendyol_adapter.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {

namespace {

// check_batch_result fills in {batchRequestId}. {supplierId} stays in the path and is handed on
// together with the supplier id from the settings.
constexpr std::string_view kBatchPath =
    "/integration/product/sellers/{supplierId}/products/batch-requests/{batchRequestId}";
// Products are created through the V2 product service; the V1 create path is retired.
constexpr std::string_view kCreatePath = "/integration/product/sellers/{supplierId}/v2/products";
// Both placeholder spellings are listed because with_current_path compares whole strings and does
// not expand placeholders.
constexpr std::string_view kRetiredCreatePaths[] = {"/integration/product/sellers/{supplierId}/products",
                                                    "/integration/product/sellers/{sellerId}/products"};

// The seller's invoice links are taken by the seller service; the order-service path is gone.
constexpr std::string_view kInvoiceLinkPath = "/integration/sellers/{supplierId}/seller-invoice-links";
constexpr std::string_view kRetiredInvoiceLinkPaths[] = {"/integration/order/sellers/invoice-links"};

// An account whose settings still name a retired path sends to today's path instead.
template <std::size_t N>
Account with_current_path(const Account& account, std::string_view key,
                          const std::string_view (&retired)[N]) {
    if (!account.settings) return account;
    // Parsing without exceptions turns malformed settings into a discarded value, which is not an
    // object, so the account is returned unchanged. The checks run in this order because
    // get<std::string>() throws on a value of another type.
    Json settings = Json::parse(*account.settings, nullptr, false);
    const std::string name(key);
    if (!settings.is_object() || !settings.contains(name) || !settings[name].is_string()) return account;
    const std::string path = settings[name].get<std::string>();
    // Only an exact match counts as retired. A path the account set on purpose, or one that
    // differs by a single character, is kept.
    if (std::find(std::begin(retired), std::end(retired), path) == std::end(retired)) return account;
    // The key is removed, not rewritten, since the callers pass the current path to the submit
    // function as a separate argument. The change is made on a copy; the caller's account keeps
    // its settings.
    settings.erase(name);
    Account current = account;
    current.settings = settings.dump();
    return current;
}

// Trendyol's invoice link: the document's address and the shipment package it belongs to.
std::string trendyol_invoice_link_body(const MarketplaceInvoiceLinkPayload& payload) {
    Json body = Json::object();
    body["invoiceLink"] = payload.document_url;
    // A package number made of digits goes out as a JSON integer, any other id as a string.
    body["shipmentPackageId"] = id_text_to_json(payload.marketplace_order_id);
    return body.dump();
}

// Describes only the first item, for the local result's message. A product without variants has no
// items, and the dash avoids calling front() on an empty vector.
std::string first_product_item_text(const std::vector<TrendyolProductItem>& items) {
    if (items.empty()) return "-";
    const TrendyolProductItem& item = items.front();
    return fmt::format(
        "barcode={} stock_code={} category_id={} brand_id={} image_count={} vat_rate={} "
        "dimensional_weight={} attribute_count={}",
        item.barcode, item.stock_code, write_json(item.category_id), write_json(item.brand_id),
        item.images.size(), plain_number_text(item.vat_rate), plain_number_text(item.dimensional_weight),
        item.attributes.size());
}

std::string first_price_stock_item_text(const std::vector<TrendyolPriceStockItem>& items) {
    if (items.empty()) return "-";
    const TrendyolPriceStockItem& item = items.front();
    return fmt::format("barcode={} sale_price={} list_price={} stock={}", item.barcode,
                       plain_number_text(item.sale_price), plain_number_text(item.list_price), item.quantity);
}

}  // namespace

// Builds the items once and uses them for both the request body and the local message. A result
// from submit_product_live ends the call; without one, a local result describes what was prepared.
MarketplaceSubmitResult TrendyolAdapter::publish_products(const Account& account,
                                                          MarketplaceProductPayload payload) const {
    const std::vector<TrendyolProductItem> items = build_trendyol_product_items(payload);
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto sent =
            submit_product_live(client, with_current_path(account, "submit_path", kRetiredCreatePaths),
                                write_trendyol_items_body(items), kCreatePath))
        return std::move(*sent);
    // No batch was opened, so there is no batch id to follow. The external id is made from the
    // product id: product 15 gives "ty-local-15".
    return {.marketplace_code = "trendyol",
            .message = fmt::format(
                "Trendyol gönderim payload'u hazırlandı: trendyol_item_count={} first_item={}; {}",
                items.size(), first_product_item_text(items), describe_product_payload(payload)),
            .external_product_id = "ty-local-" + std::to_string(payload.product_id),
            .batch_request_id = std::nullopt};
}

// Follows the same pattern as publish_products, but hands over the account as it is: no retired
// paths are replaced for price and stock.
MarketplacePriceStockResult TrendyolAdapter::update_price_stock(const Account& account,
                                                                MarketplacePriceStockPayload payload) const {
    const std::vector<TrendyolPriceStockItem> items = build_trendyol_price_stock_items(payload);
    const MarketplaceHttpClient client = build_marketplace_http_client();
    if (auto sent = submit_price_stock_live(
            client, account, write_trendyol_items_body(items),
            "/integration/inventory/sellers/{supplierId}/products/price-and-inventory"))
        return std::move(*sent);
    // The sum serves the local message only and is not reached after a live send. Quantities of 3
    // and 5 show as total_stock=8.
    std::int64_t total_stock = 0;
    for (const TrendyolPriceStockItem& item : items) total_stock += item.quantity;
    return {.marketplace_code = "trendyol",
            .message = fmt::format("Trendyol fiyat/stok payload'u hazırlandı: trendyol_item_count={} "
                                   "total_stock={} first_item={}; {}",
                                   items.size(), total_stock, first_price_stock_item_text(items),
                                   describe_price_stock_payload(payload)),
            .batch_request_id = std::nullopt};
}

MarketplaceBatchResult TrendyolAdapter::check_batch_result(const Account& account,
                                                           const std::string& batch_request_id) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    const auto settings = parse_marketplace_http_settings(account.settings);
    // Outside live mode the batch is reported as completed and successful without a request,
    // whatever the id, so callers waiting for completion can stop.
    if (batch_query(account) != BatchQuery::Live) {
        return {.marketplace_code = "trendyol",
                .batch_request_id = batch_request_id,
                .status = "SUCCESS",
                .message = "Trendyol batch sonucu mock olarak başarılı: " + batch_request_id,
                .is_completed = true,
                .is_success = true};
    }
    // The settings are dereferenced without a check of their own because batch_query answers Live
    // only when the same settings text could be parsed. Moving this above the test would break
    // that.
    const std::string base_url = required_setting_text(settings->base_url, "base_url");
    const MarketplaceCredentials credentials = parse_marketplace_credentials(account.credentials_encrypted);
    // Asks for one batch and evaluates its answer. It serves plain ids and either half of a paired
    // id, so both are judged by the same settings.
    const auto check = [&](const std::string& id) {
        std::string path = settings->batch_result_path.value_or(std::string(kBatchPath));
        // The id goes into the path as one encoded segment, so it cannot change the request.
        text::replace_all(path, "{batchRequestId}", http::encode_path_segment(id));
        const Json answer = marketplace_request_json(client, settings->auth_type, settings->supplier_id,
                                                     base_url, path, credentials);
        // The evaluation gets the id as it was given, not the encoded form used in the path.
        return evaluate_batch_result(account.code, id, answer, settings->batch_result_status_path,
                                     settings->batch_result_message_path);
    };
    // An approved product's update is two batches, "{content},{variant}", each followed to
    // its end whatever the other's outcome: done when both are, taken when both took it, in
    // part when one did. A side left blank was refused at its send.
    const std::size_t comma = batch_request_id.find(',');
    // An id without a comma is a single batch, and its result goes back unaltered. With one,
    // "a1,b2" splits into content a1 and variants b2, while ",b2" has a blank content side.
    if (comma == std::string::npos) return check(batch_request_id);
    // A blank side is answered here without a request. It counts as completed, so that the pair
    // can finish, and as failed, so that the pair cannot be reported as a full success.
    const auto part = [&](const std::string& id, std::string_view refused) {
        if (!id.empty()) return check(id);
        return MarketplaceBatchResult{.marketplace_code = account.code,
                                      .batch_request_id = id,
                                      .status = "FAILED",
                                      .message = std::string(refused),
                                      .is_completed = true,
                                      .is_success = false};
    };
    const MarketplaceBatchResult content =
        part(batch_request_id.substr(0, comma), "İçerik güncellemesi gönderildiğinde reddedildi.");
    const MarketplaceBatchResult variants =
        part(batch_request_id.substr(comma + 1), "Varyant güncellemesi gönderildiğinde reddedildi.");
    // Starting from the variants' result keeps their per-item outcomes in the combined answer. The
    // content's result enters only through the flags, the status and the message.
    MarketplaceBatchResult out = variants;
    out.batch_request_id = batch_request_id;
    out.is_completed = content.is_completed && variants.is_completed;
    out.is_success = content.is_success && variants.is_success;
    // While the content is pending its status is shown, even if the variants are done. Otherwise
    // the copied variants' status stands, unless the refusal branch below replaces it.
    if (!content.is_completed) out.status = content.status;
    // Tells whether anything in a batch was accepted. With items, one that did not fail is enough,
    // so two failures out of three still count as taken; without items, the batch's own success
    // flag decides.
    const auto taken = [](const MarketplaceBatchResult& answer) {
        if (answer.items.empty()) return answer.is_success;
        return std::any_of(answer.items.begin(), answer.items.end(),
                           [](const MarketplaceBatchItemResult& item) { return !item.failed; });
    };
    // Completion is tested first, because the success flag of a pending batch says nothing final.
    // After that the wording separates full success, partial refusal and full refusal.
    const auto word = [&](const MarketplaceBatchResult& answer) {
        if (!answer.is_completed) return fmt::format("bekliyor ({})", answer.message);
        if (answer.is_success) return fmt::format("alındı ({})", answer.message);
        return fmt::format("{}: {}", taken(answer) ? "kısmen reddedildi" : "reddedildi", answer.message);
    };
    out.message =
        fmt::format("İçerik güncellemesi {}; varyant güncellemesi {}", word(content), word(variants));
    // Runs only when both sides have finished and at least one failed, so a pending pair never
    // gets a verdict of partial acceptance.
    if (out.is_completed && !out.is_success) {
        // The status comes from the side that failed, and from the content when both did. If the
        // content is refused and one of three variants is accepted, the status is the content's
        // and both taken_in_part and content_refused are true. If both sides are refused outright,
        // taken_in_part is false.
        out.status = content.is_success ? variants.status : content.status;
        // The content refused, the variants taken: the product is taken in part, its
        // variants as their own items say.
        out.taken_in_part =
            (content.is_success && !variants.is_success) || (!content.is_success && taken(variants));
        out.content_refused = !content.is_success;
    }
    return out;
}

BatchQuery TrendyolAdapter::batch_query(const Account& account) const {
    const auto settings = parse_marketplace_http_settings(account.settings);
    // One live mode of the three is enough. An account that submits live therefore has its batches
    // queried live even when its batch result mode is not live; an account without settings is
    // local.
    const bool live =
        settings && (is_live_mode(settings->batch_result_mode) || is_live_mode(settings->submit_mode) ||
                     is_live_mode(settings->price_stock_mode));
    return live ? BatchQuery::Live : BatchQuery::Local;
}

MarketplaceInvoiceLinkResult TrendyolAdapter::send_invoice_link(const Account& account,
                                                                MarketplaceInvoiceLinkPayload payload) const {
    const MarketplaceHttpClient client = build_marketplace_http_client();
    // The retired path is removed before the mode is set, so that the later edit works on the
    // already corrected settings instead of overwriting them.
    Account current = with_current_path(account, "invoice_submission_path", kRetiredInvoiceLinkPaths);
    // Live whenever the account has settings (`sends_invoice_links_live`).
    if (sends_invoice_links_live(current)) {
        Json settings = Json::parse(*current.settings, nullptr, false);
        if (settings.is_object()) {
            // Forces live mode in the local copy only, whatever mode the settings named. The
            // submit function below reads this copy, and the caller's account is not touched.
            settings["invoice_submission_mode"] = "live";
            current.settings = settings.dump();
        }
    }
    if (auto sent =
            submit_invoice_link_live(client, current, trendyol_invoice_link_body(payload), kInvoiceLinkPath))
        return std::move(*sent);
    // Reached when no live send took place; the message describes the link that was prepared.
    return {
        .marketplace_code = "trendyol",
        .message = "Trendyol fatura link payload'u hazırlandı: " + describe_invoice_link_payload(payload)};
}

}  // namespace velmora::marketplace
