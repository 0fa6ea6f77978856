#include "core/marketplaces/order_normalizer.hpp"

#include "platform/error.hpp"

namespace velmora::marketplace {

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
    out.ordered_at = json_first_text(order, {"orderedAt", "ordered_at", "orderDate", "order_date",
                                             "createdAt", "created_at", "packageCreationDate"});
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
