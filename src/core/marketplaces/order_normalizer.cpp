#include "core/marketplaces/order_normalizer.hpp"

#include <charconv>

#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Epoch milliseconds the clock's nanoseconds hold (up to 2262).
constexpr std::int64_t kMaxEpochMs = 9'223'372'036'854;

std::optional<clock::TimePoint> epoch_ms_time(std::string_view digits) {
    if (digits.empty() || digits.size() > 13) return std::nullopt;
    std::int64_t ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    if (error != std::errc() || end != digits.data() + digits.size() || ms > kMaxEpochMs) return std::nullopt;
    return clock::TimePoint(std::chrono::milliseconds(ms));
}

std::optional<clock::TimePoint> date_text_time(std::string_view text) {
    if (text.size() < 10 || text.substr(0, 4) < "1900" || text.substr(0, 4) > "2199") return std::nullopt;
    clock::TimePoint time;
    if (!clock::parse_rfc3339(text, time)) return std::nullopt;
    return time;
}

}  // namespace

std::optional<std::string> order_time_rfc3339(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = text::trim(*text);
    const bool digits = !trimmed.empty() && trimmed.find_first_not_of("0123456789") == std::string_view::npos;
    if (const auto time = digits ? epoch_ms_time(trimmed) : date_text_time(trimmed))
        return clock::format_rfc3339(*time);
    return text;
}

NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path) {
    NormalizedMarketplaceOrder out;
    const Json& lines = json_array_at_path(order, {lines_path, "items", "lines", "orderLines"});
    double line_sum = 0;
    for (const Json& line : lines) {
        out.lines.push_back(parse_marketplace_order_line(line));
        line_sum += out.lines.back().line_total;
    }
    out.gross_total = json_first_decimal(order, {"grossTotal", "gross_total", "total", "totalPrice",
                                                 "total_price", "invoiceTotal", "invoice_total"})
                          .value_or(line_sum);

    static const Keys kIdKeys = {"id", "orderId", "order_id", "shipmentPackageId"};
    auto id = json_first_text(order, kIdKeys);
    if (!id) throw Error("Zorunlu alan bulunamadi: " + alias_list_text(kIdKeys));
    out.marketplace_order_id = std::move(*id);
    out.order_number = json_first_text(order, {"orderNumber", "order_number", "number", "orderCode"});
    out.status = json_first_text(order, {"status", "orderStatus", "order_status", "shipmentPackageStatus"})
                     .value_or("created");
    out.buyer_name = json_first_text(
        order, {"buyerName", "buyer_name", "customerName", "customer_name", "customerFirstName"});
    out.buyer_tax_number = json_first_text(order, {"buyerTaxNumber", "buyer_tax_number", "taxNumber",
                                                   "tax_number", "tcIdentityNumber", "taxIdentityNumber"});
    out.buyer_email = json_first_text(order, {"buyerEmail", "buyer_email", "email", "customerEmail"});
    out.buyer_phone = json_first_text(order, {"buyerPhone", "buyer_phone", "phone", "customerPhone"});
    out.shipping_address =
        parse_marketplace_address(order, {"shippingAddress", "shipping_address", "shipmentAddress"});
    out.billing_address =
        parse_marketplace_address(order, {"billingAddress", "billing_address", "invoiceAddress"});
    out.currency = json_first_text(order, {"currency", "currencyCode", "currency_code"}).value_or("TRY");
    out.tax_total =
        json_first_decimal(order, {"taxTotal", "tax_total", "vatTotal", "vat_total", "totalTax"}).value_or(0);
    out.discount_total =
        json_first_decimal(order, {"discountTotal", "discount_total", "totalDiscount"}).value_or(0);
    out.ordered_at =
        order_time_rfc3339(json_first_text(order, {"orderedAt", "ordered_at", "orderDate", "order_date",
                                                   "createdAt", "created_at", "packageCreationDate"}));
    out.last_modified_at = order_time_rfc3339(json_first_text(
        order, {"lastModifiedDate", "last_modified_date", "lastModifiedAt", "last_modified_at",
                "packageLastModifiedDate", "updatedAt", "updated_at", "modifiedAt", "modified_at"}));
    return out;
}

std::vector<NormalizedMarketplaceOrder> normalize_marketplace_orders(const Json& orders,
                                                                     const std::string& lines_path) {
    std::vector<NormalizedMarketplaceOrder> out;
    out.reserve(orders.size());
    for (const Json& order : orders) out.push_back(normalize_marketplace_order(order, lines_path));
    return out;
}

}  // namespace velmora::marketplace
