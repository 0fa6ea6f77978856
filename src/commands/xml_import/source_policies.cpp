// `update_xml_source_missing_policy`: validates and saves a source's import policies.

#include <cmath>

#include "commands/xml_import/xml_import.hpp"
#include "core/import/feed_values.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// The upper bound is spelled out in this text, while the checks below use
// import::kMaxVariantStock, so a change to that constant needs the text changed with it.
constexpr std::string_view kInStockQuantityText =
    "\"Stokta\" yazan ürünlerin stoğu boş bırakılmalı ya da 0 ile 1000000 arasında bir tam sayı olmalı.";

// The quantity an "in stock" word stands for: none when left empty, else a whole number
// within the variant stock bound.
std::optional<std::int64_t> in_stock_quantity_of(const std::optional<nlohmann::json>& value) {
    // A missing field and an explicit null are treated alike, so a request that leaves the
    // quantity out does not keep the stored one.
    if (!value || value->is_null()) return std::nullopt;
    const auto in_bounds = [](double n) {
        return n >= 0 && n <= static_cast<double>(import::kMaxVariantStock);
    };
    // is_number_integer() is also true for unsigned values, so this branch has to come first; it
    // compares in unsigned form before narrowing to int64_t.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(import::kMaxVariantStock)) return static_cast<std::int64_t>(n);
    } else if (value->is_number_integer()) {
        // The JSON parser stores non-negative integers as unsigned, so a parsed value that gets
        // here is negative: -5 fails the check and falls through to the throw.
        const auto n = value->get<std::int64_t>();
        if (n >= 0 && n <= import::kMaxVariantStock) return n;
    } else if (value->is_number_float()) {
        const double n = value->get<double>();
        // 25.0 is accepted as 25, while 2.5 fails the floor test. The bounds are tested before the
        // cast because converting an out-of-range double to an integer is undefined behaviour.
        if (std::isfinite(n) && std::floor(n) == n && in_bounds(n)) return static_cast<std::int64_t>(n);
    }
    // Reached by numbers that failed their branch's check and by every other JSON type, so a
    // quantity sent as a string is refused even if it holds digits.
    throw Error(std::string(kInStockQuantityText));
}

}  // namespace

// Every field is checked before the update, so a refused request changes nothing, and the first
// failing check decides the message.
XmlSourceRow update_xml_source_missing_policy(AppState& state,
                                              const UpdateXmlSourceMissingPolicyRequest& request) {
    ensure_catalog_editable(state);
    if (request.xml_source_id < 1) throw Error("Geçerli bir XML kaynağı seçilmeli.");
    const std::string_view missing_policy = text::trim(request.missing_product_policy);
    if (missing_policy != "report_only" && missing_policy != "passive_stock_zero_after_grace") {
        throw Error("Eksik ürün politikası geçersiz.");
    }
    if (request.missing_grace_days < 0 || request.missing_grace_days > 30) {
        throw Error("Bekleme süresi 0 ile 30 gün arasında olmalı.");
    }
    const double threshold = request.missing_drop_threshold_percent;
    // Written as a negated range so that NaN is refused too: its comparisons are all false, and a
    // plain "below 10 or above 95" test would let it through.
    if (!(threshold >= 10.0 && threshold <= 95.0))
        throw Error("Ani düşüş eşiği %10 ile %95 arasında olmalı.");
    const std::string_view price_policy = text::trim(request.price_stock_update_policy);
    if (price_policy != "auto_price_stock" && price_policy != "stock_only" && price_policy != "report_only") {
        throw Error("Fiyat/stok güncelleme politikası geçersiz.");
    }
    // The upper limit is in minutes: 7 * 24 * 60 = 10080.
    if (request.price_stock_check_interval_minutes < 15 ||
        request.price_stock_check_interval_minutes > 10080) {
        throw Error("Fiyat/stok kontrol aralığı 15 dakika ile 7 gün arasında olmalı.");
    }
    const std::optional<std::int64_t> in_stock_quantity = in_stock_quantity_of(request.in_stock_quantity);

    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    // Parameters bind by position, so the argument order must follow the SET list, with the id
    // last. An id without a row updates nothing and raises no error here.
    pool.execute(
        R"sql(
            UPDATE xml_sources SET missing_product_policy = ?, missing_grace_days = ?,
            missing_drop_threshold_percent = ?, missing_send_stock_zero = ?, missing_auto_passive = ?,
            price_stock_update_policy = ?, price_stock_check_enabled = ?, price_stock_check_interval_minutes =
            ?, in_stock_quantity = ?,
            prices_exclude_vat = COALESCE(?, prices_exclude_vat), updated_at = ? WHERE id = ?
        )sql",
        missing_policy, request.missing_grace_days, threshold, request.missing_send_stock_zero,
        request.missing_auto_passive, price_policy, request.price_stock_check_enabled,
        request.price_stock_check_interval_minutes, in_stock_quantity, request.prices_exclude_vat, now,
        request.xml_source_id);
    return get_xml_source_item(pool, request.xml_source_id);
}

}  // namespace velmora
