/*
 * Checks an order's header fields and line counts, and single order lines, against what an invoice
 * needs, working on plain values alone.
 */
#include "core/orders/order_readiness.hpp"

#include "platform/text.hpp"

namespace velmora::orders {

namespace {

bool blank(const std::optional<std::string>& value) { return !value || text::trim(*value).empty(); }

}  // namespace

std::vector<std::string> order_invoice_readiness(const std::optional<std::string>& buyer_name,
                                                 const std::optional<std::string>& shipping_address,
                                                 const std::optional<std::string>& billing_address,
                                                 std::string_view currency, double gross_total,
                                                 std::int64_t item_count, std::int64_t invalid_item_count) {
    std::vector<std::string> missing;
    if (blank(buyer_name)) missing.emplace_back("alıcı adı");
    // One filled address is enough, so a blank billing address beside a filled shipping address
    // lists nothing.
    if (blank(billing_address) && blank(shipping_address))
        missing.emplace_back("fatura veya teslimat adresi");
    if (text::trim(currency).empty()) missing.emplace_back("para birimi");
    // Written so that NaN, which is not above 0, is listed too.
    if (!(gross_total > 0)) missing.emplace_back("pozitif sipariş tutarı");
    if (item_count < 1) missing.emplace_back("sipariş kalemi");
    // Judged apart from the count above: three items with one invalid list this text alone, while
    // no items and none invalid list the one before.
    if (invalid_item_count > 0) missing.emplace_back("geçerli sipariş kalemi");
    return missing;
}

bool is_invalid_order_line(std::string_view product_name, std::int64_t quantity, double unit_price,
                           double line_total) {
    // The negated comparisons also catch NaN, which a test such as `unit_price <= 0` would let
    // pass.
    return quantity < 1 || text::trim(product_name).empty() || !(unit_price > 0) || !(line_total > 0);
}

}  // namespace velmora::orders
