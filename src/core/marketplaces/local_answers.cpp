/*
 * Builds the fixed demo order and the one-line payload summaries used in place of a live answer.
 * Everything is computed from the arguments and constants, with no requests, clock or shared
 * state, so equal input gives equal text. The summaries write absent optional values as a dash and
 * pass prices through one number formatter.
 */
#include "core/marketplaces/local_answers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace velmora::marketplace {

namespace {

// The match is exact and case-sensitive, so "Trendyol" gets "GEN". The views point at string
// literals and stay valid after the call.
std::string_view demo_prefix(std::string_view code) {
    if (code == "trendyol") return "TY";
    if (code == "pazarama") return "PZ";
    return "GEN";
}

// Only an absent value becomes a dash; a present but empty text stays empty in the summary.
std::string text_or_dash(const std::optional<std::string>& value) { return value.value_or("-"); }

std::string number_or_dash(const std::optional<double>& value) {
    return value ? plain_number_text(*value) : std::string("-");
}

}  // namespace

std::string plain_number_text(double value) {
    // Handled first so these values get fixed spellings whatever to_chars would write.
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");
    // Fixed notation can be long: the largest double has 309 digits and the smallest ones need
    // over 300 decimals. 400 characters hold either, with the sign.
    char buffer[400];
    // With no precision given, to_chars writes the shortest digits that read back to the same
    // value, so 1199.9 stays "1199.9" and 20.0 becomes "20".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) return fmt::format("{}", value);
    // to_chars adds no terminating zero, so the text must be cut at end.
    return std::string(buffer, end);
}

std::vector<NormalizedMarketplaceOrder> demo_marketplace_orders(std::string_view code) {
    const std::string prefix(demo_prefix(code));
    NormalizedMarketplaceOrder order;
    // With the prefix "TY" this gives "TY-LOCAL-1001", and the line id below becomes
    // "TY-LOCAL-1001-1".
    order.marketplace_order_id = prefix + "-LOCAL-1001";
    order.order_number = prefix + "-20260629-1001";
    order.status = "created";
    order.buyer_name = "Demo Alici";
    order.buyer_email = "demo.alici@example.com";
    order.shipping_address = "Demo teslimat adresi";
    order.billing_address = "Demo fatura adresi";
    order.currency = "TRY";
    order.gross_total = 1199.9;
    // The tax contained in the gross total at 20 percent: 1199.9 / 1.2 = 999.92, which leaves
    // 199.98. The single line repeats these amounts, so line and order totals must be changed
    // together.
    order.tax_total = 199.98;
    order.discount_total = 0;
    order.ordered_at = "2026-06-29T12:00:00+00:00";
    order.lines.push_back({.product_name = "Demo Pazaryeri Urunu",
                           .marketplace_line_id = order.marketplace_order_id + "-1",
                           .sku = prefix + "-SKU-1",
                           .barcode = prefix + "000000000001",
                           .quantity = 1,
                           .unit_price = 1199.9,
                           .tax_rate = 20,
                           .tax_amount = 199.98,
                           .line_total = 1199.9});
    return {std::move(order)};
}

std::string option_pair_text(const std::optional<std::string>& name,
                             const std::optional<std::string>& value) {
    // The value is tested first, so a name without a value also gives a dash and never "Renk:".
    if (!value) return "-";
    if (!name) return *value;
    return *name + ":" + *value;
}

std::string describe_product_payload(const MarketplaceProductPayload& p) {
    // Summed over all variants in 64 bits, while only the first variant is described. Stocks of 3
    // and 4 show as variant_count=2 total_stock=7.
    std::int64_t total_stock = 0;
    for (const auto& variant : p.variants) total_stock += variant.stock_quantity;
    std::string first = "-";
    // front() on an empty list would be undefined behavior, so without variants the dash set above
    // stays.
    if (!p.variants.empty()) {
        const MarketplaceVariantPayload& v = p.variants.front();
        first =
            fmt::format("#{} sku={} barcode={} options={}/{}/{} price={} {} stock={} attribute_count={}",
                        v.variant_id, v.sku, v.barcode, option_pair_text(v.option_1_name, v.option_1_value),
                        option_pair_text(v.option_2_name, v.option_2_value),
                        option_pair_text(v.option_3_name, v.option_3_value), plain_number_text(v.sale_price),
                        v.currency, v.stock_quantity, v.attributes.size());
    }
    // Arguments are matched to labels by position alone. Swapping two of the same type still
    // compiles and puts values under the wrong names.
    return fmt::format(
        "name={} description={} brand={} category_path={} marketplace_category={} marketplace_brand={} "
        "image_count={} cargo_company={} default_dimensional_weight={} default_vat_rate={} "
        "attribute_count={} "
        "variant_count={} total_stock={} first_variant={}",
        p.name, text_or_dash(p.description), text_or_dash(p.brand), text_or_dash(p.category_path),
        p.marketplace_category_id, p.marketplace_brand_id, p.images.size(),
        text_or_dash(p.default_cargo_company_id), number_or_dash(p.default_dimensional_weight),
        number_or_dash(p.default_vat_rate), p.attributes.size(), p.variants.size(), total_stock, first);
}

// Has the same shape as the product summary, but the first variant shows no options or attribute
// count.
std::string describe_price_stock_payload(const MarketplacePriceStockPayload& p) {
    std::int64_t total_stock = 0;
    for (const auto& item : p.variants) total_stock += item.stock_quantity;
    std::string first = "-";
    if (!p.variants.empty()) {
        const MarketplacePriceStockItem& v = p.variants.front();
        first = fmt::format("#{} sku={} barcode={} price={} {} stock={}", v.variant_id, v.sku, v.barcode,
                            plain_number_text(v.sale_price), v.currency, v.stock_quantity);
    }
    return fmt::format("product_id={} variant_count={} total_stock={} first_variant={}", p.product_id,
                       p.variants.size(), total_stock, first);
}

std::string describe_invoice_link_payload(const MarketplaceInvoiceLinkPayload& p) {
    return fmt::format("invoice_id={} order_id={} marketplace_order_id={} invoice_number={} document_url={}",
                       p.invoice_id, p.order_id, p.marketplace_order_id, p.invoice_number, p.document_url);
}

}  // namespace velmora::marketplace
