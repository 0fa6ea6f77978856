#include "core/marketplaces/order_lines.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/order_amounts.hpp"
#include "core/marketplaces/order_values.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

namespace {

// 100 billion in kuruş: no line is larger, and 10^5 of them still sum inside int64.
constexpr __int128 kMaxLineKurus = 10'000'000'000'000;

constexpr std::array<std::string_view, 4> kTaxWords{"vat", "tax", "kdv", "vergi"};
constexpr std::array<std::string_view, 5> kRateWords{"rate", "oran", "percent", "yuzde", "ratio"};
constexpr std::array<std::string_view, 5> kAmountWords{"amount", "tutar", "total", "toplam", "sum"};
constexpr std::array<std::string_view, 2> kBaseWords{"base", "matrah"};
// Words of a key that is no VAT figure of its own: a price with or without VAT, an
// exemption, a code or a flag ("priceInclVat", "taxFree", "vatRateCode", "isTaxed").
constexpr std::array<std::string_view, 19> kOtherWords{
    "incl",  "excl", "with", "without", "dahil", "haric", "free", "exempt", "muaf", "price",
    "fiyat", "code", "kod",  "id",      "type",  "tip",   "name", "is",     "has"};

template <std::size_t N>
bool any_word_holds(const std::vector<std::string>& words, const std::array<std::string_view, N>& stems) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        return std::any_of(stems.begin(), stems.end(),
                           [&](std::string_view stem) { return word.find(stem) != std::string::npos; });
    });
}

template <std::size_t N>
bool any_word_is(const std::vector<std::string>& words, const std::array<std::string_view, N>& names) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
            return word == name || (name.size() > 3 && word.starts_with(name));
        });
    });
}

bool begins_with_tax_word(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return std::any_of(kTaxWords.begin(), kTaxWords.end(),
                           [&](std::string_view stem) { return word.starts_with(stem); });
    });
}

// The line's VAT rate and VAT amount, from the keys whose words name them.
void read_line_tax(const FoldedMembers& members, NormalizedMarketplaceOrderLine& out) {
    std::optional<double> rate;
    std::optional<double> amount;
    members.each([&](std::string_view key, const Json& value) {
        if (!value.is_number() && !value.is_string()) return;
        switch (tax_key_kind(key)) {
            case TaxKey::rate:
                if (!rate) rate = read_order_figure(&value, FigureKind::rate, "KDV oranı");
                break;
            case TaxKey::amount:
                if (!amount) amount = read_order_figure(&value, FigureKind::money, "KDV tutarı");
                break;
            case TaxKey::none:
                break;
        }
    });
    if (rate && (*rate < 0 || *rate >= 100)) throw Error(fmt::format("KDV oranı okunamadı: {}", *rate));
    out.tax_rate = rate;
    out.tax_amount = amount ? round_money(*amount) : 0;
}

}  // namespace

TaxKey tax_key_kind(std::string_view key) {
    const std::vector<std::string> words = key_words(key);
    if (!begins_with_tax_word(words) || any_word_is(words, kOtherWords)) return TaxKey::none;
    if (any_word_holds(words, kBaseWords)) return TaxKey::none;
    if (any_word_holds(words, kAmountWords)) return TaxKey::amount;
    if (any_word_holds(words, kRateWords)) return TaxKey::rate;
    return TaxKey::none;
}

NormalizedMarketplaceOrderLine parse_marketplace_order_line(const Json& line) {
    const FoldedMembers members(line);
    NormalizedMarketplaceOrderLine out;
    // A line of quantity 0 (nothing sold) stays 0, so the invoice leaves it out.
    const auto quantity = read_order_quantity(members.find({"quantity", "qty", "amountQuantity", "adet"}));
    out.quantity = quantity ? std::max<std::int64_t>(0, *quantity) : 1;
    const auto total =
        order_figure(members, {"lineTotal", "line_total", "total", "totalPrice", "total_price", "amount"},
                     FigureKind::money, "Kalem tutarı");
    // Trendyol's current names of its net and gross unit prices come last.
    static const Keys kPriceKeys = {"unitPrice",    "unit_price",    "price",
                                    "salePrice",    "sale_price",    "amount",
                                    "productPrice", "lineUnitPrice", "lineGrossAmount"};
    const auto gross_unit = order_figure(
        members, {"unitPrice", "price", "listPrice", "grossPrice", "productPrice", "lineGrossAmount"},
        FigureKind::money, "Birim fiyat");
    // A net unit price (after the line's discount) beside or without a list price.
    const auto net_unit =
        order_figure(members, {"discountedPrice", "netPrice", "netUnitPrice", "salePrice", "lineUnitPrice"},
                     FigureKind::money, "İndirimli birim fiyat");
    const auto price = gross_unit ? gross_unit : net_unit;
    if (!price && !total) throw Error("Zorunlu sayısal alan bulunamadi: " + alias_list_text(kPriceKeys));
    auto discount = order_figure(members,
                                 {"discountAmount", "discount_amount", "discount", "lineDiscount",
                                  "line_discount", "totalDiscount", "discountTotal"},
                                 FigureKind::money, "Kalem indirimi");
    // The net unit price alone says the line's discount: its difference from the gross.
    if (!discount && gross_unit && net_unit && *net_unit < *gross_unit)
        discount = (*gross_unit - *net_unit) * static_cast<double>(out.quantity);
    const auto unit = price              ? price
                      : out.quantity > 0 ? std::optional(*total / static_cast<double>(out.quantity))
                                         : std::nullopt;
    // A line's gross in kuruş stays far inside the range its order's sums are kept in.
    const __int128 gross = static_cast<__int128>(to_kurus(unit.value_or(0))) * out.quantity;
    if (gross > kMaxLineKurus || gross < -kMaxLineKurus ||
        std::abs(to_kurus(total.value_or(0))) > kMaxLineKurus)
        throw Error(
            "Kalem tutarı okunamadı: birim fiyat × adet bir sipariş kaleminin alabileceğinden büyük.");
    const LineMoney money = read_line_money(
        {.unit_price = unit, .quantity = out.quantity, .discount = discount, .line_total = total});
    out.line_total = from_kurus(money.net);
    out.discount_amount = from_kurus(money.discount);
    // The unit share of the net, in whole kuruş as every figure of an invoice.
    out.unit_price =
        round_money(out.quantity > 0 ? out.line_total / static_cast<double>(out.quantity) : unit.value_or(0));
    const auto text = [&](Keys keys) { return order_text(members, keys); };
    out.marketplace_line_id = text({"id", "lineId", "orderLineId", "packageLineId"});
    // Trendyol's `sku` is its own code; the seller's stock code is `merchantSku`.
    out.sku = text({"merchantSku", "sku", "stockCode", "sellerSku"});
    out.barcode = text({"barcode"});
    static const Keys kNameKeys = {"productName", "product_name", "name", "title"};
    auto name = text(kNameKeys);
    if (!name) throw Error("Zorunlu alan bulunamadi: " + alias_list_text(kNameKeys));
    out.product_name = std::move(*name);
    read_line_tax(members, out);
    out.line_status = text({"orderLineItemStatusName", "lineStatus", "itemStatus", "status"});
    return out;
}

}  // namespace velmora::marketplace
