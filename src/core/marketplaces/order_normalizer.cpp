#include "core/marketplaces/order_normalizer.hpp"

#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "platform/time_text.hpp"

namespace velmora::marketplace {

namespace {

// "Ayşe Yılmaz" of a first and a last name given apart (Trendyol's customerFirstName
// and customerLastName); none when neither is given.
std::optional<std::string> first_and_last_name(const Json& order) {
    const auto first = json_first_text(order, {"customerFirstName", "firstName", "first_name"});
    const auto last = json_first_text(order, {"customerLastName", "lastName", "last_name"});
    if (first && last) return std::string(text::trim(*first)) + " " + std::string(text::trim(*last));
    return first ? first : last;
}

}  // namespace

std::optional<std::string> order_time_rfc3339(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (const auto time = time_text::read_time(*text)) return clock::format_rfc3339(*time);
    return std::nullopt;
}

NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path) {
    NormalizedMarketplaceOrder out;
    const Json& lines = json_array_at_path(order, {lines_path, "items", "lines", "orderLines"});
    double line_sum = 0;
    for (const Json& line : lines) {
        out.lines.push_back(parse_marketplace_order_line(line));
        line_sum += out.lines.back().line_total;
    }
    out.gross_total =
        json_first_decimal(order, {"grossTotal", "gross_total", "total", "totalPrice", "total_price",
                                   "packageTotalPrice", "invoiceTotal", "invoice_total"})
            .value_or(line_sum);

    static const Keys kIdKeys = {"id", "orderId", "order_id", "shipmentPackageId"};
    auto id = json_first_text(order, kIdKeys);
    if (!id) throw Error("Zorunlu alan bulunamadi: " + alias_list_text(kIdKeys));
    out.marketplace_order_id = std::move(*id);
    out.order_number = json_first_text(order, {"orderNumber", "order_number", "number", "orderCode"});
    out.status = json_first_text(order, {"status", "orderStatus", "order_status", "shipmentPackageStatus"})
                     .value_or("created");
    out.buyer_name = json_first_text(order, {"buyerName", "buyer_name", "customerName", "customer_name"});
    if (!out.buyer_name) out.buyer_name = first_and_last_name(order);
    out.buyer_tax_number = json_first_text(order, {"buyerTaxNumber", "buyer_tax_number", "taxNumber",
                                                   "tax_number", "tcIdentityNumber", "taxIdentityNumber"});
    out.buyer_email = json_first_text(order, {"buyerEmail", "buyer_email", "email", "customerEmail"});
    out.buyer_phone = json_first_text(order, {"buyerPhone", "buyer_phone", "phone", "customerPhone"});
    out.shipping_address =
        parse_marketplace_address(order, {"shippingAddress", "shipping_address", "shipmentAddress"});
    out.billing_address =
        parse_marketplace_address(order, {"billingAddress", "billing_address", "invoiceAddress"});
    out.currency = json_first_text(order, {"currency", "currencyCode", "currency_code"}).value_or("TRY");
    out.tax_total = json_first_decimal(order, {"taxTotal", "tax_total", "vatTotal", "vat_total", "totalTax",
                                               "totalVat", "packageTotalTax"})
                        .value_or(0);
    out.discount_total = json_first_decimal(order, {"discountTotal", "discount_total", "totalDiscount",
                                                    "packageTotalDiscount"})
                             .value_or(0);
    // A time no form reads is kept as it came beside the order, which has no date then.
    const auto ordered_text = json_first_text(order, {"orderedAt", "ordered_at", "orderDate", "order_date",
                                                      "createdAt", "created_at", "packageCreationDate"});
    out.ordered_at = order_time_rfc3339(ordered_text);
    if (ordered_text && !out.ordered_at) out.ordered_at_text = ordered_text;
    out.last_modified_at = order_time_rfc3339(json_first_text(
        order, {"lastModifiedDate", "last_modified_date", "lastModifiedAt", "last_modified_at",
                "packageLastModifiedDate", "updatedAt", "updated_at", "modifiedAt", "modified_at"}));
    return out;
}

std::vector<NormalizedMarketplaceOrder> normalize_marketplace_orders(const Json& orders,
                                                                     const std::string& lines_path) {
    std::vector<NormalizedMarketplaceOrder> out;
    out.reserve(orders.size());
    for (const Json& order : orders) {
        try {
            out.push_back(normalize_marketplace_order(order, lines_path));
        } catch (const Error& e) {
            NormalizedMarketplaceOrder unreadable;
            unreadable.marketplace_order_id =
                (order.is_object() ? json_first_text(order, {"orderNumber", "order_number", "number", "id",
                                                             "orderId", "order_id", "shipmentPackageId"})
                                   : std::nullopt)
                    .value_or("");
            unreadable.unreadable_reason = e.what();
            out.push_back(std::move(unreadable));
        }
    }
    return out;
}

}  // namespace velmora::marketplace
