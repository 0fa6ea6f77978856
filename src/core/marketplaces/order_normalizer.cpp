/*
 * Builds one marketplace-neutral order from an order's JSON, or a list of them from an array.
 * Lines are parsed first, because the totals read after them fall back on the lines' own figures
 * when the answer states none. The remaining fields go through alias lookups on the same folded
 * view of the order, except the lines, the addresses and the split buyer name, which are read from
 * the raw JSON. A missing order key or an unreadable line throws and gives up the whole order; the
 * list function catches that per element and records the reason in its place.
 */
#include "core/marketplaces/order_normalizer.hpp"

#include "core/marketplaces/order_amounts.hpp"
#include "core/marketplaces/order_values.hpp"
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
    // A part given alone is returned as it was read; trimming happens only when the two are
    // joined.
    return first ? first : last;
}

}  // namespace

// No text and an unreadable text both give none, so a caller that must tell them apart has to
// check its input too.
std::optional<std::string> order_time_rfc3339(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (const auto time = time_text::read_time(*text)) return clock::format_rfc3339(*time);
    return std::nullopt;
}

namespace {

// An order's totals as it states them; the lines' own figures are what it is invoiced on.
void read_stated_totals(const FoldedMembers& members, NormalizedMarketplaceOrder& out) {
    const auto gross =
        order_figure(members, {"grossTotal", "grossAmount", "packageGrossAmount", "subTotal", "invoiceTotal"},
                     FigureKind::money, "Sipariş brüt tutarı");
    const auto payable = order_figure(members,
                                      {"payableAmount", "payable", "amountToPay", "paidAmount", "grandTotal",
                                       "total", "totalPrice", "packageTotalPrice", "totalAmount", "netTotal"},
                                      FigureKind::money, "Siparişin ödenecek tutarı");
    const auto tax = order_figure(
        members, {"taxTotal", "vatTotal", "totalTax", "totalVat", "packageTotalTax", "kdvToplami"},
        FigureKind::money, "Sipariş KDV toplamı");
    const auto discount =
        order_figure(members, {"discountTotal", "totalDiscount", "packageTotalDiscount", "indirimToplami"},
                     FigureKind::money, "Sipariş indirimi");
    out.discount_total = discount.value_or(0);
    out.tax_total = tax.value_or(0);
    Kurus lines_gross = 0;
    // A parsed line's total is already net, so its discount is added back to get the gross: a net
    // of 90.00 with a discount of 10.00 counts as 10,000 kuruş.
    for (const auto& line : out.lines)
        lines_gross += to_kurus(line.line_total) + to_kurus(line.discount_amount);
    // Needs `discount_total` set above: with no stated gross, a payable of 90 and a discount of 10
    // give 100. The lines' sum is the last resort.
    out.gross_total = gross ? *gross : payable ? *payable + out.discount_total : from_kurus(lines_gross);
    // Stays unset when the answer names no payable, gross or discount, so a figure worked out from
    // the lines alone is never passed off as stated. A gross of 100 with a discount of 10 gives
    // 90, subtracted in whole kuruş.
    if (payable)
        out.stated_payable = payable;
    else if (gross || discount)
        out.stated_payable =
            from_kurus(to_kurus(gross.value_or(from_kurus(lines_gross))) - to_kurus(out.discount_total));
}

}  // namespace

NormalizedMarketplaceOrder normalize_marketplace_order(const Json& order, const std::string& lines_path) {
    NormalizedMarketplaceOrder out;
    const FoldedMembers members(order);
    const Json& lines = json_array_at_path(order, {lines_path, "items", "lines", "orderLines"});
    for (const Json& line : lines) out.lines.push_back(parse_marketplace_order_line(line));
    static const Keys kIdKeys = {"id", "orderId", "order_id", "shipmentPackageId"};
    auto id = order_text(members, kIdKeys);
    if (!id) throw Error("Zorunlu alan bulunamadi: " + alias_list_text(kIdKeys));
    out.marketplace_order_id = std::move(*id);
    read_stated_totals(members, out);
    const auto text = [&](Keys keys) { return order_text(members, keys); };
    out.order_number = text({"orderNumber", "number", "orderCode"});
    out.status = text({"status", "orderStatus", "shipmentPackageStatus"}).value_or("created");
    out.buyer_name = text({"buyerName", "customerName"});
    if (!out.buyer_name) out.buyer_name = first_and_last_name(order);
    out.buyer_tax_number = text({"buyerTaxNumber", "taxNumber", "tcIdentityNumber", "taxIdentityNumber"});
    out.buyer_email = text({"buyerEmail", "email", "customerEmail"});
    out.buyer_phone = text({"buyerPhone", "phone", "customerPhone"});
    out.shipping_address =
        parse_marketplace_address(order, {"shippingAddress", "shipping_address", "shipmentAddress"});
    out.billing_address =
        parse_marketplace_address(order, {"billingAddress", "billing_address", "invoiceAddress"});
    out.currency = text({"currency", "currencyCode"}).value_or("TRY");
    // A time no form reads is kept as it came beside the order, which has no date then.
    const auto ordered_text = text({"orderedAt", "orderDate", "createdAt", "packageCreationDate"});
    out.ordered_at = order_time_rfc3339(ordered_text);
    // Set only when a time was given but not understood, so `ordered_at` and this text are never
    // both filled.
    if (ordered_text && !out.ordered_at) out.ordered_at_text = ordered_text;
    out.last_modified_at = order_time_rfc3339(
        text({"lastModifiedDate", "lastModifiedAt", "packageLastModifiedDate", "updatedAt", "modifiedAt"}));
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
            // A fresh record, so nothing half-read from the failed order leaks in. The order
            // number is tried before the id here, and an order with neither keeps an empty key.
            NormalizedMarketplaceOrder unreadable;
            unreadable.marketplace_order_id =
                order_text(FoldedMembers(order),
                           {"orderNumber", "number", "id", "orderId", "shipmentPackageId"})
                    .value_or("");
            unreadable.unreadable_reason = e.what();
            out.push_back(std::move(unreadable));
        }
    }
    return out;
}

}  // namespace velmora::marketplace
