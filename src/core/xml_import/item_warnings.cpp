/*
 * Turns the texts of one mapped feed row into the values to be stored and gathers a readable
 * reason for whatever was cut, guessed or refused. The settle functions rewrite the row in place:
 * each reads the text under its key, then puts plain digits there or records a marker key, and
 * reports through ItemWarnings. The rate settle_feed_rate answers fits the vat_rate of
 * settle_feed_price, whose stored figure is what check_variant takes as sale_price, so the three
 * build on each other in that order. ItemWarnings holds the reasons and counters of one item until
 * text() joins them.
 */
#include "core/xml_import/item_warnings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/import/feed_rates.hpp"
#include "core/import/product_node.hpp"
#include "core/products/currency.hpp"
#include "core/text_bounds.hpp"

namespace velmora::xml_import {

namespace {

// The reader keeps a value whole up to its byte bound, which is room for the longest text
// these bounds allow, so a cut the reader made is always reported here.
static_assert(import::kMaxFeedValueBytes >= 4 * text_bounds::kDescription);

struct BoundedField {
    std::string_view key;
    std::string_view label;
    // Counted in code points, not bytes, because cut_code_points compares it that way.
    std::size_t bound;
};

// The three option names share one label and bound, as do the three option values, so cuts in
// several of them read as the same reason and are reported once.
constexpr BoundedField kBoundedFields[] = {
    {"name", "Ürün adı", text_bounds::kName},
    {"brand", "Marka", text_bounds::kName},
    {"description", "Açıklama", text_bounds::kDescription},
    {"category_path", "Kategori", text_bounds::kMappingText},
    {"group_code", "Grup kodu", text_bounds::kMappingText},
    {"external_product_code", "Ürün kodu", text_bounds::kMappingText},
    {"external_variant_code", "Varyant kodu", text_bounds::kMappingText},
    {"sku", "SKU", text_bounds::kMappingText},
    {"barcode", "Barkod", text_bounds::kMappingText},
    {"gtin", "GTIN", text_bounds::kMappingText},
    {"option_1_name", "Seçenek adı", text_bounds::kMappingText},
    {"option_2_name", "Seçenek adı", text_bounds::kMappingText},
    {"option_3_name", "Seçenek adı", text_bounds::kMappingText},
    {"option_1_value", "Seçenek değeri", text_bounds::kMappingText},
    {"option_2_value", "Seçenek değeri", text_bounds::kMappingText},
    {"option_3_value", "Seçenek değeri", text_bounds::kMappingText},
};

// A barcode as a reason shows: short, whatever the feed held.
std::string shown(std::string_view barcode) {
    // Stock and price texts are quoted through this as well. A text of 45 code points shows its
    // first 40 and the ellipsis.
    std::string text(barcode);
    if (cut_code_points(text, 40)) text += "…";
    return text;
}

}  // namespace

bool cut_code_points(std::string& text, std::size_t max) {
    // A code point takes at least one byte, so a text of at most `max` bytes cannot be too long
    // and needs no scan.
    if (text.size() <= max) return false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted; the cut below
        // therefore lands on a lead byte and never splits a character. With `max` 2, "aşb" (4
        // bytes) counts a and ş, skips the second byte of ş, and is resized to 3 bytes at b.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == max) {
            text.resize(i);
            return true;
        }
        ++count;
    }
    // Reached by a text with more bytes than `max` but not more code points, such as "şş" with
    // `max` 2; it stays unchanged.
    return false;
}

void bound_feed_texts(import::MappedRow& row, std::vector<std::string>& reasons) {
    for (const BoundedField& field : kBoundedFields) {
        const auto found = row.find(field.key);
        // The condition does the work: cut_code_points shortens the row's own value, and only a
        // real cut goes on to the reason.
        if (found == row.end() || !cut_code_points(found->second, field.bound)) continue;
        std::string reason = fmt::format("{} {} karakterde kesildi.", field.label, field.bound);
        // ItemWarnings::reasons() hands out the bare vector, which bypasses add(), so the check
        // for duplicates has to be made here too.
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(std::move(reason));
    }
}

bool settle_feed_stock(import::MappedRow& row, std::optional<std::int64_t> in_stock_quantity,
                       ItemWarnings& warnings, bool stock_mapped) {
    const auto text = import::row_text(row, "stock_quantity");
    if (!text) {
        // Without a stock mapping an absent figure says nothing about the feed, so the row is left
        // unmarked and no warning is added.
        if (!stock_mapped) return false;
        warnings.add("Stok boş geldi; stok değiştirilmedi.");
        if (const auto blank = row.find("stock_quantity"); blank != row.end()) row.erase(blank);
        import::set_row_text(row, import::kStockUnreadKey, "1");
        return false;
    }
    const auto stock = import::read_feed_stock(*text, in_stock_quantity);
    if (!stock) {
        // No figure: a stored variant keeps its stock, a new one's is unknown.
        warnings.add(fmt::format("Stok \"{}\" okunamadı; stok değiştirilmedi.", shown(*text)));
        // The warning above quotes the text before this erase, so the quote never depends on a
        // removed entry.
        row.erase(row.find("stock_quantity"));
        import::set_row_text(row, import::kStockUnreadKey, "1");
        return false;
    }
    if (!stock->known) {
        // Said once for the run, with the count and the setting that gives a figure.
        row.erase(row.find("stock_quantity"));
        import::set_row_text(row, import::kStockUnknownKey, "1");
        // The one path that answers true, which lets a caller count such variants; the unreadable
        // and empty cases answer false.
        return true;
    }
    import::set_row_text(row, import::kStockUnknownKey, "0");
    std::int64_t quantity = stock->quantity;
    // Tested first because a guessed separator still has the form `number`; a plain number without
    // a guess passes all three branches silently. The messages quote the capped quantity, so they
    // agree with what is stored.
    if (stock->guessed_thousands && stock->form == import::FeedStockForm::number) {
        // "1.000" could be one with a decimal mark: a guess the seller should see.
        warnings.add(fmt::format("Stok \"{}\" binlik ayraçla yazılmış sayıldı; {} adet alındı.", shown(*text),
                                 std::min(quantity, import::kMaxVariantStock)));
    } else if (stock->form == import::FeedStockForm::decimal) {
        // The separator was taken for a decimal mark: a guess the seller should see.
        warnings.add(fmt::format("Stok \"{}\" ondalık sayı olarak okundu; {} adet sayıldı.", shown(*text),
                                 std::min(quantity, import::kMaxVariantStock)));
    } else if (stock->form != import::FeedStockForm::number) {
        warnings.add(fmt::format("Stok \"{}\" olarak geldi; {} adet sayıldı.", shown(*text),
                                 std::min(quantity, import::kMaxVariantStock)));
    }
    if (quantity > import::kMaxVariantStock) {
        // Other forms are capped without this second warning, since their message above already
        // names the capped quantity.
        if (stock->form == import::FeedStockForm::number || stock->form == import::FeedStockForm::decimal) {
            warnings.add(fmt::format("Stok {} geldi; bir varyant için en fazla {} olabilir, {} adet alındı.",
                                     shown(*text), import::kMaxVariantStock, import::kMaxVariantStock));
        }
        quantity = import::kMaxVariantStock;
    }
    // The sign is kept: a quantity of -3 is stored as "-3", not raised to 0.
    if (quantity < 0)
        warnings.add(fmt::format("Stok negatif geldi ({}); yayına hazır sayılmaz, pazaryerine 0 gönderilir.",
                                 shown(*text)));
    import::set_row_text(row, "stock_quantity", std::to_string(quantity));
    return false;
}

namespace {

// What the number reader makes of `digits`, the six-decimal text of `value`: the digits
// parsed as they stand; the reader itself where it may differ (no finite figure, a zero).
std::optional<double> stored_figure(const std::string& digits, double value) {
    // The figure is taken from the text, not from `value`, so that it equals what is stored:
    // 12.3456789 is written as "12.345679" and answered as 12.345679. Non-finite values are kept
    // from std::from_chars because it would accept "inf" and "nan" as numbers.
    if (!std::isfinite(value) || value == 0) return import::parse_xml_price(std::string_view(digits));
    double figure = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), figure);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return import::parse_xml_price(std::string_view(digits));
    return figure;
}

// A currency written beside a price is the price's own: where it is not the source's (the
// row's currency, else the lira), the sale price keeps it, and either price says so.
void settle_written_currency(import::MappedRow& row, std::string_view key, std::string_view label,
                             std::string_view text, std::optional<std::string_view> written,
                             ItemWarnings& warnings) {
    if (!written) return;
    const auto given = import::row_text(row, "currency");
    const std::string source = products::canonical_currency(given.value_or(kSourceCurrency));
    // With matching currencies the row only gains the currency it lacked; one it already names is
    // not rewritten.
    if (source == *written) {
        if (!given) import::set_row_text(row, "currency", *written);
        return;
    }
    // Replacing the row's currency changes what later calls on this row compare with. If the row
    // names none and the sale price is read as USD, the row becomes USD, and another price is then
    // measured against USD instead of the lira.
    if (key == "sale_price") {
        warnings.add(
            fmt::format("{} \"{}\" {} olarak yazılmış, kaynağın para birimi {}; fiyat {} olarak alındı.",
                        label, shown(text), *written, source, *written));
        import::set_row_text(row, "currency", *written);
    } else {
        // The message calls `source` the sale price's currency, which holds when the sale price
        // was settled before this one.
        warnings.add(fmt::format("{} \"{}\" {} olarak yazılmış, satış fiyatının para birimi {}.", label,
                                 shown(text), *written, source));
    }
}

}  // namespace

std::optional<double> settle_feed_rate(import::MappedRow& row, const import::MappedRow& product_row,
                                       ItemWarnings& warnings) {
    auto text = import::row_text(row, "tax_rate");
    if (!text) text = import::row_text(product_row, "tax_rate");
    if (!text) return std::nullopt;
    // Copied because the row's entry may be erased below while the text is still needed for the
    // marker.
    const std::string written(*text);
    const import::FeedRate read = import::read_feed_rate(written);
    if (read.warning) warnings.add(*read.warning);
    if (!read.rate) {
        // The text may have come from the product row, in which case this row has no entry to
        // erase.
        if (const auto found = row.find("tax_rate"); found != row.end()) row.erase(found);
        import::set_row_text(row, import::kTaxRateUnreadKey, written);
        return std::nullopt;
    }
    import::set_row_text(row, "tax_rate", fmt::format("{}", *read.rate));
    // An inherited rate has by now been written into this row too, so the variant no longer
    // depends on the product row for it.
    return read.rate;
}

bool settle_feed_price(import::MappedRow& row, std::string_view key, std::string_view label,
                       std::optional<double> vat_rate, ItemWarnings& warnings,
                       std::optional<double>& stored) {
    // Cleared first, so that an early return cannot leave the figure of an earlier price with the
    // caller.
    stored.reset();
    const auto text = import::row_text(row, key);
    if (!text) return false;
    const auto number = import::read_feed_number(*text, import::NumberKind::price);
    if (!number) {
        warnings.add(fmt::format("{} okunamadı: \"{}\"; fiyatsız aktarıldı.", label, shown(*text)));
        // The unread text stays in the row; check_variant then finds a text and does not count the
        // price as missing on top of this warning.
        return false;
    }
    double value = number->value;
    if (number->guessed_thousands)
        warnings.add(fmt::format("{} \"{}\" binlik ayraçla yazılmış sayıldı; {} olarak alındı.", label,
                                 shown(*text), value));
    if (value < 0)
        warnings.add(fmt::format("{} negatif geldi ({}); yayına hazır sayılmaz.", label, shown(*text)));
    // Multiplying by 100 plus the rate gives kuruş, which are rounded and divided back: 19.99 at
    // 20 gives 2398.8, then 2399, then 23.99. A rate of 0 still rounds to two decimals, while zero
    // and negative prices, and prices without a rate, skip this step.
    if (vat_rate && value > 0) value = std::round(value * (100.0 + *vat_rate)) / 100.0;
    settle_written_currency(row, key, label, *text, number->currency, warnings);
    // Six decimals: no reader of the stored text takes its point for a thousands separator.
    const std::string digits = fmt::format("{:.6f}", value);
    import::set_row_text(row, key, digits);
    // May be empty even though the function answers true: the answer only says that the feed's
    // text was read.
    stored = stored_figure(digits, value);
    return true;
}

bool is_valid_barcode(std::string_view barcode) {
    const std::size_t n = barcode.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) return false;
    if (!std::all_of(barcode.begin(), barcode.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // From the digit before the check digit leftwards, weights 3, 1, 3, …
    int sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int digit = barcode[n - 2 - i] - '0';
        sum += i % 2 == 0 ? 3 * digit : digit;
    }
    // For 12345670 the weighted sum is 3*(7+5+3+1) + (6+4+2) = 60, and 10 - 0 gives 10; the outer
    // remainder turns that into 0, the last digit.
    return (10 - sum % 10) % 10 == barcode[n - 1] - '0';
}

// First occurrence fixes the position, which matters because text() shows only the leading
// reasons.
void ItemWarnings::add(std::string reason) {
    if (std::find(reasons_.begin(), reasons_.end(), reason) == reasons_.end())
        reasons_.push_back(std::move(reason));
}

void ItemWarnings::check_variant(db::Connection& connection, std::int64_t product_id,
                                 const import::MappedRow& row, std::optional<double> sale_price) {
    // A price the feed gave and no rule read was named when it was settled.
    const auto text = import::row_text(row, "sale_price");
    const auto price = sale_price;
    if (!text) ++missing_prices_;
    // Only an exact 0 is counted; a negative price already got its reason in settle_feed_price.
    if (price && *price == 0) ++zero_prices_;
    const auto barcode = import::row_text(row, "barcode");
    if (!barcode) return;
    // Two reasons per item at most: a feed that gets every barcode wrong says so once.
    if (barcode_reasons_ >= 2) return;
    if (!is_valid_barcode(*barcode)) {
        ++barcode_reasons_;
        add(fmt::format("Barkod {} geçerli değil (8, 12, 13 veya 14 hane ve doğru kontrol hanesi olmalı).",
                        shown(*barcode)));
    }
    // Variants of the same product are excluded, so a barcode repeated within one product is not
    // reported. The query runs on the caller's connection and so also sees rows written earlier in
    // its open transaction.
    db::Statement held = connection.prepare(
        R"sql(SELECT EXISTS (SELECT 1 FROM product_variants WHERE barcode = ? AND product_id <> ?))sql");
    held.bind_all(*barcode, product_id);
    if (held.step() && held.column_int64(0) != 0) {
        ++barcode_reasons_;
        add(fmt::format("Barkod {} başka bir ürünün varyantında da var.", shown(*barcode)));
    }
}

std::optional<std::string> ItemWarnings::text() const {
    std::vector<std::string> all;
    if (missing_prices_ == 1) all.emplace_back("Satış fiyatı yok; fiyatsız aktarıldı.");
    if (missing_prices_ > 1)
        all.push_back(fmt::format("{} varyantın satış fiyatı yok; fiyatsız aktarıldı.", missing_prices_));
    if (zero_prices_ == 1) all.emplace_back("Satış fiyatı 0 geldi; yayına hazır sayılmaz.");
    if (zero_prices_ > 1)
        all.push_back(fmt::format("{} varyantın satış fiyatı 0 geldi; yayına hazır sayılmaz.", zero_prices_));
    // Price counts come before the gathered reasons and the NUL count after them, so the price
    // sentences are never the ones dropped by the limit below.
    all.insert(all.end(), reasons_.begin(), reasons_.end());
    if (nul_bytes_ > 0) all.push_back(fmt::format("XML'deki {} NUL baytı atıldı.", nul_bytes_));
    if (all.empty()) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < all.size() && i < kItemWarningReasons; ++i) {
        if (!text.empty()) text += ' ';
        text += all[i];
    }
    // Seven reasons give five sentences followed by " (+2 uyarı daha)".
    if (all.size() > kItemWarningReasons)
        text += fmt::format(" (+{} uyarı daha)", all.size() - kItemWarningReasons);
    return text;
}

}  // namespace velmora::xml_import
