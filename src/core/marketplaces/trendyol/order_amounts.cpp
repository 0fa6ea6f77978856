#include "core/marketplaces/trendyol/order_amounts.hpp"

#include <algorithm>

#include "core/marketplaces/order_amounts.hpp"
#include "core/marketplaces/order_values.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

namespace {

// An amount under the first of `keys` that holds one, read by the one rule of order figures.
std::optional<double> amount(const Json& value, Keys keys) {
    return order_figure(FoldedMembers(value), keys, FigureKind::money, "Trendyol paket tutarı");
}

// The sum of the values present under the first key of each alias list; none when none is.
std::optional<double> sum_present(const Json& value, Keys first, Keys second) {
    const auto a = amount(value, first);
    const auto b = amount(value, second);
    if (!a && !b) return std::nullopt;
    return a.value_or(0) + b.value_or(0);
}

void read_line(const Json& json, NormalizedMarketplaceOrderLine& line) {
    // Trendyol names its line's VAT rate in percent `vatBaseAmount` (8, 10, 20); everywhere
    // else a key of that name is a base, never a rate.
    if (!line.tax_rate)
        if (const auto rate =
                order_figure(FoldedMembers(json), {"vatBaseAmount"}, FigureKind::rate, "KDV oranı");
            rate && *rate >= 0 && *rate < 100)
            line.tax_rate = rate;
    const auto gross = amount(json, {"lineGrossAmount", "amount"});
    const auto net = amount(json, {"lineUnitPrice", "price"});
    const auto discount =
        sum_present(json, {"lineSellerDiscount", "discount"}, {"lineTyDiscount", "tyDiscount"});
    double unit_net = 0;
    double unit_discount = 0;
    if (net) {
        unit_net = *net;
        unit_discount = gross ? std::max(0.0, *gross - *net) : discount.value_or(0);
    } else if (gross) {
        unit_discount = std::clamp(discount.value_or(0), 0.0, *gross);
        unit_net = *gross - unit_discount;
    } else {
        return;  // the shared reader's line total stands
    }
    const auto quantity = static_cast<double>(std::max<std::int64_t>(1, line.quantity));
    line.unit_price = round_money(unit_net);
    line.line_total = round_money(unit_net * quantity);
    line.discount_amount = round_money(unit_discount * quantity);
}

// Each line's VAT is the share its net amount holds at its rate, unless the answer gave it.
void add_included_vat(NormalizedMarketplaceOrder& order) {
    double sum = 0;
    for (NormalizedMarketplaceOrderLine& line : order.lines) {
        if (line.tax_amount == 0 && line.tax_rate && *line.tax_rate > 0 && *line.tax_rate < 100)
            line.tax_amount = included_vat(line.line_total, *line.tax_rate);
        sum += line.tax_amount;
    }
    if (order.tax_total == 0) order.tax_total = round_money(sum);
}

// One package's amounts over what the shared reader made of it.
void read_package(const Json& package, const std::string& items_path, NormalizedMarketplaceOrder& order) {
    const Json& lines = json_array_at_path(package, {items_path, "items", "lines", "orderLines"});
    for (std::size_t n = 0; n < order.lines.size() && n < lines.size(); ++n)
        read_line(lines[n], order.lines[n]);
    if (const auto gross = amount(package, {"packageGrossAmount", "grossAmount"})) order.gross_total = *gross;
    if (const auto total = amount(package, {"packageTotalDiscount"}))
        order.discount_total = *total;
    else if (const auto both = sum_present(package, {"packageSellerDiscount", "totalDiscount"},
                                           {"packageTyDiscount", "totalTyDiscount"}))
        order.discount_total = *both;
    add_included_vat(order);
}

}  // namespace

void read_trendyol_package_amounts(const Json& packages, const std::string& items_path, OrderList& orders) {
    for (std::size_t i = 0; i < orders.size() && i < packages.size(); ++i) {
        NormalizedMarketplaceOrder& order = orders[i];
        const Json& package = packages[i];
        if (order.unreadable_reason || !package.is_object()) continue;
        // A figure no rule reads leaves the package unread with its reason, never a default.
        try {
            read_package(package, items_path, order);
        } catch (const Error& e) {
            order.unreadable_reason = e.what();
        }
    }
}

}  // namespace velmora::marketplace
